/*
 * Feeds synthetic mouse, wheel and key events to a three-axis scratch pad and a two-axis pointer
 * pad, then compares the parameters' values and a log of their capture events with what is
 * expected. The SPad fixture ties parameters, log and pad together, and the table tests build
 * fresh objects for each row so that no value carries over. A drag is sent as press, moves and
 * release, since movement is measured from the press and the capture closes at the release. The
 * log is compared as an ordered list, so it checks the order of the axes as well as the number of
 * gestures.
 */
#include "Common/Velmor/Views/Controls/ControlTestObjects.h"
#include "Common/Velmor/Views/GUIWidgets/WidgetTestSupport.h"
#include "Velmor/Views/GUIWidgets/CParamScratchPad.h"

#include <gtest/gtest.h>

#include <cmath>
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
using GUI::kModifierShift;
using Objects::EParamType;
using Testing::CTestEvent;
using namespace GUI::Keys;

/** A pad over three parameters 0..1 (z 0..4 integer: five positions), every gesture logged. */
struct SPad
{
    SPad()
    {
        for (auto* p : {x.get(), y.get(), z.get()})
        {
            // The list holds just these three pointers, so what is neither x nor y is z. The
            // prefix lets a test check the order in which the axes open and close.
            const std::string name = p == x.get() ? "x" : p == y.get() ? "y" : "z";
            log.Listen(p->GetBeginCaptureEventProvider(), (name + " begin").c_str());
            log.Listen(p->GetEndCaptureEventProvider(), (name + " end").c_str());
        }
    }
    GUI::IMouseTarget& Mouse() { return pad.GetUserMouseTarget(); }
    GUI::IKeyboardTarget& Keys() { return pad.GetUserKeyboardTarget(); }
    // The path needs at least one point: the first is the press, the others are moves, and the
    // release repeats the last one so that it adds no distance. The same modifiers are held from
    // press to release.
    void Drag(std::initializer_list<C2DPoint> path, std::initializer_list<GUI::EModifierKey> held = {})
    {
        const C2DPoint* p = path.begin();
        CTestEvent press(*p, held);
        Mouse().OnLeftButtonDown(press);
        for (++p; p != path.end(); ++p)
        {
            CTestEvent move(*p, held);
            Mouse().OnMouseMove(move);
        }
        CTestEvent release(*(path.end() - 1), held);
        Mouse().OnLeftButtonUp(release);
    }

    CEventLog log; // outlives the pad, which ends open gestures as it goes
    std::unique_ptr<Objects::CCaptureParam> x = MakeParam(EParamType::Real, 0, 1, 0.5);
    std::unique_ptr<Objects::CCaptureParam> y = MakeParam(EParamType::Real, 0, 1, 0.5);
    std::unique_ptr<Objects::CCaptureParam> z = MakeParam(EParamType::Integer, 0, 4, 2);
    // Declared last so that it is destroyed first, while the parameters it was given as raw
    // pointers still exist.
    CParamScratchPad pad{x.get(), y.get(), z.get()};
};

TEST(CParamScratchPadTests, ADragMovesXAndYByTheDistanceAsOneGestureEachShowingPushed)
{
    SPad s;
    s.x->SetValue(0.2);
    s.y->SetValue(0.1);
    // The pad is moved away from the origin, yet the expected values rest on the distance between
    // press and move alone, not on where either point lies.
    s.pad.SetPosition(C2DPoint(50, 50));
    CTestEvent press(C2DPoint(10, 30));
    s.Mouse().OnLeftButtonDown(press);
    EXPECT_EQ(s.pad.GetWidgetState().GetValue(), PushableWidget::kPushed);
    CTestEvent move(C2DPoint(50, 10)); // 40 right, 20 up
    s.Mouse().OnMouseMove(move);
    EXPECT_DOUBLE_EQ(s.x->GetValue(), 1.0) << "0.2 + 40 / 40, clamped";
    // Pixels grow downwards and values upwards: going from 30 to 10 adds 20 / 40 to 0.1, which
    // makes 0.6.
    EXPECT_DOUBLE_EQ(s.y->GetValue(), 0.6) << "20 px up of 40";
    s.Mouse().OnLeftButtonUp(move);
    EXPECT_NE(s.pad.GetWidgetState().GetValue(), PushableWidget::kPushed);
    EXPECT_EQ(s.log.Take(), (std::vector<std::string>{"x begin", "y begin", "x end", "y end"}))
        << "z takes no part in a drag";
    EXPECT_DOUBLE_EQ(s.z->GetValue(), 2.0);
}

TEST(CParamScratchPadTests, ShiftMidDragReAnchorsAndIsTenTimesFiner)
{
    SPad s;
    s.x->SetValue(0.0);
    s.y->SetValue(0.0);
    // A complete drag comes first, so the next press has to start from the y it finds, 0.5, and
    // not from 0.
    s.Drag({{0, 100}, {0, 80}}); // y 0.5
    ASSERT_DOUBLE_EQ(s.y->GetValue(), 0.5);
    CTestEvent press(C2DPoint(0, 100));
    s.Mouse().OnLeftButtonDown(press);
    // 8 px on each axis is 8 / 40 = 0.2, so x goes from 0 to 0.2 and y from 0.5 to 0.7.
    CTestEvent coarse(C2DPoint(8, 92));
    s.Mouse().OnMouseMove(coarse);
    EXPECT_DOUBLE_EQ(s.x->GetValue(), 0.2);
    EXPECT_DOUBLE_EQ(s.y->GetValue(), 0.7);
    // Same point as the last move, now with Shift. If the finer scale were applied to the whole
    // way from the press, x would fall back to 8 / 400 = 0.02; a new anchor at this point keeps
    // 0.2.
    CTestEvent fineSame(C2DPoint(8, 92), {kModifierShift});
    s.Mouse().OnMouseMove(fineSame);
    EXPECT_DOUBLE_EQ(s.x->GetValue(), 0.2) << "no jump when Shift goes down";
    EXPECT_DOUBLE_EQ(s.y->GetValue(), 0.7);
    // Counted from the new anchor (8, 92): 20 px at 1 / 400 each add 0.05 to both axes.
    CTestEvent fine(C2DPoint(28, 72), {kModifierShift});
    s.Mouse().OnMouseMove(fine);
    EXPECT_NEAR(s.x->GetValue(), 0.25, 1e-12) << "20 px at a tenth of 40";
    EXPECT_NEAR(s.y->GetValue(), 0.75, 1e-12);
    // Shift is released and the pointer moves in the same event. The 4 px since the last point
    // (28, 72) count at the coarse scale: 0.25 + 4 / 40 = 0.35.
    CTestEvent coarseAgain(C2DPoint(32, 72));
    s.Mouse().OnMouseMove(coarseAgain);
    EXPECT_NEAR(s.x->GetValue(), 0.35, 1e-12) << "re-anchored again without Shift";
    s.Mouse().OnLeftButtonUp(coarseAgain);
}

TEST(CParamScratchPadTests, TheResetModifierWritesTheThreeDefaultsWithoutADragOrPush)
{
    // Each row pairs the configured reset modifier with the keys held at the press and tells
    // whether that press has to reset.
    for (const Testing::SResetCase& c : Testing::kResetCases)
    {
        SCOPED_TRACE(c.name);
        SPad s;
        s.x->SetValue(0.9);
        s.y->SetValue(0.1);
        s.z->SetValue(4.0);
        s.pad.GetMouseControl().SetResetModifierKey(c.resetModifier);
        CEventLog pushed;
        pushed.Listen(&s.pad.GetWidgetState().GetPushedChangedEvent(), "pushed");
        CTestEvent press(C2DPoint(5, 5), c.held);
        s.Mouse().OnLeftButtonDown(press);
        EXPECT_EQ(s.pad.GetMouseControl().IsDragging(), !c.resets);
        // Counted while the button is still down: a press that starts a drag shows one change to
        // pushed, a reset none.
        EXPECT_EQ(pushed.Count("pushed"), c.resets ? 0 : 1);
        s.Mouse().OnLeftButtonUp(press);
        // In the rows without a reset, press and release share one point, so the drag covers no
        // distance and the values stay as set.
        EXPECT_DOUBLE_EQ(s.x->GetValue(), c.resets ? 0.5 : 0.9);
        EXPECT_DOUBLE_EQ(s.z->GetValue(), c.resets ? 2.0 : 4.0);
        // A reset also captures z, which a drag leaves alone, and all three captures open before
        // the first one closes.
        const std::vector<std::string> expected =
            c.resets ? std::vector<std::string>{"x begin", "y begin", "z begin", "x end", "y end", "z end"}
                     : std::vector<std::string>{"x begin", "y begin", "x end", "y end"};
        EXPECT_EQ(s.log.Take(), expected);
    }
}

TEST(CParamScratchPadTests, ARightPressResetsTheThreeAxesUntilItsRelease)
{
    SPad s;
    s.x->SetValue(0.9);
    s.z->SetValue(0.0);
    CTestEvent press(C2DPoint(5, 5));
    s.Mouse().OnRightButtonDown(press);
    EXPECT_DOUBLE_EQ(s.x->GetValue(), 0.5);
    EXPECT_DOUBLE_EQ(s.z->GetValue(), 2.0);
    // The defaults are written at the press, but the captures stay open until the button comes up.
    EXPECT_TRUE(s.z->IsCapturing());
    s.Mouse().OnRightButtonUp(press);
    // y already stood at its default and is still captured, so the gesture looks the same whatever
    // the values were.
    EXPECT_EQ(s.log.Take(), (std::vector<std::string>{"x begin", "y begin", "z begin", "x end", "y end", "z end"}));
}

// One row of the wheel test. z runs from 0 to max and starts in the middle; zRange matters only
// where z is continuous, as the row with a range of 7 shows.
struct SPadWheelCase
{
    const char* name;
    EParamType type;
    double max;
    int zRange;
    bool reverse;
    std::initializer_list<GUI::EModifierKey> held;
    double expected; // z's position after one notch up from 0.5
};

TEST(CParamScratchPadTests, TheWheelStepsZByAPositionOrItsRangeAsOneGesture)
{
    // An integer z of 0..4 has four steps between its five positions, so a notch is 1 / 4 and
    // leads from 0.5 to 0.75, or to 0.25 when reversed. A continuous z moves by 1 / 40 = 0.025,
    // with Shift by 0.0025.
    const SPadWheelCase cases[] = {
        {"five positions: one notch one position", EParamType::Integer, 4, 40, false, {}, 0.75},
        {"whatever the z range", EParamType::Integer, 4, 7, false, {}, 0.75},
        {"reversed", EParamType::Integer, 4, 40, true, {}, 0.25},
        {"continuous: the z range", EParamType::Real, 1, 40, false, {}, 0.525},
        {"continuous with Shift: a tenth", EParamType::Real, 1, 40, false, {kModifierShift}, 0.5025},
    };
    for (const SPadWheelCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SPad s;
        // Replaces the fixture's z, whose type and range are fixed, and needs a log of its own
        // because the fixture's log listens to the old parameter.
        auto z = MakeParam(c.type, 0, c.max, c.max / 2);
        CEventLog log;
        log.Listen(z->GetBeginCaptureEventProvider(), "begin");
        log.Listen(z->GetEndCaptureEventProvider(), "end");
        s.pad.GetZControl().Connect(z.get());
        // The pad was built over a z of five positions, so the count is taken anew once the other
        // parameter is connected.
        s.pad.GetZControl().ResetPositionsCount();
        s.pad.SetZPixelRange(c.zRange);
        s.pad.GetMouseControl().SetReverseMouseWheel(c.reverse);
        CTestEvent notch = CTestEvent::Wheel(1, c.held);
        s.Mouse().OnMouseWheel(notch);
        // The control reports a position from 0 to 1, not the parameter's own value: the integer z
        // goes from 2 to 3, which reads as 3 / 4 = 0.75.
        EXPECT_NEAR(s.pad.GetZControl().GetValue(), c.expected, 1e-12);
        // Holds for the Shift row too: the finer step leaves no zoom behind in the control.
        EXPECT_FALSE(s.pad.GetZControl().IsPositionsZoomed());
        // No run loop or clock is set up here, and the gesture is expected to be closed as soon as
        // the notch has been handled.
        EXPECT_EQ(log.Take(), (std::vector<std::string>{"begin", "end"}));
        // The local z and its log are destroyed before the fixture's pad, so the control has to
        // let go of them first.
        s.pad.GetZControl().Disconnect();
    }
}

TEST(CParamScratchPadTests, ASinglePositionZHasNothingToStepTo)
{
    SPad s;
    // Minimum and maximum are both 3, which leaves a single position. A step worked out as 1 /
    // (positions - 1) would divide by zero here, hence the check for a finite value below.
    auto z = MakeParam(EParamType::Integer, 3, 3, 3);
    s.pad.GetZControl().Connect(z.get());
    s.pad.GetZControl().ResetPositionsCount();
    CTestEvent notch = CTestEvent::Wheel(1);
    s.Mouse().OnMouseWheel(notch);
    CTestEvent plus = CTestEvent::Key(kVirtualKeyCharacter, '+');
    s.Keys().OnKeyDown(plus);
    s.Keys().OnKeyUp(plus);
    EXPECT_TRUE(std::isfinite(z->GetValue()));
    EXPECT_DOUBLE_EQ(z->GetValue(), 3.0);
    EXPECT_FALSE(z->IsCapturing());
    s.pad.GetZControl().Disconnect();
}

struct SPadKeyCase
{
    const char* name;
    EVirtualKey key;
    // -1 for keys that carry no character, such as the arrows.
    int character;
    bool reverseZ;
    double x, y, z; // positions after the key, from 0.5 each (z 2 of 0..4)
    // The one axis that may open a gesture; the log comparison fails if another axis takes part.
    const char* axis;
};

TEST(CParamScratchPadTests, KeysMoveTheirAxisAsAGestureClosedByTheRelease)
{
    // x and y continuous over the default step range 40; z by its five positions.
    const SPadKeyCase cases[] = {
        {"up", kVirtualKeyArrowUp, -1, false, 0.5, 0.525, 0.5, "y"},
        {"down", kVirtualKeyArrowDown, -1, false, 0.5, 0.475, 0.5, "y"},
        {"right", kVirtualKeyArrowRight, -1, false, 0.525, 0.5, 0.5, "x"},
        {"left", kVirtualKeyArrowLeft, -1, false, 0.475, 0.5, 0.5, "x"},
        {"page up: five steps", kVirtualKeyPgUp, -1, false, 0.5, 0.625, 0.5, "y"},
        {"page down", kVirtualKeyPgDn, -1, false, 0.5, 0.375, 0.5, "y"},
        {"plus", kVirtualKeyCharacter, '+', false, 0.5, 0.5, 0.75, "z"},
        {"minus", kVirtualKeyCharacter, '-', false, 0.5, 0.5, 0.25, "z"},
        {"plus on a reversed z", kVirtualKeyCharacter, '+', true, 0.5, 0.5, 0.25, "z"},
    };
    for (const SPadKeyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SPad s;
        s.pad.GetZControl().SetReverse(c.reverseZ);
        CTestEvent key = CTestEvent::Key(c.key, c.character);
        EXPECT_TRUE(s.Keys().HandlesKey(key));
        s.Keys().OnKeyDown(key);
        // An arrow step is 1 / 40 = 0.025 and a page is five of them, 0.125, so page up takes y
        // from 0.5 to 0.625. z steps by 1 / 4.
        EXPECT_NEAR(s.pad.GetXControl().GetValue(), c.x, 1e-12);
        EXPECT_NEAR(s.pad.GetYControl().GetValue(), c.y, 1e-12);
        EXPECT_NEAR(s.pad.GetZControl().GetValue(), c.z, 1e-12);
        s.Keys().OnKeyUp(key);
        EXPECT_EQ(s.log.Take(), (std::vector<std::string>{std::string(c.axis) + " begin", std::string(c.axis) + " end"}));
    }
    SPad s;
    s.x->SetValue(1.0);
    s.z->SetValue(0.0);
    CTestEvent reset = CTestEvent::Key(kVirtualKeyCharacter, 'D');
    s.Keys().OnKeyDown(reset);
    s.Keys().OnKeyUp(reset);
    EXPECT_DOUBLE_EQ(s.x->GetValue(), 0.5);
    EXPECT_DOUBLE_EQ(s.z->GetValue(), 2.0);
    CTestEvent other = CTestEvent::Key(kVirtualKeyCharacter, 'x');
    EXPECT_FALSE(s.Keys().HandlesKey(other));
}

TEST(CParamScratchPadTests, PixelRangesReachBothControlsAndReadBackRounded)
{
    SPad s;
    s.pad.SetXPixelRange(80);
    s.pad.SetYPixelRange(0);
    EXPECT_EQ(s.pad.GetXPixelRange(), 80);
    EXPECT_EQ(s.pad.GetYPixelRange(), 0);
    EXPECT_EQ(s.pad.GetZPixelRange(), 40);
    s.x->SetValue(0.0);
    // 40 px on both axes at once: x gains 40 / 80, while y with its range of 0 must turn the same
    // distance into no change.
    s.Drag({{0, 50}, {40, 10}});
    EXPECT_DOUBLE_EQ(s.x->GetValue(), 0.5) << "40 px of 80";
    EXPECT_DOUBLE_EQ(s.y->GetValue(), 0.5) << "a range of 0 does not drag";
    // Keys take their step from the same pixel range as the drag, so one press of the arrow adds 1
    // / 80 = 0.0125.
    CTestEvent right = CTestEvent::Key(kVirtualKeyArrowRight);
    s.Keys().OnKeyDown(right);
    s.Keys().OnKeyUp(right);
    EXPECT_DOUBLE_EQ(s.x->GetValue(), 0.5125) << "a key step of 1 / 80";
}

struct SPadHoverCase
{
    const char* name;
    C2DSize size;
    C2DPoint at;
    double x, y; // expected positions (from 0.3 each)
};

TEST(CGUIParamMouseCoordinatesTests, ThePointerOverThePadSetsXAndYWithoutAGesture)
{
    // A pixel is divided by the size less one, so that the first and last pixels give 0 and 1: x
    // 50 of width 101 is 50 / 100, y 5 of height 11 is 1 - 5 / 10. A width of 1 would leave 0 to
    // divide by, so x keeps its value. Column 101 is already outside a width of 101.
    const SPadHoverCase cases[] = {
        {"x 50 of 101 is the middle", {101, 101}, {50, 100}, 0.5, 0.0},
        {"top-left corner", {101, 11}, {0, 0}, 0.0, 1.0},
        {"right column", {101, 11}, {100, 5}, 1.0, 0.5},
        {"width 1 never changes x", {1, 11}, {0, 10}, 0.3, 0.0},
        {"outside: nothing", {101, 11}, {101, 5}, 0.3, 0.3},
        {"negative: nothing", {101, 11}, {-1, 5}, 0.3, 0.3},
    };
    for (const SPadHoverCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CEventLog log;
        auto x = MakeParam(EParamType::Real, 0, 1, 0.3);
        auto y = MakeParam(EParamType::Real, 0, 1, 0.3);
        x->SetValue(0.3);
        y->SetValue(0.3);
        log.Listen(x->GetBeginCaptureEventProvider(), "begin");
        CGUIParamMouseCoordinates pad(x.get(), y.get());
        pad.SetSize(c.size);
        CTestEvent hover(c.at);
        pad.GetUserMouseTarget().OnMouseHover(hover);
        EXPECT_NEAR(x->GetValue(), c.x, 1e-12);
        EXPECT_NEAR(y->GetValue(), c.y, 1e-12);
        EXPECT_TRUE(log.Take().empty());
    }
}

// A left-button drag is one gesture of both axes, which follow the pointer while it stays over
// the pad; a release without a press ends nothing.
TEST(CGUIParamMouseCoordinatesTests, ALeftButtonDragIsOneGestureOfBothAxes)
{
    // Declared before the parameters and the pad so that it is still there when they are
    // destroyed.
    CEventLog log;
    auto x = MakeParam(EParamType::Real, 0, 1, 0.3);
    auto y = MakeParam(EParamType::Real, 0, 1, 0.3);
    for (auto* param : {x.get(), y.get()})
    {
        log.Listen(param->GetBeginCaptureEventProvider(), "begin");
        log.Listen(param->GetEndCaptureEventProvider(), "end");
    }
    CGUIParamMouseCoordinates pad(x.get(), y.get());
    pad.SetSize({101, 101});
    GUI::IMouseTarget& mouse = pad.GetUserMouseTarget();
    CTestEvent stray({10, 10});
    mouse.OnLeftButtonUp(stray);
    EXPECT_TRUE(log.Take().empty());
    // With 101 px a side one pixel is 1 / 100: x is 10 / 100 and y is 1 - 90 / 100, both 0.1.
    CTestEvent down({10, 90});
    mouse.OnLeftButtonDown(down);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"begin", "begin"}));
    EXPECT_NEAR(x->GetValue(), 0.1, 1e-12);
    EXPECT_NEAR(y->GetValue(), 0.1, 1e-12);
    // A second press during the drag must not open the captures again. The log was emptied just
    // above, so an extra begin would show up in the final comparison.
    CTestEvent twice({10, 90});
    mouse.OnLeftButtonDown(twice);
    // (200, 5) lies off the pad, but the move still has to be reported as handled. The values
    // follow from the last point: 70 / 100 and 1 - 20 / 100.
    for (const C2DPoint p : {C2DPoint(40, 60), C2DPoint(200, 5), C2DPoint(70, 20)})
    {
        CTestEvent move(p);
        EXPECT_TRUE(mouse.OnMouseMove(move)) << "the drag is the pad's";
    }
    EXPECT_NEAR(x->GetValue(), 0.7, 1e-12);
    EXPECT_NEAR(y->GetValue(), 0.8, 1e-12);
    CTestEvent up({70, 20});
    mouse.OnLeftButtonUp(up);
    // The drag is already over, so this second release must add no further end.
    mouse.OnLeftButtonUp(up);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"end", "end"}));
}

} // namespace
} // namespace Velmor::DataModel::GUIWidgets
