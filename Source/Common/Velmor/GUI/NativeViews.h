#pragma once

#include "Velmor/Core/C2DPoint.h"
#include "Velmor/GUI/Private/IGUIBackend.h"

/** Native views are backend windows, ours or made by others (a hosted plug-in's editor). Where a
    framework widget is bound to one, its answer wins over the window's own. [main thread] */
namespace Velmor::GUI::GUIUtils
{

/** Screen point to the view's own coordinates, in place; through the frames of the view and the
    windows it lies in. */
void ScreenToNativeViewPosition(Private::IGUIBackend& backend, Private::BackendWindow view, Core::C2DPoint& point);
/** The reverse of ScreenToNativeViewPosition. */
void NativeViewToScreenPosition(Private::IGUIBackend& backend, Private::BackendWindow view, Core::C2DPoint& point);
/** With widgets bound to both, the view's widget becomes a child of the parent's; otherwise the
    backend moves the window. False when neither can. */
bool SetNativeViewParent(Private::IGUIBackend& backend, Private::BackendWindow view, Private::BackendWindow parent);
bool IsNativeViewVisible(Private::IGUIBackend& backend, Private::BackendWindow view);
/** The bound widget's position, else the window's origin in its parent. */
Core::C2DPoint GetNativeViewPosition(Private::IGUIBackend& backend, Private::BackendWindow view);

} // namespace Velmor::GUI::GUIUtils
