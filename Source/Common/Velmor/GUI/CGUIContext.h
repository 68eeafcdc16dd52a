#pragma once

#include "Velmor/GUI/GUIBackend.h"

namespace Velmor::GUI
{

class IResourcesManager;

/** What a widget, window or dialog of the toolkit works with: the display backend, its window
    router, the main thread's run loop and the shared resources. A small handle, copied freely; the
    backend outlives every copy. A widget reaches the context of the window it was created into
    (CWidget::GetContext); code that makes windows passes one in. A backend stands for its context,
    so that whoever holds one (the platform layer, an embedder, a test) passes it as it is.
    [main thread] */
class CGUIContext
{
public:
    CGUIContext(IGUIBackend& backend) : mBackend(&backend) {}

    IGUIBackend& GetBackend() const { return *mBackend; }
    CWindowRouter& GetRouter() const { return mBackend->GetRouter(); }
    /** The loop of the calling (GUI) thread; null on a thread without one. */
    CGUIRunLoop* GetRunLoop() const { return CGUIRunLoop::GetCurrent(); }
    /** Cursors, fonts and graphic resources, shared by every window of the module. */
    IResourcesManager& GetResources() const;

    bool operator==(const CGUIContext& other) const { return mBackend == other.mBackend; }

private:
    IGUIBackend* mBackend;
};

} // namespace Velmor::GUI
