/*
 * Sends mouse, wheel and key events straight to the targets of the invisible widgets and checks
 * the parameters, actions and events behind them. A gesture is a press, optional moves and a
 * release in that order, and most cases compare the parameter with the position worked out from
 * the widget's size. That size must be set before the first event, since presses and drags are
 * measured against it. The last test turns to the wrappers that publish a widget's settings as
 * parameters, and to which changes they notify.
 */
#include "Common/Velmor/Views/Controls/ControlTestObjects.h"
#include "Common/Velmor/Views/GUIWidgets/WidgetTestSupport.h"
#include "Velmor/Views/GUIWidgets/CGUIInvisibleWidgets.h"
#include "Velmor/Views/GUIWidgets/WidgetValueWrappers.h"
#include "Velmor/DataModel/Objects/Actions/CAction.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <gtest/gtest.h>

#include <limits>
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
using GUI::kModifierAlt;
using GUI::kModifierCtrl;
using Objects::EParamType;
using Testing::CTestEvent;
using namespace GUI::Keys;

// Press and release share one event, so the position stays put and a modifier is held for both.
// The helper makes no hit test; the caller picks a sensible point.
void Click(GUI::CLightWidget& widget, C2DPoint at, std::initializer_list<GUI::EModifierKey> held = {})
{
    CTestEvent event(at, held);
    widget.GetMouseTarget().OnLeftButtonDown(event);
    widget.GetMouseTarget().OnLeftButtonUp(event);
}

// The converter hands over an array that this helper releases with delete[], hence the copy into a
// string first. A text left null reads as empty.
std::string TextOf(const Controls::IParamObject& param, double value)
{
    char* text = nullptr;
    param.GetInfo().GetValueToText()->ValueToText(text, value);
    std::string result = text != nullptr ? text : "";
    delete[] text;
    return result;
}

TEST(CGUIInvisibleWidgetsTests, AnUnconnectedKnobReactsDrawsNothingAndTakesTheMouseEverywhere)
{
    CGUIInvisibleParamKnob knob;
    knob.SetSize(C2DSize(30, 30));
    CEventLog log;
    log.Listen(knob.GetControl().GetBeginCaptureEventProvider(), "begin");
    log.Listen(knob.GetControl().GetEndCaptureEventProvider(), "end");
    CTestEvent press(C2DPoint(3, 20));
    knob.GetMouseTarget().OnLeftButtonDown(press);
    // The pushed state is entered although no parameter is connected, so the visible reaction does
    // not depend on one.
    EXPECT_EQ(knob.GetWidgetState().GetValue(), PushableWidget::kPushed);
    CTestEvent move(C2DPoint(3, 0));
    knob.GetMouseTarget().OnMouseMove(move);
    knob.GetMouseTarget().OnLeftButtonUp(move);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"begin", "end"})) << "gestures on the unconnected controller";

    EXPECT_TRUE(knob.IsTransparent());
    // The area is half open: a width of 30 covers x from 0 to 29, and x = 30 is already outside.
    // Corners count as much as the middle, as there is no drawn shape to hit.
    EXPECT_TRUE(knob.HitTest(C2DPoint(0, 0)));
    EXPECT_TRUE(knob.HitTest(C2DPoint(29, 29)));
    EXPECT_FALSE(knob.HitTest(C2DPoint(30, 5)));
    // The target is filled with one known colour beforehand, so a pixel the knob painted would
    // show. The index 15 * 30 + 15 is the middle pixel of rows that are 30 words long.
    auto target = Testing::Flat(C2DSize(30, 30), 0xFF102030u);
    std::unique_ptr<Graphics::IDrawSurface> surface(target->CreateDrawSurface());
    knob.DrawRecursive(*surface);
    EXPECT_EQ(static_cast<const std::uint32_t*>(target->GetPixels())[15 * 30 + 15], 0xFF102030u)
        << "what lies below stays";
}

// The last two fields are the parameter's values after the press and after the drag, on a range of
// 0 to 1.
struct SSliderCase
{
    const char* name;
    bool horizontal;
    C2DSize size;
    C2DPoint press, drag;
    double pressed, dragged;
};

TEST(CGUIInvisibleWidgetsTests, ASliderJumpsToThePressAndDragsItsOwnLengthWhateverItsPixelRange)
{
    // Horizontally the value is x over the width: 50 / 200 = 0.25 and 150 / 200 = 0.75. Vertically
    // it counts from the bottom: y = 75 of 100 gives 1 - 0.75 = 0.25, and y = 25 gives 0.75.
    const SSliderCase cases[] = {
        {"horizontal, 200 wide", true, {200, 20}, {50, 10}, {150, 10}, 0.25, 0.75},
        {"vertical by default: its height", false, {20, 100}, {5, 75}, {5, 25}, 0.25, 0.75},
    };
    for (const SSliderCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto param = MakeParam(EParamType::Real, 0, 1, 0);
        CGUIInvisibleParamLinearSlider slider(param.get());
        slider.SetHorizontal(c.horizontal);
        slider.SetPixelRange(50); // the skin's "pixel_range", overruled once laid out
        // Has to follow SetPixelRange for the check to mean anything. Were 50 still in force, the
        // drag of 100 px would cover two whole ranges and stop at the maximum instead of adding
        // 0.5.
        slider.SetSize(c.size);
        CTestEvent press(c.press);
        slider.GetMouseTarget().OnLeftButtonDown(press);
        EXPECT_DOUBLE_EQ(param->GetValue(), c.pressed);
        CTestEvent drag(c.drag);
        slider.GetMouseTarget().OnMouseMove(drag);
        EXPECT_DOUBLE_EQ(param->GetValue(), c.dragged);
        slider.GetMouseTarget().OnLeftButtonUp(drag);
    }
}

// An empty "held" is a plain click; x, y and z are the values expected afterwards.
struct SClickPadCase
{
    const char* name;
    C2DSize size;
    C2DPoint at;
    std::initializer_list<GUI::EModifierKey> held;
    double x, y, z;
};

TEST(CGUIInvisibleWidgetsTests, AClickPadPutsXAndYUnderTheClickOrResetsWithTheModifier)
{
    // x is the distance from the left over the width and y the distance from the bottom over the
    // height: (50, 50) in 100 by 50 gives x = 0.5 and y = 0. A width of zero yields x = 0 instead
    // of a division by zero. A plain click leaves z at 0.9, while Alt puts all three back to 0.4.
    const SClickPadCase cases[] = {
        {"left edge", {100, 50}, {0, 25}, {}, 0.0, 0.5, 0.9},
        {"bottom edge", {100, 50}, {50, 50}, {}, 0.5, 0.0, 0.9},
        {"top-left corner", {100, 50}, {0, 0}, {}, 0.0, 1.0, 0.9},
        {"zero width", {0, 50}, {0, 25}, {}, 0.0, 0.5, 0.9},
        {"Alt: no jump, the three defaults", {100, 50}, {90, 5}, {kModifierAlt}, 0.4, 0.4, 0.4},
    };
    for (const SClickPadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto x = MakeParam(EParamType::Real, 0, 1, 0.4);
        auto y = MakeParam(EParamType::Real, 0, 1, 0.4);
        auto z = MakeParam(EParamType::Real, 0, 1, 0.4);
        // Moved away from the default of 0.4, so a value that was reset can be told from one that
        // was left alone.
        x->SetValue(0.9);
        y->SetValue(0.9);
        z->SetValue(0.9);
        CGUIInvisibleParamPad pad(x.get(), y.get(), z.get());
        pad.SetSize(c.size);
        CEventLog pushed;
        pushed.Listen(&pad.GetWidgetState().GetPushedChangedEvent(), "pushed");
        Click(pad, c.at, c.held);
        EXPECT_DOUBLE_EQ(x->GetValue(), c.x);
        EXPECT_DOUBLE_EQ(y->GetValue(), c.y);
        EXPECT_DOUBLE_EQ(z->GetValue(), c.z);
        // A plain click enters and leaves the pushed state, which makes two changes; the reset
        // with the modifier never enters it.
        EXPECT_EQ(pushed.Count("pushed"), c.held.size() == 0 ? 2 : 0);
        // The gesture must have been closed by the release, or the parameter would stay captured.
        EXPECT_FALSE(x->IsCapturing());
    }
}

TEST(CGUIInvisibleWidgetsTests, AClickPadDragsFromTheClickOverItsSizeAndWithoutZIgnoresWheelAndDialog)
{
    auto x = MakeParam(EParamType::Real, 0, 1, 0);
    auto y = MakeParam(EParamType::Real, 0, 1, 0);
    CGUIInvisibleParamPad pad(x.get(), y.get(), nullptr);
    // With no z parameter the wheel has nothing to move, and with fine editing off a double click
    // must not create the dialog. Both are switched off before any event is sent.
    pad.GetZControl().SetEnabled(false);
    pad.SetFineEditEnabled(false);
    pad.SetSize(C2DSize(200, 100));
    CTestEvent press(C2DPoint(50, 50));
    pad.GetMouseTarget().OnLeftButtonDown(press);
    CTestEvent drag(C2DPoint(150, 0));
    pad.GetMouseTarget().OnMouseMove(drag);
    pad.GetMouseTarget().OnLeftButtonUp(drag);
    EXPECT_DOUBLE_EQ(x->GetValue(), 0.75) << "0.25 at the click, then 100 px of 200";
    EXPECT_DOUBLE_EQ(y->GetValue(), 1.0) << "0.5 at the click, then 50 px of 100";
    CTestEvent notch = CTestEvent::Wheel(1);
    pad.GetMouseTarget().OnMouseWheel(notch);
    CTestEvent twice(C2DPoint(5, 5));
    pad.GetMouseTarget().OnLeftDoubleClick(twice);
    EXPECT_EQ(pad.GetMouseControl().GetFineEdit().GetDialog(), nullptr);
    // The left arrow lowers x by one pixel of the 200 px width: 0.75 - 0.005 = 0.745. The exact
    // value also shows that the wheel and the double click before it left x alone.
    CTestEvent right = CTestEvent::Key(kVirtualKeyArrowLeft);
    pad.GetKeyboardTarget().OnKeyDown(right);
    pad.GetKeyboardTarget().OnKeyUp(right);
    EXPECT_DOUBLE_EQ(x->GetValue(), 0.745) << "a key step of 1 / 200";
}

TEST(CGUIInvisibleWidgetsTests, AnActionButtonIsEnabledExactlyWhileItsActionIsAndRunsItOnClick)
{
    int runs = 0;
    // Counts through a reference to the local variable, so the total can be read after the click
    // without asking the command.
    struct SCount final : Core::ICommand
    {
        explicit SCount(int& n) : count(n) {}
        void Execute() override { ++count; }
        int& count;
    } counter(runs);
    Objects::CAction action(&counter, false);
    CGUIInvisibleActionButton none;
    EXPECT_FALSE(none.IsEnabled()) << "no action";
    CGUIInvisibleActionButton button(&action);
    button.SetSize(C2DSize(10, 10));
    EXPECT_TRUE(button.IsEnabled());
    // Only the action is changed from here on; the button has to follow it in both directions
    // without a call of its own.
    action.SetEnabled(false);
    EXPECT_FALSE(button.IsEnabled());
    action.SetEnabled(true);
    EXPECT_TRUE(button.IsEnabled());
    Click(button, C2DPoint(5, 5));
    EXPECT_EQ(runs, 1);
}

TEST(CGUIInvisibleWidgetsTests, ButtonsStepAndSwitchAndTheDropDownStepsItsParameter)
{
    auto three = MakeParam(EParamType::Integer, 0, 2, 0);
    CGUIInvisibleParamButton button(three.get());
    button.SetSize(C2DSize(10, 10));
    std::vector<double> seen;
    // Four clicks on the three positions pass the end once: 0 goes to 1, 2, back to 0 and on to 1.
    // Looping has not been set here, so this is also the button's default.
    for (int i = 0; i < 4; ++i)
    {
        Click(button, C2DPoint(5, 5));
        seen.push_back(three->GetValue());
    }
    EXPECT_EQ(seen, (std::vector<double>{1, 2, 0, 1})) << "with loop";
    button.SetLoop(false);
    // Starts on the last position, the only one where looping makes a difference.
    three->SetValue(2);
    Click(button, C2DPoint(5, 5));
    EXPECT_DOUBLE_EQ(three->GetValue(), 2.0) << "without loop the last position stays";

    // The parameter is continuous, yet the switch still gives it two positions, the ends of its
    // range.
    auto on = MakeParam(EParamType::Real, 0, 1, 0);
    CGUIInvisibleParamToggleSwitch toggle(on.get());
    EXPECT_EQ(toggle.GetControl().GetPositionsCount(), 2);
    toggle.SetSize(C2DSize(10, 10));
    // Press and release are sent apart because each writes: the press goes to 1 and the release
    // back to 0. Checked only after a whole click, the value would look as if nothing had
    // happened.
    CTestEvent press(C2DPoint(5, 5));
    toggle.GetMouseTarget().OnLeftButtonDown(press);
    EXPECT_DOUBLE_EQ(on->GetValue(), 1.0);
    toggle.GetMouseTarget().OnLeftButtonUp(press);
    EXPECT_DOUBLE_EQ(on->GetValue(), 0.0);

    auto five = MakeParam(EParamType::Integer, 0, 4, 2);
    CGUIInvisibleParamDropDownList list(five.get());
    list.SetSize(C2DSize(10, 10));
    CEventLog running;
    running.Listen(list.GetDropDownAction().GetRunningEventProvider(), "running");
    Click(list, C2DPoint(5, 5));
    EXPECT_EQ(running.Count("running"), 2) << "a click runs the value menu (nothing to show it in here)";
    // One notch down takes the value from its default 2 to 1, which also shows that the click
    // before it did not step the parameter.
    CTestEvent notch = CTestEvent::Wheel(-1);
    list.GetMouseTarget().OnMouseWheel(notch);
    EXPECT_DOUBLE_EQ(five->GetValue(), 1.0);
}

TEST(WidgetValueWrappersTests, LoopPixelRangeAndPushedPublishTheirOwnersSettings)
{
    CGUIInvisibleParamButton button;
    // Switched off before the wrapper is made, because the wrapper takes its default from the
    // owner's setting at that time: 0 here, and 120 for the pixel range below.
    button.SetLoop(false);
    auto loop = CreateButtonLoopParam(button);
    EXPECT_STREQ(loop->GetInfo().GetName(), "Loop");
    EXPECT_EQ(loop->GetInfo().GetType(), EParamType::Boolean);
    EXPECT_DOUBLE_EQ(loop->GetInfo().GetDefaultValue(), 0.0);
    EXPECT_DOUBLE_EQ(loop->GetValue(), 0.0) << "\"loop\" \"0\" reads false";
    EXPECT_EQ(TextOf(*loop, 1.0), "true");
    CEventLog log;
    log.Listen(loop->GetValueChangedEventProvider(), "loop");
    // The second write changes nothing and is still notified, unlike the pushed wrapper further
    // down, which reports changes of the state only.
    loop->SetValue(1.0);
    loop->SetValue(1.0);
    EXPECT_TRUE(button.GetLoop());
    EXPECT_EQ(log.Count("loop"), 2) << "its own writes notify, changed or not";
    button.SetLoop(false);
    EXPECT_EQ(log.Count("loop"), 2) << "other paths are not noticed";

    CParamScratchPad pad;
    pad.SetYPixelRange(120);
    auto y = CreatePixelRangeParam(pad, 'y', "pad.y_pixel_range");
    EXPECT_STREQ(y->GetInfo().GetName(), "pad.y_pixel_range");
    EXPECT_EQ(y->GetInfo().GetType(), EParamType::Integer);
    EXPECT_DOUBLE_EQ(y->GetInfo().GetMaxValue(), std::numeric_limits<int>::max());
    EXPECT_DOUBLE_EQ(y->GetInfo().GetDefaultValue(), 120.0);
    auto z = CreatePixelRangeParam(pad, 'z', "pad.z_pixel_range");
    // The owner keeps whole pixels, and reading the wrapper gives what the owner stored: 80.7 is
    // written and 80 comes back.
    z->SetValue(80.7);
    EXPECT_EQ(pad.GetZPixelRange(), 80) << "truncated toward zero";
    EXPECT_DOUBLE_EQ(z->GetValue(), 80.0);
    // The letter selects the axis; one that names no axis gives null, so a caller with a free
    // choice of letter must check the result.
    EXPECT_EQ(CreatePixelRangeParam(pad, 'w', "pad.w_pixel_range"), nullptr);

    auto pushed = CreatePushedParam(pad.GetWidgetState());
    EXPECT_STREQ(pushed->GetInfo().GetName(), "Pushed");
    EXPECT_EQ(TextOf(*pushed, 0.0), "up");
    EXPECT_EQ(TextOf(*pushed, 1.0), "down");
    CEventLog pushLog;
    pushLog.Listen(pushed->GetValueChangedEventProvider(), "pushed");
    // Goes through to the widget's state, so the pad itself becomes pushed. The notification comes
    // with the change of that state, which is why an equal second write is silent and a change
    // made by the owner is heard.
    pushed->SetValue(1.0);
    pushed->SetValue(1.0);
    EXPECT_TRUE(pad.GetWidgetState().IsPushed());
    EXPECT_EQ(pad.GetWidgetState().GetValue(), PushableWidget::kPushed);
    EXPECT_EQ(pushLog.Count("pushed"), 1) << "written twice, notified once";
    pad.GetWidgetState().SetPushed(false);
    EXPECT_EQ(pushLog.Count("pushed"), 2) << "the owner's own change is seen";
}

} // namespace
} // namespace Velmor::DataModel::GUIWidgets
