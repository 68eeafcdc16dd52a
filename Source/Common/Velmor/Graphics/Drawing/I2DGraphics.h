#pragma once

#include "Velmor/Core/Geometry/C2DRectangle.h"
#include "Velmor/Core/Events/TArgEventProvider.h"
#include "Velmor/Graphics/Drawing/I2DDrawer.h"
#include "Velmor/Graphics/I2DSize.h"

namespace Velmor::Graphics
{

/** A drawable: what a widget shows. It draws itself, has a size and tells its host which part
    must be drawn again. [main thread] */
class I2DGraphics : public virtual I2DDrawer, public virtual I2DSize
{
public:
    /** Listeners receive the rectangle, in the drawable's coordinates, to draw again. */
    virtual Core::TArgEventProvider<const Core::C2DRectangle&>& GetRedrawEvent() = 0;
    /** True when what lies below shows through, so the host draws the background first. */
    virtual bool IsTransparent() = 0;
    ~I2DGraphics() override = default;
};

} // namespace Velmor::Graphics
