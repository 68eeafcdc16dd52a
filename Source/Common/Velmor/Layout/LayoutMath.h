#pragma once

#include "Velmor/Core/Geometry/C2DSize.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Velmor::Layout
{

/** Pixel arithmetic of the layout. Sizes, scalings and fractions come from skins and published
    parameters, so every conversion to pixels saturates at the 32-bit range, a NaN gives 0, and
    sums are made in 64 bits before they are stored. */
inline int SaturateToPixel(int64_t value) noexcept
{
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

/** Truncated toward zero. */
inline int TruncToPixel(double value) noexcept
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

/** Rounded half away from zero. */
inline int RoundToPixel(double value) noexcept
{
    return TruncToPixel(value >= 0.0 ? value + 0.5 : value - 0.5);
}

inline Core::C2DSize ScaleSize(const Core::C2DSize& size, double scaling) noexcept
{
    return {RoundToPixel(size.width * scaling), RoundToPixel(size.height * scaling)};
}

} // namespace Velmor::Layout
