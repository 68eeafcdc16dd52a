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

/** While a menu or a message box runs the GUI loop itself: the modal sink is pushed onto the
    backend's router, so that it alone gets the input, and the display's descriptor is watched by
    the loop (added for the scope when whoever drives the loop had not). Pops and restores both at
    the end. */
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
    IBackendInputSink& mSink;
    int mDescriptor;
    bool mAdded;
};

} // namespace Velmor::GUI::Private
