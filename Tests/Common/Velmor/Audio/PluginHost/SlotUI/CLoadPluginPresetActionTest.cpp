// The action that loads preset files into a slot's plug-in through its presets manager, and the
// attributes the slot controller's factory reads.
#include "Common/Velmor/Audio/Plugin/SkinGUI/EditorTestSupport.h"
#include "Common/Velmor/Audio/PluginHost/SlotControllerSupport.h"

#include "Velmor/AppEngine/IAppModelConnect.h"
#include "Velmor/Audio/PluginHost/SlotUI/CLoadPluginPresetAction.h"
#include "Velmor/Containers/CNamedAttributes.h"

#include <gtest/gtest.h>

namespace Velmor::Audio::PluginHost
{
namespace
{

using namespace SlotTest;
using Lines = std::vector<std::string>;

// Holds the slot model of the base fixture plus one presets double, which the placed plug-in
// refers to by plain pointer. Members of this class go before those of the base, so the destructor
// empties the model while the presets still stand.
class PresetActionTest : public CSlotModelTest
{
protected:
    // The actions let go of the presets before they go.
    ~PresetActionTest() override { model.Clear(); }
    // Pastes the attributes unchanged into the ACTION tag, so callers quote the values themselves
    // with single quotes. Answers what Load answers; the tests print Log() when that is false.
    bool LoadPresetAction(const std::string& attributes)
    {
        // The markup names the action by this type, so the factory has to be known before Load
        // reads it.
        factory.RegisterActionFactory("PluginHost::LoadPluginPreset", new CLoadPluginPresetActionFactory(), true);
        return Load(std::string(kObjects) + "<STRING id='preset'/><ACTION id='load' type='PluginHost::LoadPluginPreset' " +
                    attributes + "/>");
    }
    void Run() { Find<DataModel::Objects::IConstAction>("load")->Execute(); }
    std::shared_ptr<CFakePlugin> PlaceWithPresets()
    {
        auto plugin = std::make_shared<CFakePlugin>(1, true);
        // Set before the plug-in enters the slot, so that whatever reacts to the slot's new value
        // already finds the manager.
        plugin->presetsManager = &presets;
        Slot().SetValue(CFakeSlotValue(plugin));
        return plugin;
    }
    Plugin::EditorTest::CPresets presets;
};

TEST_F(PresetActionTest, LoadsTheStringsFileAndFollowsTheCurrentPresetWhenSynchronised)
{
    ASSERT_TRUE(LoadPresetAction("plugin_property_id='slot' preset_path_string_id='preset' sync_path='true'")) << Log();
    PlaceWithPresets();
    presets.path = "/presets/Warm.preset";
    // Makes the notification look as if it came from a thread other than the model's. The string
    // must then stay empty until RunAll carries out the posted work.
    invoker.current = false;
    presets.changed.Notify();
    EXPECT_EQ(Text("preset"), "") << "posted to the model's thread";
    invoker.RunAll();
    EXPECT_EQ(Text("preset"), "/presets/Warm.preset");
    // The string now differs from the manager's current path, which is still Warm. The single load
    // of Cold shows that the action takes its path from the string.
    Find<DataModel::ICaptureString>("preset")->SetValue("/presets/Cold.preset");
    Run();
    EXPECT_EQ(presets.loads, Lines{"/presets/Cold.preset"});
}

TEST_F(PresetActionTest, WithoutSyncTheStringNeverChangesByItself)
{
    ASSERT_TRUE(LoadPresetAction("plugin_property_id='slot' preset_path_string_id='preset'")) << Log();
    PlaceWithPresets();
    presets.path = "/presets/Warm.preset";
    presets.changed.Notify();
    // Runs anything that might have been posted, so the empty string below means that no update
    // was made and not that one is still waiting.
    invoker.RunAll();
    EXPECT_EQ(Text("preset"), "");
    Find<DataModel::ICaptureString>("preset")->SetValue("/presets/Cold.preset");
    Run();
    EXPECT_EQ(presets.loads, Lines{"/presets/Cold.preset"});
}

TEST_F(PresetActionTest, APlugInWithoutPresetsManagerOrAnEmptyPathDoesNothing)
{
    ASSERT_TRUE(LoadPresetAction("plugin_property_id='slot' preset_path_string_id='preset' sync_path='1'")) << Log();
    // First half: a path is given, but the plug-in has no presets manager. The second half turns
    // this round, with a manager and no path.
    Place();
    Find<DataModel::ICaptureString>("preset")->SetValue("/presets/Cold.preset");
    Run();
    PlaceWithPresets();
    // Cold is still in the string from the first half and would be loaded by the next Run if it
    // were not emptied here.
    Find<DataModel::ICaptureString>("preset")->SetValue("");
    Run();
    EXPECT_TRUE(presets.loads.empty());
}

TEST_F(PresetActionTest, IdentifiersOfTheWrongKindAreReported)
{
    // The factory is called directly, without markup, so that the answer of ConnectToModel and its
    // messages can be checked by themselves.
    CLoadPluginPresetActionFactory direct;
    Containers::CNamedAttributes attributes;
    // "rate" names an object that exists but is of another type, while "absent" names nothing in
    // the model. Each has its own message.
    attributes.SetValue("plugin_property_id", "rate");
    attributes.SetValue("preset_path_string_id", "absent");
    std::unique_ptr<AppEngine::ICustomAction> action(direct.CreateAction(attributes));
    ASSERT_TRUE(Load(kObjects)) << Log();
    struct CModel final : AppEngine::IAppModelConnect
    {
        // Keeps only a reference to the dictionary, so the loaded model has to outlive this
        // connection.
        explicit CModel(AppEngine::IAppObjectsDictionary& objects) : mObjects(objects) {}
        Runtime::IDynamicObject* FindObject(const char* id) override { return mObjects.GetObject(id); }
        System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
        System::ITimerProvider* GetTimerProvider() override { return nullptr; }
        AppEngine::IAppObjectsDictionary& mObjects;
    } connection(model.GetObjects());
    CoreUtilities::CMemMessageLog messages;
    action->SetMessageLog(&messages);
    EXPECT_FALSE(action->ConnectToModel(connection));
    EXPECT_NE(AppEngine::Testing::FormatLog(messages).find("rate: Unknown object identifier (wrong object type)."), std::string::npos)
        << AppEngine::Testing::FormatLog(messages);
    // Both messages are expected from one call, so a failure on one identifier must not keep the
    // other from being reported.
    EXPECT_NE(AppEngine::Testing::FormatLog(messages).find("absent: Unknown identifier (object does not exist)."), std::string::npos)
        << AppEngine::Testing::FormatLog(messages);
}

TEST(SlotActionFactoryTest, ReadsTheAttributesWithTheirDefaults)
{
    struct
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> attributes;
        std::function<void(const CLoadAudioPluginAction::SAttributes&)> check;
    } const cases[] = {
        {"nothing given",
         {},
         [](const CLoadAudioPluginAction::SAttributes& a) {
             EXPECT_EQ(a.sampleRateParamId, "dsp.sample_rate");
             EXPECT_EQ(a.maxBlockSizeParamId, "dsp.max_block_size");
             EXPECT_EQ(a.noPluginString, "No Plug-in");
             EXPECT_TRUE(a.copyPasteEnabled);
             EXPECT_TRUE(a.mappingParamIds.empty());
         }},
        {"empty rate and name texts",
         {{"sample_rate_param_id", ""}, {"no_plugin_string", ""}},
         [](const CLoadAudioPluginAction::SAttributes& a) {
             // An empty rate identifier falls back to the default, whereas an empty name text is a
             // valid choice and stays empty.
             EXPECT_EQ(a.sampleRateParamId, "dsp.sample_rate");
             EXPECT_EQ(a.noPluginString, "");
         }},
        {"copy and paste switched off", {{"enable_copy_paste", "0"}},
         [](const CLoadAudioPluginAction::SAttributes& a) { EXPECT_FALSE(a.copyPasteEnabled); }},
        {"\"false\" too", {{"enable_copy_paste", "false"}},
         [](const CLoadAudioPluginAction::SAttributes& a) { EXPECT_FALSE(a.copyPasteEnabled); }},
        {"lists keep empty items",
         {{"mapping_parameters_ids", "a;;b"}, {"midi_input_ports", "Keys"}},
         [](const CLoadAudioPluginAction::SAttributes& a) {
             // "a;;b" gives three items with an empty one in the middle, so "b" keeps its position
             // 2 and does not move up to 1.
             EXPECT_EQ(a.mappingParamIds, (Lines{"a", "", "b"}));
             EXPECT_EQ(a.midiInputPorts, Lines{"Keys"});
         }},
    };
    CLoadAudioPluginActionFactory factory;
    for (const auto& c : cases)
    {
        Containers::CNamedAttributes attributes;
        for (const auto& [name, value] : c.attributes)
            attributes.SetValue(name, value);
        std::unique_ptr<AppEngine::ICustomAction> action(factory.CreateAction(attributes));
        SCOPED_TRACE(c.name);
        // The static cast relies on this factory creating CLoadAudioPluginAction objects; nothing
        // checks the type at run time.
        c.check(static_cast<CLoadAudioPluginAction&>(*action).GetAttributes());
    }
}

TEST_F(PresetActionTest, ASlotWithoutItsPropertyOrRateShowsNoMenu)
{
    (void)LoadSlot("");
    // The answer of the load is ignored above, because only the slot's existence matters here. It
    // must exist and still open no menu.
    ASSERT_NE(slot, nullptr);
    Popup();
    EXPECT_TRUE(menuScript.shown.empty());
}

} // namespace
} // namespace Velmor::Audio::PluginHost

namespace Velmor::Audio::PluginHost
{
namespace
{

TEST(SlotFolderMenuTest, SlotsOfTheSameFoldersShareOneMenuUntilTheLastLetsGo)
{
    ::Velmor::Testing::CTemporaryFolder root;
    const std::string a = root.MakeFolder("a");
    const std::string b = root.MakeFolder("b");
    std::string firstKey, secondKey, otherKey;
    // Acquire fills in the key, which has to be kept and handed back on release together with the
    // pointer.
    auto first = AcquirePluginSlotFolderMenu(a, "*.slot", a, firstKey);
    auto second = AcquirePluginSlotFolderMenu(a, "*.slot", a, secondKey);
    // Differs from the other two in the first folder only, which is enough to get a separate menu.
    auto other = AcquirePluginSlotFolderMenu(b, "*.slot", a, otherKey);
    EXPECT_EQ(first, second);
    EXPECT_EQ(firstKey, secondKey);
    EXPECT_NE(first, other);
    EXPECT_STREQ(first->menu.GetTitle(), "Select");
    // A weak pointer watches the menu without adding a holder of its own.
    std::weak_ptr<SPluginSlotFolderMenu> watched = first;
    ReleasePluginSlotFolderMenu(first, firstKey);
    EXPECT_FALSE(watched.expired()) << "the second slot still holds it";
    ReleasePluginSlotFolderMenu(second, secondKey);
    // Both local pointers are still in scope here, so the menu can be gone only because each
    // release also emptied the pointer passed to it.
    EXPECT_TRUE(watched.expired()) << "gone with the last slot";
    ReleasePluginSlotFolderMenu(other, otherKey);
}

} // namespace
} // namespace Velmor::Audio::PluginHost
