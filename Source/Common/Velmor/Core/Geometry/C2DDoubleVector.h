/*
 * Holds two doubles that start at zero and are kept as given, without rounding or range checks;
 * the members are public, so the accessors guard no invariant.
 */
#pragma once

namespace Velmor::Core
{

/** A displacement or position in fractional units. */
class C2DDoubleVector
{
public:
    double x = 0.0;
    double y = 0.0;

    constexpr C2DDoubleVector() noexcept = default;
    constexpr C2DDoubleVector(double xValue, double yValue) noexcept : x(xValue), y(yValue) {}

    constexpr double GetX() const noexcept { return x; }
    constexpr double GetY() const noexcept { return y; }
    constexpr void SetX(double value) noexcept { x = value; }
    constexpr void SetY(double value) noexcept { y = value; }
};

} // namespace Velmor::Core
