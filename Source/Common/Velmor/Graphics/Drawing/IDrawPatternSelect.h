#pragma once

#include "Velmor/Graphics/Drawing/DrawTypes.h"

namespace Velmor::Graphics
{

class IBitmap;

/** Selects the source (or the mask) of a surface. */
class IDrawPatternSelect
{
public:
    virtual void SetRGB(double r, double g, double b) = 0;
    virtual void SetRGBA(double r, double g, double b, double a) = 0;
    /** The bitmap placed so that its point (x, y) lies at the user-space origin. */
    virtual void SetBitmap(const IBitmap& bitmap, double x, double y, PatternExtend extend, PatternFilter filter) = 0;
    virtual ~IDrawPatternSelect() = default;
};

} // namespace Velmor::Graphics
