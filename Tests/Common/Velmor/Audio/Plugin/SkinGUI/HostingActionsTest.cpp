/*
 * Checks the actions that let a skin host plug-ins: their registration, loading through a slot's
 * menu, the return of the slot from saved state, and renaming. A skin text ties the action to a
 * property, strings and parameters by id; the test opens it in an editor, finds the action by id
 * and executes it. CSlotMenuChoice then picks the menu entry, and a scripted file chooser or
 * CTypeKeys answers what that entry opens. Results are read from the skin's own strings and
 * parameters. The menu tracker and the plug-in folders are set through global calls, so they have
 * to be in place before the action runs.
 */
#include "Velmor/Audio/Plugin/SkinGUI/HostingActions.h"

#include "Velmor/AppEngine/CSkinModel.h"
#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/AppEngine/CustomActions/ICustomAction.h"
#include "Velmor/AppEngine/CustomActions/ICustomActionFactory.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"

#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/Audio/PluginHost/PluginFolders.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"
#include "Velmor/GUI/CMenu.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"

#include "Common/Velmor/Audio/Plugin/SkinGUI/SkinGUITestSupport.h"
#include "Common/Velmor/AppEngine/ParserTestSupport.h"
#include "Support/CMemoryDataStream.h"
#include "Support/SchedulingFakes.h"

#include <gtest/gtest.h>

namespace Velmor::Audio::Plugin
{
namespace
{

// Serves only to be offered under a type name: whether the registration is accepted tells if the
// name is taken.
class CNoActions final : public AppEngine::ICustomActionFactory
{
public:
    Core::IMessageLog* SetMessageLog(Core::IMessageLog*) override { return nullptr; }
    AppEngine::ICustomAction* CreateAction(const Containers::IConstNamedAttributes&) const override { return nullptr; }
};

TEST(HostingActionsTest, TheThreeHostingTypesComeAndGoWithTheConnection)
{
    ::Velmor::Testing::CManualTimerProvider timer;
    ::Velmor::Testing::CQueuedInvoker invoker;
    // The later objects receive pointers to the earlier ones, so this order lets the factory go
    // first and the log last.
    CoreUtilities::CMemMessageLog log;
    AppEngine::CSkinModel model{&timer, &invoker, nullptr, &log};
    AppEngine::CSkinParser parser{&log};
    AppEngine::CSkinModelFactory factory{&log, &parser, &model, nullptr};
    const char* const types[] = {"load_plugin_action", "PluginHost::ShowPluginMenu", "PluginHost::LoadPluginPreset"};

    RegisterHostingActionFactories(factory, {});
    RegisterHostingActionFactories(factory, {}); // connecting again replaces them
    for (const char* type : types)
        EXPECT_FALSE(factory.RegisterActionFactory(type, new CNoActions, true)) << type << " is registered";
    // One removal has to free all three names although they were registered twice, which shows
    // that the second registration did not pile up on the first.
    UnregisterHostingActionFactories(factory);
    for (const char* type : types)
        EXPECT_TRUE(factory.RegisterActionFactory(type, new CNoActions, true)) << type << " is free again";
}

/** Chooses the menu entry given, once. */
class CSlotMenuChoice final : public GUI::IMenuTracker
{
public:
    CSlotMenuChoice() { GUI::CMenuBase::SetTracker(this); }
    ~CSlotMenuChoice() override { GUI::CMenuBase::SetTracker(nullptr); }
    // Answers inside the call without showing anything, so the entry's action has been asked for
    // by the time the menu call returns. The owner window and position play no part.
    void Track(GUI::CMenuBase& menu, GUI::BackendWindow, std::int32_t, std::int32_t) override
    {
        // Holds the result for the latest menu; false means that the path in choice was not taken,
        // so tests check it before they look at any effect.
        chosen = menu.ChoosePath(choice);
    }
    std::string choice;
    bool chosen = false;
};

// The ids in the ACTION element must match those declared above it. "slot" and "show" are marked
// persistent while "name" and "loaded" are not, so finding the latter two set in a second editor
// points to the plug-in having been loaded again and not to stored values.
constexpr const char* kSlotSkin =
    "<SKIN width='120' height='80'>"
    "<PROPERTY id='slot' name='Slot' persistent='true'/><PARAM id='rate' max='200000' default='48000'/>"
    "<PARAM id='block' max='8192' default='256'/>"
    "<STRING id='name'/><PARAM id='loaded' max='1'/><PARAM id='show' max='1' persistent='true'/>"
    "<ACTION id='slot_menu' type='load_plugin_action' plugin_property_id='slot' sample_rate_param_id='rate'"
    " max_block_size_param_id='block'"
    " plugin_name_string_id='name' plugin_loaded_param_id='loaded' plugin_show_editor_param_id='show'/>"
    "<ROW><INVISIBLE_ACTION_BUTTON action_id='slot_menu' width='20' height='20'/>"
    "<TEXT string_id='name'/><PARAM_TEXT param_id='loaded'/><PARAM_TEXT param_id='show'/></ROW></SKIN>";

/** The product's own bundle and a plug-in of the system, each loaded through the slot menu of a
    skin the editor object opened, come back in a second editor from the first one's state. */
TEST(HostingActionsTest, ASkinsSlotLoadsPlugInsThroughItsMenuAndKeepsThemInTheEditorsState)
{
    // The folder given is the one that contains the bundle, not the bundle itself.
    PluginHost::SetPluginFolders(PluginHost::EPluginFormat::VST3,
                                 {std::filesystem::path(KORDRAX_BUNDLE).parent_path().string()});
    PluginHost::SetPluginFolders(PluginHost::EPluginFormat::VST2, {"/usr/lib/vst"});
    // The menu entry chooses the plug-in format and the file is what the dialog will answer. Both
    // files must be present on the machine for the test to pass.
    for (const auto& [entry, file] : {std::pair<std::string, std::string>{"Load VST3...", KORDRAX_BUNDLE},
                                      std::pair<std::string, std::string>{"Load VST...", "/usr/lib/vst/MaFreeverb-vst.so"}})
    {
        SCOPED_TRACE(file);
        ::Velmor::Testing::CMemoryDataStream saved;
        // The name and the saved stream stand outside the inner block because they are all that
        // passes from the first editor to the second; the first host is destroyed before the
        // second is made.
        std::string loadedName;
        {
            Testing::CEditorHost host;
            host.settings.skin = host.Write("data/Skins/slot.xml", kSlotSkin);
            host.gui->SetConnections(&host.connections);
            ASSERT_TRUE(host.gui->Open(host.HostView()));
            const auto& objects = host.gui->GetSkinWidget().GetSkinData().GetSkinModel().GetObjects();
            auto* menu = AppEngine::FindAppObject<DataModel::Objects::IConstAction>(objects, "slot_menu", false);
            ASSERT_NE(menu, nullptr) << AppEngine::Testing::FormatLog(host.gui->GetSkinWidget().GetMessageLog());
            Testing::CScriptedChooser chooser;
            chooser.answers.push_back(file);
            CSlotMenuChoice choice;
            choice.choice = entry;
            // The menu, the choice and the file dialog all run inside this call, which is why the
            // chooser and the tracker are set up above it and the results are read directly below.
            menu->Execute();
            ASSERT_TRUE(choice.chosen);
            auto* loaded = AppEngine::FindAppObject<DataModel::IConstCaptureParam>(objects, "loaded", false);
            ASSERT_EQ(loaded->GetValue(), 1.0);
            // Copied into a std::string because the value belongs to the skin's model, which goes
            // away with this host.
            loadedName = AppEngine::FindAppObject<DataModel::IConstCaptureString>(objects, "name", false)->GetValue();
            ASSERT_TRUE(host.gui->SerializeTo(saved));
        }
        Testing::CEditorHost host;
        host.settings.skin = host.Write("data/Skins/slot.xml", kSlotSkin);
        host.gui->SetConnections(&host.connections);
        // The state is given before the editor is opened, so opening has to bring the slot back
        // from it without any menu or dialog.
        ASSERT_TRUE(host.gui->DeSerializeFrom(saved));
        ASSERT_TRUE(host.gui->Open(host.HostView()));
        // Work left on the queue by restoring and opening is carried out here; the checks below
        // come after it.
        host.invoker.RunAll();
        const auto& objects = host.gui->GetSkinWidget().GetSkinData().GetSkinModel().GetObjects();
        EXPECT_EQ(AppEngine::FindAppObject<DataModel::IConstCaptureParam>(objects, "loaded", false)->GetValue(), 1.0);
        EXPECT_EQ(std::string(AppEngine::FindAppObject<DataModel::IConstCaptureString>(objects, "name", false)->GetValue()),
                  loadedName);
    }
    // The folders are global, so empty lists replace this test's entries before another test runs.
    PluginHost::SetPluginFolders(PluginHost::EPluginFormat::VST3, {});
    PluginHost::SetPluginFolders(PluginHost::EPluginFormat::VST2, {});
}

/** Types into the panel titled as given once the loop runs it (inside the panel's modal loop);
    until the panel is up, it waits for the loop's next pass. */
class CTypeKeys final : public GUI::Private::CRunLoopItem
{
public:
    // One script is shared by a whole chain of queued items, each holding a reference to it, so it
    // must outlive the last of them.
    struct SScript
    {
        Platform::HeadlessGUI::CHeadlessBackend& backend;
        GUI::CGUIRunLoop& loop;
        std::string title;
        std::vector<std::pair<int, std::u32string>> keys;
        // Zero until the keys have been sent; the test uses it both as a sign that typing happened
        // and to find out whether that window has closed.
        GUI::BackendWindow typedInto = 0;
    };
    explicit CTypeKeys(SScript& script) : mScript(script) {}
    void Run() override
    {
        const GUI::BackendWindow focused = mScript.backend.GetFocusedWindow();
        const auto* window = mScript.backend.FindWindow(focused);
        // Keys go out only when the focused window has the wanted title, so they cannot land in
        // the editor's window. Otherwise a new item with the same script is posted and this one
        // ends, which gives the loop a chance to bring the panel up.
        if (window == nullptr || window->title != mScript.title)
        {
            mScript.loop.Post(std::make_unique<CTypeKeys>(mScript));
            return;
        }
        mScript.typedInto = focused;
        for (const auto& [key, characters] : mScript.keys)
            for (auto kind : {GUI::Private::EBackendInput::kKeyDown, GUI::Private::EBackendInput::kKeyUp})
            {
                GUI::Private::SBackendInput input;
                input.kind = kind;
                // The window found before typing is used for every event, so the key-up of a
                // closing key still names the panel even if its key-down has closed it.
                input.window = focused;
                input.key = key;
                // Only the press carries text; the release is sent with none. "Hall" and Enter are
                // five keys and thus ten inputs.
                input.characters = kind == GUI::Private::EBackendInput::kKeyDown ? characters : U"";
                mScript.backend.Send(input);
            }
    }

private:
    SScript& mScript;
};

/** "Rename..." edits the slot's custom name in a panel at the menu's place; the name shown follows
    it, and an emptied name gives the plug-in's own name back. */
TEST(HostingActionsTest, RenamingASlotWritesItsCustomNameAndAnEmptyNameRestoresThePlugInsOwn)
{
    // Here the action also gets a custom name string. That string's name, "Slot name", is the
    // panel title CTypeKeys waits for, so the two have to be changed together.
    constexpr const char* kRenamableSkin =
        "<SKIN width='120' height='80'>"
        "<PROPERTY id='slot' name='Slot' persistent='true'/><PARAM id='rate' max='200000' default='48000'/>"
        "<PARAM id='block' max='8192' default='256'/>"
        "<STRING id='name'/><STRING id='custom' name='Slot name' persistent='true'/><PARAM id='loaded' max='1'/>"
        "<ACTION id='slot_menu' type='load_plugin_action' plugin_property_id='slot' sample_rate_param_id='rate'"
        " max_block_size_param_id='block' plugin_name_string_id='name' plugin_custom_name_string_id='custom'"
        " plugin_loaded_param_id='loaded'/>"
        "<ROW><INVISIBLE_ACTION_BUTTON action_id='slot_menu' width='20' height='20'/><TEXT string_id='name'/></ROW>"
        "</SKIN>";
    using GUI::Keys::kVirtualKeyBackspace;
    using GUI::Keys::kVirtualKeyCharacter;
    using GUI::Keys::kVirtualKeyEnter;
    using GUI::Keys::kVirtualKeyEsc;
    using Keys = std::vector<std::pair<int, std::u32string>>;
    // Makes one key per character and then the closing key: typed(U"Hall", kVirtualKeyEnter) gives
    // H, a, l, l and Enter with "\r", while Escape carries no characters.
    const auto typed = [](std::u32string text, int closingKey) {
        Keys keys;
        for (char32_t c : text)
            keys.emplace_back(kVirtualKeyCharacter, std::u32string(1, c));
        keys.emplace_back(closingKey, closingKey == kVirtualKeyEnter ? U"\r" : U"");
        return keys;
    };
    PluginHost::SetPluginFolders(PluginHost::EPluginFormat::VST2, {"/usr/lib/vst"});
    Testing::CEditorHost host;
    host.settings.skin = host.Write("data/Skins/slot.xml", kRenamableSkin);
    host.gui->SetConnections(&host.connections);
    ASSERT_TRUE(host.gui->Open(host.HostView()));
    const auto& objects = host.gui->GetSkinWidget().GetSkinData().GetSkinModel().GetObjects();
    auto* menu = AppEngine::FindAppObject<DataModel::Objects::IConstAction>(objects, "slot_menu", false);
    ASSERT_NE(menu, nullptr) << AppEngine::Testing::FormatLog(host.gui->GetSkinWidget().GetMessageLog());
    // Both pointers lead into the open skin's model and are read again after each rename, so the
    // editor has to stay open throughout.
    auto* name = AppEngine::FindAppObject<DataModel::IConstCaptureString>(objects, "name", false);
    auto* custom = AppEngine::FindAppObject<DataModel::IConstCaptureString>(objects, "custom", false);
    {
        // The block ends this menu choice before the loop makes its own; its destructor clears the
        // global tracker and would otherwise take a later one away.
        Testing::CScriptedChooser chooser;
        chooser.answers.push_back("/usr/lib/vst/MaFreeverb-vst.so");
        CSlotMenuChoice choice;
        choice.choice = "Load VST...";
        menu->Execute();
        ASSERT_TRUE(choice.chosen);
    }
    // Copied before any renaming, as the last case expects exactly this name back. An empty one
    // would make that comparison say nothing.
    const std::string ownName = name->GetValue();
    ASSERT_FALSE(ownName.empty());

    // The cases run in order on one slot and build on each other: "Room" replaces the "Hall" of
    // the first, and the single Backspace of the third clears all of "Room" because the panel
    // opens with its text selected.
    struct
    {
        const char* what;
        Keys keys;
        const char* customName;
        std::string shownName;
    } const cases[] = {
        {"a typed name, Enter", typed(U"Hall", kVirtualKeyEnter), "Hall", "Hall"},
        {"the text is selected, so typing replaces it; Escape keeps what was typed", typed(U"Room", kVirtualKeyEsc),
         "Room", "Room"},
        {"an emptied name", Keys{{kVirtualKeyBackspace, U""}, {kVirtualKeyEnter, U"\r"}}, "", ownName},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CTypeKeys::SScript script{host.backend, host.loop, "Slot name", c.keys};
        // Posted before the menu is executed, so the typing is already waiting when the panel
        // appears, whichever loop runs it.
        ASSERT_TRUE(host.loop.Post(std::make_unique<CTypeKeys>(script)));
        CSlotMenuChoice choice;
        choice.choice = "Rename...";
        menu->Execute();
        ASSERT_TRUE(choice.chosen);
        // The panel is up when the menu returns; the keys reach it as the loop goes on.
        for (int turn = 0; turn < 500 && (script.typedInto == 0 || host.backend.FindWindow(script.typedInto) != nullptr);
             ++turn)
            host.loop.RunPending();
        // The loop above stops when the window typed into is gone, or after 500 turns. At that
        // limit typedInto is still 0 if no panel of that title got the focus, and the next check
        // catches a panel that stayed open.
        ASSERT_NE(script.typedInto, 0u) << "the keys went to the rename panel";
        EXPECT_EQ(host.backend.FindWindow(script.typedInto), nullptr) << "the panel closed";
        // The custom string keeps exactly what was entered, empty in the last case, while the
        // shown name falls back to the plug-in's own.
        EXPECT_STREQ(custom->GetValue(), c.customName);
        EXPECT_EQ(std::string(name->GetValue()), c.shownName);
    }
    PluginHost::SetPluginFolders(PluginHost::EPluginFormat::VST2, {});
}

} // namespace
} // namespace Velmor::Audio::Plugin
