#include "Velmor/DataModel/CEventProviderMTProxy.h"

#include "Velmor/Core/CAutoLock.h"
#include "Velmor/System/CCriticalSection.h"
#include "Velmor/System/IThreadInvoker.h"

namespace Velmor::DataModel
{

/** The command posted for every forwarded notification. The proxy holds one reference and each
    queued post another, so a post that runs after the proxy is gone finds a cleared target and
    does nothing. One object serves every post: forwarding needs no allocation. */
class CEventProviderMTProxy::CRelay : public Core::ICommand
{
public:
    explicit CRelay(CEventProviderMTProxy* target) : mTarget(target) {}

    void Execute() override
    {
        {
            Core::CAutoLock guard(mGuard);
            if (mTarget != nullptr)
                mTarget->Notify();
        }
        Release();
    }

    void AddReference() { mReferences.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (mReferences.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    /** Waits for a notification running on the target thread (recursive: a listener of the
        proxy may release it). */
    void Detach()
    {
        Core::CAutoLock guard(mGuard);
        mTarget = nullptr;
    }

private:
    ~CRelay() override = default;

    System::CCriticalSection mGuard;
    CEventProviderMTProxy* mTarget;
    std::atomic<int> mReferences{1};
};

CEventProviderMTProxy::CEventProviderMTProxy(Core::IEventProvider& source, System::IThreadInvoker* targetInvoker,
                                             System::IThreadInvoker& sourceInvoker)
    : mSourceInvoker(&sourceInvoker),
      mTargetInvoker(targetInvoker),
      mSource(&source),
      mSourceListener(this, &CEventProviderMTProxy::OnSourceNotify),
      mRelay(new CRelay(this))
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
    mRelay->AddReference();
    if (!mTargetInvoker->Post(mRelay, false))
        mRelay->Release(); // refused: it will not run, and the proxy still holds its own reference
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
