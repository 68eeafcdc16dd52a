#include "Velmor/GUI/Private/DirtyPainting.h"

#include "Velmor/Graphics/Bitmaps/CCairoBitmap.h"
#include "Velmor/Graphics/Drawing/IDrawPath.h"
#include "Velmor/Graphics/Drawing/IDrawSettings.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <cairo.h>

#include <cmath>
#include <memory>

namespace Velmor::GUI::Private
{

SDeviceAlignedArea AlignToDevicePixels(const Core::C2DRectangle& rectangle, double scaleX, double scaleY)
{
    if (!(scaleX > 0.0) || !(scaleY > 0.0) || !std::isfinite(scaleX) || !std::isfinite(scaleY))
        scaleX = scaleY = 1.0;
    const double left = rectangle.GetX();
    const double top = rectangle.GetY();
    const double right = left + rectangle.GetWidth();
    const double bottom = top + rectangle.GetHeight();
    return {std::floor(left * scaleX) / scaleX, std::floor(top * scaleY) / scaleY, std::ceil(right * scaleX) / scaleX,
            std::ceil(bottom * scaleY) / scaleY};
}

bool PaintDirty(IGUIBackend& backend, BackendWindow window, const std::vector<Core::C2DRectangle>& dirty,
                const std::function<void(Graphics::IDrawSurface&)>& draw)
{
    cairo_surface_t* buffer = backend.GetBackBuffer(window);
    if (buffer == nullptr)
        return false;
    double scaleX = 1.0;
    double scaleY = 1.0;
    cairo_surface_get_device_scale(buffer, &scaleX, &scaleY);
    Graphics::CCairoBitmap bitmap(buffer);
    std::unique_ptr<Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface());
    if (!surface)
        return false;
    // Each dirty part is painted on its own, in whole device pixels: a clip through the middle of a
    // pixel would blend old and new there and take cairo's slow masked path, and one clip around
    // areas far apart would have every widget between them drawn.
    for (const Core::C2DRectangle& rect : dirty)
    {
        const SDeviceAlignedArea area = AlignToDevicePixels(rect, scaleX, scaleY);
        surface->SaveState();
        surface->GetPath().Clear();
        surface->GetPath().Rectangle(area.x1, area.y1, area.x2 - area.x1, area.y2 - area.y1);
        surface->ClipWithPath();
        // What lies behind a transparent tree is nothing: the dirty area starts clear.
        surface->SaveState();
        surface->GetSettings().SetBlendMode(0);
        surface->Paint();
        surface->RestoreState();
        draw(*surface);
        surface->RestoreState();
    }
    surface->FlushToNative();
    surface.reset();
    std::vector<SBackendRect> rects;
    rects.reserve(dirty.size());
    for (const Core::C2DRectangle& rect : dirty)
        rects.push_back({rect.GetX(), rect.GetY(), rect.GetWidth(), rect.GetHeight()});
    backend.Present(window, rects.data(), static_cast<int>(rects.size()));
    return true;
}

} // namespace Velmor::GUI::Private
