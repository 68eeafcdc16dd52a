#pragma once

#include "Velmor/Core/Geometry/C2DRectangle.h"
#include "Velmor/Graphics/Bitmaps/IRGBPixelAccess.h"

namespace Velmor::Graphics
{

class IBitmap;
class ISharedBitmap;

// Bitmap operations of the picture cache. Each Create... answers a new bitmap owned by the caller.

/** The whole source drawn into the target at the position; nothing without a surface. */
void DrawBitmapInto(const IBitmap& source, IBitmap& target, const Core::C2DPoint& position);
/** A copy scaled by the factor (sides rounded half away from zero) at the source's depth, or null
    when the scaled size lies beyond the bitmap bound. */
ISharedBitmap* CreateScaledBitmap(const IBitmap& bitmap, double scale);
/** An 8-bit bitmap whose grey levels are the bitmap's alpha values. */
ISharedBitmap* CreateAlphaMask(const IBitmap& bitmap);
/** A 32-bit picture whose alpha is the mask's grey (B + 2G + R) / 4, its colours scaled by it. */
ISharedBitmap* JoinImageWithMask(const IBitmap& picture, const IBitmap& mask);
/** (0, 0, 0) outside the bitmap or without pixel access. */
SRGBColor GetPixelColor(const IBitmap& bitmap, const Core::C2DPoint& point);

/** A gradient between two colours in HSV space: hue 0..6, saturation 0..1, value 0..255. A grey
    end takes the other end's hue (0 when both are grey); positions are clamped to 0..1, NaN is 0. */
class CHSVColorGradient
{
public:
    void SetStartColor(const SRGBColor& color);
    void SetEndColor(const SRGBColor& color);
    SRGBColor GetColorAt(double t) const;
    void GetUnitColorAt(double t, double& r, double& g, double& b) const;
    void GetStartHSV(double& h, double& s, double& v) const;

private:
    struct SHSV
    {
        double h = 0.0, s = 0.0, v = 0.0;
        bool grey = true;
    };
    static SHSV ToHSV(const SRGBColor& color);
    void Interpolate(double t, double& h, double& s, double& v) const;

    SHSV mStart;
    SHSV mEnd{0.0, 0.0, 255.0, true};
};

} // namespace Velmor::Graphics
