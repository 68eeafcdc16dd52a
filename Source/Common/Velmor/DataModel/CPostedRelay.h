#pragma once

#include "Velmor/Core/CAutoLock.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/System/Sync/CCriticalSection.h"
#include "Velmor/System/Threads/CPostableCommand.h"
#include "Velmor/System/Threads/IThreadInvoker.h"

#include <atomic>

namespace Velmor::DataModel
{

/** What a proxy posts to another thread in place of itself. It waits there at most once:
    notices that arrive while it waits add nothing, and its run serves them all, so a stalled
    thread never collects a queue. The proxy holds one reference and the pending post another,
    so a post that runs (or is dropped) after the proxy is gone finds no target and does
    nothing. Posting allocates nothing, neither here nor in a message loop (it brings its own
    queue place). Create it with new; the owner calls Detach, then Release, at teardown. */
class CPostedRelay : public System::CPostableCommand
{
public:
    /** target is run by every post until Detach; it is borrowed. */
    explicit CPostedRelay(Core::ICommand& target) : mTarget(&target) {}
    CPostedRelay(const CPostedRelay&) = delete;
    CPostedRelay& operator=(const CPostedRelay&) = delete;

    void Execute() override
    {
        // Cleared before the target runs: a notice that arrives meanwhile posts again.
        mPending.store(false, std::memory_order_release);
        {
            Core::CAutoLock guard(mGuard);
            if (mTarget != nullptr)
                mTarget->Execute();
        }
        Release();
    }

    /** The invoker dropped the post unrun (a loop torn down or cleared). */
    void Dropped() noexcept override
    {
        mPending.store(false, std::memory_order_release);
        Release();
    }

    /** Queues one run on invoker's thread unless one is pending already; false when the
        invoker refused it. */
    bool PostTo(System::IThreadInvoker& invoker)
    {
        if (mPending.exchange(true, std::memory_order_acq_rel))
            return true; // the pending run serves this notice too
        mReferences.fetch_add(1, std::memory_order_relaxed);
        if (invoker.Post(this, false))
            return true;
        mPending.store(false, std::memory_order_release);
        Release(); // refused: it will not run
        return false;
    }

    /** Waits for a run in progress on the other thread (recursive: the target may release its
        owner), then lets a pending run do nothing. */
    void Detach()
    {
        Core::CAutoLock guard(mGuard);
        mTarget = nullptr;
    }

    void Release() noexcept
    {
        if (mReferences.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

private:
    ~CPostedRelay() override = default;

    System::CCriticalSection mGuard;
    Core::ICommand* mTarget;
    std::atomic<int> mReferences{1};
    std::atomic<bool> mPending{false};
};

} // namespace Velmor::DataModel
