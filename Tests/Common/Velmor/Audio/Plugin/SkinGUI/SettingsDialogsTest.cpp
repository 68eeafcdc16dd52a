/*
 * Checks the settings dialogs in two ways. With CSettingsFixture a dialog runs as a modal call:
 * Answer has a step posted once the dialog is shown, the step edits and closes it, and the test
 * compares what was stored afterwards. With CDialogFixture a CPluginSettingsDialog is made
 * directly on values the test owns, so tabs, switches, file choice and learning can be observed
 * while it is open. Both work on a headless backend and a run loop driven by its clock.
 */
#include "Velmor/Audio/Plugin/SkinGUI/SettingsDialogs.h"

#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/Audio/Plugin/SkinGUI/CPluginSettingsDialog.h"
#include "Velmor/DataModel/CCaptureText.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"

#include "Common/Velmor/Audio/Plugin/SkinGUI/SettingsDialogTestSupport.h"
#include "Common/Velmor/GUI/WindowInputTestSupport.h"
#include "Support/SchedulingFakes.h"

#include <gtest/gtest.h>

namespace Velmor::Audio::Plugin
{
namespace
{

using namespace EditorTest;

// Connects a complete set of settings: two input parameters and one output parameter, with
// controller lists of the same sizes. The order of the members matters, as the loop takes the
// backend's clock, the global settings take the folders and the setup takes the backend.
struct CSettingsFixture
{
    CSettingsFixture()
    {
        auto& fields = connections.Edit();
        fields.midiController = &controller;
        fields.defaultSettings = &global;
        fields.inputParams = &inputs;
        fields.outputParams = &outputs;
        fields.inputMIDIUseDefault = &inputUseDefault;
        fields.outputMIDIUseDefault = &outputUseDefault;
        // Both sides start by following the global settings, so a test must switch that off before
        // a side's own values count.
        inputUseDefault.SetValue(true);
        outputUseDefault.SetValue(true);
        // Receives the dialog's state when it closes, which lets a test read the last tab.
        setup.rememberedState = &remembered;
        // Gives the global settings two inputs and one output, in line with the controller's
        // lists.
        global.SetParamInfos(CInfos(inputs), CInfos(outputs));
    }
    /** The dialog is answered by step, run inside its modal loop. */
    void Answer(std::function<void(CPluginSettingsDialog&)> step)
    {
        // The step is copied, so it outlives this call. What the step itself captured by reference
        // must still exist when the dialog runs.
        setup.onShown = [this, step](CPluginSettingsDialog& dialog) {
            // Post gets a plain pointer while the member keeps ownership, so the command stays
            // alive until the loop has run it.
            answer = std::make_unique<Velmor::Testing::CFunctionCommand>([&dialog, step] { step(dialog); });
            // Calling the step right here would close the dialog from within onShown instead of
            // from its loop.
            dialog.GetThreadInvoker().Post(answer.get(), false);
        };
    }

    Platform::HeadlessGUI::CHeadlessBackend backend;
    GUI::CGUIRunLoop loop{&backend.GetClock()};
    CFolders folders;
    CAudioPluginDefaultSettings global{folders};
    CController controller{2, 1};
    CParams inputs{{"Drive", "Tone"}};
    CParams outputs{{"Level"}};
    Core::TValue<bool, Core::CEventProvider> inputUseDefault, outputUseDefault;
    CGUIConnections connections;
    Serialization::CMemDataObject remembered;
    SSettingsDialogSetup setup{backend};
    std::unique_ptr<Velmor::Testing::CFunctionCommand> answer;
};

TEST(PresetSettingsDialogTest, EditsCopiesAndAppliesThemOnlyOnOk)
{
    struct
    {
        const char* name;
        int way; // 0 Ok, 1 Cancel, 2 Escape, 3 the close box
    } const cases[] = {{"Ok", 0}, {"Cancel", 1}, {"Escape", 2}, {"the close box", 3}};
    for (const auto& c : cases)
    {
        CSettingsFixture f;
        // The old value to tell the outcomes apart: Ok must leave 9 here, the other three ways 2.
        f.controller.inputList[1].SetChannel(2);
        SSkinChoice skin{true, "/skins/own.xml"};
        f.Answer([&](CPluginSettingsDialog& dialog) {
            CMIDICCSettingsPane& pane = dialog.GetInputPane();
            ASSERT_EQ(pane.GetRowCount(), 2);
            pane.GetUseGlobalBox()->Click(); // the preset's own settings now
            pane.GetRow(1).GetMIDI().SetValue(1);
            pane.GetRow(1).GetChannel().SetValue(9);
            // Turns the global skin off, so that the path entered next is the preset's own.
            dialog.GetGeneralPane().GetUseGlobalSkinBox()->Click();
            dialog.GetGeneralPane().GetSkinPathBox().SelectAll();
            dialog.GetGeneralPane().GetSkinPathBox().Insert("/skins/other.xml");
            // Sent by hand, because the text was put in without a real change of focus.
            dialog.GetGeneralPane().GetSkinPathBox().OnFocusLost();
            EXPECT_FALSE(f.controller.inputList[1].IsMIDIEnabled()) << c.name << ": the dialog edits a copy";
            // Leaves a tab other than the first one selected, so that the remembered number says
            // something.
            dialog.GetTabs().SelectTab(1);
            // Escape and the close request travel through the backend as window input, while the
            // two buttons are clicked directly.
            GUI::TestWidgets::CWindowInputDriver input(f.backend, dialog);
            switch (c.way)
            {
                case 0: dialog.GetOkButton().Click(); break;
                case 1: dialog.GetCancelButton().Click(); break;
                case 2: input.Key(GUI::Keys::kVirtualKeyEsc); break;
                default: input.Send(GUI::EBackendInput::kCloseRequest); break;
            }
        });
        // Returns only after the step above has closed the dialog, so everything below looks at
        // the final values.
        const bool accepted = RunPresetSettingsDialog(f.connections, f.setup, -1, skin);
        const bool ok = c.way == 0;
        EXPECT_EQ(accepted, ok) << c.name;
        EXPECT_EQ(f.controller.inputList[1].IsMIDIEnabled(), ok) << c.name;
        EXPECT_EQ(f.controller.inputList[1].GetChannel(), ok ? 9 : 2) << c.name;
        // Inverted, because the click in the step turned the box off: Ok stores false and the
        // other ways keep the true from the fixture.
        EXPECT_EQ(f.inputUseDefault.GetValue(), !ok) << c.name;
        // The output side was not touched, so it goes on following the global settings even after
        // Ok.
        EXPECT_TRUE(f.outputUseDefault.GetValue()) << c.name;
        EXPECT_EQ(skin.useGlobalSkin, !ok) << c.name;
        EXPECT_EQ(skin.skinFilePath, ok ? "/skins/other.xml" : "/skins/own.xml") << c.name;
        // No tab has the index -1, so a read that stores nothing also fails the comparison below.
        int tab = -1;
        EXPECT_TRUE(f.remembered.ReadInt("tab", tab)) << c.name << ": remembered in every case";
        EXPECT_EQ(tab, 1) << c.name;
    }
}

TEST(PresetSettingsDialogTest, SideFollowingTheGlobalSettingsIsFilledFromThemOnOk)
{
    CSettingsFixture f;
    // The global settings hold 21 and 22 while the preset's first number is 5. The input flag is
    // still true, so Ok without an edit must replace the preset's numbers.
    CSettingsList globalInputs(2);
    globalInputs[0].SetNumber(21);
    globalInputs[1].SetNumber(22);
    f.global.SetInputCCSettings(globalInputs);
    f.controller.inputList[0].SetNumber(5);
    SSkinChoice skin;
    f.Answer([](CPluginSettingsDialog& dialog) { dialog.GetOkButton().Click(); });
    ASSERT_TRUE(RunPresetSettingsDialog(f.connections, f.setup, 2, skin));
    EXPECT_EQ(f.controller.inputList[0].GetNumber(), 21);
    EXPECT_EQ(f.controller.inputList[1].GetNumber(), 22);
}

TEST(GlobalSettingsDialogTest, OkStoresAndSavesCancelLeavesTheGlobalSettings)
{
    for (const bool ok : {true, false})
    {
        CSettingsFixture f;
        f.global.SetOutputRefreshRate(30);
        // A marker for the result: Ok must empty the string, Cancel must leave it alone.
        std::string skin = "unchanged";
        f.Answer([&](CPluginSettingsDialog& dialog) {
            EXPECT_EQ(dialog.GetTabs().GetTabCount(), 3);
            ASSERT_NE(dialog.GetGeneralPane().GetRefreshRateBox(), nullptr);
            EXPECT_EQ(dialog.GetGeneralPane().GetUseGlobalSkinBox(), nullptr) << "the global skin is the skin here";
            auto& rate = dialog.GetGeneralPane().GetRefreshRateBox()->GetBox().GetControl();
            // The capture brackets the new text as one edit, as typing into the box would.
            rate.BeginCapture();
            rate.SetValue("120");
            rate.EndCapture();
            dialog.GetOutputPane().GetRow(0).GetAutomation()->SetValue(1);
            (ok ? dialog.GetOkButton() : dialog.GetCancelButton()).Click();
        });
        EXPECT_EQ(RunGlobalSettingsDialog(f.connections, f.setup, skin), ok);
        // The getter fills a list made by the caller, so its size of 1 matches the single output
        // parameter.
        CSettingsList stored(1);
        f.global.GetOutputCCSettings(stored);
        EXPECT_EQ(stored[0].IsAutomationEnabled(), ok);
        // The rate was entered as text and is kept as a real number, hence the small tolerance.
        EXPECT_NEAR(f.global.GetOutputRefreshRate(), ok ? 120.0 : 30.0, 1e-9);
        EXPECT_EQ(System::CFilePath::Exists(f.folders.GetGlobalPreferencesFilePath()), ok) << "saved";
        EXPECT_EQ(skin, ok ? "" : "unchanged");
    }
}

/** A dialog made directly, for its panes. */
struct CDialogFixture
{
    // The outputs argument sets both the parameters, all named Level, and the settings. The inputs
    // argument sets only the settings, as the input parameters are fixed at three: with 5, the
    // settings 3 and 4 have no row.
    explicit CDialogFixture(int outputs = 1, bool refreshRate = false, bool showSkin = true, int inputs = 3)
        : controller(inputs, outputs), outputParams(std::vector<const char*>(static_cast<std::size_t>(outputs), "Level"))
    {
        useGlobalSkin.SetValue(true);
        rate.SetValue(20);
        // The dialog works on these lists and values directly, not on copies as in the modal
        // calls, so a test sees an edit at once. The rate is passed as null unless it is asked
        // for.
        dialog = std::make_unique<CPluginSettingsDialog>(backend, controller.message, skinPath, &inputParams,
                                                         controller.inputList, &outputParams, controller.outputList,
                                                         refreshRate ? &rate : nullptr, &useGlobalSkin, &useGlobal,
                                                         nullptr);
        // Done before a test creates the window, so the tabs are settled when it is first shown.
        dialog->SetShowSkinSettings(showSkin);
    }

    Platform::HeadlessGUI::CHeadlessBackend backend;
    GUI::CGUIRunLoop loop{&backend.GetClock()};
    CController controller;
    CParams inputParams{{"Drive", "Tone", "Mix"}};
    CParams outputParams;
    DataModel::CCaptureText skinPath{"/skins/own.xml"};
    CBoolValue useGlobalSkin, useGlobal;
    CRealValue rate;
    // Declared last and so destroyed first, before the values and lists it points to.
    std::unique_ptr<CPluginSettingsDialog> dialog;
};

TEST(PluginSettingsDialogTest, TabsShownAndSelected)
{
    struct
    {
        const char* name;
        int outputs;
        bool showSkin;
        int select;      // SelectTab's argument
        int remembered;  // -1: none
        std::vector<int> selected; // tab count, selected tab
    } const cases[] = {
        {"all three, the inputs asked for", 1, true, 1, -1, {3, 1}},
        {"no General tab: 1 is the first tab", 1, false, 1, -1, {2, 0}},
        {"no General tab: 2 is the outputs", 1, false, 2, -1, {2, 1}},
        {"no outputs, a remembered 2 leaves the first tab", 0, true, -1, 2, {2, 0}},
        {"a remembered tab is taken as stored", 1, false, -1, 1, {2, 1}},
    };
    for (const auto& c : cases)
    {
        CDialogFixture f(c.outputs, false, c.showSkin);
        ASSERT_TRUE(f.dialog->CreateNativeWindow(0)) << c.name;
        // The state is read before SelectTab, so that the call with -1 shows whether the
        // remembered tab is kept.
        if (c.remembered >= 0)
        {
            Serialization::CMemDataObject state;
            state.WriteInt("v", 0);
            state.WriteInt("tab", c.remembered);
            EXPECT_TRUE(f.dialog->DeSerializeFrom(state)) << c.name;
        }
        // The argument counts as if the General tab were there: with that tab hidden, 2 selects
        // the outputs, which are then tab 1. With -1 the remembered tab stays.
        f.dialog->SelectTab(c.select);
        EXPECT_EQ(f.dialog->GetTabs().GetTabCount(), c.selected[0]) << c.name;
        const Core::C2DRectangle shown = f.dialog->GetTabs().GetPageRect();
        EXPECT_EQ(shown.GetWidth() > 0, true) << c.name;
        // The page shown is the selected one.
        const int selected = f.dialog->GetTabs().GetSelectedTab();
        // An index past the last tab counts as the first one: with two tabs and a selected 2, the
        // test 2 < 2 fails and 0 is compared.
        EXPECT_EQ(selected < c.selected[0] ? selected : 0, c.selected[1]) << c.name;
    }
}

TEST(PluginSettingsDialogTest, UseGlobalSwitchesDisableWhatTheyGovern)
{
    CDialogFixture f;
    // Set before the window exists, so the tables must already be disabled on the first display
    // and not just after a click.
    f.useGlobal.SetValue(true);
    ASSERT_TRUE(f.dialog->CreateNativeWindow(0));
    CGeneralSettingsPane& general = f.dialog->GetGeneralPane();
    EXPECT_FALSE(general.GetSkinPathView()->IsEnabled()) << "the global skin is in use from the first display on";
    EXPECT_FALSE(general.GetBrowseButton()->IsEnabled());
    general.GetUseGlobalSkinBox()->Click();
    EXPECT_FALSE(f.useGlobalSkin.GetValue());
    EXPECT_TRUE(general.GetSkinPathView()->IsEnabled());
    EXPECT_TRUE(general.GetBrowseButton()->IsEnabled());

    CMIDICCSettingsPane& inputs = f.dialog->GetInputPane();
    // With no widgets the loops below would pass without testing anything.
    ASSERT_FALSE(inputs.GetTableWidgets().empty());
    for (GUI::CWidget* widget : inputs.GetTableWidgets())
        EXPECT_FALSE(widget->IsEnabled());
    // Turns the switch off, after which the same widgets must be usable.
    inputs.GetUseGlobalBox()->Click();
    for (GUI::CWidget* widget : inputs.GetTableWidgets())
        EXPECT_TRUE(widget->IsEnabled());
}

TEST(PluginSettingsDialogTest, BrowseOffersTheSkinFileOnlyWhenItExists)
{
    CFolders folders;
    const std::string existing = folders.GetSkinsFolderPath() + std::string("dark.xml");
    // The file has to exist on disk, since a path is proposed only in that case.
    CFolders::Write(existing, "<SKIN/>");
    struct
    {
        const char* name;
        std::string path;
        bool cancel;
        // The file name without its folder, or an empty string when nothing is proposed.
        const char* proposed;
        std::string after;
    } const cases[] = {
        {"an existing file is proposed and the choice taken", existing, false, "dark.xml", "/chosen/light.xml"},
        {"a missing file is not proposed", "/nowhere/gone.xml", false, "", "/chosen/light.xml"},
        {"cancelling changes nothing", existing, true, "dark.xml", existing},
    };
    for (const auto& c : cases)
    {
        CDialogFixture f;
        // Set before the window is created, so the pane starts with this path.
        f.skinPath.SetValue(c.path.c_str());
        ASSERT_TRUE(f.dialog->CreateNativeWindow(0)) << c.name;
        // Not passed to the dialog, so it has to be in place before the click that asks for a
        // file.
        CScriptedChooser chooser;
        chooser.answer = "/chosen/light.xml";
        // The answer stays set even then, so a cancelled choice must be told by this flag and not
        // by an empty path.
        chooser.cancel = c.cancel;
        f.dialog->GetGeneralPane().GetBrowseButton()->Click();
        // Stops here if the chooser was not asked exactly once, as the next lines read its first
        // entry.
        ASSERT_EQ(chooser.asked.size(), 1u) << c.name;
        EXPECT_EQ(chooser.asked[0].file, c.proposed) << c.name;
        EXPECT_EQ(chooser.asked[0].types, (std::vector<std::string>{"xml"})) << c.name;
        EXPECT_EQ(std::string(f.skinPath.GetValue()), c.after) << c.name;
        EXPECT_EQ(f.dialog->GetGeneralPane().GetSkinPathBox().GetText(), c.after) << c.name << ": the box follows";
    }
}

TEST(MIDICCSettingsPaneTest, AllParametersRowLearnAndResponseNames)
{
    CDialogFixture f(1, false, true, 5); // five settings, three parameters
    // Set on one row only, so the rows differ when the pane is built. A common row that wrote its
    // own value back would change this curve.
    f.controller.inputList[0].SetCurve(DataModel::Objects::EParamValueCurve::Log3);
    f.controller.inputList[2].SetChannel(5);
    ASSERT_TRUE(f.dialog->CreateNativeWindow(0));
    CMIDICCSettingsPane& inputs = f.dialog->GetInputPane();
    ASSERT_EQ(inputs.GetRowCount(), 3);
    EXPECT_EQ(f.controller.inputList[0].GetCurve(), DataModel::Objects::EParamValueCurve::Log3)
        << "building the pane leaves the rows as they are";

    // "Linear" in the "All Parameters " row sets every row's curve to 6.
    GUI::Widgets::CSysParamDropDownListView& all = *inputs.GetAllCurveList();
    // The items run from 0 to 12, which puts 6 in the middle.
    ASSERT_EQ(all.GetItemsCount(), 13);
    EXPECT_EQ(all.GetItem(0), "Fast 5");
    all.ChooseItem(6);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<int>(f.controller.inputList[i].GetCurve()), 6) << i;
    // One click must switch MIDI on for the three rows, while the settings at 3 and 4, which
    // belong to no parameter, stay off.
    inputs.GetAllMIDIBox()->Click();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(f.controller.inputList[i].IsMIDIEnabled(), i < 3) << i << ": settings without a row stay";

    // An output row's first response item is "Slow 5" and stores curve 0.
    CMIDICCSettingsPane& outputs = f.dialog->GetOutputPane();
    ASSERT_EQ(outputs.GetRowCount(), 1);
    EXPECT_EQ(outputs.GetAllCurveList()->GetItem(0), "Slow 5");
    outputs.GetRow(0).GetCurveList().SetValue(0);
    EXPECT_EQ(static_cast<int>(f.controller.outputList[0].GetCurve()), 0);

    // One row learns at a time.
    inputs.GetLearnSwitch(0).Click();
    // Starting the second row must stop the first, otherwise both would take the next control
    // change.
    inputs.GetLearnSwitch(1).Click();
    EXPECT_FALSE(inputs.GetRow(0).GetLearner().IsEnabled());
    EXPECT_TRUE(inputs.GetRow(1).GetLearner().IsEnabled());
    // Kept for the comparison at the end: row 0 must not change while row 1 learns.
    const int before = f.controller.inputList[0].GetNumber();
    // Plays a control change on channel 3 with number 74. Row 1 is the one learning, so it takes
    // over both numbers.
    f.controller.message.Set(SMIDIControlChange{3, 74, 100}, true);
    EXPECT_EQ(f.controller.inputList[1].GetChannel(), 3);
    EXPECT_EQ(f.controller.inputList[1].GetNumber(), 74);
    EXPECT_EQ(f.controller.inputList[0].GetNumber(), before);
}

// Draws two tabs of a filled dialog without comparing pixels; files appear only if the screenshot
// folder is set.
TEST(PluginSettingsDialogTest, Screenshots)
{
    CDialogFixture f(1, true);
    // With the global skin off, the path box and the browse button are drawn enabled.
    f.useGlobalSkin.SetValue(false);
    // Fills the second input row, so the table in the picture shows more than untouched rows.
    f.controller.inputList[1].SetMIDIEnabled(true);
    f.controller.inputList[1].SetChannel(2);
    f.controller.inputList[1].SetNumber(74);
    f.controller.inputList[1].SetMax(10);
    ASSERT_TRUE(f.dialog->CreateNativeWindow(0));
    f.dialog->SetTitle("Kordrax Global Settings");
    Screenshot(f.backend, f.dialog->GetNativeHandle(), *f.dialog->GetContent(), "settings-general");
    // The General tab is shown and takes index 0, so 1 is the input page.
    f.dialog->GetTabs().SelectTab(1);
    Screenshot(f.backend, f.dialog->GetNativeHandle(), *f.dialog->GetContent(), "settings-control-input");
}

} // namespace
} // namespace Velmor::Audio::Plugin
