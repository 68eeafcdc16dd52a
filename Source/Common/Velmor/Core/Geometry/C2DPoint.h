/*
 * Holds an integer position that C2DVector can replace or move, while the containment test lives
 * in the .cpp file, where the rectangle type is complete.
 */
#pragma once

#include "Velmor/Core/Geometry/C2DVector.h"

namespace Velmor::Core
{

// Only declared here, because C2DRectangle.h includes this header.
class C2DRectangle;

/** An integer position of the user interface. */
class C2DPoint
{
public:
    int x = 0;
    int y = 0;

    constexpr C2DPoint() noexcept = default;
    constexpr C2DPoint(int xValue, int yValue) noexcept : x(xValue), y(yValue) {}

    constexpr int GetX() const noexcept { return x; }
    constexpr int GetY() const noexcept { return y; }
    constexpr void SetX(int value) noexcept { x = value; }
    constexpr void SetY(int value) noexcept { y = value; }

    // Takes the displacement as measured from (0, 0).
    constexpr C2DPoint& operator=(const C2DVector& vector) noexcept
    {
        x = vector.dx;
        y = vector.dy;
        return *this;
    }

    // Plain int addition: the caller keeps the sums within int range.
    constexpr C2DPoint& operator+=(const C2DVector& vector) noexcept
    {
        x += vector.dx;
        y += vector.dy;
        return *this;
    }

    constexpr bool operator==(const C2DPoint& other) const noexcept = default;

    /** Inside means left <= x < right and top <= y < bottom. */
    bool IsInside(const C2DRectangle& rectangle) const noexcept;
};

} // namespace Velmor::Core
