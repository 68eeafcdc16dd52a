#pragma once

#include "Platform/X11/CX11Backend.h"

#include <functional>

namespace Velmor::GUI::Private
{
class CGUIRunLoop;
}

namespace Velmor::Graphics
{
class IDrawSurface;
}

namespace Velmor::Platform::X11
{

/** Draws a window of ours whole into its back buffer and presents it; false without one. */
bool PaintWindow(CX11Backend& backend, BackendWindow window, const std::function<void(Graphics::IDrawSurface&)>& paint);

/** While a menu or a message box runs the GUI loop itself: the modal sink is pushed onto the
    backend's router, so that it alone gets the input, and the display's descriptor is watched by
    the loop (added for the scope when whoever drives the loop had not). Pops and restores both at
    the end. */
class CModalInputScope
{
public:
    CModalInputScope(CX11Backend& backend, GUI::Private::IBackendInputSink& sink, GUI::Private::CGUIRunLoop& loop);
    ~CModalInputScope();
    CModalInputScope(const CModalInputScope&) = delete;
    CModalInputScope& operator=(const CModalInputScope&) = delete;

private:
    CX11Backend& mBackend;
    GUI::Private::CGUIRunLoop& mLoop;
    GUI::Private::IBackendInputSink& mSink;
    int mDescriptor;
    bool mAdded;
};

} // namespace Velmor::Platform::X11
