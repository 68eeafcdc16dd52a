#pragma once

namespace Velmor::Graphics
{

class IDrawSurface;

/** A parsed SVG picture, read only. */
class IConstSVGImage
{
public:
    virtual double GetWidth() const = 0;
    virtual double GetHeight() const = 0;
    /** Draws the picture at its own size in the surface's current user space. */
    virtual void Draw(IDrawSurface& surface) const = 0;
    virtual ~IConstSVGImage() = default;
};

} // namespace Velmor::Graphics
