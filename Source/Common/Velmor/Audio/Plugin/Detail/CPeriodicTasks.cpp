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

bool CPeriodicTasks::BeginIdle()
{
    if (mProcessed.exchange(false))
    {
        mIdleCounter = 0;
        if (mActivity.GetValue())
            return false;
    }
    else if (mActivity.GetValue())
    {
        ++mIdleCounter;
        if (mIdleCounter * kIdlePeriodMs >= kIdleTimeBeforeRefreshMs && mActivity.TryLock())
        {
            mIdleCounter = 0;
            mActivity.SetValue(false);
            mActivity.Unlock();
        }
        if (mActivity.GetValue())
            return false;
    }
    else
        mIdleCounter = 0;

    if (!mActivity.TryLock())
        return false;
    if (mActivity.GetValue())
    {
        mActivity.Unlock();
        return false;
    }
    return true;
}

} // namespace Velmor::Audio::Plugin::Detail
