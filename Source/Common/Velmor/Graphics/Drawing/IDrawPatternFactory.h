#pragma once

namespace Velmor::Graphics
{

class IBitmap;
class IDrawPattern;
class IGradientDrawPattern;

/** Makes patterns; each answer is a new object owned by the caller, or null. */
class IDrawPatternFactory
{
public:
    virtual IDrawPattern* NewRGB(double r, double g, double b) = 0;
    virtual IDrawPattern* NewRGBA(double r, double g, double b, double a) = 0;
    /** The bitmap with its top-left corner at the user point (x, y). */
    virtual IDrawPattern* NewBitmap(const IBitmap& bitmap, double x, double y) = 0;
    virtual IGradientDrawPattern* NewLinearGradient(double x0, double y0, double x1, double y1) = 0;
    virtual IGradientDrawPattern* NewRadialGradient(double cx0, double cy0, double radius0, double cx1, double cy1,
                                                    double radius1) = 0;
    virtual ~IDrawPatternFactory() = default;
};

} // namespace Velmor::Graphics
