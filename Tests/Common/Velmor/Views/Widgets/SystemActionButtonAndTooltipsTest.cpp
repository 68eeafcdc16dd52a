/*
 * Checks that a button bound to an action takes over its name and enabled state, and that tooltips
 * show their model's text at the moment they appear. CActionScene joins a headless backend, a run
 * loop on that backend's clock and a window with two widgets. Tests send backend input or call the
 * button directly, and runs counts how often the action's command was executed. RestAt covers the
 * tooltips, which need a resting mouse and then a clock moved past the delay.
 */
#include "Velmor/Views/Widgets/CSysActionButton.h"
#include "Velmor/Views/Widgets/SystemTooltips.h"

#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/DataModel/Objects/Actions/CAction.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"
#include "Velmor/GUI/CWidgetWindow.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/GUI/Private/Screenshots.h"

#include "Support/SchedulingFakes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace Velmor::GUI::Widgets
{
namespace
{

using Private::EBackendInput;

/** A window of 240 × 80 whose content holds an action button at (10, 10, 100, 25) and a plain
    widget at (130, 10, 80, 40) for tooltips, driven by backend input as a user would. */
struct CActionScene
{
    CActionScene()
    {
        root.SetFrame({0, 0, 240, 80});
        button.SetFrame({10, 10, 100, 25});
        root.AddChild(button);
        tipped.SetFrame({130, 10, 80, 40});
        root.AddChild(tipped);
        window.Create({0, 0});
    }
    /** Mouse input a second apart, so that no two clicks make a double click. */
    void Send(EBackendInput kind, int x, int y, std::uint32_t buttons = 0)
    {
        Private::SBackendInput input;
        input.kind = kind;
        input.window = window.GetWindow();
        input.x = x;
        input.y = y;
        // Presses and releases name button 0, other kinds carry -1. The separate mask in buttons
        // tells what is held down.
        input.button = kind == EBackendInput::kButtonDown || kind == EBackendInput::kButtonUp ? 0 : -1;
        input.buttons = buttons;
        // Raised before use, so events are stamped 1000, 2000, 3000. The stamps are independent of
        // the manual clock that RestAt advances.
        input.timeMs = ++time * 1000;
        backend.Send(input);
    }
    // (20, 20) lies inside the button, which spans 10 to 110 across and 10 to 35 down.
    void Push()
    {
        Send(EBackendInput::kMotion, 20, 20);
        Send(EBackendInput::kButtonDown, 20, 20, Private::kBackendButtonLeft);
        Send(EBackendInput::kButtonUp, 20, 20);
    }
    /** Rests the mouse at the point past the delay; answers the tooltip shown, "" for none. */
    std::string RestAt(int x, int y)
    {
        Send(EBackendInput::kMotion, x, y);
        // The motion has to come first so that the delay is counted from it. RunPending then lets
        // the loop handle what the advanced clock has made due.
        backend.GetManualClock().Advance(CWidgetWindow::kTooltipDelayMs);
        loop.RunPending();
        const auto* record = backend.FindWindow(window.GetTooltipWindow());
        return record != nullptr && record->shown ? record->title : "";
    }
    /** Moves away so that the next rest shows the tooltip afresh. */
    void Leave() { RestAt(230, 70); }
    void Screenshot(const char* name)
    {
        window.Redraw();
        if (const char* folder = std::getenv("VELMOR_SCREENSHOTS"))
            Private::WriteBackBufferToPNGFile(backend, window.GetWindow(), (std::string(folder) + "/" + name + ".png").c_str());
    }

    // The order of these members matters. The loop needs the backend's clock, action points at
    // command, and window refers to backend and root. Destruction runs in reverse, so the window
    // goes before the widgets and the backend.
    Platform::HeadlessGUI::CHeadlessBackend backend;
    Private::CGUIRunLoop loop{&backend.GetClock()};
    int runs = 0;
    Testing::CFunctionCommand command{[this] { ++runs; }};
    DataModel::Objects::CAction action{&command, false};
    CWidget root;
    CSysActionButton button;
    CWidget tipped;
    CWidgetWindow window{backend, root};
    std::int64_t time = 0;
};

TEST(SysActionButtonTest, FollowsTheConnectedActionAndRunsItOnlyWhileEnabled)
{
    CActionScene s;
    EXPECT_FALSE(s.button.IsEnabled()) << "no action: disabled";
    s.button.SetText("Apply");
    s.button.GetControl().Disconnect();
    EXPECT_EQ(s.button.GetText(), "Apply") << "without an action the title stays";
    s.button.Click();
    EXPECT_EQ(s.runs, 0);

    s.action.GetInfo().SetName("Reset all");
    // Connecting takes over name and state at once: "Apply" gives way to "Reset all" and the
    // button becomes enabled.
    s.button.GetControl().Connect(&s.action);
    EXPECT_TRUE(s.button.IsEnabled());
    EXPECT_EQ(s.button.GetText(), "Reset all");
    s.Screenshot("system-action-button");
    s.Push();
    EXPECT_EQ(s.runs, 1) << "a user's push runs it once";

    s.action.GetInfo().SetName("Reset");
    EXPECT_EQ(s.button.GetText(), "Reset") << "renamed with the action";

    // Both routes are tried against the disabled action, a push through the window and a direct
    // Click, and runs must stay at 1.
    s.action.SetEnabled(false);
    EXPECT_FALSE(s.button.IsEnabled());
    s.Push();
    s.button.Click(); // a click by program passes the widget's state by
    EXPECT_EQ(s.runs, 1);
    s.Screenshot("system-action-button-disabled");
    s.action.SetEnabled(true);
    s.button.Click();
    EXPECT_EQ(s.runs, 2);
}

TEST(SysActionButtonTest, BuiltOverAnActionItStartsEnabledAndTitled)
{
    for (bool enabled : {true, false})
    {
        SCOPED_TRACE(enabled ? "enabled action" : "disabled action");
        DataModel::Objects::CAction action;
        action.GetInfo().SetName("Randomize");
        action.SetEnabled(enabled);
        CSysActionButton button(&action);
        EXPECT_EQ(button.IsEnabled(), enabled);
        EXPECT_EQ(button.GetText(), "Randomize");
    }
}

TEST(SysTooltipTest, ParameterAndStringTooltipsShowTheirModelsTextOfThatMoment)
{
    CActionScene s;
    DataModel::Objects::CCaptureParam param;
    param.GetInfoObject().SetMinValue(0);
    param.GetInfoObject().SetMaxValue(10);
    param.SetValue(4);
    DataModel::Objects::CCaptureString string("Warm tape");

    CSysParamTooltip paramTip;
    ASSERT_TRUE(paramTip.Create(s.tipped));
    // (150, 20) lies on the tipped widget, which spans 130 to 210 across and 10 to 50 down.
    EXPECT_EQ(s.RestAt(150, 20), "") << "nothing to show before a parameter is connected";
    s.Leave();
    paramTip.GetViewer().Connect(&param);
    const std::string four = s.RestAt(150, 20);
    EXPECT_EQ(four, paramTip.GetViewer().GetValue());
    // The viewer decides how the number is written, so only the digit is looked for.
    EXPECT_NE(four.find('4'), std::string::npos);
    s.Leave();
    param.SetValue(7);
    EXPECT_NE(s.RestAt(150, 20).find('7'), std::string::npos) << "the text of the moment it shows";
    s.Leave();
    // The parameter tooltip is taken down before another one is created on the same widget, so the
    // texts read below come from the string.
    paramTip.Destroy();

    CSysStringTooltip stringTip(&string);
    ASSERT_TRUE(stringTip.Create(s.tipped));
    EXPECT_EQ(s.RestAt(150, 20), "Warm tape");
    // Has to run before Leave, while the tooltip window is still up.
    if (const char* folder = std::getenv("VELMOR_SCREENSHOTS"))
        Private::WriteBackBufferToPNGFile(s.backend, s.window.GetTooltipWindow(), (std::string(folder) + "/system-string-tooltip.png").c_str());
    s.Leave();
    string.SetValue("Cold tape");
    EXPECT_EQ(s.RestAt(150, 20), "Cold tape");
    EXPECT_STREQ(string.GetValue(), "Cold tape") << "a tooltip never writes";
    EXPECT_EQ(param.GetValue(), 7.0);
}

} // namespace
} // namespace Velmor::GUI::Widgets
