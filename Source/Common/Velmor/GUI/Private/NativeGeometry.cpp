/*
 * Converts points and rectangles between y-down integer pixels and native doubles, and finds a
 * window's corner on the screen. The four converters flip y only for a reference that exists and
 * is not flipped; otherwise coordinates pass through, still cut to integers on the way back.
 */
#include "Velmor/GUI/Private/NativeGeometry.h"

#include <algorithm>
#include <cmath>

namespace Velmor::GUI::Private
{

namespace
{
bool IsUp(const SNativeReference& reference)
{
    return reference.exists && !reference.flipped;
}

double Top(const SNativeReference& reference)
{
    return std::max(0.0, reference.height - 1.0);
}

// Cuts toward zero and saturates at the int limits, because casting an out-of-range double is
// undefined; NaN and infinities become 0.
int ToInt(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double truncated = std::trunc(value);
    return truncated > 2147483647.0 ? 2147483647 : (truncated < -2147483648.0 ? -2147483647 - 1 : static_cast<int>(truncated));
}
} // namespace

SNativePoint PointToNative(Core::C2DPoint point, const SNativeReference& reference)
{
    if (!IsUp(reference))
        return {double(point.x), double(point.y)};
    return {double(point.x), std::trunc(Top(reference) - point.y)};
}

Core::C2DPoint PointFromNative(SNativePoint point, const SNativeReference& reference)
{
    if (!IsUp(reference))
        return Core::C2DPoint(ToInt(point.x), ToInt(point.y));
    return Core::C2DPoint(ToInt(point.x), ToInt(Top(reference) - point.y));
}

SNativeRect RectToNative(const Core::C2DRectangle& rectangle, const SNativeReference& reference)
{
    SNativeRect native{double(rectangle.GetX()), double(rectangle.GetY()), double(rectangle.GetWidth()), double(rectangle.GetHeight())};
    // The native origin is the bottom row, height - 1 rows below the top one. With reference
    // height 100, y 10 and height 20 give 99 - 10 - 19 = 70, which RectFromNative turns back into
    // 10.
    if (IsUp(reference))
        native.y = std::trunc(Top(reference) - rectangle.GetY()) - std::max(0, rectangle.GetHeight() - 1);
    return native;
}

Core::C2DRectangle RectFromNative(const SNativeRect& rectangle, const SNativeReference& reference)
{
    // Adding 0.5 before the cut rounds to nearest, so 19.6 becomes 20.
    const int width = ToInt(rectangle.width + 0.5);
    const int height = ToInt(rectangle.height + 0.5);
    if (!IsUp(reference))
        return Core::C2DRectangle(ToInt(rectangle.x), ToInt(rectangle.y), width, height);
    return Core::C2DRectangle(ToInt(rectangle.x), ToInt(Top(reference) - rectangle.y - std::max(0.0, rectangle.height - 1.0)), width,
                              height);
}

// Growing from 20 to 30 at origin 70 gives 70 + 19 - 29 = 60; the top row stays at 89.
double KeepTopEdge(double originY, double oldHeight, double newHeight)
{
    return originY + std::max(0.0, oldHeight - 1.0) - std::max(0.0, newHeight - 1.0);
}

Core::C2DPoint WindowScreenOrigin(IGUIBackend& backend, BackendWindow window)
{
    // A window embedded in a host's lies wherever the host put it: only the display knows.
    std::int32_t x = 0;
    std::int32_t y = 0;
    if (backend.ToScreen(window, x, y))
        return Core::C2DPoint(x, y);
    Core::C2DPoint origin(0, 0);
    int depth = 0;
    // The depth limit also ends the walk if the parents form a loop.
    for (BackendWindow w = window; w != 0 && depth < 64; w = backend.GetParentWindow(w), ++depth)
    {
        const SBackendRect frame = backend.GetWindowFrame(w);
        origin = Core::C2DPoint(origin.x + frame.x, origin.y + frame.y);
    }
    return origin;
}

} // namespace Velmor::GUI::Private
