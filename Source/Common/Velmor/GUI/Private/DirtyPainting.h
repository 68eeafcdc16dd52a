#pragma once

#include "Velmor/Core/Geometry/C2DRectangle.h"
#include "Velmor/GUI/Private/IGUIBackend.h"

#include <functional>
#include <vector>

namespace Velmor::Graphics
{
class IDrawSurface;
}

namespace Velmor::GUI::Private
{

/** The rectangle widened to whole pixels of a device scale, in the unscaled coordinates (x1, y1,
    x2, y2): a clip there covers whole device pixels, as the backends present them. */
struct SDeviceAlignedArea
{
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
};
SDeviceAlignedArea AlignToDevicePixels(const Core::C2DRectangle& rectangle, double scaleX, double scaleY);

/** Paints the dirty rectangles of the window's back buffer and presents them: each on its own,
    clipped to it (widened to whole pixels of the buffer's device scale, so that nothing outside is touched and
    nothing inside is left half drawn), cleared, drawn by draw. False without a back buffer or a
    surface over it. */
bool PaintDirty(IGUIBackend& backend, BackendWindow window, const std::vector<Core::C2DRectangle>& dirty,
                const std::function<void(Graphics::IDrawSurface&)>& draw);

} // namespace Velmor::GUI::Private
