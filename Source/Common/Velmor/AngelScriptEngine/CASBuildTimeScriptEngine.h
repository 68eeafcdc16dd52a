#pragma once

#include "Velmor/AngelScriptEngine/CASEngine.h"
#include "Velmor/AppEngine/Scripts/IBuildTimeScriptEngine.h"

#include <string>
#include <vector>

namespace Velmor::AngelScriptEngine
{

/** The script engine of a markup parser: the root element's script files and the values of
    VARIABLE elements, in an engine that lives from one Initialize to the next Shutdown. Scripts
    may read the folders given here and the folder of the markup file; they may write only in the
    user's data folder. Owned by its parser and used on the parser's thread. */
class CASBuildTimeScriptEngine final : public AppEngine::IBuildTimeScriptEngine
{
public:
    /** readFolders: the package data folder, say; userDataFolder: the only writable folder
        (empty: none). */
    CASBuildTimeScriptEngine(std::vector<std::string> readFolders, std::string userDataFolder);

    void Initialize(Core::IMessageLog* log) override;
    void Shutdown() override;
    void SetScriptFolder(const char* folder) override;
    bool AddScriptFile(const char* path, Core::IMessageLog* log) override;
    bool BuildScripts(Core::IMessageLog* log) override;
    bool EvaluateString(const char* expression, char** result, Core::IMessageLog* log) override;

    CASEngine& GetEngine() noexcept { return mEngine; }

private:
    /** Starts the engine on the first script of a parse. */
    bool Start();

    Core::IMessageLog* mLog = nullptr;
    bool mStarted = false;
    CASEngine mEngine;
    std::vector<std::string> mReadFolders;
    std::string mUserDataFolder;
    std::string mScriptFolder;
};

} // namespace Velmor::AngelScriptEngine
