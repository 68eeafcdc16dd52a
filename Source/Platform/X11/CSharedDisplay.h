#pragma once

#include "Platform/X11/CX11Backend.h"
#include "Platform/X11/CX11DropSink.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"

#include <memory>

namespace Velmor::Platform::X11
{

/** The display every editor of a module shares: one backend (one X connection, one window
    router) and the run loop of the host's main thread with the backend's events watched by it.
    Held by the editors and views that use it; the last holder lets it go. The backend is made on
    [any thread] (it connects only when a window is made); the loop only on the [main thread]. */
class CSharedDisplay
{
public:
    ~CSharedDisplay();
    CSharedDisplay(const CSharedDisplay&) = delete;
    CSharedDisplay& operator=(const CSharedDisplay&) = delete;

    /** The one display of the module, made on first use. */
    static std::shared_ptr<CSharedDisplay> Acquire();

    CX11Backend& GetBackend() { return mBackend; }
    /** The calling thread's run loop, made (for this display) when the thread has none, with the
        backend's descriptor watched. [main thread] */
    GUI::Private::CGUIRunLoop& GetRunLoop();

private:
    CSharedDisplay();

    CX11Backend mBackend;
    /** Drops from other applications reach the editors' drop targets. */
    CX11DropSink mDropSink{mBackend.GetRouter()};
    std::unique_ptr<GUI::Private::CGUIRunLoop> mOwnLoop;
    GUI::Private::CGUIRunLoop* mWatchingLoop = nullptr;
};

} // namespace Velmor::Platform::X11
