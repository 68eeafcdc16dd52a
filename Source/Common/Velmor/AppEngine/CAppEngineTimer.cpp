/*
 * Keeps the provider's timer in step with the enabled state and the period; the setters and the
 * destructor act on it through Restart.
 */
#include "Velmor/AppEngine/CAppEngineTimer.h"

#include "Velmor/System/Timers/ITimerProvider.h"

namespace Velmor::AppEngine
{

CAppEngineTimer::~CAppEngineTimer()
{
    SetEnabled(false);
}

void CAppEngineTimer::Restart()
{
    if (mProvider == nullptr)
        return;
    // The old run is stopped first, as a new period reaches the provider only through StartTimer.
    if (mRunning)
        mProvider->StopTimer(this, false);
    mRunning = mEnabled && mPeriod > 0;
    if (mRunning)
        mProvider->StartTimer(mPeriod, this);
}

void CAppEngineTimer::SetEnabled(bool enabled)
{
    if (enabled == mEnabled)
        return;
    mEnabled = enabled;
    Restart();
    mEnabledChanged.Notify();
}

void CAppEngineTimer::SetRefreshTime(int milliseconds)
{
    if (milliseconds == mPeriod)
        return;
    mPeriod = milliseconds;
    if (mEnabled)
        Restart();
}

} // namespace Velmor::AppEngine
