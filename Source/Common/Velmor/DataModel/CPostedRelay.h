#pragma once

#include "Velmor/Core/CAutoLock.h"
#include "Velmor/Core/ICommand.h"
#include "Velmor/System/CCriticalSection.h"
#include "Velmor/System/IThreadInvoker.h"

#include <atomic>

namespace Velmor::DataModel
{

/** What a proxy posts to another thread in place of itself. The proxy holds one reference and
    each queued post another, so a post that runs after the proxy is gone finds no target and
    does nothing. One relay serves every post: posting allocates nothing. Create it with new;
    the owner calls Detach, then Release, at teardown. */
class CPostedRelay : public Core::ICommand
{
public:
    /** target is run by every post until Detach; it is borrowed. */
    explicit CPostedRelay(Core::ICommand& target) : mTarget(&target) {}
    CPostedRelay(const CPostedRelay&) = delete;
    CPostedRelay& operator=(const CPostedRelay&) = delete;

    void Execute() override
    {
        {
            Core::CAutoLock guard(mGuard);
            if (mTarget != nullptr)
                mTarget->Execute();
        }
        Release();
    }

    /** Queues one run on invoker's thread; false when the invoker refused it. */
    bool PostTo(System::IThreadInvoker& invoker)
    {
        mReferences.fetch_add(1, std::memory_order_relaxed);
        if (invoker.Post(this, false))
            return true;
        Release(); // refused: it will not run
        return false;
    }

    /** Waits for a run in progress on the other thread (recursive: the target may release its
        owner), then lets queued runs do nothing. */
    void Detach()
    {
        Core::CAutoLock guard(mGuard);
        mTarget = nullptr;
    }

    void Release()
    {
        if (mReferences.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

private:
    ~CPostedRelay() override = default;

    System::CCriticalSection mGuard;
    Core::ICommand* mTarget;
    std::atomic<int> mReferences{1};
};

} // namespace Velmor::DataModel
