/*
 * Lets an underlying provider count the periods on its own thread while the commands run on a
 * target thread. The provider ticks one adapter per command; a tick posts a hand-over to the
 * target, where DeliverTick re-arms the adapter and runs the command. An adapter's ready flag and
 * skip count are used from both threads and sit behind its lock, whereas the adapter map has no
 * lock and belongs to the target thread.
 */
#include "Velmor/System/Timers/CTimerWithThreadSynchronization.h"

#include "Velmor/Core/CAutoLock.h"

namespace Velmor::System
{

namespace
{
// Compared with <=, so counts 0 to 15 skip 16 ticks and the 17th posts again even if the earlier
// hand-over has not arrived. At a 10 ms period that is 170 ms after the first post.
constexpr int kMaxSkippedTicks = 15;
}

/** Carries one tick to the target thread; does nothing once the owner is gone. */
class CTimerWithThreadSynchronization::CHandOver : public Core::ICommand
{
public:
    CHandOver(std::shared_ptr<CLifeline> lifeline, Core::ICommand* command)
        : mLifeline(std::move(lifeline)), mCommand(command)
    {
    }

    void Execute() override
    {
        if (CTimerWithThreadSynchronization* owner = mLifeline->owner.load(std::memory_order_acquire))
            owner->DeliverTick(mCommand);
    }

private:
    std::shared_ptr<CLifeline> mLifeline;
    Core::ICommand* mCommand;
};

CTimerWithThreadSynchronization::CThreadSyncCommandAdapter::CThreadSyncCommandAdapter(
    Core::ICommand* command, CTimerWithThreadSynchronization& owner)
    : mCommand(command), mOwner(owner)
{
}

void CTimerWithThreadSynchronization::CThreadSyncCommandAdapter::Execute()
{
    {
        Core::CAutoLock lock(mLock);
        if (!mReady && mSkipped <= kMaxSkippedTicks)
        {
            ++mSkipped;
            return;
        }
        // Cleared before the post: the hand-over may run on the target before Post returns, and
        // its SetReady must not be overwritten.
        mReady = false;
        mSkipped = 0;
    }
    if (!mOwner.mTarget)
        return;
    auto* handOver = new CHandOver(mOwner.mLifeline, mCommand);
    if (!mOwner.mTarget->Post(handOver, true))
    {
        // Refused: nothing is in flight, and the command is still ours.
        delete handOver;
        Core::CAutoLock lock(mLock);
        mReady = true;
    }
}

void CTimerWithThreadSynchronization::CThreadSyncCommandAdapter::SetReady()
{
    Core::CAutoLock lock(mLock);
    mReady = true;
}

CTimerWithThreadSynchronization::CTimerWithThreadSynchronization(ITimerProvider* provider, IThreadInvoker* target)
    : mProvider(provider), mTarget(target), mLifeline(std::make_shared<CLifeline>())
{
    mAdapters.reserve(16);
    mAdapters.max_load_factor(1.0f);
    mLifeline->owner.store(this, std::memory_order_release);
}

CTimerWithThreadSynchronization::~CTimerWithThreadSynchronization()
{
    // Cleared first, because hand-overs still queued on the target share the lifeline and may run
    // after this object is gone.
    mLifeline->owner.store(nullptr, std::memory_order_release);
    // Unregister so the provider never ticks a released adapter (adapters exist only with a
    // provider).
    for (auto& [command, adapter] : mAdapters)
        mProvider->StopTimer(adapter, true);
    mAdapters.clear();
}

void CTimerWithThreadSynchronization::StartTimer(int periodMs, Core::ICommand* command)
{
    if (!command || !mProvider)
        return;
    const auto [found, added] = mAdapters.try_emplace(command, nullptr);
    if (added)
        found->second = new CThreadSyncCommandAdapter(command, *this);
    mProvider->StartTimer(periodMs, found->second); // a running one restarts with the new period
}

void CTimerWithThreadSynchronization::StopTimer(Core::ICommand* command, bool destroy)
{
    const auto found = mAdapters.find(command);
    if (found != mAdapters.end())
    {
        CThreadSyncCommandAdapter* adapter = found->second;
        mAdapters.erase(found);
        // Destroys the adapter and ends its ticks, so no new hand-over can pick up the command
        // once it is deleted below.
        mProvider->StopTimer(adapter, true);
    }
    if (destroy && command)
        delete command;
}

void CTimerWithThreadSynchronization::DeliverTick(Core::ICommand* command)
{
    if (!command || mAdapters.empty())
        return;
    // Until it is found the pointer serves only as a key, since the command may have been deleted
    // after the tick was posted.
    const auto found = mAdapters.find(command);
    if (found == mAdapters.end())
        return; // stopped while the tick was on its way
    // Re-armed before the command runs: the command may stop its own timer, which destroys this
    // adapter and invalidates the iterator.
    found->second->SetReady();
    command->Execute();
}

} // namespace Velmor::System
