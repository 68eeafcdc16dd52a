/*
 * Passes timer registrations to a synchronized timer built on the object's own message loop and
 * the invoker. Enabling and disabling start and stop that loop and leave the registrations alone.
 */
#include "Velmor/System/Timers/CThreadedTimer.h"

namespace Velmor::System
{

CThreadedTimer::CThreadedTimer(IThreadInvoker* invoker, bool enabled)
    : mInvoker(invoker), mSynchronizedTimer(&mLoop, invoker), mEnabled(enabled)
{
    if (enabled)
        mLoop.Start();
}

CThreadedTimer::~CThreadedTimer()
{
    // No tick may reach the synchronized timer while it releases its adapters.
    mLoop.Stop();
}

void CThreadedTimer::StartTimer(int periodMs, Core::ICommand* command)
{
    mSynchronizedTimer.StartTimer(periodMs, command);
}

void CThreadedTimer::StopTimer(Core::ICommand* command, bool destroy)
{
    mSynchronizedTimer.StopTimer(command, destroy);
}

void CThreadedTimer::SetEnabled(bool enabled)
{
    if (enabled == mEnabled.load())
        return;
    mEnabled = enabled;
    if (!enabled)
        mLoop.Stop();
    else if (!mLoop.IsRunning())
        mLoop.Start();
    // Comes after the flag and the loop have changed, so a listener asking IsEnabled gets the new
    // state. An unchanged value has returned above and notifies nobody.
    mEnabledChanged.Notify();
}

bool CThreadedTimer::IsEnabled() const
{
    return mEnabled.load();
}

Core::IEventProvider* CThreadedTimer::GetEnabledChangedEventProvider()
{
    return &mEnabledChanged;
}

} // namespace Velmor::System
