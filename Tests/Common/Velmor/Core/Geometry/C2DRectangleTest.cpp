/*
 * Checks integer points and rectangles, and a vector of doubles. A rectangle is a corner with a
 * width and height, and its far edges lie just outside it; the containment, corner, intersection
 * and subtraction cases all rest on that rule. PrintTo is in the namespace of the rectangle so
 * that GoogleTest finds it by argument-dependent lookup, for failure messages and for the traces
 * built with PrintToString.
 */
#include "Velmor/Core/Geometry/C2DRectangle.h"
#include "Velmor/Core/Geometry/C2DDoubleVector.h"
#include "Velmor/Core/Geometry/C2DPoint.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

namespace Velmor::Core
{
// Readable failures.
void PrintTo(const C2DRectangle& r, std::ostream* os)
{
    *os << "(" << r.GetX() << ", " << r.GetY() << ", " << r.GetWidth() << ", " << r.GetHeight() << ")";
}
} // namespace Velmor::Core

using namespace Velmor::Core;

TEST(C2DPoint, MovesByVectorsAndIsInsideOnlyBeforeTheFarEdges)
{
    C2DPoint point(1, 2);
    point += C2DVector(3, -4);
    EXPECT_EQ(point, C2DPoint(4, -2));
    C2DVector vector(5, 6);
    vector.Negate();
    point = vector;
    EXPECT_EQ(point, C2DPoint(-5, -6));
    EXPECT_TRUE(C2DPoint(1, 1) != C2DPoint(1, 2));
    EXPECT_FALSE(C2DSize(3, 4) != C2DSize(3, 4));

    // Covers 0 to 9 on both axes, so a coordinate of 9 is inside and 10 is outside.
    const C2DRectangle square(0, 0, 10, 10);
    const struct
    {
        C2DPoint point;
        bool inside;
    } cases[] = {
        {{10, 5}, false}, {{9, 9}, true}, {{0, 0}, true}, {{-1, 0}, false}, {{5, 10}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        EXPECT_EQ(c.point.IsInside(square), c.inside);
    }
    // The far edge lies beyond the int range.
    EXPECT_TRUE(C2DPoint(INT_MAX, 0).IsInside(C2DRectangle(INT_MAX - 1, 0, INT_MAX, 1)));
}

TEST(C2DRectangle, SetFromCornersIncludesBothCornersAndNormalizeFlips)
{
    C2DRectangle rectangle;
    rectangle.SetFromCorners(C2DPoint(2, 3), C2DPoint(2, 3));
    EXPECT_EQ(rectangle, C2DRectangle(2, 3, 1, 1));
    // Both corners belong to the result, so each side is the difference plus one: 5 - 2 + 1 = 4
    // wide and 10 - 3 + 1 = 8 high. Equal corners give a 1 by 1 rectangle.
    rectangle.SetFromCorners(C2DPoint(2, 3), C2DPoint(5, 10));
    EXPECT_EQ(rectangle, C2DRectangle(2, 3, 4, 8));

    // Negative sizes extend backwards from the corner. Normalize moves x to 10 - 4 = 6 and y to 10
    // - 6 = 4 and makes the sizes positive, so the same area is covered.
    rectangle.Set(10, 10, -4, -6);
    rectangle.Normalize();
    EXPECT_EQ(rectangle, C2DRectangle(6, 4, 4, 6));
    rectangle.Offset(C2DVector(-6, 1));
    EXPECT_EQ(rectangle, C2DRectangle(0, 5, 4, 6));
}

TEST(C2DRectangle, IntersectClampsAnEmptyResultToZeroSize)
{
    // The result starts at the larger near edge and ends at the smaller far edge. In the first
    // case that is 20 and 10, and the width of -10 becomes 0 while the position stays at 20. Each
    // axis is clamped on its own, so rectangles that touch along x keep their height of 5.
    const struct
    {
        C2DRectangle a, b, expected;
    } cases[] = {
        {{0, 0, 10, 10}, {20, 20, 5, 5}, {20, 20, 0, 0}},
        {{0, 0, 10, 10}, {5, 2, 10, 3}, {5, 2, 5, 3}},
        {{0, 0, 10, 10}, {2, 2, 3, 3}, {2, 2, 3, 3}},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.b));
        // Both orders are tried because the result must not depend on which rectangle is the
        // argument.
        EXPECT_EQ(c.a.Intersect(c.b), c.expected);
        EXPECT_EQ(c.b.Intersect(c.a), c.expected);
    }
}

TEST(C2DRectangle, SubtractCutsOnlyWhatLeavesARectangle)
{
    // A cut needs the other rectangle to span the full width or height; otherwise the remainder
    // would not be one rectangle. The left case ends at -5 + 8 = 3, so x becomes 3 and the width
    // 7. When everything is covered, y moves to the other's far edge, -1 + 20 = 19, and the height
    // is held at 0.
    const struct
    {
        C2DRectangle other, expected;
    } cases[] = {
        {{5, -1, 10, 20}, {0, 0, 5, 10}},   // right part
        {{-5, 0, 8, 10}, {3, 0, 7, 10}},    // left part
        {{0, 6, 10, 4}, {0, 0, 10, 6}},     // bottom part
        {{-1, -1, 12, 3}, {0, 2, 10, 8}},   // top part
        {{-1, -1, 20, 20}, {0, 19, 10, 0}}, // all of it
        {{3, 3, 2, 2}, {0, 0, 10, 10}},     // a hole: unchanged
        {{5, 5, 10, 10}, {0, 0, 10, 10}},   // a corner: unchanged
        {{20, 0, 5, 10}, {0, 0, 10, 10}},   // beside it
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.other));
        C2DRectangle rectangle(0, 0, 10, 10);
        rectangle.Subtract(c.other);
        EXPECT_EQ(rectangle, c.expected);
    }
}

TEST(C2DDoubleVector, HoldsItsCoordinates)
{
    // These values are exact in binary, so plain equality works without a tolerance.
    C2DDoubleVector vector(0.5, -2.25);
    vector.SetY(vector.GetY() * 2);
    EXPECT_EQ(vector.GetX(), 0.5);
    EXPECT_EQ(vector.GetY(), -4.5);
}
