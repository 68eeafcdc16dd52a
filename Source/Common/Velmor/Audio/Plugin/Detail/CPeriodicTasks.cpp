#include "Velmor/Audio/Plugin/Detail/CPeriodicTasks.h"

namespace Velmor::Audio::Plugin::Detail
{

void CPeriodicTasks::Add(int periodMs, Core::ICommand* task)
{
    mTasks.push_back(task);
    mLoop.StartTimer(periodMs, task);
}

void CPeriodicTasks::Stop()
{
    if (mStopped)
        return;
    for (Core::ICommand* task : mTasks)
        mLoop.StopTimer(task, true);
    mTasks.clear();
    mLoop.Stop();
    mStopped = true;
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
