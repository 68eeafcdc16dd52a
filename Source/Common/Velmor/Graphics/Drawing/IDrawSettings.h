#pragma once

namespace Velmor::Graphics
{

/** Line and compositing settings of a surface (part of its saved state). */
class IDrawSettings
{
public:
    virtual void SetAntialias(int mode) = 0;
    virtual void SetBlendMode(int mode) = 0;
    virtual void SetFillRule(int rule) = 0;
    /** Curve flattening tolerance in device units. */
    virtual void SetTolerance(double tolerance) = 0;
    virtual void SetLineWidth(double width) = 0;
    virtual void SetLineCap(int cap) = 0;
    virtual void SetLineJoin(int join) = 0;
    /** Alternating on and off lengths; a count of 0 turns dashing off. */
    virtual void SetDash(const double* dashes, int count, double offset) = 0;
    virtual ~IDrawSettings() = default;
};

} // namespace Velmor::Graphics
