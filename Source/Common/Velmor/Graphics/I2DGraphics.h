#pragma once

namespace Velmor::Graphics
{

/** Anything that draws itself (icons, images, vector shapes). Holders that do not draw only
    keep and release it. */
class I2DGraphics
{
public:
    virtual ~I2DGraphics() = default;
};

} // namespace Velmor::Graphics
