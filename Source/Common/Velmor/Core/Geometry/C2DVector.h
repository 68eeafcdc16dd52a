/*
 * Holds a signed integer offset, zero by default, which C2DPoint adds to its position or takes
 * over as one.
 */
#pragma once

namespace Velmor::Core
{

/** An integer displacement of the user interface. */
class C2DVector
{
public:
    int dx = 0;
    int dy = 0;

    constexpr C2DVector() noexcept = default;
    constexpr C2DVector(int dxValue, int dyValue) noexcept : dx(dxValue), dy(dyValue) {}

    constexpr int GetDX() const noexcept { return dx; }
    constexpr int GetDY() const noexcept { return dy; }
    constexpr void SetDX(int value) noexcept { dx = value; }
    constexpr void SetDY(int value) noexcept { dy = value; }

    // Reverses the direction in place; the lowest int has no positive counterpart, so neither
    // component may hold it.
    constexpr void Negate() noexcept
    {
        dx = -dx;
        dy = -dy;
    }

    constexpr bool operator==(const C2DVector& other) const noexcept = default;
};

} // namespace Velmor::Core
