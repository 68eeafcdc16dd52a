#pragma once

#include "ParserTestSupport.h"
#include "Support/CTemporaryFolder.h"
#include "Support/SchedulingFakes.h"
#include "Velmor/AppEngine/CSkinModel.h"
#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/Core/Commands/TArgCommand.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/DataModel/Objects/Strings/IConstStringInfo.h"
#include "Velmor/DataModel/Objects/Params/IParamInfo.h"
#include "Velmor/DataModel/Objects/ValueText/IParamValueToText.h"
#include "Velmor/System/Files/CPathPolicy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Velmor::AppEngine::Testing
{

/** A model, its factory and a folder for model files; the model is built from text. */
class CModelFileTest : public ::testing::Test
{
protected:
    // The test's folder is the package data folder that model actions and scripts may read.
    // Refusals logged where no log of their own is at hand are kept with the rest.
    CModelFileTest()
    {
        System::CPathPolicy::SetOutsideInputFolders(mFolder.Path(), "");
        System::CPathPolicy::SetRefusalLog(&log);
    }
    ~CModelFileTest() override
    {
        System::CPathPolicy::SetOutsideInputFolders("", "");
        System::CPathPolicy::SetRefusalLog(nullptr);
    }

    std::string Write(const std::string& body, const std::string& name = "model.model")
    {
        const std::string path = mFolder / name;
        WriteFile(path, body);
        return path;
    }
    /** Both passes over "<MODEL>body</MODEL>". */
    bool Load(const std::string& body)
    {
        const std::string path = Write("<MODEL>" + body + "</MODEL>");
        factory.PreParseModel(path.c_str());
        return factory.ParseModel(path.c_str(), true);
    }
    template <class T>
    T* Find(const std::string& id)
    {
        Runtime::IDynamicObject* object = model.GetObjects().GetObject(id.c_str());
        return object != nullptr ? Runtime::QueryInterfaceAs<T>(*object) : nullptr;
    }
    bool Has(const std::string& id) { return model.GetObjects().GetObject(id.c_str()) != nullptr; }
    std::string Log() const { return FormatLog(log); }

    Velmor::Testing::CTemporaryFolder mFolder;
    Velmor::Testing::CManualTimerProvider timer;
    Velmor::Testing::CQueuedInvoker invoker;
    CoreUtilities::CMemMessageLog log;
    CSkinModel model{&timer, &invoker, nullptr, &log};
    CSkinParser parser{&log};
    CSkinModelFactory factory{&log, &parser, &model, nullptr};
};

/** A model file test that loads whole model texts: both passes, or one restricted parse. */
class CModelFactoryTest : public CModelFileTest
{
protected:
    /** Both passes the way the plug-in loads its model: everything of the file is created. */
    bool LoadAll(const std::string& body)
    {
        const std::string path = Write(body);
        factory.PreParseModel(path.c_str());
        return factory.ParseModel(path.c_str(), true);
    }
    /** One restricted parse: only required ids are created. */
    bool LoadRestricted(const std::string& body)
    {
        const std::string path = Write(body);
        return factory.ParseModel(path.c_str(), true);
    }
    DataModel::ICaptureParam* Param(const char* id)
    {
        return FindAppObject<DataModel::ICaptureParam>(model.GetObjects(), id, false);
    }
    DataModel::ICaptureString* String(const char* id)
    {
        return FindAppObject<DataModel::ICaptureString>(model.GetObjects(), id, false);
    }
    std::string Text(const char* id, double value)
    {
        char* text = nullptr;
        Param(id)->GetInfo().GetValueToText()->ValueToText(text, value);
        std::string result(text);
        delete[] text;
        return result;
    }
};

/** Records the ids added to and removed from a registry, "+id" and "-id", and any marks put in. */
class CRegistryRecorder
{
public:
    using Entry = Runtime::IConstDynamicObjectsDictionary::Entry;
    explicit CRegistryRecorder(Runtime::IConstDynamicObjectsDictionary& registry) : mRegistry(registry)
    {
        registry.GetObjectAddedEventProvider().AddListener(&mAdded);
        registry.GetObjectRemovedEventProvider().AddListener(&mRemoved);
    }
    ~CRegistryRecorder()
    {
        mRegistry.GetObjectAddedEventProvider().PurgeListener(&mAdded);
        mRegistry.GetObjectRemovedEventProvider().PurgeListener(&mRemoved);
    }
    CRegistryRecorder(const CRegistryRecorder&) = delete;
    CRegistryRecorder& operator=(const CRegistryRecorder&) = delete;

    /** The events whose ids end with suffix, joined by spaces. */
    std::string Joined(const std::string& suffix = "") const
    {
        std::string text;
        for (const auto& event : events)
            if (event.size() >= suffix.size() &&
                event.compare(event.size() - suffix.size(), suffix.size(), suffix) == 0)
                text += (text.empty() ? "" : " ") + event;
        return text;
    }
    std::vector<std::string> events;

private:
    void OnAdded(Entry& entry) { events.push_back(std::string("+") + entry.name); }
    void OnRemoved(Entry& entry) { events.push_back(std::string("-") + entry.name); }
    Runtime::IConstDynamicObjectsDictionary& mRegistry;
    Core::TArgCommand<CRegistryRecorder, Entry&> mAdded{this, &CRegistryRecorder::OnAdded};
    Core::TArgCommand<CRegistryRecorder, Entry&> mRemoved{this, &CRegistryRecorder::OnRemoved};
};

} // namespace Velmor::AppEngine::Testing
