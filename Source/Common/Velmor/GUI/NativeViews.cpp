/*
 * Converts points between screen and view coordinates, and moves or queries views by backend
 * window id. Moves and queries first look for the widget behind the id and go through it; ids
 * without one go straight to the backend. Nothing is kept between calls, as the backend comes from
 * the context each time.
 */
#include "Velmor/GUI/NativeViews.h"

#include "Velmor/GUI/CWidgetAdapter.h"
#include "Velmor/GUI/Private/NativeGeometry.h"

namespace Velmor::GUI::GUIUtils
{
namespace
{

/** Where the view's corner lies on the screen: windows inside others keep their frames in their
    parent's coordinates. */
Core::C2DPoint ViewOrigin(Private::IGUIBackend& backend, Private::BackendWindow view)
{
    // An id that names no window counts as lying at the screen's origin, so both conversions then
    // leave the point unchanged.
    if (!backend.IsWindow(view))
        return Core::C2DPoint(0, 0);
    return Private::WindowScreenOrigin(backend, view);
}

} // namespace

// Rewrites the point in place: with the view's corner at (100, 50), screen point (130, 70) becomes
// (30, 20).
void ScreenToNativeViewPosition(const CGUIContext& context, Private::BackendWindow view, Core::C2DPoint& point)
{
    Private::IGUIBackend& backend = context.GetBackend();
    const Core::C2DPoint origin = ViewOrigin(backend, view);
    point = Core::C2DPoint(point.x - origin.x, point.y - origin.y);
}

void NativeViewToScreenPosition(const CGUIContext& context, Private::BackendWindow view, Core::C2DPoint& point)
{
    Private::IGUIBackend& backend = context.GetBackend();
    const Core::C2DPoint origin = ViewOrigin(backend, view);
    point = Core::C2DPoint(point.x + origin.x, point.y + origin.y);
}

bool SetNativeViewParent(const CGUIContext& context, Private::BackendWindow view, Private::BackendWindow parent)
{
    Private::IGUIBackend& backend = context.GetBackend();
    if (view == 0 || parent == 0 || view == parent)
        return false;
    CWidget* widget = GetWidgetFromNativeWindow(backend, view);
    CWidget* parentWidget = GetWidgetFromNativeWindow(backend, parent);
    if (widget != nullptr && parentWidget != nullptr)
    {
        // A widget below itself would make the tree a cycle.
        if (widget->Contains(parentWidget))
            return false;
        widget->SetParent(*parentWidget);
        return true;
    }
    // Also taken when just one of the two has a widget; the result is then the backend's own.
    return backend.SetWindowParent(view, parent);
}

bool IsNativeViewVisible(const CGUIContext& context, Private::BackendWindow view)
{
    Private::IGUIBackend& backend = context.GetBackend();
    if (const CWidget* widget = GetWidgetFromNativeWindow(backend, view))
        return widget->IsVisible();
    return view != 0 && backend.IsWindowShown(view);
}

Core::C2DPoint GetNativeViewPosition(const CGUIContext& context, Private::BackendWindow view)
{
    Private::IGUIBackend& backend = context.GetBackend();
    if (const CWidget* widget = GetWidgetFromNativeWindow(backend, view))
        return widget->GetPosition();
    // The fallback (0, 0) looks the same as a view at its parent's corner, so callers cannot tell
    // them apart.
    if (view == 0 || !backend.IsWindow(view))
        return Core::C2DPoint(0, 0);
    const Private::SBackendRect frame = backend.GetWindowFrame(view);
    return Core::C2DPoint(frame.x, frame.y);
}

} // namespace Velmor::GUI::GUIUtils
