#pragma once

#include "Velmor/GUI/Private/IGUIBackend.h"

#include <functional>

namespace Velmor::Graphics
{
class IDrawSurface;
}

namespace Velmor::GUI::Private
{

class CGUIRunLoop;

/** Draws a window of ours whole into its back buffer and presents it; false without one. */
bool PaintWindow(IGUIBackend& backend, BackendWindow window, const std::function<void(Graphics::IDrawSurface&)>& paint);

/** While a menu or a message box runs the GUI loop itself: the backend's input goes to the
    modal sink alone, and the display's descriptor is watched by the loop (added for the scope
    when whoever drives the loop had not). Restores both at the end. */
class CModalInputScope
{
public:
    CModalInputScope(IGUIBackend& backend, IBackendInputSink& sink, CGUIRunLoop& loop);
    ~CModalInputScope();
    CModalInputScope(const CModalInputScope&) = delete;
    CModalInputScope& operator=(const CModalInputScope&) = delete;

private:
    IGUIBackend& mBackend;
    CGUIRunLoop& mLoop;
    IBackendInputSink* mPrevious;
    int mDescriptor;
    bool mAdded;
};

} // namespace Velmor::GUI::Private
