#pragma once

#include "Velmor/Core/Geometry/C2DDoubleRectangle.h"
#include "Velmor/Graphics/Bitmaps/BitmapContexts.h"

#include <cstdio>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace Velmor::Graphics
{

class IBitmap;
class IDrawSurface;
class IFont;

/** A cairo surface over the native context's pixels (one reference for the caller), or null.
    32-bit pixels are cairo's ARGB32 as they stand; 8-bit grey and 16-bit RGB555 pixels are drawn
    through an ARGB32 copy written back, grey as (r + 2g + b) / 4, on FlushToNative and when the
    surface goes. */
cairo_surface_t* CreateCairoSurfaceForContext(BitmapContextRef context);
cairo_surface_t* CreateCairoSurfaceForBitmapContext(const IBitmap& bitmap);
/** The bitmap as a cairo surface to draw from: its own pixels for depths 1, 8 (alpha only) and
    32, else through its native context; null when neither works. */
cairo_surface_t* CreateCairoSurfaceForBitmap(const IBitmap& bitmap, cairo_surface_t* target);
/** A cairo context on a surface over the native context, following its transformation and clip. */
cairo_t* CreateCairoContextForBitmapSurface(cairo_surface_t* surface, BitmapContextRef context);
/** A cairo context over a view's native context whose scale becomes cairo's device scale. */
cairo_t* CreateCairoContextForNativeContext(BitmapContextRef context, int width, int height);
/** The native context behind a cairo context's target, or null. */
BitmapContextRef GetNativeContext(cairo_t* cr);
/** Writes the pixels drawn through a converting surface back into its native context. */
void FlushConvertedSurface(cairo_surface_t* surface);
/** A new bitmap over the pixels of the context's target, or null. */
IBitmap* GetTargetBitmap(cairo_t* cr);
void ApplyCairoTransformToNativeContext(cairo_t* cr, BitmapContextRef context);
void ClipNativeContextToCairoClip(cairo_t* cr, BitmapContextRef context);
bool WriteBitmapToPNGFile(const IBitmap& bitmap, const char* path);
/** The same into an open stream, which stays open. */
bool WriteBitmapToPNGStream(const IBitmap& bitmap, std::FILE* file);
/** Line extents of the text in the font (or the surface's current font); a temporary 2 × 2
    bitmap is measured on without a surface. */
Core::C2DDoubleRectangle MeasureText(const char* text, const IFont* font, IDrawSurface* surface);

} // namespace Velmor::Graphics
