// The editor's hooks as a skin and the user reach them: the named actions, the main and presets
// menus, the settings dialogs, the about box, the manual and the preset operations, on the headless
// display with scripted menus, message boxes and file choosers.
#include "Velmor/Audio/Plugin/SkinGUI/CLearnMark.h"
#include "Velmor/Audio/Plugin/SkinGUI/CAudioPluginSkinGUI.h"

#include "SettingsDialogTestSupport.h"
#include "SkinGUITestSupport.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/Views/GUIActions/GUIActionSupport.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProductInfo.h"
#include "Velmor/Audio/Plugin/SkinGUI/CEditorPresets.h"
#include "Velmor/Audio/Plugin/SkinGUI/CPluginSettingsDialog.h"
#include "Velmor/Audio/Plugin/SkinGUI/MainMenu.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/CMenu.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/GUI/Private/Screenshots.h"
#include "Velmor/Views/Dialogs/CFileChooserWindow.h"
#include "Velmor/Views/Widgets/CPopupMenuTracker.h"
#include "Velmor/Serialization/History/IHistoryManager.h"
#include "Velmor/System/Files/OpenWithApplication.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace Velmor::Audio::Plugin::Testing
{
namespace
{

using Lines = std::vector<std::string>;

/** Answers every menu shown with the next path of its script ("" or none: dismissed) and keeps
    the menus as lines. */
class CMenuScript final : public GUI::IMenuTracker
{
public:
    // Installs itself as the tracker that menus are shown through and remembers the one it
    // replaces. Scripts can therefore nest, as long as they are destroyed in the reverse order of
    // their making.
    CMenuScript() : mPrevious(GUI::CMenuBase::GetTracker()) { GUI::CMenuBase::SetTracker(this); }
    ~CMenuScript() override { GUI::CMenuBase::SetTracker(mPrevious); }
    // The menu and its owner are recorded before the script is consulted, so a dismissed menu
    // still counts in shown. The dump is also taken before the choice runs: a check mark that the
    // choice itself switches on appears in the next dump, not in this one.
    void Track(GUI::CMenuBase& menu, GUI::Private::BackendWindow owner, std::int32_t, std::int32_t) override
    {
        shown.push_back(EditorTest::DumpMenu(menu));
        owners.push_back(owner);
        if (choices.empty())
            return;
        // One entry is used up per menu, an empty one too. With choices {"", "About"} the first
        // menu is dismissed and the second picks "About".
        const std::string choice = choices.front();
        choices.pop_front();
        if (!choice.empty())
            chosen.push_back(menu.ChoosePath(choice));
    }
    std::deque<std::string> choices;
    std::vector<Lines> shown;
    std::vector<GUI::Private::BackendWindow> owners;
    // Holds one result per path that was tried. Dismissed menus add nothing, so its indexes do not
    // match those of shown once a menu was dismissed.
    std::vector<bool> chosen;

private:
    GUI::IMenuTracker* mPrevious;
};

/** Keeps what would have been opened with the desktop's application. */
class CLauncher final : public System::IApplicationLauncher
{
public:
    // The setter hands back the launcher it replaces, which the destructor puts in place again.
    CLauncher() : mPrevious(System::SetApplicationLauncher(this)) {}
    ~CLauncher() override { System::SetApplicationLauncher(mPrevious); }
    int Run(const std::vector<std::string>& arguments) override
    {
        // Keeps the last argument, the file or address to open, and drops the program in front of
        // it. A run without arguments adds an empty string, so the size of opened equals the
        // number of runs.
        opened.push_back(arguments.empty() ? "" : arguments.back());
        return answer;
    }
    std::vector<std::string> opened;
    int answer = 0; // 127: the program is not installed

private:
    System::IApplicationLauncher* mPrevious;
};

/** The editor connected to presets, a MIDI controller with two inputs and one output, the
    program-change channel and the product, showing a skin with the body given. */
/** The plug-in's state as the clipboard and the presets menu need it. */
class CState final : public Serialization::ISerializable
{
public:
    // Both directions succeed without touching the stream: code that needs a serializable state
    // finds one, but there is no content to compare.
    bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
};

// Tests work in three stages: construct, adjust the public members (paths, presets, connections,
// scripts), then call Open. The gui, loop, backend, folder, paths and settings used here come from
// the base class, while the services the gui points to are members of this one.
struct CWiredEditor : CEditorHost
{
    explicit CWiredEditor(const std::string& body = "")
    {
        std::filesystem::create_directories(folder / "data" / "Presets");
        std::filesystem::create_directories(folder / "user" / "Presets");
        // The preset folders end with a slash because tests append a file name to them directly,
        // as in paths.userPresets + "mine.preset". The user data folder has none and is compared
        // whole.
        paths.factoryPresets = (folder / "data" / "Presets").string() + "/";
        paths.userPresets = (folder / "user" / "Presets").string() + "/";
        paths.userData = (folder / "user").string();
        // Both sides start on the shared MIDI settings, so a test can recognise an edit by the
        // flag of its side going false.
        inputUseDefault.SetValue(true);
        outputUseDefault.SetValue(true);
        // -1 means program changes are off, 0 means all channels and 1 to 16 mean one channel. The
        // presets menu shows them in that order, so the entry's index is the value plus one.
        channel.SetValue(-1);
        // The connections keep plain addresses of this object's members. Whatever is wired here
        // has to stay alive until the gui is gone or has been given other connections.
        CGUIConnections::CFields& fields = connections.Edit();
        fields.presetsManager = &presets;
        fields.midiController = &controller;
        fields.inputParams = &inputs;
        fields.outputParams = &outputs;
        fields.inputMIDIUseDefault = &inputUseDefault;
        fields.outputMIDIUseDefault = &outputUseDefault;
        fields.programChangeChannel = &channel;
        fields.productInfo = &product;
        fields.pluginSerializable = &state;
        Skin(body);
    }
    void Skin(const std::string& body)
    {
        // Rewrites one fixed file and points the settings at it, so a second call before Open
        // replaces the skin given to the constructor. That serves bodies that need a path known
        // only after construction.
        settings.skin = Write("data/Skins/wired.xml", "<SKIN width='200' height='100'>" + body + "</SKIN>");
    }
    ~CWiredEditor()
    {
        // The editor lets go of the services before they go.
        gui.reset();
        // Open names a user data folder through a static setter, so the value would otherwise
        // remain for the next test in the same process.
        AppEngine::GUIActions::SetUserDataFolder(nullptr);
    }

    void Open()
    {
        // The connections go in before the window opens, so changes made through
        // connections.Edit() beforehand are in place when the skin loads. A failing ASSERT below
        // leaves just this function: the calling test carries on, with the failure recorded.
        gui->SetConnections(&connections);
        ASSERT_TRUE(gui->Open(HostView()));
        ASSERT_TRUE(gui->GetSkinWidget().IsLoaded());
    }
    template <class T>
    T* Find(const char* id)
    {
        // Looks the id up among the objects of the loaded skin, so it belongs after Open. An id
        // that the skin does not have gives null, which some tests expect.
        return AppEngine::FindAppObject<T>(gui->GetSkinWidget().GetSkinData().GetSkinModel().GetObjects(), id, false);
    }
    /** Runs the skin's named action as a button of the skin runs it, then what it posted. */
    void Run(const char* id)
    {
        // The action is executed directly, with no click and no pointer position. A test in which
        // the position matters has to send the pointer there first.
        auto* action = Find<DataModel::Objects::IConstAction>(id);
        ASSERT_NE(action, nullptr) << id;
        action->Execute();
        Settle();
    }
    /** Turns of the loop, as the host's loop goes on, until nothing more ran: menus and dialogs
        finish on it. */
    void Settle()
    {
        // The limit of 200 turns keeps a test from hanging when an item posts itself again and
        // again.
        for (int turn = 0; turn < 200; ++turn)
        {
            // Loop and invoker can feed each other, so each turn drains both. The posted count is
            // read after the invoker ran: work that it put on the loop is seen and gets another
            // turn, even if the loop itself had nothing to do.
            const int ran = loop.RunPending();
            invoker.RunAll();
            if (ran == 0 && loop.GetPostedCount() == 0)
                break;
        }
    }
    /** The settings dialog, when shown, is answered by step inside its modal loop. */
    void AnswerSettings(std::function<void(CPluginSettingsDialog&)> step)
    {
        // The observer gets the dialog before anybody has answered it. The step is therefore
        // posted to the dialog's own invoker and runs once the modal loop turns, where a click on
        // Ok or Cancel can end that loop.
        gui->SetSettingsDialogObserver([this, step](CPluginSettingsDialog& dialog) {
            titles.push_back(dialog.GetTitle());
            // Post takes a raw pointer, so the command is kept in a member until it has run. The
            // next dialog replaces it. The step is captured by value because the caller's function
            // object may be gone by then.
            answer = std::make_unique<Velmor::Testing::CFunctionCommand>([&dialog, step] { step(dialog); });
            dialog.GetThreadInvoker().Post(answer.get(), false);
        });
    }
    std::vector<GUI::SBackendMessageBox> Boxes() const { return backend.GetShownMessageBoxes(); }

    EditorTest::CPresets presets;
    // Two inputs and one output, in step with the parameter lists below: skins can name
    // dsp.input0, dsp.input1 and dsp.output0.
    EditorTest::CController controller{2, 1};
    EditorTest::CParams inputs{{"Drive", "Tone"}};
    EditorTest::CParams outputs{{"Level"}};
    Core::TValue<bool, Core::CEventProvider> inputUseDefault, outputUseDefault;
    Core::TValue<int, Core::CEventProvider> channel;
    // The second string is the one that tests find again in titles such as "About Kordrax" and
    // "Kordrax Global Settings".
    DSP::CFilterProductInfo product{"Tarnwick Audio", "Kordrax", "1.2"};
    CState state;
    CMenuScript menus;
    CScriptedChooser chooser;
    CLauncher launcher;
    // Titles of the settings dialogs in the order they were shown. It is filled by AnswerSettings,
    // so a dialog shown without that observer leaves no trace here.
    std::vector<std::string> titles;
    std::unique_ptr<Velmor::Testing::CFunctionCommand> answer;
};

// Naming an action in a skin is also what makes a per-control action such as
// Show_dsp.input1_ControlSetup exist. The size of 10 by 10 is relied on as well: the learn test
// finds its button by it.
std::string Button(const char* action)
{
    return std::string("<INVISIBLE_ACTION_BUTTON action_id='") + action + "' width='10' height='10'/>";
}

// Each row gets a fresh editor whose skin holds one button for the action. Its setup runs before
// Open and its check after the action and all it posted are done, so rows do not influence each
// other.
TEST(AudioPluginSkinGUIHooksTest, NamedActionsOfTheSkinReachTheirHooks)
{
    struct SCase
    {
        const char* action;
        std::function<void(CWiredEditor&)> setup;
        std::function<void(CWiredEditor&)> check;
    };
    const SCase cases[] = {
        {"OpenMenu", nullptr,
         [](CWiredEditor& f) {
             // The ASSERT protects the indexing below it. It returns from this lambda alone, and
             // the loop over the cases goes on.
             ASSERT_EQ(f.menus.shown.size(), 1u);
             EXPECT_EQ(f.menus.shown[0].front(), "Presets");
             EXPECT_EQ(f.menus.shown[0].back(), "About");
             EXPECT_NE(f.menus.owners[0], 0u) << "over the editor's window";
         }},
        {"OpenPresetsMenu", nullptr,
         [](CWiredEditor& f) {
             ASSERT_EQ(f.menus.shown.size(), 1u);
             // No presets were added, so the menu starts with a disabled placeholder.
             EXPECT_EQ(f.menus.shown[0].front(), "(None) (off)");
         }},
        {"DisplayAbout", nullptr,
         [](CWiredEditor& f) {
             ASSERT_EQ(f.Boxes().size(), 1u) << "without an about skin, the message form";
             EXPECT_EQ(f.Boxes()[0].kind, 1);
             EXPECT_EQ(f.Boxes()[0].title, "About Kordrax");
         }},
        {"OpenManual", nullptr,
         [](CWiredEditor& f) {
             EXPECT_TRUE(f.launcher.opened.empty()) << "no manual: the action is off";
             f.gui->OpenManual();
             ASSERT_EQ(f.Boxes().size(), 1u) << "reached otherwise, a missing manual is told";
             EXPECT_EQ(f.Boxes()[0].text, "The user manual could not be found. Please reinstall the software.");
             EXPECT_EQ(f.Boxes()[0].title, "User Manual");
             EXPECT_TRUE(f.launcher.opened.empty());
         }},
        {"OpenManual", [](CWiredEditor& f) { f.paths.manual = f.Write("data/manual.pdf", "%PDF"); },
         [](CWiredEditor& f) {
             EXPECT_TRUE(f.Boxes().empty());
             EXPECT_EQ(f.launcher.opened, Lines{f.paths.manual});
         }},
        {"OpenWebsite", nullptr,
         [](CWiredEditor& f) {
             EXPECT_TRUE(f.launcher.opened.empty()) << "no address is invented";
             EXPECT_TRUE(f.Boxes().empty());
         }},
        {"OpenWebsite", [](CWiredEditor& f) { f.gui->SetLinks(SEditorLinks{"https://example.invalid/", "", ""}); },
         [](CWiredEditor& f) { EXPECT_EQ(f.launcher.opened, Lines{"https://example.invalid/?plugin"}); }},
        {"LoadPreset", [](CWiredEditor& f) { f.chooser.answers = {"/presets/a.preset"}; },
         [](CWiredEditor& f) {
             // The scripted chooser answers with the path given in the setup. The title proves
             // which chooser was opened and the recorded load proves that its answer reached the
             // presets manager.
             EXPECT_EQ(f.chooser.titles, Lines{"Load Preset"});
             EXPECT_EQ(f.presets.loads, Lines{"/presets/a.preset"});
         }},
        {"SavePreset", [](CWiredEditor& f) { f.chooser.answers = {(f.folder / "user/Presets/b.preset").string()}; },
         [](CWiredEditor& f) {
             EXPECT_EQ(f.chooser.titles, Lines{"Save Preset As"});
             EXPECT_EQ(f.presets.saves, Lines{(f.folder / "user/Presets/b.preset").string()});
         }},
        {"SaveCurrentPreset", [](CWiredEditor& f) { f.presets.path = f.paths.userPresets + "mine.preset"; },
         [](CWiredEditor& f) { EXPECT_EQ(f.presets.saves, Lines{f.paths.userPresets + "mine.preset"}); }},
        {"RevertCurrentPreset",
         [](CWiredEditor& f) {
             f.presets.path = f.Write("user/Presets/mine.preset", "<Preset/>");
             // Reverting is offered for a preset that was changed, so the modified mark has to be
             // set before the action can do anything. The revert then shows up as a load of the
             // current path and clears the mark.
             f.gui->GetPresets().GetChangedSincePresetLoaded().SetValue(true);
         },
         [](CWiredEditor& f) {
             EXPECT_EQ(f.presets.loads, Lines{f.paths.userPresets + "mine.preset"});
             EXPECT_FALSE(f.gui->IsChangedSincePresetLoaded());
         }},
        {"SaveAsDefaultPreset", nullptr, [](CWiredEditor& f) { EXPECT_EQ(f.presets.saves, Lines{"default"}); }},
        {"NextPreset", [](CWiredEditor& f) { f.presets.Add(true, f.presets.factoryTree, "Factory", 2); },
         [](CWiredEditor& f) { EXPECT_EQ(f.presets.loads, Lines{"next"}); }},
        {"PreviousPreset", [](CWiredEditor& f) { f.presets.Add(false, f.presets.userTree, "Mine", 1); },
         [](CWiredEditor& f) { EXPECT_EQ(f.presets.loads, Lines{"previous"}); }},
        // With no preset to go to, the arrows change nothing, not even the modified mark.
        {"NextPreset", [](CWiredEditor& f) { f.gui->GetPresets().GetChangedSincePresetLoaded().SetValue(true); },
         [](CWiredEditor& f) {
             EXPECT_TRUE(f.presets.loads.empty());
             EXPECT_TRUE(f.gui->IsChangedSincePresetLoaded());
         }},
        {"PreviousPreset", [](CWiredEditor& f) { f.gui->GetPresets().GetChangedSincePresetLoaded().SetValue(true); },
         [](CWiredEditor& f) {
             EXPECT_TRUE(f.presets.loads.empty());
             EXPECT_TRUE(f.gui->IsChangedSincePresetLoaded());
         }},
        {"ResetPresetMIDISettings",
         [](CWiredEditor& f) {
             // Both flags are moved away from their initial true, otherwise the check could not
             // tell a working reset from an action that did nothing.
             f.inputUseDefault.SetValue(false);
             f.outputUseDefault.SetValue(false);
         },
         [](CWiredEditor& f) {
             EXPECT_TRUE(f.inputUseDefault.GetValue());
             EXPECT_TRUE(f.outputUseDefault.GetValue());
         }},
        {"Show_dsp.output0_ControlSetup", nullptr,
         [](CWiredEditor& f) {
             ASSERT_EQ(f.menus.shown.size(), 1u);
             // The whole menu is compared, so an added, renamed or reordered entry has to be
             // changed here too. "MIDI Learn" carries no mark because nothing is learning yet.
             EXPECT_EQ(f.menus.shown[0], (Lines{"MIDI Learn", "MIDI Unlearn", "Enable Automation",
                                                "Control Settings...", "All Controls Settings..."}));
         }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.action);
        CWiredEditor f(Button(c.action));
        // An empty std::function converts to false, so a row without a setup passes nullptr. The
        // setup comes before Open so that links, paths and the current preset are there when the
        // editor starts.
        if (c.setup)
            c.setup(f);
        f.Open();
        f.Run(c.action);
        c.check(f);
    }
}

// "MIDI Learn" marks the control whose menu it came from until learning stops: a second "MIDI
// Learn", Escape, "MIDI Unlearn" or the skin going.
TEST(AudioPluginSkinGUIHooksTest, AControlThatLearnsShowsThatItWaitsUntilLearningStops)
{
    using GUI::Private::EBackendInput;
    struct SCase
    {
        // Used for the trace alone; stop is what ends the learning. The checks after it are the
        // same for each row, whichever way the learning ended.
        const char* name;
        std::function<void(CWiredEditor&)> stop;
    };
    const SCase cases[] = {
        {"a second MIDI Learn",
         [](CWiredEditor& f) {
             f.menus.choices = {"MIDI Learn"};
             f.Run("Show_dsp.input1_ControlSetup");
             // The dump was taken before this second choice ran, so it shows the mark left by the
             // first "MIDI Learn". Choosing the marked entry then switches learning off.
             EXPECT_EQ(f.menus.shown.back()[0], "MIDI Learn [x]");
         }},
        {"Escape",
         [](CWiredEditor& f) {
             // The key goes through the backend to the editor's own window, the way a real key
             // press would arrive, instead of calling a method of the gui.
             auto& adapter = static_cast<GUI::CLightWidgetAdapter&>(*f.gui->GetSkinWidget().GetWidget());
             GUI::Private::SBackendInput escape;
             escape.kind = EBackendInput::kKeyDown;
             escape.window = adapter.GetWindow();
             escape.key = GUI::Keys::kVirtualKeyEsc;
             escape.characters = U"\x1b";
             f.backend.Send(escape);
         }},
        {"MIDI Unlearn",
         [](CWiredEditor& f) {
             f.menus.choices = {"MIDI Unlearn"};
             f.Run("Show_dsp.input1_ControlSetup");
         }},
        {"the skin loading again", [](CWiredEditor& f) { EXPECT_TRUE(f.gui->SetZoom(1.5)); }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CWiredEditor f(Button("Show_dsp.input1_ControlSetup"));
        f.Open();
        auto& adapter = static_cast<GUI::CLightWidgetAdapter&>(*f.gui->GetSkinWidget().GetWidget());
        // The button, wherever the skin's layout put it.
        std::function<const GUI::CLightWidget*(GUI::CLightWidget&)> findButton =
            [&](GUI::CLightWidget& widget) -> const GUI::CLightWidget* {
            // The first widget of 10 by 10 found depth first is taken for the button, so the skin
            // of this test must not gain another widget of that size ahead of it.
            if (widget.GetSize() == Core::C2DSize(10, 10))
                return &widget;
            for (int i = 0; i < widget.GetChildCount(); ++i)
                if (const GUI::CLightWidget* found = findButton(*widget.GetChild(i)))
                    return found;
            return nullptr;
        };
        ASSERT_NE(adapter.GetRootLightWidget(), nullptr);
        const GUI::CLightWidget* button = findButton(*adapter.GetRootLightWidget());
        ASSERT_NE(button, nullptr);
        // Positions are absolute within the editor. If the button lay at (95, 45), inside would be
        // its centre (100, 50) and outside would be (145, 95), well clear of it.
        const Core::C2DRectangle place(button->GetAbsolutePosition(), button->GetSize());
        const Core::C2DPoint inside(place.GetX() + 5, place.GetY() + 5);
        const Core::C2DPoint outside(place.GetX() + 50, place.GetY() + 50);
        // Run executes the action without a click, so the pointer is first moved over the button.
        // The mark is expected on exactly that button's rectangle.
        GUI::Private::SBackendInput over;
        over.kind = EBackendInput::kMotion;
        over.window = adapter.GetWindow();
        over.x = static_cast<std::int32_t>(inside.x);
        over.y = static_cast<std::int32_t>(inside.y);
        f.backend.Send(over);
        const auto mark = [&]() -> const CLearnMark* {
            // The widget is fetched anew at each call because a stop case may load the skin again.
            // A pointer kept from before could then belong to widgets that are gone.
            auto& now = static_cast<GUI::CLightWidgetAdapter&>(*f.gui->GetSkinWidget().GetWidget());
            GUI::CLightWidget* root = now.GetRootLightWidget();
            // Children are searched from the last to the first. A missing root starts the index at
            // -1, so the loop does not run and the result is null.
            for (int i = root != nullptr ? root->GetChildCount() - 1 : -1; i >= 0; --i)
                if (const auto* found = dynamic_cast<const CLearnMark*>(root->GetChild(i)))
                    return found;
            return nullptr;
        };
        f.menus.choices = {"MIDI Learn"};
        f.Run("Show_dsp.input1_ControlSetup");
        const CLearnMark* shown = mark();
        ASSERT_NE(shown, nullptr);
        // Over the button the menu came from, with its tooltip there and nowhere else.
        EXPECT_EQ(shown->GetRectangle(), place);
        std::string text;
        EXPECT_TRUE(adapter.GetTooltipText(inside, text));
        EXPECT_EQ(text, CLearnMark::kTooltip);
        text.clear();
        // Another tooltip at this point would be acceptable, so the check fails only when the text
        // is the one of the learn mark. The text is cleared beforehand so that an earlier answer
        // cannot be mistaken for a new one.
        EXPECT_FALSE(adapter.GetTooltipText(outside, text) && text == CLearnMark::kTooltip);
        c.stop(f);
        // Stopping may post work, so the loop is run dry before the mark is looked for again.
        f.Settle();
        EXPECT_EQ(mark(), nullptr);
        text.clear();
        auto& after = static_cast<GUI::CLightWidgetAdapter&>(*f.gui->GetSkinWidget().GetWidget());
        EXPECT_FALSE(after.GetTooltipText(inside, text) && text == CLearnMark::kTooltip);
        // An empty choice dismisses the menu: this run just reads the menu's state, and the first
        // entry without "[x]" shows that learning has stopped.
        f.menus.choices = {""};
        f.Run("Show_dsp.input1_ControlSetup");
        EXPECT_EQ(f.menus.shown.back()[0], "MIDI Learn") << "learning stopped";
    }
}

// The skin names input1 alone, so the actions for input0 and output0 must not exist. The same
// action is then used to reach both kinds of settings.
TEST(AudioPluginSkinGUIHooksTest, ASkinGetsOnlyThePerControlActionsItNames)
{
    CWiredEditor f(Button("Show_dsp.input1_ControlSetup"));
    f.Open();
    EXPECT_NE(f.Find<DataModel::Objects::IConstAction>("Show_dsp.input1_ControlSetup"), nullptr);
    EXPECT_EQ(f.Find<DataModel::Objects::IConstAction>("Show_dsp.input0_ControlSetup"), nullptr);
    EXPECT_EQ(f.Find<DataModel::Objects::IConstAction>("Show_dsp.output0_ControlSetup"), nullptr);

    // Its "All Controls Settings..." opens the preset's settings on the inputs' tab.
    int tab = -1;
    f.AnswerSettings([&tab](CPluginSettingsDialog& dialog) {
        tab = dialog.GetTabs().GetSelectedTab();
        // Cancel ends the modal loop. Without an answer the dialog would stay up and the test
        // would wait inside Run.
        dialog.GetCancelButton().Click();
    });
    f.menus.choices = {"All Controls Settings..."};
    f.Run("Show_dsp.input1_ControlSetup");
    EXPECT_EQ(f.titles, Lines{"Kordrax Current Preset Settings"});
    // The tab starts at -1, so a dialog that did not open cannot pass for one on the inputs' tab,
    // whose index is 1.
    EXPECT_EQ(tab, 1);

    // Its "Control Settings..." shows the control's own window, made once.
    const int windows = f.backend.GetWindowCount();
    // The first round opens the window and the second has to reuse it: the count stays at windows
    // + 1 both times, where a second window would make it windows + 2.
    for (int round = 0; round < 2; ++round)
    {
        f.menus.choices = {"Control Settings..."};
        f.Run("Show_dsp.input1_ControlSetup");
        EXPECT_EQ(f.backend.GetWindowCount(), windows + 1) << round;
    }
}

TEST(AudioPluginSkinGUIHooksTest, AChoiceInTheMainMenuRunsItsAction)
{
    struct SCase
    {
        const char* choice;
        std::function<void(CWiredEditor&)> check;
    };
    const SCase cases[] = {
        {"About", [](CWiredEditor& f) { ASSERT_EQ(f.Boxes().size(), 1u); EXPECT_EQ(f.Boxes()[0].title, "About Kordrax"); }},
        {"Presets/Save As...", [](CWiredEditor& f) { EXPECT_EQ(f.chooser.titles, Lines{"Save Preset As"}); }},
        {"Preset Skin/Amber",
         [](CWiredEditor& f) {
             EXPECT_EQ(f.gui->GetSkinFilePath(), (f.folder / "user/Skins/amber.xml").string());
             EXPECT_FALSE(f.gui->IsUsingGlobalSkin());
             EXPECT_TRUE(f.gui->IsChangedSincePresetLoaded());
             // The path alone would just show that the setting changed. This line also checks that
             // the widget really displays that skin, at zoom 1.
             EXPECT_TRUE(f.gui->GetSkinWidget().IsSkinLoaded(f.gui->GetSkinFilePath(), 1.0));
         }},
        {"Preset Skin/Load...",
         [](CWiredEditor& f) {
             // The chooser has no scripted answer, which counts as cancelling. The title still
             // shows that it was opened for the preset's skin and not for the global one.
             EXPECT_EQ(f.chooser.titles, Lines{"Choose skin for current preset"});
             EXPECT_TRUE(f.gui->IsUsingGlobalSkin()) << "cancelled: nothing changed";
             EXPECT_FALSE(f.gui->IsChangedSincePresetLoaded());
         }},
        {"Preset Settings...", [](CWiredEditor& f) { EXPECT_EQ(f.titles, Lines{"Kordrax Current Preset Settings"}); }},
        {"Global Settings...", [](CWiredEditor& f) { EXPECT_EQ(f.titles, Lines{"Kordrax Global Settings"}); }},
        {"Presets/MIDI Program Change/Channel 5", [](CWiredEditor& f) { EXPECT_EQ(f.channel.GetValue(), 5); }},
        {"User Manual", [](CWiredEditor& f) { EXPECT_EQ(f.launcher.opened, Lines{f.paths.manual}); }},
        {"Legal Information", [](CWiredEditor& f) { EXPECT_EQ(f.launcher.opened, Lines{f.paths.legal}); }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.choice);
        CWiredEditor f;
        // The skin, the manual and the legal folder are created before the editor opens, so the
        // menu entries that depend on them can be chosen in every row.
        f.Write("user/Skins/amber.xml", kSkinText);
        f.paths.manual = f.Write("data/manual.pdf", "%PDF");
        std::filesystem::create_directories(f.folder / "data" / "Legal");
        f.paths.legal = (f.folder / "data" / "Legal").string();
        // Installed for each row although two of them open a settings dialog. Cancelling ends the
        // modal loop, and the title noted on the way is what those rows check.
        f.AnswerSettings([](CPluginSettingsDialog& dialog) { dialog.GetCancelButton().Click(); });
        f.Open();
        f.menus.choices = {c.choice};
        f.gui->ShowMainMenu();
        f.Settle();
        ASSERT_EQ(f.menus.shown.size(), 1u);
        c.check(f);
    }
}

// Without the desktop's opener, the manual and the legal texts are not lost: the box names the
// program that failed and where the file is.
TEST(AudioPluginSkinGUIHooksTest, AFailedOpenerIsNamedWithThePlaceOfWhatItShouldOpen)
{
    const struct
    {
        const char* choice;
        const char* title;
        const char* start;
    } cases[] = {
        {"User Manual", "User Manual", "The user manual could not be opened with \"xdg-open\""},
        {"Legal Information", "Legal Information", "The legal texts could not be opened with \"xdg-open\""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.choice);
        CWiredEditor f;
        f.paths.manual = f.Write("data/manual.pdf", "%PDF");
        std::filesystem::create_directories(f.folder / "data" / "Legal");
        f.paths.legal = (f.folder / "data" / "Legal").string();
        // Makes the launcher report that the program is not installed. It still records what it
        // was asked to open, and the box's text is searched for that path.
        f.launcher.answer = 127;
        f.Open();
        f.menus.choices = {c.choice};
        // The launcher and the box are checked without a Settle in between, so the chosen action
        // has to be complete when this call returns.
        f.gui->ShowMainMenu();
        ASSERT_EQ(f.launcher.opened.size(), 1u);
        ASSERT_EQ(f.Boxes().size(), 1u);
        EXPECT_EQ(f.Boxes()[0].title, c.title);
        // Searching backwards from position 0 can match at the very start alone, so a result of 0
        // means "starts with". The rest of the text holds a path that differs from run to run.
        EXPECT_EQ(f.Boxes()[0].text.rfind(c.start, 0), 0u) << f.Boxes()[0].text;
        EXPECT_NE(f.Boxes()[0].text.find(f.launcher.opened[0]), std::string::npos) << "where the file is";
    }
}

TEST(AudioPluginSkinGUIHooksTest, ThePresetsMenuNumbersByBankAndOffersTheProgramChangeChannels)
{
    // start is the part of the menu above the channel entries. The channel list that follows is
    // the same for each row apart from its mark and is built in the loop.
    struct SCase
    {
        const char* name;
        int channel;
        bool presets;
        Lines start;
    };
    const SCase cases[] = {
        {"no presets", -1, false, {"(None) (off)", "-", "MIDI Program Change"}},
        {"numbered", 0, true, {"001 - A", "  001/000 - a0", "  001/001 - a1", "002/000 - root0", "-", "MIDI Program Change"}},
        {"not numbered while program changes are off", -1, true, {"A", "  a0", "  a1", "root0", "-", "MIDI Program Change"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CWiredEditor f;
        f.channel.SetValue(c.channel);
        if (c.presets)
        {
            // The folder "A" gets a0 and a1 and the root gets root0. With numbers on, the folder
            // is bank 001 with presets 000 and 001, and the loose preset follows in a bank of its
            // own as 002/000.
            auto& folder = f.presets.userTree.AddSubFolder("A");
            f.presets.Add(false, folder, "a", 2);
            f.presets.Add(false, f.presets.userTree, "root", 1);
        }
        f.Open();
        f.gui->ShowPresetsMenu();
        f.Settle();
        ASSERT_EQ(f.menus.shown.size(), 1u);
        const Lines& menu = f.menus.shown[0];
        // 18 entries follow the start: Disabled, All Channels and 16 channels. The numbered row
        // has 6 lines before them, so it needs at least 24. Stopping here keeps the iterators
        // below from running past the end.
        ASSERT_GE(menu.size(), c.start.size() + 18);
        EXPECT_EQ(Lines(menu.begin(), menu.begin() + static_cast<long>(c.start.size())), c.start);
        Lines channels(menu.begin() + static_cast<long>(c.start.size()),
                       menu.begin() + static_cast<long>(c.start.size()) + 18);
        Lines expected = {"  Disabled", "  All Channels"};
        for (int i = 1; i <= 16; ++i)
            expected.push_back("  Channel " + std::to_string(i));
        // Channel -1 marks index 0, "Disabled", and channel 0 marks index 1, "All Channels". A
        // channel 5 would mark index 6, "Channel 5".
        expected[static_cast<std::size_t>(c.channel + 1)] += " [x]";
        EXPECT_EQ(channels, expected);
    }
}

// Both runs make the same edits in the dialog and differ in the closing button alone, so each
// difference in the results comes from Ok or Cancel.
TEST(AudioPluginSkinGUIHooksTest, PresetSettingsApplyOnlyOnOk)
{
    for (const bool ok : {true, false})
    {
        SCOPED_TRACE(ok ? "Ok" : "Cancel");
        CWiredEditor f;
        f.Open();
        int stateChanges = 0;
        Velmor::Testing::CFunctionCommand counter([&stateChanges] { ++stateChanges; });
        f.gui->GetStateChangedEventProvider().AddListener(&counter);
        f.AnswerSettings([ok](CPluginSettingsDialog& dialog) {
            // The preset has to leave the global settings first: the edit in the next line is
            // meant for settings of its own.
            dialog.GetInputPane().GetUseGlobalBox()->Click();
            dialog.GetInputPane().GetRow(0).GetMIDI().SetValue(1);
            (ok ? dialog.GetOkButton() : dialog.GetCancelButton()).Click();
        });
        f.gui->OpenPresetSettingsDialog(-1);
        f.Settle();
        // The counter is declared after the editor and so is destroyed before it. It is taken off
        // the provider here so that the gui does not keep a pointer to it while closing.
        f.gui->GetStateChangedEventProvider().PurgeListener(&counter);
        EXPECT_EQ(f.titles.size(), 1u);
        EXPECT_EQ(f.controller.inputList[0].IsMIDIEnabled(), ok);
        EXPECT_EQ(f.inputUseDefault.GetValue(), !ok);
        EXPECT_EQ(f.gui->IsChangedSincePresetLoaded(), ok);
        // Checks for at least one notification, not for an exact number, since one Ok applies
        // several settings. Cancel must send none.
        EXPECT_EQ(stateChanges > 0, ok) << "the plug-in learns of the change";
        EXPECT_TRUE(f.gui->IsUsingGlobalSkin());
    }
}

TEST(AudioPluginSkinGUIHooksTest, TheSettingsWindowOpensOnTheTabLastShown)
{
    CWiredEditor f;
    f.Open();
    std::vector<int> tabs;
    f.AnswerSettings([&tabs](CPluginSettingsDialog& dialog) {
        tabs.push_back(dialog.GetTabs().GetSelectedTab());
        dialog.GetCancelButton().Click();
    });
    // A number asks for that tab and -1 asks for the one shown last. Tab 2 is opened, -1 finds 2
    // again, then tab 1 is opened and -1 finds 1.
    for (const int tab : {2, -1, 1, -1})
    {
        f.gui->OpenPresetSettingsDialog(tab);
        f.Settle();
    }
    EXPECT_EQ(tabs, (std::vector<int>{2, 2, 1, 1}));
}

TEST(AudioPluginSkinGUIHooksTest, ASkinEditingAMIDISettingGivesThatSideSettingsOfItsOwn)
{
    for (const bool output : {false, true})
    {
        SCOPED_TRACE(output ? "output" : "input");
        const char* id = output ? "midi.output0.channel" : "midi.input1.channel";
        CWiredEditor f(std::string("<PARAM_TEXT param_id='") + id + "'/>");
        f.Open();
        auto* channel = f.Find<DataModel::ICaptureParam>(id);
        ASSERT_NE(channel, nullptr);
        channel->SetValue(7);
        // The edited side alone leaves the shared settings. Editing the output's channel keeps the
        // input flag true and turns the output flag false; editing the input's does the reverse.
        EXPECT_EQ(f.inputUseDefault.GetValue(), output);
        EXPECT_EQ(f.outputUseDefault.GetValue(), !output);
    }
}

TEST(AudioPluginSkinGUIHooksTest, SavingThroughTheEditorClearsItsModifiedMarkOnlyOnSuccess)
{
    struct SCase
    {
        const char* name;
        const char* action;
        bool succeeds;
        bool modifiedAfter;
        bool reported;
    };
    const SCase cases[] = {
        {"Save", "SaveCurrentPreset", true, false, false},
        {"Save failing", "SaveCurrentPreset", false, true, true},
        {"user default", "SaveAsDefaultPreset", true, false, false},
        {"user default failing", "SaveAsDefaultPreset", false, true, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The skin displays the modified mark as well, so the test can compare what the editor
        // reports with what a skin sees.
        CWiredEditor f(Button(c.action) + "<PARAM_TEXT param_id='current_preset.modified'/>");
        // The path lies in the user's preset folder, so Save writes it straight away and does not
        // ask for a name.
        f.presets.path = f.paths.userPresets + "mine.preset";
        f.presets.saveSucceeds = c.succeeds;
        f.Open();
        f.gui->GetPresets().GetChangedSincePresetLoaded().SetValue(true);
        EXPECT_TRUE(f.gui->IsChangedSincePresetLoaded());
        f.Run(c.action);
        // A failed save must leave the mark set, otherwise the user would take unsaved changes for
        // saved ones.
        EXPECT_EQ(f.gui->IsChangedSincePresetLoaded(), c.modifiedAfter);
        auto* shown = f.Find<DataModel::IConstCaptureParam>("current_preset.modified");
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetValue(), c.modifiedAfter ? 1.0 : 0.0);
        ASSERT_EQ(f.Boxes().size(), c.reported ? 1u : 0u);
        if (c.reported)
        {
            EXPECT_EQ(f.Boxes()[0].text, "Could not save preset file.");
            EXPECT_EQ(f.Boxes()[0].title, "Save Preset Error");
        }
    }

    // A current preset that is no preset file, outside the folders, is not written over: Save
    // asks for a name.
    CWiredEditor f(Button("SaveCurrentPreset"));
    f.presets.path = f.Write("notes.txt", "not a preset");
    f.Open();
    f.Run("SaveCurrentPreset");
    EXPECT_EQ(f.chooser.titles, Lines{"Save Preset As"});
    // The chooser was not given an answer, so the request for a name counts as cancelled and
    // nothing may be written.
    EXPECT_TRUE(f.presets.saves.empty());
}

TEST(AudioPluginSkinGUIHooksTest, TheSkinSeesTheActionsStatesAndTheCurrentPresetsPaths)
{
    CWiredEditor f;
    // The body contains the path of the presets folder, which is known once the editor is
    // constructed. The skin is therefore written in a second step, still before Open.
    f.Skin("<PARAM_TEXT param_id='SaveCurrentPreset.enabled'/><PARAM_TEXT param_id='RevertCurrentPreset.enabled'/>"
           "<TEXT string_id='current_preset.path'/><TEXT string_id='current_preset.absolute_path'/>"
           "<ACTION type='LoadPresetFile' id='load_mine' file_path='mine.preset' root_path='" +
           f.paths.userPresets + "'/>" + Button("load_mine"));
    // Set before Open, so the strings and the enabled states have to be right from the start,
    // without a change event.
    f.presets.path = f.paths.userPresets + "mine.preset";
    f.Write("user/Presets/mine.preset", "<Preset/>");
    f.Open();
    auto* save = f.Find<DataModel::IConstCaptureParam>("SaveCurrentPreset.enabled");
    auto* revert = f.Find<DataModel::IConstCaptureParam>("RevertCurrentPreset.enabled");
    auto* relative = f.Find<DataModel::ICaptureString>("current_preset.path");
    auto* absolute = f.Find<DataModel::ICaptureString>("current_preset.absolute_path");
    ASSERT_NE(save, nullptr);
    ASSERT_NE(revert, nullptr);
    ASSERT_NE(relative, nullptr);
    ASSERT_NE(absolute, nullptr);
    EXPECT_EQ(save->GetValue(), 1.0) << "a user preset can be saved";
    EXPECT_EQ(revert->GetValue(), 0.0) << "nothing to revert yet";
    // The same preset appears twice: relative to the folder of the user's presets, and in full in
    // the next check.
    EXPECT_STREQ(relative->GetValue(), "mine.preset");
    EXPECT_EQ(std::string(absolute->GetValue()), f.paths.userPresets + "mine.preset");

    // A skin naming another file makes it the current one, edited since.
    const std::string other = f.Write("user/Presets/other.preset", "<Preset/>");
    absolute->SetValue(other.c_str());
    // The write goes from the skin's string to the presets manager. It changes the path without
    // loading the file, which is why the editor counts as modified and reverting becomes possible.
    EXPECT_EQ(f.presets.path, other);
    EXPECT_TRUE(f.gui->IsChangedSincePresetLoaded());
    EXPECT_EQ(revert->GetValue(), 1.0);

    // "LoadPresetFile" is offered to skins while presets are connected.
    f.Run("load_mine");
    // The path loaded is the action's root_path followed by its file_path. Loading also clears the
    // mark that the string's edit had set.
    EXPECT_EQ(f.presets.loads, Lines{f.paths.userPresets + "mine.preset"});
    EXPECT_FALSE(f.gui->IsChangedSincePresetLoaded());
}

/** Keeps the calls a history gets. */
class CHistory final : public Serialization::IHistoryManager
{
public:
    // Undo and redo are both reported as possible, so the actions that depend on them stay enabled
    // whatever was called before.
    bool CanRedo() const override { return true; }
    bool CanUndo() const override { return true; }
    void Redo() override { calls.push_back("redo"); }
    void Undo() override { calls.push_back("undo"); }
    void SaveState() override { calls.push_back("save"); }
    // Not recorded, like Clear: the list of calls holds undo, redo and save and can be compared
    // with exact expectations.
    void UpdateState() override {}
    void Clear() override {}
    bool IsRestoring() const override { return false; }
    // The three providers share one event that this class does not fire, so listeners can register
    // and hear nothing.
    Core::IEventProvider* GetCanRedoChangedEventProvider() override { return &event; }
    Core::IEventProvider* GetCanUndoChangedEventProvider() override { return &event; }
    Core::IEventProvider* GetStateSavedEventProvider() override { return &event; }
    Lines calls;
    Core::CEventProvider event;
};

TEST(AudioPluginSkinGUIHooksTest, UndoRedoAndTheMIDIResetReachTheHistory)
{
    struct SCase
    {
        const char* action;
        Lines calls;
    };
    const SCase cases[] = {
        {"Undo", {"undo"}},
        {"Redo", {"redo"}},
        {"ResetPresetMIDISettings", {"save"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.action);
        CWiredEditor f(Button(c.action));
        CHistory history;
        // Replaces the empty history field before Open, so that the editor is wired to it from the
        // beginning.
        f.connections.Edit().historyManager = &history;
        f.Open();
        // Opening may already have recorded something, and the expectation covers the action
        // alone.
        history.calls.clear();
        f.Run(c.action);
        EXPECT_EQ(history.calls, c.calls);
        // The history is declared after the editor's fixture and is destroyed first. The gui is
        // therefore released here, while the history it points to still exists.
        f.gui.reset();
    }
}

TEST(AudioPluginSkinGUIHooksTest, EachEditGestureOfAKnobRecordsOneUndoStep)
{
    // A 40 × 40 knob over "Drive" (0 … 10 dB, at 0) in the middle of the 200 × 100 editor.
    CWiredEditor f("<INVISIBLE_PARAM_KNOB param_id='dsp.input0' width='40' height='40' pixel_range='100'/>");
    CHistory history;
    f.connections.Edit().historyManager = &history;
    f.Open();
    auto& adapter = static_cast<GUI::CLightWidgetAdapter&>(*f.gui->GetSkinWidget().GetWidget());
    // The arguments button and buttons differ: the first names the button that changed, -1 for
    // none, and the second is the set held down after the event. A release therefore passes its
    // button with 0 held.
    auto send = [&](GUI::Private::EBackendInput kind, int x, int y, int button = -1, std::uint32_t buttons = 0) {
        GUI::Private::SBackendInput input;
        input.kind = kind;
        input.window = adapter.GetWindow();
        input.x = x;
        input.y = y;
        input.button = button;
        input.buttons = buttons;
        // Each event comes 40 after the one before on the manual clock. The four events of a
        // double click thus lie close together, while real time plays no part.
        f.backend.GetManualClock().Advance(40);
        if (kind == GUI::Private::EBackendInput::kWheel)
            input.wheelY = 1.0;
        f.backend.Send(input);
    };
    using GUI::Private::EBackendInput;
    constexpr std::uint32_t kLeft = GUI::Private::kBackendButtonLeft;
    constexpr std::uint32_t kRight = GUI::Private::kBackendButtonRight;
    const auto& drive = f.inputs.GetItem(0);
    struct SGesture
    {
        const char* name;
        std::function<void()> perform;
    };
    const SGesture gestures[] = {
        {"a drag",
         [&] {
             // The knob covers x from 80 to 120 and y from 30 to 70, so both ends of the drag lie
             // on it. The pointer moves up by 20 pixels, a fifth of the knob's pixel_range.
             send(EBackendInput::kMotion, 100, 60);
             send(EBackendInput::kButtonDown, 100, 60, 0, kLeft);
             send(EBackendInput::kMotion, 100, 40, -1, kLeft);
             send(EBackendInput::kButtonUp, 100, 40, 0, 0);
         }},
        {"a right click that resets", [&] {
             // The order of the gestures matters here: the drag before has moved the value away
             // from its default, so the reset has something to change.
             send(EBackendInput::kButtonDown, 100, 50, 1, kRight);
             send(EBackendInput::kButtonUp, 100, 50, 1, 0);
         }},
        // The wheel's turn ends once the wheel rested: the loop runs until then.
        {"a wheel notch",
         [&] {
             send(EBackendInput::kWheel, 100, 50);
             // Runs the loop in short steps until the step is recorded. After 100 turns it gives
             // up, and the check on the calls then fails instead of the test hanging.
             for (int turn = 0; turn < 100 && history.calls.empty(); ++turn)
                 f.loop.RunOnce(20);
         }},
        {"three wheel notches in a row",
         [&] {
             for (int notch = 0; notch < 3; ++notch)
                 send(EBackendInput::kWheel, 100, 50);
             // Nothing may be recorded between the notches, since three separate steps would force
             // the user to undo one turn of the wheel three times.
             EXPECT_TRUE(history.calls.empty()) << "the turn goes on";
             for (int turn = 0; turn < 100 && history.calls.empty(); ++turn)
                 f.loop.RunOnce(20);
         }},
        {"a value typed after a double click",
         [&] {
             for (int i = 0; i < 2; ++i)
             {
                 send(EBackendInput::kButtonDown, 100, 50, 0, kLeft);
                 send(EBackendInput::kButtonUp, 100, 50, 0, 0);
             }
             // The value panel took the keyboard.
             const GUI::Private::BackendWindow panel = f.backend.GetFocusedWindow();
             // The keys below are addressed to the focused window. If the double click had opened
             // no panel, they would go to the editor and the failure would be harder to read.
             ASSERT_NE(panel, adapter.GetWindow());
             // Types a 7 and confirms it. The carriage return needs the key code of Enter, while
             // other characters share a general one and differ in their text.
             for (char32_t c : std::u32string(U"7\r"))
             {
                 GUI::Private::SBackendInput key;
                 key.kind = EBackendInput::kKeyDown;
                 key.window = panel;
                 key.key = c == U'\r' ? GUI::Keys::kVirtualKeyEnter : GUI::Keys::kVirtualKeyCharacter;
                 key.characters = std::u32string(1, c);
                 f.backend.Send(key);
             }
         }},
    };
    double before = drive.GetValue();
    for (const SGesture& gesture : gestures)
    {
        SCOPED_TRACE(gesture.name);
        history.calls.clear();
        gesture.perform();
        f.loop.RunPending();
        f.invoker.RunAll();
        // before holds the value left by the previous gesture, not the initial one, so each
        // gesture has to change the value again.
        EXPECT_NE(drive.GetValue(), before) << "the gesture edits";
        EXPECT_EQ(history.calls, Lines{"save"}) << "one step per gesture";
        before = drive.GetValue();
        f.backend.GetManualClock().Advance(2000); // no gesture makes a double click with the one before
    }
    // A click that changes nothing records nothing.
    history.calls.clear();
    // The clock was moved on by 2000 after the last gesture, so this press is a single click. It
    // neither moves the knob nor opens the panel.
    send(EBackendInput::kButtonDown, 100, 50, 0, kLeft);
    send(EBackendInput::kButtonUp, 100, 50, 0, 0);
    EXPECT_TRUE(history.calls.empty());
    // The editor closes with a value panel open: the panel lets the parameter go before it does.
    send(EBackendInput::kButtonDown, 100, 50, 0, kLeft);
    send(EBackendInput::kButtonUp, 100, 50, 0, 0);
    ASSERT_NE(f.backend.GetFocusedWindow(), adapter.GetWindow()) << "the second click opened the panel";
    // Closed by hand while the history is still alive, because the panel may finish its edit on
    // the way out.
    f.gui.reset();
}

TEST(AudioPluginSkinGUIHooksTest, AZoomWhoseEditorWouldLeaveTheScreenIsRefused)
{
    // 1145 × 651 at 100 % on the backend's 1920 × 1080 screen: 160 % fits, 170 % would not, and
    // is refused rather than replaced by another.
    const struct
    {
        double asked;
        double taken;
    } cases[] = {{120, 120}, {160, 160}, {200, 100}, {170, 100}, {70, 70}};
    // At 160 % the editor measures 1832 by 1041.6 and fits. At 170 % it would be 1946.5 by 1106.7,
    // too large both ways, and at 200 % 2290 by 1302. A refused zoom leaves the 100 % that each
    // fresh editor starts with.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.asked);
        CWiredEditor f;
        f.settings.skin = f.Write("data/Skins/large.xml", "<SKIN width='1145' height='651'><PARAM_TEXT param_id='gui.zoom'/></SKIN>");
        f.Open();
        auto* zoom = f.Find<DataModel::ICaptureParam>("gui.zoom");
        ASSERT_NE(zoom, nullptr);
        zoom->SetValue(c.asked);
        // Read right after the write: the parameter has to show the refusal at once, before the
        // loop has run.
        EXPECT_DOUBLE_EQ(zoom->GetValue(), c.taken);
        // Lets posted resizing finish, so that the size measured below is the final one.
        f.loop.RunPending();
        f.invoker.RunAll();
        const Core::C2DSize size = f.gui->GetSkinWidget().GetWidget()->GetSize();
        EXPECT_LE(size.width, 1920);
        EXPECT_LE(size.height, 1080);
        f.gui.reset();
    }
}

TEST(AudioPluginSkinGUIHooksTest, CheckForUpdatesIsOfferedOnlyWithAnAddress)
{
    for (const char* address : {"", "https://example.invalid/"})
    {
        SCOPED_TRACE(address);
        CWiredEditor f("<PARAM_TEXT param_id='OpenWebsite.enabled'/>");
        // The links are set before Open, so the action's enabled state is settled when the skin's
        // parameter is first read.
        f.gui->SetLinks(SEditorLinks{address, "", ""});
        f.Open();
        auto* enabled = f.Find<DataModel::IConstCaptureParam>("OpenWebsite.enabled");
        ASSERT_NE(enabled, nullptr);
        EXPECT_EQ(enabled->GetValue(), *address != '\0' ? 1.0 : 0.0);
    }
}

TEST(AudioPluginSkinGUIHooksTest, OpeningNamesThePluginsUserDataFolder)
{
    CWiredEditor f;
    // A different folder is put in first, so the check shows that opening replaces an existing
    // value and does not merely fill an empty one.
    AppEngine::GUIActions::SetUserDataFolder("/elsewhere");
    f.Open();
    EXPECT_EQ(AppEngine::GUIActions::GetUserDataFolder(), f.paths.userData);
}

/** Runs a function inside the next modal loop. */
class CLoopItem final : public GUI::Private::CRunLoopItem
{
public:
    // The loop takes ownership of the item, and the item owns its function. Locals that the
    // function refers to must still live until the loop has run it.
    explicit CLoopItem(std::function<void()> run) : mRun(std::move(run)) {}
    void Run() override { mRun(); }

private:
    std::function<void()> mRun;
};

void PressEscape(Platform::HeadlessGUI::CHeadlessBackend& backend)
{
    GUI::SBackendInput escape;
    escape.kind = GUI::EBackendInput::kKeyDown;
    // The focus is looked up at the moment of the call, so the key reaches whichever menu or
    // dialog holds it then. Let the loop settle after opening something, before calling this.
    escape.window = backend.GetFocusedWindow();
    escape.key = GUI::Keys::kVirtualKeyEsc;
    backend.Send(escape);
}

TEST(AudioPluginSkinGUIHooksTest, TheAboutBoxIsTheAboutSkinInAWindowOfItsOwn)
{
    CWiredEditor f(Button("DisplayAbout"));
    f.paths.about = f.Write("data/About/about.xml", "<SKIN width='90' height='30'><TEXT value='$SKIN_NAME$ $SOFTWARE_NAME$'/>"
                                                    "<TEXT value='$SKIN_AUTHOR$ $SKIN_ENGINE_VERSION$'/></SKIN>");
    f.Open();
    const int windows = f.backend.GetWindowCount();
    int shownWindows = 0;
    // Waits, posted again, for the window that the action's run opens, inside its modal loop.
    int turns = 0;
    std::function<void()> step = [&] {
        // After 100 tries the step stops waiting and goes on to Escape. If no window opened,
        // shownWindows then equals windows and the test fails without hanging.
        if (f.backend.GetWindowCount() == windows && ++turns < 100)
        {
            // The function is copied into a new item, but its captures are references to the
            // locals of the test, so the copies share one count of turns.
            f.loop.Post(std::make_unique<CLoopItem>(step));
            return;
        }
        shownWindows = f.backend.GetWindowCount();
        PressEscape(f.backend);
    };
    // Posted before the action runs, because the about box has a modal loop and Run does not
    // return until the box is closed.
    f.loop.Post(std::make_unique<CLoopItem>(step));
    f.Run("DisplayAbout");
    EXPECT_GT(shownWindows, windows);
    EXPECT_TRUE(f.Boxes().empty()) << "no loading report, no message form";
    EXPECT_EQ(f.backend.GetWindowCount(), windows) << "closed with Escape";
}

// Pictures for a person to look at: the main menu as the toolkit draws it and the settings window
// on its MIDI CC tab, both opened by the editor.
TEST(AudioPluginSkinGUIHooksTest, Screenshots)
{
    // Without the variable no menu picture is written, but the menu is still opened and the number
    // of its windows checked.
    const char* folder = std::getenv("VELMOR_SCREENSHOTS");
    CWiredEditor f;
    f.paths.manual = f.Write("data/manual.pdf", "%PDF");
    f.Write("user/Skins/amber.xml", kSkinText);
    // Gives the second input a MIDI assignment and takes the inputs off the shared settings, so
    // that the settings window has something to show.
    f.controller.inputList[1].SetMIDIEnabled(true);
    f.controller.inputList[1].SetChannel(2);
    f.controller.inputList[1].SetNumber(74);
    f.inputUseDefault.SetValue(false);
    f.Open();
    {
        GUI::CMenuBase::SetTracker(nullptr);
        GUI::Widgets::CPopupMenuTracker tracker(f.backend);
        GUI::CMenuBase::SetTracker(&tracker);
        int drawn = 0;
        // Posted ahead of the menu, so that it runs on the loop while the menu is up. The picture
        // has to be written before Escape takes the menu's window away.
        f.loop.Post(std::make_unique<CLoopItem>([&] {
            drawn = static_cast<int>(tracker.GetWindows().size());
            if (folder != nullptr && drawn > 0)
                GUI::Private::WriteBackBufferToPNGFile(f.backend, tracker.GetWindows()[0],
                                                       (std::string(folder) + "/editor-main-menu.png").c_str());
            PressEscape(f.backend);
        }));
        f.gui->ShowMainMenu();
        f.Settle();
        // The toolkit's tracker is local to this block. The script has to be back in place before
        // the tracker is destroyed, or the next menu would go to an object that is gone.
        GUI::CMenuBase::SetTracker(&f.menus);
        EXPECT_EQ(drawn, 1);
    }
    f.gui->SetSettingsDialogObserver([&](CPluginSettingsDialog& dialog) {
        // Drawn inside the observer, before the posted Cancel can close the dialog.
        EditorTest::Screenshot(f.backend, dialog.GetNativeHandle(), *dialog.GetContent(), "editor-settings-midi-cc");
        f.answer = std::make_unique<Velmor::Testing::CFunctionCommand>([&dialog] { dialog.GetCancelButton().Click(); });
        dialog.GetThreadInvoker().Post(f.answer.get(), false);
    });
    f.gui->OpenPresetSettingsDialog(1);
    f.Settle();
}

} // namespace
} // namespace Velmor::Audio::Plugin::Testing

namespace Velmor::Audio::Plugin::Testing
{
namespace
{

/** The menus and dialogs a user leaves up (or closes) before the host takes the editor down,
    shown through the toolkit's own menu windows and chooser on the headless display. */
struct STeardownCase
{
    const char* name;
    std::function<void(CWiredEditor&)> open;
};

/** The orders in which hosts take an editor down: removed (Close) before or after the instance
    lets go (the connections), the host's window destroyed first, or the host quitting with
    everything up. */
struct STeardownOrder
{
    const char* name;
    bool closes; // the editor is closed before it goes
    std::function<void(CWiredEditor&)> down;
};

/** The windows made after first and up to last that are on the screen (the headless backend
    numbers its windows in the order made). */
int ShownWindows(Platform::HeadlessGUI::CHeadlessBackend& backend, GUI::BackendWindow first, GUI::BackendWindow last)
{
    int shown = 0;
    // The first id is left out and the last one included. With first 5 and last 8 the windows 6, 7
    // and 8 are looked at. An id whose window is gone fails IsWindow and is not asked whether it
    // is shown.
    for (GUI::BackendWindow window = first + 1; window <= last; ++window)
        shown += backend.IsWindow(window) && backend.IsWindowShown(window) ? 1 : 0;
    return shown;
}

// Each entry leaves the editor in one state for the teardown. The order of takedown is chosen
// separately, so a new menu or dialog needs one line here to be tried with all the orders.
std::vector<STeardownCase> TeardownCases()
{
    return {
        {"a control's menu up", [](CWiredEditor& f) { f.Run("Show_dsp.input1_ControlSetup"); }},
        {"a control's setup window up",
         [](CWiredEditor& f) {
             // Its menu's "Control Settings..." chosen by the script.
             GUI::IMenuTracker* shown = GUI::CMenuBase::GetTracker();
             // The test runs with the toolkit's tracker, which would leave the menu standing. The
             // script takes over for this one menu to make the choice, then the tracker goes back
             // in.
             GUI::CMenuBase::SetTracker(&f.menus);
             f.menus.choices = {"Control Settings..."};
             f.Run("Show_dsp.input1_ControlSetup");
             GUI::CMenuBase::SetTracker(shown);
         }},
        {"main menu up", [](CWiredEditor& f) { f.gui->ShowMainMenu(); }},
        {"main menu closed with Escape",
         [](CWiredEditor& f) {
             f.gui->ShowMainMenu();
             // The menu finishes opening on the loop, so the loop has to run before Escape can
             // find the menu's window focused.
             f.Settle();
             PressEscape(f.backend);
         }},
        {"presets menu up", [](CWiredEditor& f) { f.gui->ShowPresetsMenu(); }},
        {"presets menu closed with Escape",
         [](CWiredEditor& f) {
             f.gui->ShowPresetsMenu();
             f.Settle();
             PressEscape(f.backend);
         }},
        {"Save Preset As up", [](CWiredEditor& f) { f.gui->GetPresets().SaveAs(); }},
        {"preset settings up", [](CWiredEditor& f) { f.gui->OpenPresetSettingsDialog(1); }},
        {"global settings up", [](CWiredEditor& f) { f.gui->OpenGlobalSettingsDialog(); }},
        {"about box up", [](CWiredEditor& f) { f.gui->ShowAbout(); }},
    };
}

std::vector<STeardownOrder> TeardownOrders()
{
    return {
        {"removed, then the instance", true,
         [](CWiredEditor& f) {
             // For the orders marked as closing, the test has already called Close, so this second
             // call has to do no harm on an editor that is closed.
             f.gui->Close();
             f.Settle();
             f.gui->SetConnections(nullptr);
             f.gui.reset();
         }},
        {"the instance, then removed", false,
         [](CWiredEditor& f) {
             // The services are taken away while the window and whatever the case opened are still
             // up. Closing afterwards must manage without them.
             f.gui->SetConnections(nullptr);
             f.gui->Close();
             f.gui.reset();
         }},
        {"the host's window destroyed first", true,
         [](CWiredEditor& f) {
             // The editor's parent window disappears before the editor is told, so closing has to
             // cope with windows that may be gone already.
             f.backend.DestroyWindow(f.hostWindow);
             f.gui->Close();
             f.Settle();
             f.gui.reset();
         }},
        {"the host quits with it up", false, [](CWiredEditor& f) { f.gui.reset(); }},
    };
}

// The editor goes in whatever order the host takes it down, after any of its menus or dialogs
// was used: nothing it held reaches what already went (the sanitizer's part), a closed editor
// leaves none of its windows up, and nothing left up runs once it closed.
TEST(AudioPluginSkinGUIHooksTest, TheEditorGoesInAnyOrderAfterAnyMenuOrDialog)
{
    // Four orders and ten cases make 40 combinations, each with an editor of its own. The trace
    // names both, so a failure can be assigned to its pair.
    for (const STeardownOrder& order : TeardownOrders())
        for (const STeardownCase& c : TeardownCases())
        {
            SCOPED_TRACE(std::string(order.name) + ", " + c.name);
            // The history outlives the editor, as the instance's does, while its undo actions do
            // not: the main menu offers them.
            CHistory history;
            // Declared ahead of the fixture and therefore destroyed after it, so the editor does
            // not outlive the tracker and chooser that show its menus and files. They are filled
            // in later because they need the fixture's backend.
            std::unique_ptr<GUI::Widgets::CPopupMenuTracker> tracker;
            std::unique_ptr<GUI::Dialogs::CFileChooserWindow> chooser;
            CWiredEditor f(Button("Show_dsp.input1_ControlSetup"));
            f.paths.about = f.Write("data/About/about.xml", "<SKIN width='90' height='30'/>");
            f.connections.Edit().historyManager = &history;
            f.Open();
            tracker = std::make_unique<GUI::Widgets::CPopupMenuTracker>(f.backend);
            // Takes the place of the fixture's script, so menus become real windows that stay up
            // until something closes them.
            GUI::CMenuBase::SetTracker(tracker.get());
            chooser = std::make_unique<GUI::Dialogs::CFileChooserWindow>(f.backend);
            GUI::Dialogs::SetFileChooser(chooser.get());
            f.Settle();
            // Window ids before and after what the case opened.
            const GUI::BackendWindow first = f.backend.CreateWindow({});
            c.open(f);
            f.Settle();
            const GUI::BackendWindow last = f.backend.CreateWindow({});
            // Whatever opening the case recorded is dropped. A call that arrives from here on
            // would come from a menu entry running during or after the teardown.
            history.calls.clear();
            if (order.closes)
            {
                // Removed: the editor's root waits in a parking window of its own, and nothing else.
                f.gui->Close();
                f.Settle();
                EXPECT_TRUE(tracker->GetWindows().empty());
                EXPECT_FALSE(chooser->IsOpen());
                EXPECT_EQ(ShownWindows(f.backend, first, last), 0) << "nothing it opened stays up";
                // With the menus gone, the key should have nobody to answer it. A leftover menu or
                // dialog would react here or in the Settle that follows.
                PressEscape(f.backend);
                f.Settle();
            }
            order.down(f);
            // Runs what is still posted although the gui no longer exists. Settle uses just the
            // loop and the invoker, so an item that reaches back into the editor is exposed here.
            f.Settle();
            EXPECT_TRUE(history.calls.empty()) << "nothing chosen runs";
            EXPECT_FALSE(chooser->IsOpen());
            // The fixture's own chooser and menu script are put back before it is destroyed, so
            // the global pointers no longer refer to the two objects made for this round.
            GUI::Dialogs::SetFileChooser(&f.chooser);
            GUI::CMenuBase::SetTracker(&f.menus);
        }
}

} // namespace
} // namespace Velmor::Audio::Plugin::Testing
