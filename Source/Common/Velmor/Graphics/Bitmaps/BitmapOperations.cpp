/*
 * Derives new bitmaps from existing ones by scaling, taking out alpha or joining a mask, and
 * computes colours along an HSV gradient. The bitmap functions bring their input to a known layout
 * by drawing it into a CDIBBitmap, then work on the raw pixels. The gradient converts its end
 * colours once when they are set; a lookup interpolates the stored HSV values and converts the
 * result back to RGB.
 */
#include "Velmor/Graphics/Bitmaps/BitmapOperations.h"

#include "Velmor/Graphics/Bitmaps/BitmapContexts.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/DrawingHelpers.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace Velmor::Graphics
{

void DrawBitmapInto(const IBitmap& source, IBitmap& target, const Core::C2DPoint& position)
{
    std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
    if (surface == nullptr)
        return;
    const Core::C2DSize size = source.GetSize();
    DrawBitmapPart(*surface, source, Core::C2DPoint(), position, size);
}

ISharedBitmap* CreateScaledBitmap(const IBitmap& bitmap, double scale)
{
    const Core::C2DSize size = bitmap.GetSize();
    // Kept as doubles until checked, because converting a NaN or out-of-range double to int is
    // undefined. A side of 5 at scale 0.5 is 2.5 and becomes 3.
    const double w = std::round(size.width * scale);
    const double h = std::round(size.height * scale);
    // A skin's scale is outside input: the size is checked before anything is made.
    if (!std::isfinite(w) || !std::isfinite(h) || w < 0 || h < 0 || w > kMaxBitmapSide || h > kMaxBitmapSide)
        return nullptr;
    const Core::C2DSize scaled(static_cast<int>(w), static_cast<int>(h));
    auto* result = new CDIBBitmap(scaled, bitmap.GetBitsPerPixel());
    result->Clear();
    if (std::unique_ptr<IDrawSurface> surface{result->CreateDrawSurface()})
        DrawBitmap(*surface, bitmap, Core::C2DRectangle(Core::C2DPoint(), size), Core::C2DRectangle(Core::C2DPoint(), scaled),
                   kFilterBilinear, 1.0);
    return result;
}

ISharedBitmap* CreateAlphaMask(const IBitmap& bitmap)
{
    const Core::C2DSize size = bitmap.GetSize();
    CDIBBitmap drawn(size, 32);
    drawn.Clear();
    DrawBitmapInto(bitmap, drawn, Core::C2DPoint());
    auto* mask = new CDIBBitmap(size, 8);
    // The mask's grey is the drawn alpha: written straight into its rows, not drawn through a
    // 32-bit copy of the mask and converted back (what drawing an opaque grey there gives).
    const auto* words = static_cast<const uint32_t*>(drawn.GetPixels());
    auto* bytes = static_cast<uint8_t*>(mask->GetPixels());
    // The two bitmaps step differently: at width 5 a mask row takes 8 bytes with its padding,
    // while a 32-bit row is 5 words without any.
    const int rowBytes = GetBitmapContextBytesPerRow(mask->GetNativeHandle());
    if (words != nullptr && bytes != nullptr && rowBytes >= size.width)
        for (int y = 0; y < size.height; ++y)
        {
            const uint32_t* from = words + static_cast<size_t>(y) * static_cast<size_t>(size.width);
            uint8_t* to = bytes + static_cast<size_t>(y) * static_cast<size_t>(rowBytes);
            for (int x = 0; x < size.width; ++x)
                to[x] = static_cast<uint8_t>(from[x] >> 24);
        }
    return mask;
}

namespace
{

// The bitmap itself when it is a 32-bit bitmap with pixels of the size, else a 32-bit copy.
const IBitmap& As32(const IBitmap& bitmap, const Core::C2DSize& size, std::unique_ptr<CDIBBitmap>& copy)
{
    // The caller's copy pointer owns a converted bitmap, so the returned reference lasts as long
    // as that pointer and the source. A source of another size is drawn at the top-left corner;
    // pixels it does not cover stay zero, which as a mask means transparent.
    if (bitmap.GetBitsPerPixel() == 32 && bitmap.GetPixels() != nullptr && bitmap.GetSize() == size)
        return bitmap;
    copy = std::make_unique<CDIBBitmap>(size, 32);
    DrawBitmapInto(bitmap, *copy, Core::C2DPoint());
    return *copy;
}

} // namespace

ISharedBitmap* JoinImageWithMask(const IBitmap& picture, const IBitmap& mask)
{
    const Core::C2DSize size = picture.GetSize();
    std::unique_ptr<CDIBBitmap> pictureCopy, maskCopy;
    const IBitmap& p = As32(picture, size, pictureCopy);
    const IBitmap& m = As32(mask, size, maskCopy);
    auto* result = new CDIBBitmap(size, 32);
    auto* out = static_cast<uint32_t*>(result->GetPixels());
    const auto* in = static_cast<const uint32_t*>(p.GetPixels());
    const auto* grey = static_cast<const uint32_t*>(m.GetPixels());
    if (out == nullptr || in == nullptr || grey == nullptr)
        return result;
    // A single index can run through all rows because 32-bit rows have no padding.
    const size_t count = static_cast<size_t>(size.width) * size.height;
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t g = grey[i];
        // Green weighs double and the weights sum to 4, so white gives 4 * 255 / 4 = 255 and the
        // result fits a byte.
        const uint32_t e = ((g & 0xFF) + 2 * ((g >> 8) & 0xFF) + ((g >> 16) & 0xFF)) / 4;
        const uint32_t c = in[i];
        // The picture's own alpha is dropped. The colours are premultiplied by the new one: a red
        // of 200 under a mask grey of 128 becomes 200 * 128 / 255 = 100.
        out[i] = (e << 24) | ((((c >> 16) & 0xFF) * e / 255) << 16) | ((((c >> 8) & 0xFF) * e / 255) << 8)
                 | ((c & 0xFF) * e / 255);
    }
    return result;
}

SRGBColor GetPixelColor(const IBitmap& bitmap, const Core::C2DPoint& point)
{
    const Core::C2DSize size = bitmap.GetSize();
    if (point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height)
        return SRGBColor{};
    // An accessor is made and freed on each lookup that lies inside the bitmap, so a loop over
    // many pixels is cheaper with one accessor of its own.
    std::unique_ptr<const IRGBPixelAccess> access(bitmap.CreatePixelAccess());
    return access != nullptr ? access->GetPixel(point) : SRGBColor{};
}

CHSVColorGradient::SHSV CHSVColorGradient::ToHSV(const SRGBColor& color)
{
    const double r = color.r, g = color.g, b = color.b;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    SHSV hsv;
    // Black returns here, ahead of the division by max, with saturation 0 and the grey flag still
    // set.
    if (max == 0.0)
        return hsv;
    hsv.v = max;
    hsv.s = (max - min) / max;
    const double d = max - min;
    if (d == 0.0)
        return hsv; // grey: no hue of its own
    hsv.grey = false;
    // Each primary owns two of the six hue units: (255, 128, 0) gives 128 / 255, about 0.5, while
    // (255, 0, 128) gives about -0.5 and is wrapped to 5.5 below.
    if (r == max)
        hsv.h = (g - b) / d;
    else if (g == max)
        hsv.h = (b - r) / d + 2.0;
    else
        hsv.h = (r - g) / d + 4.0;
    if (hsv.h < 0.0)
        hsv.h += 6.0;
    return hsv;
}

void CHSVColorGradient::SetStartColor(const SRGBColor& color) { mStart = ToHSV(color); }

void CHSVColorGradient::SetEndColor(const SRGBColor& color) { mEnd = ToHSV(color); }

void CHSVColorGradient::GetStartHSV(double& h, double& s, double& v) const
{
    h = mStart.h;
    s = mStart.s;
    v = mStart.v;
}

void CHSVColorGradient::Interpolate(double t, double& h, double& s, double& v) const
{
    // NaN is tested by itself because std::clamp would pass it through.
    t = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0);
    // A grey end borrows the other's hue, so white to blue stays at hue 4 and changes only in
    // saturation.
    const double h0 = mStart.grey ? (mEnd.grey ? 0.0 : mEnd.h) : mStart.h;
    const double h1 = mEnd.grey ? h0 : mEnd.h;
    // Hue runs straight between the two numbers, not by the shorter way round the circle: red (0)
    // to magenta (5) passes through green and blue, with 2.5 halfway.
    h = h0 + (h1 - h0) * t;
    s = mStart.s + (mEnd.s - mStart.s) * t;
    v = mStart.v + (mEnd.v - mStart.v) * t;
}

namespace
{

// The channels come out in the unit of v: 0..255 for GetColorAt, 0..1 for GetUnitColorAt.
void HSVToRGB(double h, double s, double v, double& r, double& g, double& b)
{
    if (s == 0.0)
    {
        r = g = b = v;
        return;
    }
    // A hue of 6 falls into sector 5, where b becomes p, the same red as hue 0.
    const int sector = std::clamp(static_cast<int>(h), 0, 5);
    // p is the lowest channel, v the highest and q the span between them. Hue 0.5, saturation 1
    // and value 255 give p 0, q 255 and the colour (255, 127.5, 0).
    const double p = (1.0 - s) * v;
    const double q = v - p;
    switch (sector)
    {
    case 0:
        r = v, g = p + q * h, b = p;
        break;
    case 1:
        r = p + q * (2.0 - h), g = v, b = p;
        break;
    case 2:
        r = p, g = v, b = p + q * (h - 2.0);
        break;
    case 3:
        r = p, g = p + q * (4.0 - h), b = v;
        break;
    case 4:
        r = p + q * (h - 4.0), g = p, b = v;
        break;
    default:
        r = v, g = p, b = p + q * (6.0 - h);
        break;
    }
}

} // namespace

SRGBColor CHSVColorGradient::GetColorAt(double t) const
{
    double h, s, v, r, g, b;
    Interpolate(t, h, s, v);
    HSVToRGB(h, s, v, r, g, b);
    // Truncates and does not round: 127.5 becomes 127.
    auto byte = [](double x) { return static_cast<uint8_t>(std::clamp(static_cast<int>(x), 0, 255)); };
    return SRGBColor{byte(r), byte(g), byte(b)};
}

void CHSVColorGradient::GetUnitColorAt(double t, double& r, double& g, double& b) const
{
    double h, s, v;
    Interpolate(t, h, s, v);
    HSVToRGB(h, s, v / 255.0, r, g, b);
}

} // namespace Velmor::Graphics
