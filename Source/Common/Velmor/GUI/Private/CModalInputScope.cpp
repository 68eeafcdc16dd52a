/*
 * Lets code that runs the GUI loop itself, such as a menu, draw its window and receive the input.
 * PaintWindow draws through a surface on the back buffer and then presents the whole window. The
 * scope pushes its sink and, if the loop does not watch the backend's descriptor yet, adds it; the
 * destructor undoes both in reverse order.
 */
#include "Velmor/GUI/Private/CModalInputScope.h"

#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/Graphics/Bitmaps/CCairoBitmap.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <algorithm>
#include <memory>

namespace Velmor::GUI::Private
{

bool PaintWindow(IGUIBackend& backend, BackendWindow window, const std::function<void(Graphics::IDrawSurface&)>& paint)
{
    cairo_surface_t* buffer = backend.GetBackBuffer(window);
    if (buffer == nullptr)
        return false;
    {
        Graphics::CCairoBitmap bitmap(buffer);
        std::unique_ptr<Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface());
        if (!surface)
            return false;
        paint(*surface);
        // Drawing must reach the back buffer before Present; the inner block also ends the surface
        // and bitmap first.
        surface->FlushToNative();
    }
    const SBackendRect frame = backend.GetWindowFrame(window);
    const SBackendRect all{0, 0, frame.width, frame.height};
    backend.Present(window, &all, 1);
    return true;
}

CModalInputScope::CModalInputScope(IGUIBackend& backend, IBackendInputSink& sink, CGUIRunLoop& loop)
    : mBackend(backend), mLoop(loop), mSink(sink), mDescriptor(backend.GetDescriptor())
{
    mBackend.GetRouter().PushModal(sink);
    const std::vector<int> watched = mLoop.GetDescriptors();
    // A backend without a display (-1) has nothing to watch: its input is handed in.
    mAdded = mDescriptor >= 0 && std::find(watched.begin(), watched.end(), mDescriptor) == watched.end();
    if (mAdded)
        mLoop.AddDescriptor(mDescriptor, [this] { mBackend.DispatchEvents(); });
}

CModalInputScope::~CModalInputScope()
{
    // A descriptor that was already watched belongs to someone else and stays in the loop.
    if (mAdded)
        mLoop.RemoveDescriptor(mDescriptor);
    mBackend.GetRouter().PopModal(mSink);
}

} // namespace Velmor::GUI::Private
