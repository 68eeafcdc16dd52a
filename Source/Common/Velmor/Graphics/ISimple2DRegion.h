#pragma once

#include "Velmor/Core/Geometry/C2DRectangle.h"

namespace Velmor::Graphics
{

/** An exact set of integer rectangles. */
class ISimple2DRegion
{
public:
    virtual Core::C2DRectangle GetBounds() const = 0;
    virtual bool IsEmpty() const = 0;
    /** A new copy owned by the caller. */
    virtual ISimple2DRegion* Clone() const = 0;
    virtual void Intersect(const Core::C2DRectangle& rectangle) = 0;
    virtual void Offset(int dx, int dy) = 0;
    /** Bounds of the intersection with the rectangle; the region is not changed. */
    virtual Core::C2DRectangle GetIntersectionBounds(const Core::C2DRectangle& rectangle) const = 0;
    virtual ~ISimple2DRegion() = default;
    virtual void Union(const Core::C2DRectangle& rectangle) = 0;
};

} // namespace Velmor::Graphics
