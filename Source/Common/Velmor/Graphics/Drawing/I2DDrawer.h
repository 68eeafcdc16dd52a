#pragma once

#include "Velmor/Core/Geometry/C2DPoint.h"

namespace Velmor::Graphics
{

class IDrawSurface;

/** Something that draws itself into a surface whose origin is its top-left corner. [main thread] */
class I2DDrawer
{
public:
    /** Draws inside (0, 0, width, height). */
    virtual void Draw(IDrawSurface& surface) = 0;
    /** Whether the point, in the drawable's coordinates, belongs to the drawing. */
    virtual bool HitTest(const Core::C2DPoint& point) = 0;
    /** Answers whether the drawable supports an opacity. */
    virtual bool SetOpacity(double opacity) = 0;
    virtual ~I2DDrawer() = default;
};

} // namespace Velmor::Graphics
