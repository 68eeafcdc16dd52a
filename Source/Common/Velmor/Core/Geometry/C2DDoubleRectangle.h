#pragma once

namespace Velmor::Core
{

/** A rectangle in double precision: an origin and a size (text and clip extents). */
class C2DDoubleRectangle
{
public:
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    constexpr C2DDoubleRectangle() noexcept = default;
    constexpr C2DDoubleRectangle(double xValue, double yValue, double widthValue, double heightValue) noexcept
        : x(xValue), y(yValue), width(widthValue), height(heightValue)
    {
    }

    constexpr bool operator==(const C2DDoubleRectangle& other) const noexcept = default;
};

} // namespace Velmor::Core
