#pragma once

#include "Velmor/Core/Geometry/C2DPoint.h"
#include "Velmor/GUI/CGUIContext.h"

/** Native views are backend windows, ours or made by others (a hosted plug-in's editor). Where a
    framework widget is bound to one, its answer wins over the window's own. [main thread] */
namespace Velmor::GUI::GUIUtils
{

/** Screen point to the view's own coordinates, in place; through the frames of the view and the
    windows it lies in. */
void ScreenToNativeViewPosition(const CGUIContext& context, Private::BackendWindow view, Core::C2DPoint& point);
/** The reverse of ScreenToNativeViewPosition. */
void NativeViewToScreenPosition(const CGUIContext& context, Private::BackendWindow view, Core::C2DPoint& point);
/** With widgets bound to both, the view's widget becomes a child of the parent's; otherwise the
    backend moves the window. False when neither can. */
bool SetNativeViewParent(const CGUIContext& context, Private::BackendWindow view, Private::BackendWindow parent);
bool IsNativeViewVisible(const CGUIContext& context, Private::BackendWindow view);
/** The bound widget's position, else the window's origin in its parent. */
Core::C2DPoint GetNativeViewPosition(const CGUIContext& context, Private::BackendWindow view);

} // namespace Velmor::GUI::GUIUtils
