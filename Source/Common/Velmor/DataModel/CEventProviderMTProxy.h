#pragma once

#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/CPostedRelay.h"
#include "Velmor/System/Sync/CMTEventProvider.h"

#include <atomic>

namespace Velmor::System
{
class IThreadInvoker;
}

namespace Velmor::DataModel
{

/** Re-emits the notifications of an event provider that lives on another thread. It listens to
    the source from construction to teardown, attaching and detaching on the source's thread
    through the source invoker (the constructing and the releasing thread wait for that and must
    not hold a lock the source thread needs); a source invoker that refuses to run them (a stopped
    loop) leaves them to the calling thread. Source notifications reach this provider's listeners
    on the target invoker's thread: one post waits there at a time, and its run notifies once for
    all the source notifications that arrived while it waited, so a stalled target thread never
    collects a queue. With no target invoker, or when the notifying thread is the target thread,
    they run at once on the notifying thread (inside the source's lock when the source is a
    CMTEventProvider).

    Forwarding allocates nothing, also into a message loop, so a source notified on the audio
    thread may be relayed. A notification still queued on the target thread when the proxy is
    released is dropped there. Source and both invokers are borrowed and must outlive the
    proxy. */
class CEventProviderMTProxy : public System::CMTEventProvider
{
public:
    CEventProviderMTProxy(Core::IEventProvider& source, System::IThreadInvoker* targetInvoker,
                          System::IThreadInvoker& sourceInvoker);
    ~CEventProviderMTProxy() override;
    CEventProviderMTProxy(const CEventProviderMTProxy&) = delete;
    CEventProviderMTProxy& operator=(const CEventProviderMTProxy&) = delete;

    /** The source's listener: forwards one notification. */
    void OnSourceNotify();

private:
    void AttachToSource();
    void DetachFromSource();

    System::IThreadInvoker* mSourceInvoker;
    System::IThreadInvoker* mTargetInvoker;
    Core::IEventProvider* mSource;
    Core::TCommand<CEventProviderMTProxy> mSourceListener;
    Core::TCommand<CEventProviderMTProxy> mNotify;
    Core::TCommand<CEventProviderMTProxy> mAttach;
    Core::TCommand<CEventProviderMTProxy> mDetach;
    // What is posted to the target thread: it outlives the proxy while posts are queued.
    CPostedRelay* mRelay;
};

} // namespace Velmor::DataModel
