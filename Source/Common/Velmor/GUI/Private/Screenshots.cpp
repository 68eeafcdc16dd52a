/*
 * Wraps a window's back buffer in a bitmap and writes that to a PNG file.
 */
#include "Velmor/GUI/Private/Screenshots.h"

#include "Velmor/Graphics/Bitmaps/CCairoBitmap.h"
#include "Velmor/Graphics/Drawing/CairoBridges.h"

#include <cairo.h>

namespace Velmor::GUI::Private
{

bool WriteBackBufferToPNGFile(IGUIBackend& backend, BackendWindow window, const char* path)
{
    cairo_surface_t* surface = backend.GetBackBuffer(window);
    if (surface == nullptr || path == nullptr)
        return false;
    // Completes cairo's pending drawing on the surface before the bitmap is made from it.
    cairo_surface_flush(surface);
    const Graphics::CCairoBitmap bitmap(surface);
    return Graphics::WriteBitmapToPNGFile(bitmap, path);
}

} // namespace Velmor::GUI::Private
