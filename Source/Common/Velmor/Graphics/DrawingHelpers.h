#pragma once

#include "Velmor/Core/Geometry/C2DRectangle.h"
#include "Velmor/Graphics/Drawing/DrawTypes.h"

#include <cstdint>

namespace Velmor::Graphics
{

class IBitmap;
class IDrawSurface;

// Helpers every drawer shares. They change the surface's path, source and clip as stated.

/** value converted to int without overflow: NaN gives 0, the ends of the range saturate. Values
    such as opacities and frame positions come from skins and models. */
int SaturatingInt(double value);

/** Each byte × 1/255 in single precision; alpha ≥ 1 selects an opaque colour. */
void SelectSourceColor(IDrawSurface& surface, uint8_t r, uint8_t g, uint8_t b, double alpha);
/** Lines are drawn solid whatever the style. */
void SelectPenStyle(IDrawSurface& surface, uint32_t style);
/** An integer line through pixel centres. */
void DrawLine(IDrawSurface& surface, const Core::C2DPoint& a, const Core::C2DPoint& b);
void DrawLine(IDrawSurface& surface, double ax, double ay, double bx, double by);
void FillRectangle(IDrawSurface& surface, const Core::C2DRectangle& r);
/** With a line width of 1 the frame covers exactly the outermost pixels of r. */
void StrokeRectangle(IDrawSurface& surface, const Core::C2DRectangle& r);
/** Copies the size-sized block of the bitmap at from to to. */
void DrawBitmapPart(IDrawSurface& surface, const IBitmap& bitmap, const Core::C2DPoint& from,
                    const Core::C2DPoint& to, const Core::C2DSize& size);
void DrawBitmapPartWithAlpha(IDrawSurface& surface, const IBitmap& bitmap, const Core::C2DPoint& from,
                             const Core::C2DPoint& to, const Core::C2DSize& size, int alpha);
/** Scales src of the bitmap onto dst. */
void DrawBitmap(IDrawSurface& surface, const IBitmap& bitmap, const Core::C2DRectangle& src,
                const Core::C2DRectangle& dst, PatternFilter filter, double opacity);
void ClipToRectangle(IDrawSurface& surface, const Core::C2DRectangle& r);
/** The clip extents as (trunc(x), trunc(y), ceil(width), ceil(height)). */
Core::C2DRectangle GetClipRectangle(IDrawSurface& surface);
bool IsClipEmpty(IDrawSurface& surface);

} // namespace Velmor::Graphics
