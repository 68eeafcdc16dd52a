#include "Velmor/DataModel/CEventProviderMTProxy.h"

#include "Velmor/System/IThreadInvoker.h"

namespace Velmor::DataModel
{

CEventProviderMTProxy::CEventProviderMTProxy(Core::IEventProvider& source, System::IThreadInvoker* targetInvoker,
                                             System::IThreadInvoker& sourceInvoker)
    : mSourceInvoker(&sourceInvoker),
      mTargetInvoker(targetInvoker),
      mSource(&source),
      mSourceListener(this, &CEventProviderMTProxy::OnSourceNotify),
      mNotify(this, &CEventProviderMTProxy::Notify),
      mRelay(new CPostedRelay(mNotify))
{
    mSourceInvoker->Invoke(new Core::TCommand<CEventProviderMTProxy>(this, &CEventProviderMTProxy::AttachToSource),
                           true);
}

CEventProviderMTProxy::~CEventProviderMTProxy()
{
    mSourceInvoker->Invoke(new Core::TCommand<CEventProviderMTProxy>(this, &CEventProviderMTProxy::DetachFromSource),
                           true);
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
