/*
 * Checks how mouse input turns, pans, zooms and resets a 3D viewer, and the conversion between
 * angles and rotation matrices beneath it. SView supplies a 64 x 64 viewer and counts the begin
 * and end of its mouse captures, and its Drag plays a press, a move and a release. Expected
 * rotations are computed independently in double precision by AxisRotation and Product, then
 * compared element by element with the matrix of the viewer's angles. RotationMatrix and
 * RotationAngles work in radians while the viewer reports degrees, so Rotation converts between
 * them.
 */
#include "Common/Velmor/Views/OpenGL/GLTestSupport.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/Views/OpenGL/C3DObjectBase.h"
#include "Velmor/Views/OpenGL/CGUI3DObjectViewer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <set>
#include <vector>

namespace Velmor::GUI::OpenGL
{
namespace
{

using Core::C2DPoint;
using Core::C2DSize;
using Matrix = std::array<float, 16>;

/** glRotatef's matrix: angle (radians) about a unit axis, column-major. */
std::array<double, 16> AxisRotation(double angle, double x, double y, double z)
{
    // The axis must have length 1, or the result is no rotation. About y, for example, elements 0
    // and 10 are the cosine, 8 is the sine and 2 its negative.
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double t = 1.0 - c;
    return {x * x * t + c,     y * x * t + z * s, x * z * t - y * s, 0, x * y * t - z * s, y * y * t + c,
            y * z * t + x * s, 0, x * z * t + y * s, y * z * t - x * s, z * z * t + c,     0, 0, 0, 0, 1};
}

// Element (row r, column c) lies at c * 4 + r in both factors and in the result. Applied to a
// vector, the product turns it by q first and by p afterwards. The sums build on the zeros that
// out starts with.
std::array<double, 16> Product(const std::array<double, 16>& p, const Matrix& q)
{
    std::array<double, 16> out{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                out[c * 4 + r] += p[k * 4 + r] * q[c * 4 + k];
    return out;
}

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }
double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

std::array<double, 16> Widened(const Matrix& m)
{
    std::array<double, 16> out{};
    for (int i = 0; i < 16; ++i)
        out[i] = m[i];
    return out;
}

void ExpectMatricesNear(const Matrix& actual, const std::array<double, 16>& expected, double tolerance)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

TEST(Trackball, AnglesDerivedFromTheMatrixReproduceIt)
{
    // With the middle angle at plus or minus a quarter turn, the other two act about the same axis
    // and many pairs give one rotation. That is why the test compares the rebuilt matrices and not
    // the angles.
    const double half = std::numbers::pi / 2;
    const std::array<double, 3> cases[] = {
        {0, 0, 0}, {0.3, -0.7, 1.2}, {-2.5, 1.0, 3.0}, {1.0, half, 0.0}, {0.4, half, 0.3}, {0.4, -half, 0.3},
    };
    for (const auto& angles : cases)
    {
        const Matrix m = RotationMatrix(angles[0], angles[1], angles[2]);
        const std::array<double, 3> derived = RotationAngles(m);
        SCOPED_TRACE(testing::Message() << angles[0] << ", " << angles[1] << ", " << angles[2]);
        const Matrix again = RotationMatrix(derived[0], derived[1], derived[2]);
        ExpectMatricesNear(again, Widened(m), 1e-5);
    }
}

TEST(Trackball, AnM8RoundedBeyondOneGivesFiniteAngles)
{
    // The nearest floats outside -1 to 1 stand for rounding error; an arcsine taken of them
    // directly would be NaN.
    for (float beyond : {std::nextafter(1.0f, 2.0f), std::nextafter(-1.0f, -2.0f)})
    {
        // Element 8 is +1 when the middle angle is minus a quarter turn and -1 when it is plus, so
        // the angle is picked to match the sign of the value written over it. The overwrite moves
        // the element by about one float step, well within the tolerance of 1e-5.
        Matrix m = RotationMatrix(0.5, beyond > 0 ? -std::numbers::pi / 2 : std::numbers::pi / 2, 0.0);
        m[8] = beyond;
        const std::array<double, 3> derived = RotationAngles(m);
        for (double angle : derived)
            EXPECT_TRUE(std::isfinite(angle)) << "m8 " << beyond;
        const Matrix again = RotationMatrix(derived[0], derived[1], derived[2]);
        ExpectMatricesNear(again, Widened(m), 1e-5);
    }
}

/** A 64 x 64 viewer of an empty scene two units away. */
struct SView
{
    SView() : viewer(new C3DCompositeObject)
    {
        viewer.SetSize(C2DSize(64, 64));
        viewer.SetTz(-2.0f);
        viewer.GetCapture()->GetBeginCaptureEventProvider()->AddListener(begins);
        viewer.GetCapture()->GetEndCaptureEventProvider()->AddListener(ends);
    }
    void Drag(C2DPoint from, C2DPoint to, std::initializer_list<EModifierKey> keys = {},
              std::initializer_list<int> buttons = {0})
    {
        // The same keys and buttons are reported as held through the whole drag, and the release
        // happens where the move ended. Without arguments it is a plain left drag.
        Testing::CMouseTestEvent down(from, keys, buttons);
        Testing::CMouseTestEvent move(to, keys, buttons);
        viewer.GetMouseTarget()->OnLeftButtonDown(down);
        viewer.GetMouseTarget()->OnMouseMove(move);
        viewer.GetMouseTarget()->OnLeftButtonUp(move);
    }
    Matrix Rotation() const
    {
        return RotationMatrix(Radians(viewer.GetRx()), Radians(viewer.GetRy()), Radians(viewer.GetRz()));
    }
    CGUI3DObjectViewer viewer;
    Testing::CCountCommand begins;
    Testing::CCountCommand ends;
};

TEST(Trackball, AQuarterWidthDragFromTheCentreTurnsAboutYByAbout30Degrees)
{
    SView view;
    view.Drag(C2DPoint(32, 32), C2DPoint(48, 32));
    // The sphere points (0, 0, 1) and (X, 0, sqrt(1 - X^2)) with X = 2 x 16 / 63.
    const double turn = std::asin(32.0 / 63.0);
    // The turn is asin(32 / 63), about 30.53 degrees, hence the wide 0.6 around the round figure.
    // The absolute values leave the sign open; the matrix comparison below settles the direction.
    EXPECT_NEAR(std::abs(view.viewer.GetRy()), Degrees(turn), 1e-3);
    EXPECT_NEAR(std::abs(view.viewer.GetRy()), 30.0, 0.6);
    EXPECT_NEAR(view.viewer.GetRx(), 0.0, 1e-4);
    EXPECT_NEAR(view.viewer.GetRz(), 0.0, 1e-4);
    ExpectMatricesNear(view.Rotation(), AxisRotation(turn, 0, 1, 0), 1e-5);
    EXPECT_EQ(view.begins.count, 1);
    EXPECT_EQ(view.ends.count, 1);
}

TEST(Trackball, ADragComposesItsTurnOnTheLeftOfTheOldRotation)
{
    SView view;
    view.viewer.SetRx(20.0f);
    view.viewer.SetRy(30.0f);
    view.viewer.SetRz(40.0f);
    // Taken before the drag, from three nonzero angles, so that the order of the factors matters.
    const Matrix before = view.Rotation();
    view.Drag(C2DPoint(32, 32), C2DPoint(32, 16));
    // Straight up: the sphere point (0, Y, sqrt(1 - Y^2)), Y = 2 x 16 / 63, a turn about -x.
    const double turn = std::asin(32.0 / 63.0);
    // With the turn on the left, the drag acts about the axes of the screen, however the scene was
    // turned before. On the right it would act about the scene's own, already rotated axes.
    ExpectMatricesNear(view.Rotation(), Product(AxisRotation(turn, -1, 0, 0), before), 1e-5);
}

TEST(Trackball, ControlDragPansInThePlaneOfTheScene)
{
    SView view;
    view.Drag(C2DPoint(32, 32), C2DPoint(48, 16), {kModifierCtrl});
    // At depth 2 the half height of the view is 2 tan 22.5 degrees over 32 pixels.
    const double perPixel = 2.0 * std::tan(Radians(22.5)) / 32.0;
    // One pixel is about 0.0259 units at this depth, so 16 pixels give about 0.414. Moving up
    // lowers the pixel's y from 32 to 16 but raises Ty, so both shifts are positive.
    EXPECT_NEAR(view.viewer.GetTx(), 16 * perPixel, 1e-4);
    EXPECT_NEAR(view.viewer.GetTy(), 16 * perPixel, 1e-4);
    EXPECT_FLOAT_EQ(view.viewer.GetTz(), -2.0f);
    EXPECT_EQ(view.viewer.GetRx(), 0.0f);
    EXPECT_EQ(view.viewer.GetRy(), 0.0f);

    // A fresh view, so that the first pan does not add to this one.
    SView both;
    both.Drag(C2DPoint(32, 32), C2DPoint(16, 32), {}, {0, 2});
    EXPECT_NEAR(both.viewer.GetTx(), -16 * perPixel, 1e-4) << "left and middle buttons pan too";
    EXPECT_EQ(both.viewer.GetRy(), 0.0f);
}

TEST(Trackball, TinyViewsAndStillDragsChangeNothing)
{
    SView view;
    // Pixels are scaled by the width less one, as the 63 in the tests above shows; a view one
    // pixel wide would make that divisor zero.
    view.viewer.SetSize(C2DSize(1, 64));
    view.Drag(C2DPoint(0, 32), C2DPoint(0, 10));
    EXPECT_EQ(view.viewer.GetRx(), 0.0f);
    view.viewer.SetSize(C2DSize(64, 64));
    view.Drag(C2DPoint(40, 40), C2DPoint(40, 40));
    EXPECT_EQ(view.viewer.GetRx(), 0.0f);
    EXPECT_EQ(view.viewer.GetRy(), 0.0f);
    // Neither drag turns the scene, yet each still opens and closes its capture.
    EXPECT_EQ(view.begins.count, 2);
    EXPECT_EQ(view.ends.count, 2);
}

TEST(Trackball, TheWheelMovesInDepthWithinMinusTenAndZero)
{
    struct SCase
    {
        float from;
        int delta;
        bool shift;
        float expected;
    };
    // A step is 0.3, or 0.03 with Shift, and a positive delta moves away. -9.9 - 0.3 = -10.2 stops
    // at -10, and -0.1 + 0.3 = 0.2 stops at 0; a delta of -2 gives -2 + 0.6 = -1.4.
    const SCase cases[] = {
        {-2.0f, 1, false, -2.3f}, {-2.0f, 1, true, -2.03f}, {-9.9f, 1, false, -10.0f},
        {-0.1f, -1, false, 0.0f}, {-2.0f, -2, false, -1.4f}, {-10.0f, 3, false, -10.0f},
    };
    for (const SCase& c : cases)
    {
        SView view;
        view.viewer.SetTz(c.from);
        // Listening starts after SetTz, so only the wheel's own change is counted.
        Testing::CCountCommand tzEvents;
        view.viewer.GetTzChangedEvent().AddListener(tzEvents);
        Testing::CMouseTestEvent wheel = Testing::CMouseTestEvent::Wheel(c.delta, c.shift ? std::initializer_list<EModifierKey>{kModifierShift}
                                                                        : std::initializer_list<EModifierKey>{});
        view.viewer.GetMouseTarget()->OnMouseWheel(wheel);
        SCOPED_TRACE(testing::Message() << c.from << " by " << c.delta << (c.shift ? " with Shift" : ""));
        EXPECT_NEAR(view.viewer.GetTz(), c.expected, 1e-6);
        // Only the last case begins and ends at the same depth, the -10 limit, and it must raise
        // no event. The capture pair below is counted even then.
        EXPECT_EQ(tzEvents.count, c.from == c.expected ? 0 : 1);
        EXPECT_EQ(view.begins.count, 1);
        EXPECT_EQ(view.ends.count, 1);
    }
}

TEST(Trackball, TheRightButtonRestoresTheDefaultsAndRaisesAllSixEvents)
{
    SView view;
    // Two defaults are set away from zero while Tx and Rx are moved off theirs, so the reset has
    // to both return to zero and honour the given values.
    view.viewer.SetDefaultTz(-3.0f);
    view.viewer.SetDefaultRy(45.0f);
    view.viewer.SetTx(1.0f);
    view.viewer.SetRx(10.0f);
    std::array<Testing::CCountCommand, 6> events;
    Core::CEventProvider* providers[] = {&view.viewer.GetTxChangedEvent(), &view.viewer.GetTyChangedEvent(),
                                         &view.viewer.GetTzChangedEvent(), &view.viewer.GetRxChangedEvent(),
                                         &view.viewer.GetRyChangedEvent(), &view.viewer.GetRzChangedEvent()};
    for (int i = 0; i < 6; ++i)
        providers[i]->AddListener(events[static_cast<std::size_t>(i)]);
    Testing::CMouseTestEvent press(C2DPoint(5, 5), {}, {1});
    // The second press finds everything at its defaults already, and still each of the six events
    // and the capture pair must come once more.
    for (int round = 1; round <= 2; ++round)
    {
        view.viewer.GetMouseTarget()->OnRightButtonDown(press);
        for (const Testing::CCountCommand& tally : events)
            EXPECT_EQ(tally.count, round) << "even when nothing changed";
        EXPECT_EQ(view.begins.count, round);
        EXPECT_EQ(view.ends.count, round);
    }
    EXPECT_EQ(view.viewer.GetTx(), 0.0f);
    EXPECT_EQ(view.viewer.GetTz(), -3.0f);
    EXPECT_EQ(view.viewer.GetRx(), 0.0f);
    EXPECT_NEAR(view.viewer.GetRy(), 45.0f, 1e-5);
}

} // namespace
} // namespace Velmor::GUI::OpenGL
