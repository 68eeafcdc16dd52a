#pragma once

#include "Velmor/AppEngine/CSkinModel.h"
#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/Runtime/IDynamicObject.h"
#include "Velmor/System/Files/CPathPolicy.h"

#include "Velmor/System/Threads/IThreadInvoker.h"
#include "Velmor/System/Timers/ITimerProvider.h"
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace VelmorBench
{

/** A timer provider that never ticks, for models measured without their timers. */
class CIdleTimer final : public Velmor::System::ITimerProvider
{
public:
    void StartTimer(int, Velmor::Core::ICommand*) override {}
    void StopTimer(Velmor::Core::ICommand* command, bool destroy) override
    {
        if (destroy)
            delete command;
    }
};

/** A thread invoker whose thread is the benchmark's: posts run at once. */
class CInlineInvoker final : public Velmor::System::IThreadInvoker
{
public:
    bool Invoke(Velmor::Core::ICommand* command, bool destroyAfter) override
    {
        command->Execute();
        if (destroyAfter)
            delete command;
        return true;
    }
    bool Post(Velmor::Core::ICommand* command, bool destroyAfter) override { return Invoke(command, destroyAfter); }
    bool IsCurrentThread() override { return true; }
};

/** A model built from markup written to a file, every object required; the file is removed. */
struct CTextModel
{
    CTextModel(const std::string& path, const std::string& xml)
    {
        std::ofstream(path) << xml;
        Velmor::AppEngine::CSkinModelFactory factory(&log, &parser, &model, nullptr);
        built = factory.ParseModel(path.c_str(), false);
        std::filesystem::remove(path);
    }
    /** The object of that id as T, or null. */
    template <class T>
    T* Find(const char* id)
    {
        Velmor::Runtime::IDynamicObject* object = model.GetObjects().GetObject(id);
        return object != nullptr ? Velmor::Runtime::QueryInterfaceAs<T>(*object) : nullptr;
    }

    CIdleTimer timer;
    CInlineInvoker invoker;
    Velmor::CoreUtilities::CMemMessageLog log;
    Velmor::AppEngine::CSkinModel model{&timer, &invoker, nullptr, &log};
    Velmor::AppEngine::CSkinParser parser{&log};
    bool built = false;
};

/** A folder of this process's own under the temporary folder, made the package data folder: model
    actions read files only there and in the user data folder. Removed at exit. */
inline const std::string& PackageDataFolder()
{
    struct CFolder
    {
        CFolder()
            : path((std::filesystem::temp_directory_path() / ("velmor-bench-data-" + std::to_string(::getpid())))
                       .string())
        {
            std::filesystem::create_directories(path);
            Velmor::System::CPathPolicy::SetOutsideInputFolders(path, "");
        }
        ~CFolder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
        std::string path;
    };
    static const CFolder folder;
    return folder.path;
}

} // namespace VelmorBench
