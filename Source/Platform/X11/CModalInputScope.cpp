/*
 * Redirects the backend's input to a modal sink for the life of a scope object, with the display's
 * events dispatched by the given loop.
 */
#include "Platform/X11/CModalInputScope.h"

#include "Velmor/GUI/Private/CGUIRunLoop.h"

#include <algorithm>

namespace Velmor::Platform::X11
{

CModalInputScope::CModalInputScope(CX11Backend& backend, GUI::Private::IBackendInputSink& sink,
                                   GUI::Private::CGUIRunLoop& loop)
    : mBackend(backend), mLoop(loop), mPrevious(backend.GetInputSink()), mDescriptor(backend.GetDescriptor())
{
    mBackend.SetInputSink(&sink);
    const std::vector<int> watched = mLoop.GetDescriptors();
    // Remembered so that the destructor leaves alone a watch that was there before.
    mAdded = std::find(watched.begin(), watched.end(), mDescriptor) == watched.end();
    if (mAdded)
        mLoop.AddDescriptor(mDescriptor, [this] { mBackend.DispatchEvents(); });
}

CModalInputScope::~CModalInputScope()
{
    if (mAdded)
        mLoop.RemoveDescriptor(mDescriptor);
    // Nested scopes must end in reverse order, since each puts back the sink it found.
    mBackend.SetInputSink(mPrevious);
}

} // namespace Velmor::Platform::X11
