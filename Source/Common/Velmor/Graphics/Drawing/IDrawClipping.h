#pragma once

#include "Velmor/Core/Geometry/C2DDoubleRectangle.h"

namespace Velmor::Graphics
{

/** The clip of a surface. */
class IDrawClipping
{
public:
    /** The bounding box of the clip in user space. */
    virtual Core::C2DDoubleRectangle GetClipExtents() = 0;
    /** Kept for its slot; has no effect. */
    virtual void ResetClipCache() = 0;
    virtual bool IsInClip(double x, double y) = 0;
    virtual ~IDrawClipping() = default;
};

} // namespace Velmor::Graphics
