#pragma once

namespace Velmor::Graphics
{

/** The current transformation of a surface. */
class IDrawTransform
{
public:
    virtual void Translate(double tx, double ty) = 0;
    virtual void Scale(double sx, double sy) = 0;
    /** Degrees; multiples of 90 are exact. */
    virtual void Rotate(double angle) = 0;
    virtual ~IDrawTransform() = default;
};

} // namespace Velmor::Graphics
