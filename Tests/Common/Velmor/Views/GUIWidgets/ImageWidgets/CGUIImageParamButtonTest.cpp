/*
 * Sends mouse and key events straight to the targets of three image buttons, without a host
 * window, and checks what a press, a release, a leave and a return do. The parameter button steps
 * its value on release, the toggle switch holds its value while pressed, and the action button
 * runs a command. For the two parameter widgets the logs of begin and end events show that
 * gestures are paired; for the action button, counters show how often each command ran.
 */
#include "Common/Velmor/Views/Controls/ControlTestObjects.h"
#include "Common/Velmor/Views/GUIWidgets/WidgetTestSupport.h"
#include "Support/SchedulingFakes.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageActionButton.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamButton.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamToggleSwitch.h"
#include "Velmor/DataModel/Objects/Actions/CAction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Velmor::DataModel::GUIWidgets
{
namespace
{

using Controls::Testing::CEventLog;
using Controls::Testing::MakeParam;
using Core::C2DPoint;
using Core::C2DSize;
using Objects::EParamType;
using Testing::CTestEvent;

/** A 20 × 20 button on a parameter of range 0..1. */
struct SButton
{
    // The number of positions sets the step: 3 positions on 0..1 are 0, 0.5 and 1. The test for a
    // continuous parameter passes -1.
    explicit SButton(int positions)
    {
        log.Listen(param->GetBeginCaptureEventProvider(), "begin");
        log.Listen(param->GetEndCaptureEventProvider(), "end");
        button.GetButtonGraphics().SetImagesCount(positions);
        button.GetButtonGraphics().SetSize(C2DSize(20, 20));
    }
    // The press is at (5, 5) in the button's own coordinates; passing another release point lets
    // the mouse come up elsewhere, with the same modifiers held for both events.
    void Click(C2DPoint release = C2DPoint(5, 5), std::initializer_list<GUI::EModifierKey> held = {})
    {
        CTestEvent down(C2DPoint(5, 5), held);
        button.GetUserMouseTarget().OnLeftButtonDown(down);
        CTestEvent up(release, held);
        button.GetUserMouseTarget().OnLeftButtonUp(up);
    }

    CEventLog log;
    // Declared before the button, whose initialiser takes the pointer, and after the log, so the
    // log outlives the parameter it listens to.
    std::unique_ptr<Objects::CCaptureParam> param = MakeParam(EParamType::Real, 0, 1, 0);
    CGUIImageParamButton button{param.get()};
};

TEST(CGUIImageParamButtonTests, ClicksStepThroughThePositionsAndLoopOrStop)
{
    for (const bool loop : {true, false})
    {
        SCOPED_TRACE(loop ? "loop" : "no loop");
        SButton b(3);
        b.button.SetLoop(loop);
        std::vector<double> seen;
        for (int i = 0; i < 4; ++i)
        {
            b.Click();
            seen.push_back(b.param->GetValue());
        }
        // Both runs start 0.5, 1.0. The third click then wraps to 0.0 with the loop on and stays
        // at 1.0 with it off.
        EXPECT_EQ(seen, (std::vector<double>{0.5, 1.0, loop ? 0.0 : 1.0, loop ? 0.5 : 1.0}));
        // Four clicks give four gestures even without the loop, where the last two leave the value
        // as it was.
        EXPECT_EQ(b.log.Count("begin"), 4);
        EXPECT_EQ(b.log.Count("end"), 4);
    }
}

TEST(CGUIImageParamButtonTests, AContinuousParameterOnlyResets)
{
    SButton b(-1);
    b.param->SetValue(0.3);
    b.Click();
    // Without positions a plain click has nothing to step to, yet it still logs a begin and an
    // end, as the list at the end of the test shows.
    EXPECT_DOUBLE_EQ(b.param->GetValue(), 0.3);
    // A default other than 0.3 makes the two resets visible, first by a click with Alt held, then
    // by a right click.
    b.param->GetInfoObject().SetDefaultValue(0.7);
    b.Click(C2DPoint(5, 5), {GUI::kModifierAlt});
    EXPECT_DOUBLE_EQ(b.param->GetValue(), 0.7);
    EXPECT_NE(b.button.GetWidgetState().GetValue(), PushableWidget::kPushed);
    b.param->SetValue(0.3);
    CTestEvent right(C2DPoint(5, 5));
    b.button.GetUserMouseTarget().OnRightButtonDown(right);
    b.button.GetUserMouseTarget().OnRightButtonUp(right);
    EXPECT_DOUBLE_EQ(b.param->GetValue(), 0.7);
    // Three gestures for three clicks: the direct SetValue calls log nothing.
    EXPECT_EQ(b.log.Take(), (std::vector<std::string>{"begin", "end", "begin", "end", "begin", "end"}));
}

TEST(CGUIImageParamButtonTests, LeavingWhilePushedReleasesWithoutAStepAndComingBackPressesAgain)
{
    SButton b(3);
    GUI::IMouseTarget& mouse = b.button.GetUserMouseTarget();
    CTestEvent down(C2DPoint(5, 5));
    mouse.OnLeftButtonDown(down);
    Testing::CTestPlainEvent leave;
    mouse.OnMouseLeave(leave);
    EXPECT_NE(b.button.GetWidgetState().GetValue(), PushableWidget::kPushed);
    CTestEvent outside(C2DPoint(40, 5));
    // The leave has already ended the gesture, so this late release neither steps nor logs.
    mouse.OnLeftButtonUp(outside);
    EXPECT_DOUBLE_EQ(b.param->GetValue(), 0.0) << "released outside: no step";

    mouse.OnLeftButtonDown(down);
    mouse.OnMouseLeave(leave);
    CTestEvent back(C2DPoint(5, 5));
    // Coming back without a release in between presses again and begins a second gesture, which
    // the release inside then ends with a step.
    mouse.OnMouseEnter(back);
    EXPECT_EQ(b.button.GetWidgetState().GetValue(), PushableWidget::kPushed);
    mouse.OnLeftButtonUp(back);
    EXPECT_DOUBLE_EQ(b.param->GetValue(), 0.5);
    // One pair comes from the first press and its leave, one from the second press and its leave,
    // and one from the return and the release.
    EXPECT_EQ(b.log.Take(), (std::vector<std::string>{"begin", "end", "begin", "end", "begin", "end"}));
}

TEST(CGUIImageParamButtonTests, EnterPressesAndItsReleaseSteps)
{
    SButton b(3);
    CTestEvent enter = CTestEvent::Key(GUI::Keys::kVirtualKeyEnter);
    EXPECT_TRUE(b.button.GetUserKeyboardTarget().HandlesKey(enter));
    // The key follows the same path as the mouse: pushed on key down, stepped on key up, one
    // gesture for both.
    b.button.GetUserKeyboardTarget().OnKeyDown(enter);
    EXPECT_EQ(b.button.GetWidgetState().GetValue(), PushableWidget::kPushed);
    b.button.GetUserKeyboardTarget().OnKeyUp(enter);
    EXPECT_DOUBLE_EQ(b.param->GetValue(), 0.5);
    EXPECT_EQ(b.log.Take(), (std::vector<std::string>{"begin", "end"}));
}

TEST(CGUIImageParamToggleSwitchTests, HeldDownItHoldsTheParameterAtOneUntilReleasedOrLeft)
{
    CEventLog log;
    // A range of 0..10 tells the top of the range from a plain 1: pressed must write 10, released
    // 0.
    auto param = MakeParam(EParamType::Real, 0, 10, 0);
    log.Listen(param->GetBeginCaptureEventProvider(), "begin");
    log.Listen(param->GetEndCaptureEventProvider(), "end");
    CGUIImageParamToggleSwitch toggle(param.get());
    GUI::IMouseTarget& mouse = toggle.GetUserMouseTarget();
    CTestEvent at(C2DPoint(2, 2));
    Testing::CTestPlainEvent leave;

    mouse.OnLeftButtonDown(at);
    EXPECT_DOUBLE_EQ(param->GetValue(), 10.0);
    EXPECT_EQ(toggle.GetWidgetState().GetValue(), PushableWidget::kPushed);
    mouse.OnLeftButtonUp(at);
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.0);
    // The gesture lasts from the press to the release, so both writes fall inside one pair.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"begin", "end"}));

    // Out and back in while held: the value follows, one gesture each way.
    mouse.OnLeftButtonDown(at);
    // A leave acts as a release and a return as a new press, so the value goes 10, 0, 10, 0 and
    // the log gets two pairs.
    mouse.OnMouseLeave(leave);
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.0);
    mouse.OnMouseEnter(at);
    EXPECT_DOUBLE_EQ(param->GetValue(), 10.0);
    mouse.OnLeftButtonUp(at);
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.0);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"begin", "end", "begin", "end"}));

    CTestEvent enter = CTestEvent::Key(GUI::Keys::kVirtualKeyEnter);
    toggle.GetUserKeyboardTarget().OnKeyDown(enter);
    EXPECT_DOUBLE_EQ(param->GetValue(), 10.0);
    toggle.GetUserKeyboardTarget().OnKeyUp(enter);
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.0);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"begin", "end"}));
}

/** An action button on two counting actions, 20 × 20. */
struct SActionButton
{
    SActionButton() { button.GetImageGraphics().SetSize(C2DSize(20, 20)); }

    // The order matters: each action is built on a command and the button on both actions, so what
    // is pointed to comes first and is destroyed last. The commands capture this, so a copied or
    // moved fixture would count in the wrong object.
    int runs = 0;
    int rightRuns = 0;
    Velmor::Testing::CFunctionCommand count{[this] { ++runs; }};
    Velmor::Testing::CFunctionCommand countRight{[this] { ++rightRuns; }};
    Objects::CAction action{&count};
    Objects::CAction rightAction{&countRight};
    CGUIImageActionButton button{&action, &rightAction};
};

TEST(CGUIImageActionButtonTests, AReleaseInsideRunsTheActionOfThatButton)
{
    SActionButton b;
    GUI::IMouseTarget& mouse = b.button.GetUserMouseTarget();
    CTestEvent inside(C2DPoint(5, 5));
    CTestEvent outside(C2DPoint(40, 5));
    Testing::CTestPlainEvent leave;

    mouse.OnLeftButtonDown(inside);
    EXPECT_EQ(b.runs, 0) << "not on the press";
    mouse.OnLeftButtonUp(inside);
    EXPECT_EQ(b.runs, 1);

    mouse.OnLeftButtonDown(inside);
    mouse.OnMouseLeave(leave);
    // The point (40, 5) is beyond the 20 px width, and the leave has already let go of the button.
    mouse.OnLeftButtonUp(outside);
    EXPECT_EQ(b.runs, 1) << "released outside";

    // The right button has its own action: its counter moves and the left one stays at 1.
    mouse.OnRightButtonDown(inside);
    mouse.OnRightButtonUp(inside);
    EXPECT_EQ(b.rightRuns, 1);
    EXPECT_EQ(b.runs, 1);
    EXPECT_FALSE(b.button.GetActionControl().IsCapturing());
}

TEST(CGUIImageActionButtonTests, RunningOnThePressDoesNotRunAgainWhenComingBack)
{
    SActionButton b;
    // Moves the run from the release to the press, so the release at the end must not add a second
    // one.
    b.button.GetUserControl().SetExecuteOnMouseDown(true);
    GUI::IMouseTarget& mouse = b.button.GetUserMouseTarget();
    CTestEvent inside(C2DPoint(5, 5));
    Testing::CTestPlainEvent leave;
    mouse.OnLeftButtonDown(inside);
    EXPECT_EQ(b.runs, 1);
    mouse.OnMouseLeave(leave);
    mouse.OnMouseEnter(inside);
    // The return restores the pushed look but does not count as a new press for the action, so
    // runs stays at 1.
    EXPECT_EQ(b.button.GetWidgetState().GetValue(), PushableWidget::kPushed) << "pressed again";
    mouse.OnLeftButtonUp(inside);
    EXPECT_EQ(b.runs, 1);
}

TEST(CGUIImageActionButtonTests, TheButtonIsEnabledAsItsActionIs)
{
    SActionButton b;
    EXPECT_TRUE(b.button.IsEnabled());
    b.action.SetEnabled(false);
    EXPECT_FALSE(b.button.IsEnabled());
    b.action.SetEnabled(true);
    EXPECT_TRUE(b.button.IsEnabled());
    // A button without an action counts as disabled.
    CGUIImageActionButton none;
    EXPECT_FALSE(none.IsEnabled());
}

} // namespace
} // namespace Velmor::DataModel::GUIWidgets
