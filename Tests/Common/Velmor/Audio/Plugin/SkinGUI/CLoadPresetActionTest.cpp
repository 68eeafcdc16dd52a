/*
 * Follows a preset-loading action from its attributes to the load request that reaches the presets
 * manager. CActionFixture puts a recording CPresets behind a CEditorPresets and gives that editor
 * to the factory under test, while CModel supplies the objects the action looks up by id and the
 * queue its work is posted to. A load shows up in presets.loads only once the action has been
 * made, connected and executed and the queue has been run, in that order. Complaints about bad ids
 * are read back from CMessages.
 */
#include "Velmor/Audio/Plugin/SkinGUI/CLoadPresetAction.h"

#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/AppEngine/IAppModelConnect.h"
#include "Velmor/Audio/Plugin/Editor/CGUIConnections.h"
#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/Core/IMessageLog.h"
#include "Velmor/DataModel/CDynamicObjectContext.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/Runtime/CDynamicObject.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"

#include "Common/Velmor/Audio/Plugin/SkinGUI/EditorTestSupport.h"
#include "Support/SchedulingFakes.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace Velmor::Audio::Plugin
{
namespace
{

using namespace EditorTest;

// The map holds plain pointers and owns nothing, so a test keeps the objects alive for as long as
// the model may be asked for them. An id that is not in the map gives null, which is how the
// missing object case arises.
class CModel final : public AppEngine::IAppModelConnect
{
public:
    Runtime::IDynamicObject* FindObject(const char* id) override
    {
        const auto found = objects.find(id);
        return found != objects.end() ? found->second : nullptr;
    }
    System::IThreadInvoker* GetThreadInvoker() override { return &invoker; }
    System::ITimerProvider* GetTimerProvider() override { return nullptr; }
    std::map<std::string, Runtime::IDynamicObject*> objects;
    // Posted work waits here until a test calls RunAll, so posting and running can be checked
    // apart.
    Velmor::Testing::CQueuedInvoker invoker;
};

class CMessages final : public Core::IMessageLog
{
public:
    // Type and text are joined into one string, so a message of type 0 about "nothing" starts with
    // "0 nothing:"; the third argument is left out of the record.
    void Log(int type, const char* text, unsigned) override { lines.push_back(std::to_string(type) + " " + text); }
    std::vector<std::string> lines;
};

struct CActionFixture
{
    // The editor member is already built on connections when this body runs, so the manager is
    // found through connections later and not at construction.
    CActionFixture() { connections.Edit().presetsManager = &presets; }
    std::unique_ptr<AppEngine::ICustomAction> Make(std::vector<std::pair<const char*, std::string>> values)
    {
        // These attributes end with the call, while the action lives on in the test, so whatever
        // it needs from them has to be taken during CreateAction.
        Containers::CNamedAttributes attributes;
        for (const auto& [name, value] : values)
            attributes.SetValue(name, value.c_str());
        factory.SetMessageLog(&log);
        return std::unique_ptr<AppEngine::ICustomAction>(factory.CreateAction(attributes));
    }

    Platform::HeadlessGUI::CHeadlessBackend backend;
    CFolders folders;
    CPresets presets;
    CGUIConnections connections;
    CHost host;
    // Members are built in declaration order: connections, host and backend must stand above the
    // editor that refers to them, and the editor above the factory.
    CEditorPresets editor{connections, host, backend, nullptr};
    CLoadPresetActionFactory factory{editor};
    CModel model;
    CMessages log;
};

TEST(LoadPresetActionTest, LoadsOnTheModelThreadFromTheFirstRootHoldingTheFile)
{
    CActionFixture f;
    const std::string first = f.folders.Root().MakeFolder("first");
    const std::string second = f.folders.Root().MakeFolder("second");
    CFolders::Write(second + "/Warm.preset", "<Preset/>");
    // The root list reads first, empty, second. Only the second folder holds the file, so the
    // search has to pass both a folder without it and the empty entry between the two semicolons.
    auto action = f.Make({{"file_path", "Warm.preset"}, {"root_path", first + ";;" + second}});
    action->Execute();
    EXPECT_TRUE(f.presets.loads.empty()) << "not connected: nothing";
    ASSERT_TRUE(action->ConnectToModel(f.model));
    // Raised by hand so that its fall to false after the run shows the load went through the
    // editor's own sequence and not straight to the manager.
    f.editor.GetChangedSincePresetLoaded().SetValue(true);
    action->Execute();
    EXPECT_TRUE(f.presets.loads.empty()) << "posted, not run at once";
    f.model.invoker.RunAll();
    EXPECT_EQ(f.presets.loads, (std::vector<std::string>{second + "/Warm.preset"}));
    EXPECT_FALSE(f.editor.GetChangedSincePresetLoaded().GetValue()) << "the load sequence ran";
    action->DisconnectFromModel();
    action->Execute();
    EXPECT_EQ(f.model.invoker.Pending(), 0u);
}

TEST(LoadPresetActionTest, TheFileCanComeFromAStringOfTheModel)
{
    // Each case names the object meant to supply the path, whether connecting should succeed, and
    // the one log line expected; an empty message means that nothing is logged.
    struct
    {
        const char* name;
        const char* id;
        bool connects;
        const char* message;
    } const cases[] = {
        {"a string", "path", true, ""},
        {"a missing object", "nothing", false, "0 nothing: Unknown identifier (object does not exist)."},
        {"a parameter", "level", false, "0 level: Unknown object identifier (wrong object type)."},
    };
    for (const auto& c : cases)
    {
        CActionFixture f;
        // The string, the parameter and their wrappers are declared ahead of the action, so they
        // outlive it; this test never disconnects.
        DataModel::Objects::CCaptureString path;
        path.SetValue("/presets/From String.preset");
        DataModel::Objects::CCaptureParam level;
        DataModel::CDynamicObjectContext context;
        std::unique_ptr<Runtime::IDynamicObject> pathObject(DataModel::CreateObjectDynamicObject(context, &path, false, 0));
        std::unique_ptr<Runtime::IDynamicObject> levelObject(DataModel::CreateObjectDynamicObject(context, &level, false, 0));
        f.model.objects["path"] = pathObject.get();
        f.model.objects["level"] = levelObject.get();
        auto action = f.Make({{"file_path", "/ignored.preset"}, {"file_path_string_id", c.id}});
        EXPECT_EQ(action->ConnectToModel(f.model), c.connects) << c.name;
        const std::vector<std::string> logged = *c.message != '\0' ? std::vector<std::string>{c.message}
                                                                    : std::vector<std::string>{};
        EXPECT_EQ(f.log.lines, logged) << c.name;
        action->Execute();
        f.model.invoker.RunAll();
        // After a failed connection the action still loads, but from file_path: "level" is a
        // parameter and not a string, so "/ignored.preset" arrives in place of the string's value.
        EXPECT_EQ(f.presets.loads,
                  (std::vector<std::string>{c.connects ? "/presets/From String.preset" : "/ignored.preset"}))
            << c.name;
    }
}

} // namespace
} // namespace Velmor::Audio::Plugin
