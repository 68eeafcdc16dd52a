#include "Velmor/Audio/Plugin/Detail/CPeriodicTasks.h"

#include "Velmor/Core/CAutoLock.h"

#include <utility>

namespace Velmor::Audio::Plugin::Detail
{

CPeriodicTasks::CPeriodicTasks()
    : mWakeCommand(*this),
      mIdleTick(this, &CPeriodicTasks::RunIdleTick),
      mWatch(this, &CPeriodicTasks::RunWatch)
{
}

// The loop runs its timers under a lock of its own: the task list's lock is never held while
// the loop's timers are started or stopped, so the two are never taken in the other order.
void CPeriodicTasks::Add(int periodMs, Core::ICommand* task, bool owned)
{
    {
        Core::CAutoLock lock(mTasksLock);
        mTasks.push_back({periodMs, task, task, owned});
    }
    if (!mAsleep.load())
        mLoop.StartTimer(periodMs, task);
}

void CPeriodicTasks::AddIdle(Core::ICommand* task)
{
    {
        Core::CAutoLock lock(mTasksLock);
        mIdleTask.reset(task);
        mTasks.push_back({kIdlePeriodMs, &mIdleTick, nullptr, false});
    }
    if (!mAsleep.load())
        mLoop.StartTimer(kIdlePeriodMs, &mIdleTick);
}

void CPeriodicTasks::Stop()
{
    if (mStopped)
        return;
    // The thread first: no tick, watch or wake reads the tasks while they go.
    mLoop.Stop();
    mStopped = true;
    for (const CTask& task : mTasks)
        mLoop.StopTimer(task.timer, task.owned);
    mTasks.clear();
    mLoop.StopTimer(&mWatch, false);
    mIdleTask.reset();
}

void CPeriodicTasks::AddReader()
{
    mReaders.fetch_add(1);
    Wake();
}

void CPeriodicTasks::Wake()
{
    if (mAsleep.load() && !mStopped)
        mLoop.Post(&mWakeCommand, false);
    else
        mQuietWake.store(true);
}

void CPeriodicTasks::RunIdleTick()
{
    mIdleTask->Execute();
    const bool busy = mReaders.load() > 0 || mBlockSeen.exchange(false) || mQuietWake.exchange(false) ||
                      std::exchange(mKeepAwake, false);
    mQuietTicks = busy ? 0 : mQuietTicks + 1;
    if (mQuietTicks * kIdlePeriodMs >= kIdleTimeBeforeSleepMs)
        Sleep();
}

std::vector<CPeriodicTasks::CTask> CPeriodicTasks::CopyTasks()
{
    Core::CAutoLock lock(mTasksLock);
    return mTasks;
}

void CPeriodicTasks::RunWatch()
{
    // Run outside the lock: a task may call into the host.
    for (const CTask& task : CopyTasks())
        if (task.command != nullptr)
            task.command->Execute();
    if (mReaders.load() > 0 || mBlockSeen.load() || mQuietWake.exchange(false))
        WakeUp();
}

void CPeriodicTasks::Sleep()
{
    // Called from a task's run: the loop does not wait for that run to end.
    for (const CTask& task : CopyTasks())
        mLoop.StopTimer(task.timer, false);
    mLoop.StartTimer(kSleepPeriodMs, &mWatch);
    mAsleep.store(true);
}

void CPeriodicTasks::WakeUp()
{
    mQuietTicks = 0;
    if (!mAsleep.load() || mStopped)
        return;
    mLoop.StopTimer(&mWatch, false);
    for (const CTask& task : CopyTasks())
        mLoop.StartTimer(task.periodMs, task.timer);
    mAsleep.store(false);
}

bool CPeriodicTasks::TryBeginIdle() noexcept
{
    mIdleRunning.store(true, std::memory_order_seq_cst);
    if (mBusy.load(std::memory_order_seq_cst) == 0)
        return true;
    EndIdle();
    return false;
}

bool CPeriodicTasks::BeginIdle()
{
    if (mProcessed.exchange(false))
    {
        mIdleCounter = 0;
        if (mActive.load())
            return false;
    }
    else if (mActive.load())
    {
        ++mIdleCounter;
        if (mIdleCounter * kIdlePeriodMs >= kIdleTimeBeforeRefreshMs && TryBeginIdle())
        {
            mIdleCounter = 0;
            mActive.store(false);
            EndIdle();
        }
        if (mActive.load())
            return false;
    }
    else
        mIdleCounter = 0;

    if (!TryBeginIdle())
        return false;
    if (mActive.load())
    {
        EndIdle();
        return false;
    }
    return true;
}

} // namespace Velmor::Audio::Plugin::Detail
