/*
 * Opens the settings dialog of one skin control, and the control's menu, on a headless backend and
 * checks what reaches the live MIDI setting. Typed fields and a learned controller message change
 * that same setting, and a counting capture shows that an edit is wrapped in one begin and one
 * end. The menu fixture builds on the dialog fixture: its host picks an item by text as soon as
 * the menu pops up, and the command then changes the setting, clears the use-default flag or opens
 * a setup dialog of its own.
 */
#include "Velmor/Audio/Plugin/SkinGUI/CGUIControlSetupDialog.h"

#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/Audio/Plugin/SkinGUI/CMIDIAutomSetupCommand.h"
#include "Velmor/Core/TValue.h"
#include "Velmor/GUI/CMenu.h"

#include "Common/Velmor/Audio/Plugin/SkinGUI/SettingsDialogTestSupport.h"
#include "Support/SchedulingFakes.h"

#include <gtest/gtest.h>

namespace Velmor::Audio::Plugin
{
namespace
{

using namespace EditorTest;

/** The skin control's gesture, counted. */
class CControlCapture final : public Core::ICapture
{
public:
    void BeginCapture() override { ++begins; }
    void EndCapture() override { ++ends; }
    // Both getters give the same provider, and the fake never notifies it; tests read the counters
    // instead.
    Core::IEventProvider* GetBeginCaptureEventProvider() override { return &events; }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return &events; }
    bool IsCapturing() const override { return begins > ends; }
    int begins = 0, ends = 0;
    Core::CEventProvider events;
};

// The dialog is built from the members above it and is declared last, so it is destroyed first.
// The destructor body runs before that, while both the dialog and the counter still exist, and can
// take the counter off the event.
struct CSetupFixture
{
    explicit CSetupFixture(bool output) : params({"Drive"})
    {
        dialog = std::make_unique<CGUIControlSetupDialog>(backend, setting, message, params.GetItem(0).GetInfo(),
                                                          capture, output);
        dialog->GetChangedEvent().AddListener(changedCounter);
    }
    ~CSetupFixture() { dialog->GetChangedEvent().PurgeListener(&changedCounter); }
    /** Types text into the row's text field at index and leaves it. */
    void Type(int index, const char* text) { Type(*dialog, index, text); }
    // Static so that menu tests can type into the dialog owned by their command. A failed ASSERT
    // leaves this function only, and the calling test goes on.
    static void Type(CGUIControlSetupDialog& window, int index, const char* text)
    {
        auto* view = dynamic_cast<GUI::Widgets::CTextEditBoxView*>(window.GetRowWidgets()[static_cast<std::size_t>(index)]);
        ASSERT_NE(view, nullptr);
        // SelectAll makes the insert replace the old text instead of adding to it. Losing the
        // focus then ends the edit, and with it the gesture.
        view->GetTextBox().OnFocusGained();
        view->GetTextBox().SelectAll();
        view->GetTextBox().Insert(text);
        view->GetTextBox().OnFocusLost();
    }

    Platform::HeadlessGUI::CHeadlessBackend backend;
    GUI::CGUIRunLoop loop{&backend.GetClock()};
    CMIDICCSetting setting;
    CMIDICCMessage message;
    CParams params;
    CControlCapture capture;
    int changed = 0;
    Velmor::Testing::CFunctionCommand changedCounter{[this] { ++changed; }};
    std::unique_ptr<CGUIControlSetupDialog> dialog;
};

TEST(ControlSetupDialogTest, EditsTheLiveSettingAsOneGestureOfTheControl)
{
    struct
    {
        bool output;
        std::size_t widgets;
        int channelField; // index of the channel box in the row
    } const cases[] = {{false, 7, 1}, {true, 8, 2}};
    // Outputs have one more widget, placed before the channel box, which moves the channel from
    // index 1 to 2 and the number from 2 to 3.
    for (const auto& c : cases)
    {
        CSetupFixture f(c.output);
        ASSERT_TRUE(f.dialog->CreateNativeWindow(0));
        EXPECT_EQ(f.backend.FindWindow(f.dialog->GetNativeHandle())->title, "\"Drive\" - MIDI & Automation Settings");
        ASSERT_EQ(f.dialog->GetRowWidgets().size(), c.widgets) << "automation only for outputs";
        f.Type(c.channelField, "0");
        EXPECT_EQ(f.setting.GetChannel(), c.output ? 1 : 0) << "inputs take channel 0, outputs start at 1";
        // The edit above counted too, so the counters start again before the two edits that are
        // checked.
        f.changed = f.capture.begins = f.capture.ends = 0;
        f.Type(c.channelField, "12");
        f.Type(c.channelField + 1, "74");
        EXPECT_EQ(f.setting.GetChannel(), 12);
        EXPECT_EQ(f.setting.GetNumber(), 74);
        EXPECT_EQ(f.changed, 2) << "once at the start of each edit";
        EXPECT_EQ(f.capture.begins, 2);
        EXPECT_EQ(f.capture.ends, 2);
    }
}

TEST(ControlSetupDialogTest, LearningFollowsTheWindowAndStopsWhenItCloses)
{
    CSetupFixture f(false);
    ASSERT_TRUE(f.dialog->CreateNativeWindow(0));
    f.dialog->GetLearnSwitch()->Click();
    // Channel 5, controller number 20; the setting takes both while the switch is on.
    f.message.Set(SMIDIControlChange{5, 20, 1}, true);
    EXPECT_EQ(f.setting.GetChannel(), 5);
    EXPECT_EQ(f.setting.GetNumber(), 20);
    auto* number = dynamic_cast<GUI::Widgets::CTextEditBoxView*>(f.dialog->GetRowWidgets()[2]);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->GetTextBox().GetText(), "20") << "the boxes follow the learned controller";

    f.dialog->Destroy();
    // The number would change to 30 if the closed dialog were still learning.
    f.message.Set(SMIDIControlChange{6, 30, 1}, true);
    EXPECT_EQ(f.setting.GetNumber(), 20) << "closing stops learning";
    // Opening again builds the row afresh, with seven widgets and not fourteen, and learning is
    // off.
    ASSERT_TRUE(f.dialog->CreateNativeWindow(0));
    EXPECT_FALSE(f.dialog->GetLearnSwitch()->GetBox().IsChecked());
    EXPECT_EQ(f.dialog->GetRowWidgets().size(), 7u);
}

TEST(ControlSetupDialogTest, Screenshot)
{
    CSetupFixture f(true);
    f.setting.SetMIDIEnabled(true);
    f.setting.SetChannel(3);
    f.setting.SetNumber(74);
    f.setting.SetMax(10);
    ASSERT_TRUE(f.dialog->CreateNativeWindow(0));
    Screenshot(f.backend, f.dialog->GetNativeHandle(), f.dialog->GetPage(), "control-setup");
}

/** Chooses a scripted item of the menu, records the setup windows shown. */
class CMenuHost final : public IControlMenuHost
{
public:
    explicit CMenuHost(GUI::IGUIBackend& backend) : mContext(backend) {}
    const GUI::CGUIContext& GetContext() const override { return mContext; }
    void Popup(GUI::CPopupMenu& menu, std::function<void()> onClosed) override
    {
        // Dumped before the choice, so the lines show the menu as it opened. A greyed item cannot
        // be picked and leaves chosen false.
        lines = DumpMenu(menu);
        chosen = menu.ChoosePath(choice);
        // Closing comes after the item's action, which keeps that action inside the menu's single
        // gesture.
        onClosed();
    }
    void ShowSetupDialog(CGUIControlSetupDialog& dialog) override
    {
        // Each request is counted, but the window is created only if there is none, so a second
        // request keeps the first window.
        ++shown;
        if (!dialog.IsCreated())
            dialog.CreateNativeWindow(0);
    }
    std::string choice;
    bool chosen = false;
    int shown = 0;
    std::vector<std::string> lines;

private:
    GUI::CGUIContext mContext;
};

// The command does not use the dialog in setup: both work on the same setting, and the command
// makes its own dialog on demand. It is declared last, so it goes before the host, flag and
// listeners it was given.
struct CMenuFixture
{
    explicit CMenuFixture(bool output) : setup(output)
    {
        // Starts true so that a test can see whether an action clears it.
        useDefault.SetValue(true);
        command = std::make_unique<CMIDIAutomSetupCommand>(host, setup.setting, setup.message,
                                                           setup.params.GetItem(0).GetInfo(), setup.capture,
                                                           &useDefault, output, &modelChanged, &allSettings);
    }
    void Choose(const char* item)
    {
        host.choice = item;
        command->Execute();
    }

    CSetupFixture setup;
    CMenuHost host{setup.backend};
    Core::TValue<bool, Core::CEventProvider> useDefault;
    int modelChanges = 0, allSettingsRuns = 0;
    Velmor::Testing::CFunctionCommand modelChanged{[this] { ++modelChanges; }};
    Velmor::Testing::CFunctionCommand allSettings{[this] { ++allSettingsRuns; }};
    std::unique_ptr<CMIDIAutomSetupCommand> command;
};

TEST(MIDIAutomSetupCommandTest, MenuItemsAndWhatTheyDo)
{
    {
        CMenuFixture f(false);
        f.setup.setting.SetAutomationEnabled(true);
        f.Choose("Enable Automation");
        EXPECT_EQ(f.host.lines, (std::vector<std::string>{"MIDI Learn", "MIDI Unlearn", "Enable Automation [x] (off)",
                                                         "Control Settings...", "All Controls Settings..."}))
            << "greyed for inputs, still showing the automation state";
        EXPECT_FALSE(f.host.chosen);
        EXPECT_TRUE(f.setup.setting.IsAutomationEnabled());
        EXPECT_EQ(f.setup.capture.begins, 1) << "the menu is one gesture";
        EXPECT_EQ(f.setup.capture.ends, 1);
    }
    {
        CMenuFixture f(true);
        f.Choose("Enable Automation");
        EXPECT_TRUE(f.setup.setting.IsAutomationEnabled());
        EXPECT_FALSE(f.useDefault.GetValue());
        EXPECT_GT(f.modelChanges, 0) << "a change of the setting is a change of the skin's state";
    }
    {
        CMenuFixture f(false);
        f.Choose("MIDI Learn");
        EXPECT_TRUE(f.command->IsLearning());
        EXPECT_TRUE(f.setup.setting.IsMIDIEnabled());
        EXPECT_FALSE(f.useDefault.GetValue());
        f.setup.message.Set(SMIDIControlChange{2, 11, 1}, true);
        // The menu is dumped while learning is still on, hence the [x], and then the choice turns
        // it off. The later message with channel 4 and number 12 is therefore ignored, and 2 and
        // 11 stay.
        f.Choose("MIDI Learn");
        EXPECT_EQ(f.host.lines[0], "MIDI Learn [x]");
        EXPECT_FALSE(f.command->IsLearning()) << "a second choice stops learning";
        f.setup.message.Set(SMIDIControlChange{4, 12, 1}, true);
        EXPECT_TRUE(f.setup.setting.IsMIDIEnabled());
        EXPECT_EQ(f.setup.setting.GetChannel(), 2);
        EXPECT_EQ(f.setup.setting.GetNumber(), 11);
    }
    {
        CMenuFixture f(false);
        f.setup.setting.SetMIDIEnabled(true);
        f.Choose("MIDI Unlearn");
        EXPECT_FALSE(f.setup.setting.IsMIDIEnabled()) << "without a running learn too";
        EXPECT_TRUE(f.useDefault.GetValue()) << "the flag is not touched";
    }
    {
        CMenuFixture f(false);
        f.Choose("All Controls Settings...");
        EXPECT_EQ(f.allSettingsRuns, 1);
    }
}

TEST(MIDIAutomSetupCommandTest, ControlSettingsOpensOneWindowWhoseEditsLeaveTheDefaults)
{
    CMenuFixture f(false);
    f.Choose("Control Settings...");
    ASSERT_NE(f.command->GetSetupDialog(), nullptr);
    CGUIControlSetupDialog* first = f.command->GetSetupDialog();
    EXPECT_TRUE(first->IsCreated());
    f.Choose("Control Settings...");
    EXPECT_EQ(f.command->GetSetupDialog(), first) << "kept until the command goes";
    EXPECT_EQ(f.host.shown, 2);
    EXPECT_TRUE(f.useDefault.GetValue());
    // Index 1 is the channel box of an input. Opening the window twice left the flag true; this
    // first edit clears it.
    CSetupFixture::Type(*first, 1, "9");
    EXPECT_EQ(f.setup.setting.GetChannel(), 9);
    EXPECT_FALSE(f.useDefault.GetValue());
}

} // namespace
} // namespace Velmor::Audio::Plugin
