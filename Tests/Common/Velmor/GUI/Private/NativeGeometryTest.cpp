/*
 * Checks the conversion of points, rectangles and window origins between y growing downwards and
 * native y growing upwards from a reference height. Points go there and back through each
 * reference, so the two directions must undo each other on whole pixels.
 */
#include "Velmor/GUI/Private/NativeGeometry.h"

#include <gtest/gtest.h>

namespace Velmor::GUI::Private
{
namespace
{

const SNativeReference kUp{true, false, 100.0};
const SNativeReference kFlipped{true, true, 100.0};
const SNativeReference kNone{};

TEST(NativeGeometryTest, PointsByTheTopRowRule)
{
    struct
    {
        Core::C2DPoint point;
        SNativeReference reference;
        // A point names a pixel row, so y becomes height - 1 - y: 100 - 1 - 0 = 99. With height 0
        // it stays 0, not -1.
        double nativeY;
    } const cases[] = {
        {{5, 0}, kUp, 99.0}, {{5, 99}, kUp, 0.0}, {{5, 0}, kFlipped, 0.0}, {{5, 30}, kNone, 30.0},
        {{5, 0}, {true, false, 0.0}, 0.0},
    };
    for (const auto& c : cases)
    {
        const SNativePoint native = PointToNative(c.point, c.reference);
        EXPECT_EQ(native.x, 5.0);
        EXPECT_EQ(native.y, c.nativeY);
        EXPECT_EQ(PointFromNative(native, c.reference), c.point);
    }
    EXPECT_EQ(PointFromNative({3.9, 98.5}, kUp), Core::C2DPoint(3, 0));
}

TEST(NativeGeometryTest, RectanglesKeepTheirBottomEdge)
{
    const SNativeRect native = RectToNative(Core::C2DRectangle(10, 20, 30, 40), kUp);
    EXPECT_EQ(native.x, 10.0);
    // A rectangle's y is its lower edge, so no 1 is taken off: 100 - 20 - 40 = 40.
    EXPECT_EQ(native.y, 40.0);
    EXPECT_EQ(native.width, 30.0);
    EXPECT_EQ(native.height, 40.0);
    EXPECT_EQ(RectFromNative({10, 40, 30, 40}, kUp), Core::C2DRectangle(10, 20, 30, 40));
    EXPECT_EQ(RectFromNative({10, 40, 29.6, 39.5}, kUp), Core::C2DRectangle(10, 20, 30, 40));
    EXPECT_EQ(RectToNative(Core::C2DRectangle(10, 20, 30, 40), kFlipped).y, 20.0);
    EXPECT_EQ(RectFromNative({1, 2, 3, 4}, kNone), Core::C2DRectangle(1, 2, 3, 4));
}

TEST(NativeGeometryTest, AResizedWindowKeepsItsTopEdge)
{
    // Native origin 300 with height 50: top row at 349. Grown to 80 the origin goes down by 30.
    EXPECT_EQ(KeepTopEdge(300, 50, 80), 270.0);
    EXPECT_EQ(KeepTopEdge(300, 80, 50), 330.0);
    // An old height of 0 has no top edge to keep, so the origin stays 300, not 299.
    EXPECT_EQ(KeepTopEdge(300, 0, 1), 300.0);
}

} // namespace
} // namespace Velmor::GUI::Private
