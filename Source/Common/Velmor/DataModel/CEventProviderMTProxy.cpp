/*
 * Carries a source's notifications over to a target thread. The source's event runs
 * OnSourceNotify, which either notifies at once or posts the relay, whose run executes mNotify.
 * Attaching and detaching go through the source invoker, with a direct call as the fallback.
 */
#include "Velmor/DataModel/CEventProviderMTProxy.h"

#include "Velmor/System/Threads/IThreadInvoker.h"

namespace Velmor::DataModel
{

CEventProviderMTProxy::CEventProviderMTProxy(Core::IEventProvider& source, System::IThreadInvoker* targetInvoker,
                                             System::IThreadInvoker& sourceInvoker)
    : mSourceInvoker(&sourceInvoker),
      mTargetInvoker(targetInvoker),
      mSource(&source),
      mSourceListener(this, &CEventProviderMTProxy::OnSourceNotify),
      mNotify(this, &CEventProviderMTProxy::Notify),
      mAttach(this, &CEventProviderMTProxy::AttachToSource),
      mDetach(this, &CEventProviderMTProxy::DetachFromSource),
      mRelay(new CPostedRelay(mNotify))
{
    // A source thread that refuses (a stopped loop) runs nothing: attach here instead.
    if (!mSourceInvoker->Invoke(&mAttach, false))
        AttachToSource();
}

CEventProviderMTProxy::~CEventProviderMTProxy()
{
    if (!mSourceInvoker->Invoke(&mDetach, false))
        DetachFromSource(); // never leave the listener of a released proxy in the source
    // Must come before mNotify is destroyed, since the relay reaches it through a borrowed
    // pointer. A post still queued holds its own reference and keeps the relay alive past Release.
    mRelay->Detach();
    mRelay->Release();
}

void CEventProviderMTProxy::OnSourceNotify()
{
    if (mTargetInvoker == nullptr || mTargetInvoker->IsCurrentThread())
    {
        Notify();
        return;
    }
    mRelay->PostTo(*mTargetInvoker);
}

void CEventProviderMTProxy::AttachToSource()
{
    mSource->AddListener(mSourceListener);
}

void CEventProviderMTProxy::DetachFromSource()
{
    mSource->PurgeListener(&mSourceListener);
}

} // namespace Velmor::DataModel
