/*
 * Draws lines, rectangles and bitmap blocks through the parts of an IDrawSurface. Each drawing
 * helper replaces the current path with its own shape and then strokes, fills or clips, so a path
 * built by the caller is lost. The bitmap helpers also change transformation, source and clip, and
 * bracket that with SaveState and RestoreState; colour and plain clip changes stay in force for
 * the caller.
 */
#include "Velmor/Graphics/DrawingHelpers.h"

#include "Velmor/Graphics/Bitmaps/IBitmap.h"
#include "Velmor/Graphics/Drawing/IDrawClipping.h"
#include "Velmor/Graphics/Drawing/IDrawPath.h"
#include "Velmor/Graphics/Drawing/IDrawPatternSelect.h"
#include "Velmor/Graphics/Drawing/IDrawSettings.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"
#include "Velmor/Graphics/Drawing/IDrawTransform.h"

#include <cmath>
#include <limits>

namespace Velmor::Graphics
{

void SelectSourceColor(IDrawSurface& surface, uint8_t r, uint8_t g, uint8_t b, double alpha)
{
    constexpr float kByteToUnit = 1.0f / 255.0f;
    // The float nearest to 1/255 is slightly too large, so 255 times it lies just above 1. The
    // cast rounds the product to single precision, which gives exactly 1.0, before it is widened
    // to double.
    const double red = static_cast<float>(r * kByteToUnit);
    const double green = static_cast<float>(g * kByteToUnit);
    const double blue = static_cast<float>(b * kByteToUnit);
    if (alpha >= 1.0)
        surface.GetSource().SetRGB(red, green, blue);
    else
        surface.GetSource().SetRGBA(red, green, blue, alpha);
}

void SelectPenStyle(IDrawSurface&, uint32_t) {}

int SaturatingInt(double value)
{
    // NaN must be caught first: both range comparisons are false for it, and converting it to int
    // is undefined.
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    // Only values strictly inside the int range get here. The cast drops the fraction towards
    // zero, so -2.7 gives -2.
    return static_cast<int>(value);
}

void DrawLine(IDrawSurface& surface, const Core::C2DPoint& a, const Core::C2DPoint& b)
{
    IDrawPath& path = surface.GetPath();
    // Stroking keeps the path, so without Clear the segments of an earlier drawing would be
    // stroked again.
    path.Clear();
    // A horizontal line starts at a.x itself, other lines half a unit further in: (2,5)-(6,5) runs
    // from (2,5.5) to (6.5,5.5), while (3,1)-(3,4) runs from (3.5,1.5) to (3.5,4.5).
    path.MoveTo(a.y != b.y ? a.x + 0.5 : a.x, a.y + 0.5);
    path.LineTo(b.x + 0.5, b.y + 0.5);
    surface.StrokePath();
}

void DrawLine(IDrawSurface& surface, double ax, double ay, double bx, double by)
{
    IDrawPath& path = surface.GetPath();
    path.Clear();
    path.MoveTo(ax, ay);
    path.LineTo(bx, by);
    surface.StrokePath();
}

void FillRectangle(IDrawSurface& surface, const Core::C2DRectangle& r)
{
    IDrawPath& path = surface.GetPath();
    path.Clear();
    path.Rectangle(r.GetX(), r.GetY(), r.GetWidth(), r.GetHeight());
    surface.FillPath();
}

void StrokeRectangle(IDrawSurface& surface, const Core::C2DRectangle& r)
{
    // Below 1 the reduced width or height further down would be negative.
    if (r.GetWidth() < 1 || r.GetHeight() < 1)
        return;
    IDrawPath& path = surface.GetPath();
    path.Clear();
    // The stroke lies half on each side of the path. For (0,0,10,4) the path is (0.5,0.5,9,3), and
    // a line of width 1 then reaches exactly from 0 to 10 and from 0 to 4.
    path.Rectangle(r.GetX() + 0.5, r.GetY() + 0.5, r.GetWidth() - 1, r.GetHeight() - 1);
    surface.StrokePath();
}

namespace
{

// A bitmap without pixels cannot become the source: painting would spread the previous source
// over the whole part instead.
bool CanDrawFrom(const IBitmap& bitmap) { return bitmap.GetPixels() != nullptr || bitmap.GetNativeHandle() != nullptr; }

// Shared body of the two unscaled copies; a null alpha means a plain Paint. With from (16,0), to
// (100,50) and size 16x16, bitmap point (16,0) lands on (100,50) and the clip keeps the paint
// within 16x16 units from there.
void DrawPart(IDrawSurface& surface, const IBitmap& bitmap, const Core::C2DPoint& from, const Core::C2DPoint& to,
              const Core::C2DSize& size, const double* alpha)
{
    if (!CanDrawFrom(bitmap))
        return;
    surface.SaveState();
    // Source and rectangle are both given relative to the target corner, so the translation has to
    // come before them.
    surface.GetTransform().Translate(to.x, to.y);
    surface.GetSource().SetBitmap(bitmap, from.x, from.y, kExtendNone, kFilterBilinear);
    IDrawPath& path = surface.GetPath();
    path.Clear();
    path.Rectangle(0, 0, size.width, size.height);
    surface.ClipWithPath();
    if (alpha != nullptr)
        surface.PaintWithAlpha(*alpha);
    else
        surface.Paint();
    // Takes back translation, source and clip. The path is not part of the saved state, so the
    // rectangle remains in it.
    surface.RestoreState();
}

} // namespace

void DrawBitmapPart(IDrawSurface& surface, const IBitmap& bitmap, const Core::C2DPoint& from,
                    const Core::C2DPoint& to, const Core::C2DSize& size)
{
    DrawPart(surface, bitmap, from, to, size, nullptr);
}

void DrawBitmapPartWithAlpha(IDrawSurface& surface, const IBitmap& bitmap, const Core::C2DPoint& from,
                             const Core::C2DPoint& to, const Core::C2DSize& size, int alpha)
{
    // Maps 0..255 to 0..1, so 128 gives about 0.502. Values outside that range are passed on
    // unclamped.
    const double unit = alpha * (1.0 / 255.0);
    DrawPart(surface, bitmap, from, to, size, &unit);
}

void DrawBitmap(IDrawSurface& surface, const IBitmap& bitmap, const Core::C2DRectangle& src,
                const Core::C2DRectangle& dst, PatternFilter filter, double opacity)
{
    // An empty source would make the scale factors below divide by zero.
    if (src.GetWidth() == 0 || src.GetHeight() == 0 || !CanDrawFrom(bitmap))
        return;
    surface.SaveState();
    surface.GetTransform().Translate(dst.GetX(), dst.GetY());
    // Scaling after the translation leaves the target corner unscaled. A 10x20 source on a 30x10
    // target gives the factors 3 and 0.5; the cast keeps integer division from turning 0.5 into 0.
    surface.GetTransform().Scale(static_cast<double>(dst.GetWidth()) / src.GetWidth(),
                                 static_cast<double>(dst.GetHeight()) / src.GetHeight());
    // Padding repeats the border pixels, so a smoothing filter does not blend the bitmap's edges
    // with transparency.
    surface.GetSource().SetBitmap(bitmap, src.GetX(), src.GetY(), kExtendPad, filter);
    IDrawPath& path = surface.GetPath();
    path.Clear();
    // Measured in source units; the scale in force stretches it to the size of dst.
    path.Rectangle(0, 0, src.GetWidth(), src.GetHeight());
    surface.ClipWithPath();
    if (opacity != 1.0)
        surface.PaintWithAlpha(opacity);
    else
        surface.Paint();
    surface.RestoreState();
}

// The new clip is intersected with the present one and can only shrink it. A caller that needs the
// old clip again must save the state before and restore it afterwards.
void ClipToRectangle(IDrawSurface& surface, const Core::C2DRectangle& r)
{
    IDrawPath& path = surface.GetPath();
    path.Clear();
    path.Rectangle(r.GetX(), r.GetY(), r.GetWidth(), r.GetHeight());
    surface.ClipWithPath();
}

Core::C2DRectangle GetClipRectangle(IDrawSurface& surface)
{
    const Core::C2DDoubleRectangle e = surface.GetClipping().GetClipExtents();
    // Position and size are rounded separately: extents of (1.6, 2, 10.2, 5) answer (1, 2, 11, 5).
    return Core::C2DRectangle(static_cast<int>(std::trunc(e.x)), static_cast<int>(std::trunc(e.y)),
                              static_cast<int>(std::ceil(e.width)), static_cast<int>(std::ceil(e.height)));
}

bool IsClipEmpty(IDrawSurface& surface)
{
    const Core::C2DDoubleRectangle e = surface.GetClipping().GetClipExtents();
    return e.width == 0.0 || e.height == 0.0;
}

} // namespace Velmor::Graphics
