/*
 * Collects posted commands in a list and runs them in order, on the target or on the provider's
 * timer. Post fills the list; a CBatch or a timer tick calls Execute, which empties it one command
 * at a time. The run lock keeps batches apart from starts, stops and clears, the list lock covers
 * the list, and where both are held the run lock comes first. The lifeline cuts batches still
 * queued off from a destroyed serializer.
 */
#include "Velmor/System/Threads/CThreadInvokerSerializer.h"

#include "Velmor/Core/CAutoLock.h"

namespace Velmor::System
{

/** Runs one batch of its serializer on the target thread, unless the serializer is gone. */
class CThreadInvokerSerializer::CBatch : public Core::ICommand
{
public:
    explicit CBatch(std::shared_ptr<CLifeline> lifeline) : mLifeline(std::move(lifeline)) {}

    void Execute() override
    {
        // Held for the whole batch, so the destructor cannot go on while the owner is in use.
        Core::CAutoLock lock(mLifeline->lock);
        if (mLifeline->owner)
            mLifeline->owner->Execute();
    }

private:
    std::shared_ptr<CLifeline> mLifeline;
};

CThreadInvokerSerializer::CThreadInvokerSerializer(IThreadInvoker* target, ITimerProvider* provider, int refreshMs)
    : mProvider(provider), mTarget(target), mRefreshTime(refreshMs), mLifeline(std::make_shared<CLifeline>())
{
    mLifeline->owner = this;
}

CThreadInvokerSerializer::~CThreadInvokerSerializer()
{
    {
        Core::CAutoLock lock(mLifeline->lock); // waits for a batch running on the target
        mLifeline->owner = nullptr;
    }
    Stop();
    Clear();
}

bool CThreadInvokerSerializer::Invoke(Core::ICommand* command, bool destroyAfter)
{
    return mTarget ? mTarget->Invoke(command, destroyAfter) : false;
}

bool CThreadInvokerSerializer::Post(Core::ICommand* command, bool destroyAfter)
{
    {
        Core::CAutoLock lock(mListLock);
        if (!mAccepting)
            return false;
        // Only the post that finds the list empty sends a batch: A, B and C posted before the
        // target gets to it make one batch that runs all three.
        const bool batchOnItsWay = !mPending.empty();
        mPending.emplace_back(command, destroyAfter);
        if (batchOnItsWay)
            return true;
    }
    if (!IsPeriodic(mRefreshTime))
        PostBatch();
    return true;
}

bool CThreadInvokerSerializer::IsCurrentThread()
{
    return mTarget ? mTarget->IsCurrentThread() : false;
}

void CThreadInvokerSerializer::Execute()
{
    // Kept over the whole batch: a Stop or Clear on another thread returns only once the batch is
    // over.
    Core::CAutoLock runLock(mRunLock);
    for (;;)
    {
        std::list<Core::TOwnership<Core::ICommand>> taken;
        {
            Core::CAutoLock lock(mListLock);
            if (mPending.empty() || !mStarted)
                return;
            // One entry at a time, so the list lock is free while the command runs and the command
            // can post more.
            taken.splice(taken.begin(), mPending, mPending.begin());
        }
        if (Core::ICommand* command = taken.front().Get())
            command->Execute();
        // leaving scope releases the entry, destroying an owned command
    }
}

void CThreadInvokerSerializer::SetRefreshTime(int ms)
{
    int previous = 0;
    bool started = false;
    {
        Core::CAutoLock lock(mRunLock);
        if (ms == mRefreshTime)
            return;
        previous = mRefreshTime;
        mRefreshTime = ms;
        started = mStarted;
    }
    if (!started)
        return;
    // The old period decides whether a timer has to be stopped: with a provider, 20 to 0 stops it
    // and posts a batch if commands wait, while 0 to 20 only starts one.
    Disarm(previous);
    Arm(ms);
}

int CThreadInvokerSerializer::GetRefreshTime() const
{
    return mRefreshTime;
}

void CThreadInvokerSerializer::Start()
{
    int refreshMs = 0;
    {
        Core::CAutoLock lock(mRunLock);
        mStarted = true;
        refreshMs = mRefreshTime;
    }
    Arm(refreshMs);
}

void CThreadInvokerSerializer::Stop()
{
    int refreshMs = 0;
    {
        Core::CAutoLock lock(mRunLock);
        mStarted = false;
        refreshMs = mRefreshTime;
    }
    // Outside the run lock: the provider waits for a running tick, which may want that lock.
    Disarm(refreshMs);
}

void CThreadInvokerSerializer::Arm(int refreshMs)
{
    if (IsPeriodic(refreshMs))
    {
        mProvider->StartTimer(refreshMs, this);
        return;
    }
    bool pending = false;
    {
        Core::CAutoLock lock(mListLock);
        pending = !mPending.empty();
    }
    // Batches that ran while stopped took nothing, so commands left from then need a new one.
    if (pending)
        PostBatch();
}

void CThreadInvokerSerializer::Disarm(int refreshMs)
{
    if (IsPeriodic(refreshMs))
        mProvider->StopTimer(this, false);
}

void CThreadInvokerSerializer::Clear()
{
    std::list<Core::TOwnership<Core::ICommand>> dropped;
    {
        Core::CAutoLock runLock(mRunLock);
        Core::CAutoLock lock(mListLock);
        dropped.swap(mPending);
    }
    // Owned commands are destroyed here, outside the locks.
}

void CThreadInvokerSerializer::Flush()
{
    {
        Core::CAutoLock lock(mListLock);
        // With posts refused, the run below works through a list that can no longer grow.
        mAccepting = false;
    }
    Execute();
    Clear();
    Core::CAutoLock lock(mListLock);
    mAccepting = true;
}

void CThreadInvokerSerializer::PostBatch()
{
    if (!mTarget)
        return;
    auto* batch = new CBatch(mLifeline);
    if (!mTarget->Post(batch, true))
        delete batch;
}

} // namespace Velmor::System
