#pragma once

#include "Velmor/Graphics/Drawing/IDrawPattern.h"

namespace Velmor::Graphics
{

/** A linear or radial gradient; offsets run from 0 (start) to 1 (end). */
class IGradientDrawPattern : public virtual IDrawPattern
{
public:
    virtual void AddColorStopRGB(double offset, double r, double g, double b) = 0;
    virtual void AddColorStopRGBA(double offset, double r, double g, double b, double a) = 0;
    ~IGradientDrawPattern() override = default;
};

} // namespace Velmor::Graphics
