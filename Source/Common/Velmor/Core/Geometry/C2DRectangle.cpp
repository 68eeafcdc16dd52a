/*
 * Builds, normalises, intersects and subtracts integer rectangles. Each operation works out its
 * edges in 64 bits and passes the results through Narrow, which clamps them to the int range
 * instead of wrapping. Intersect and Subtract also raise negative results to zero, while
 * SetFromCorners can leave a negative size.
 */
#include "Velmor/Core/Geometry/C2DRectangle.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Velmor::Core
{

namespace
{
// Edges are computed wide so that rectangles near the integer limits do not overflow.
int Narrow(std::int64_t value) noexcept
{
    return static_cast<int>(
        std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
} // namespace

void C2DRectangle::SetFromCorners(const C2DPoint& first, const C2DPoint& second) noexcept
{
    origin = first;
    // The + 1 keeps the second corner inside: x from 2 to 5 gives width 4.
    size.width = Narrow(std::int64_t{second.x} - first.x + 1);
    size.height = Narrow(std::int64_t{second.y} - first.y + 1);
}

void C2DRectangle::Normalize() noexcept
{
    if (size.width < 0)
    {
        // The origin moves while the width is still negative: x 10, width -4 becomes x 6, width 4.
        origin.x = Narrow(std::int64_t{origin.x} + size.width);
        size.width = Narrow(-std::int64_t{size.width});
    }
    if (size.height < 0)
    {
        origin.y = Narrow(std::int64_t{origin.y} + size.height);
        size.height = Narrow(-std::int64_t{size.height});
    }
}

C2DRectangle C2DRectangle::Intersect(const C2DRectangle& other) const noexcept
{
    const std::int64_t left = std::max(origin.x, other.origin.x);
    const std::int64_t top = std::max(origin.y, other.origin.y);
    const std::int64_t right =
        std::min(std::int64_t{origin.x} + size.width, std::int64_t{other.origin.x} + other.size.width);
    const std::int64_t bottom =
        std::min(std::int64_t{origin.y} + size.height, std::int64_t{other.origin.y} + other.size.height);
    // Disjoint spans give a negative difference, which becomes 0: 0..4 and 10..15 give 4 - 10 =
    // -6.
    return C2DRectangle(Narrow(left), Narrow(top), Narrow(std::max<std::int64_t>(right - left, 0)),
                        Narrow(std::max<std::int64_t>(bottom - top, 0)));
}

void C2DRectangle::Subtract(const C2DRectangle& other) noexcept
{
    std::int64_t x = origin.x;
    std::int64_t y = origin.y;
    std::int64_t width = size.width;
    std::int64_t height = size.height;
    const std::int64_t right = x + width;
    const std::int64_t bottom = y + height;
    const std::int64_t otherX = other.origin.x;
    const std::int64_t otherY = other.origin.y;
    const std::int64_t otherRight = otherX + other.size.width;
    const std::int64_t otherBottom = otherY + other.size.height;

    // Here other leaves some of the width uncovered; the branches below run only when it covers
    // the full width.
    if (x < otherX || otherRight < right)
    {
        // Only a band that spans this rectangle vertically leaves a rectangle.
        if (otherY <= y && otherBottom >= bottom)
        {
            if (x < otherX)
            {
                // A band strictly inside would leave two pieces, so nothing changes then. For
                // 0..10 minus 6..12 the width becomes 6.
                if (otherRight >= right && otherX < right)
                    width = otherX - x;
            }
            else if (x < otherRight)
            {
                // The width shrinks before x moves, since it needs the old x: 0..10 minus 0..4
                // gives x 4, width 6.
                width -= otherRight - x;
                x = otherRight;
            }
        }
    }
    else if (y < otherY)
    {
        if (otherBottom >= bottom && otherY < bottom)
            height = otherY - y;
    }
    else if (y < otherBottom)
    {
        height -= otherBottom - y;
        y = otherBottom;
    }

    origin = C2DPoint(Narrow(x), Narrow(y));
    // Full cover can drive the height below zero, for example 10 - 12 = -2, which ends as 0.
    size = C2DSize(Narrow(std::max<std::int64_t>(width, 0)), Narrow(std::max<std::int64_t>(height, 0)));
}

} // namespace Velmor::Core
