/*
 * Tests a point against half-open edges, so a zero or negative size contains no point.
 */
#include "Velmor/Core/Geometry/C2DPoint.h"

#include "Velmor/Core/Geometry/C2DRectangle.h"

#include <cstdint>

namespace Velmor::Core
{

bool C2DPoint::IsInside(const C2DRectangle& rectangle) const noexcept
{
    // 64-bit edges keep left + width from overflowing int.
    const std::int64_t left = rectangle.GetX();
    const std::int64_t top = rectangle.GetY();
    return x >= left && x < left + rectangle.GetWidth() && y >= top && y < top + rectangle.GetHeight();
}

} // namespace Velmor::Core
