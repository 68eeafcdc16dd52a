/*
 * Mirrors a source parameter's value and gesture state for listeners on a timer's thread. Source
 * events only store atomic flags and, where the provider supports it, wake the timer. OnTimer then
 * calls Refresh, which turns the flags into this object's own events and passes values through
 * Publish. Schedule picks between the woken and the periodic timer and must run again whenever the
 * period or the polling mode changes.
 */
#include "Velmor/DataModel/Objects/Params/CConstCaptureParamTimerProxy.h"

#include "Velmor/Core/CAutoLock.h"
#include "Velmor/DataModel/Objects/ValueEquality.h"
#include "Velmor/System/Timers/ITimerProvider.h"
#include "Velmor/System/Timers/IWokenTimers.h"

namespace Velmor::DataModel::Objects
{

namespace
{

constexpr int DefaultRefreshTimeMs = Core::kDefaultRefreshPeriodMs;

} // namespace

// The cast gives null for a provider without woken timers, and that null selects the periodic
// timer in Schedule and skips every Wake.
CConstCaptureParamTimerProxy::CConstCaptureParamTimerProxy(IConstSource& source, System::ITimerProvider& timerProvider)
    : mCachedValue(source.GetValue()),
      mConstSource(&source),
      mTimerProvider(&timerProvider),
      mWoken(dynamic_cast<System::IWokenTimers*>(&timerProvider)),
      mOnValueChanged(this, &CConstCaptureParamTimerProxy::OnSourceValueChanged),
      mOnBeginCapture(this, &CConstCaptureParamTimerProxy::OnSourceBeginCapture),
      mOnEndCapture(this, &CConstCaptureParamTimerProxy::OnSourceEndCapture)
{
    source.GetBeginCaptureEventProvider()->AddListener(mOnBeginCapture);
    source.GetEndCaptureEventProvider()->AddListener(mOnEndCapture);
    source.GetValueChangedEventProvider()->AddListener(mOnValueChanged);
    mRefreshTime = DefaultRefreshTimeMs;
    Schedule();
    const bool capturing = source.IsCapturing();
    mCapturing.store(capturing, std::memory_order_relaxed);
    mPendingCapturing.store(capturing, std::memory_order_relaxed);
}

CConstCaptureParamTimerProxy::~CConstCaptureParamTimerProxy()
{
    // The listeners and the timer command point into this object, so all of them go before its
    // members do.
    mConstSource->GetValueChangedEventProvider()->PurgeListener(&mOnValueChanged);
    mConstSource->GetBeginCaptureEventProvider()->PurgeListener(&mOnBeginCapture);
    mConstSource->GetEndCaptureEventProvider()->PurgeListener(&mOnEndCapture);
    mTimerProvider->StopTimer(mTimerCommand, true);
    mTimerCommand = nullptr;
}

void CConstCaptureParamTimerProxy::Schedule()
{
    if (mTimerCommand != nullptr)
        mTimerProvider->StopTimer(mTimerCommand, true);
    // StopTimer destroyed the previous command, so each start needs a new one.
    mTimerCommand = new Core::TCommand<CConstCaptureParamTimerProxy>(this, &CConstCaptureParamTimerProxy::OnTimer);
    // A polled source may never notify, so nothing would wake a woken timer; polling therefore
    // takes the periodic one.
    if (mWoken != nullptr && !mPoll.load(std::memory_order_relaxed))
    {
        mWoken->StartWokenTimer(mTimerCommand);
        mWoken->Wake(); // what changed before shows without waiting for the next change
    }
    else
        mTimerProvider->StartTimer(mRefreshTime, mTimerCommand);
}

void CConstCaptureParamTimerProxy::SetRefreshTime(int milliseconds)
{
    // With a woken timer the period is only stored; it counts once polling is switched on.
    mRefreshTime = System::TimerPeriodOf(milliseconds);
    Schedule();
}

void CConstCaptureParamTimerProxy::SetPollSource(bool poll)
{
    // The flag changes first because Schedule reads it; setting the same mode again leaves the
    // running timer alone.
    if (mPoll.exchange(poll, std::memory_order_relaxed) != poll)
        Schedule();
}

void CConstCaptureParamTimerProxy::SetPaused(bool paused)
{
    mNotPaused.store(!paused, std::memory_order_relaxed);
    // Wakes that came during the pause ended in OnTimer without taking the flags, so one more is
    // needed to show them.
    if (!paused && mWoken != nullptr)
        mWoken->Wake();
}

void CConstCaptureParamTimerProxy::OnSourceBeginCapture()
{
    // Holds the latest state, not a queue: a gesture that begins and ends between two refreshes
    // raises neither event.
    mPendingCapturing.store(true, std::memory_order_release);
    if (mWoken != nullptr)
        mWoken->Wake();
}

void CConstCaptureParamTimerProxy::OnSourceEndCapture()
{
    mPendingCapturing.store(false, std::memory_order_release);
    if (mWoken != nullptr)
        mWoken->Wake();
}

void CConstCaptureParamTimerProxy::OnSourceValueChanged()
{
    mDirty.store(true, std::memory_order_release);
    if (mWoken != nullptr)
        mWoken->Wake(); // runs already posted take it

}

void CConstCaptureParamTimerProxy::OnTimer()
{
    // Only the timer path honours the pause; a direct Refresh still goes through.
    if (mNotPaused.load(std::memory_order_relaxed))
        Refresh();
}

void CConstCaptureParamTimerProxy::SetUpdateEnabled(bool enabled)
{
    {
        // Refresh holds this lock throughout, so disabling waits for a refresh running on another
        // thread.
        Core::CAutoLock guard(mRefreshLock);
        mUpdateEnabled = enabled;
    }
    if (enabled && mWoken != nullptr)
        mWoken->Wake();
}

void CConstCaptureParamTimerProxy::Publish(double value, bool force)
{
    // Stored before the event, so a listener that calls GetValue gets the new value.
    const double shown = mCachedValue.exchange(value, std::memory_order_relaxed);
    if (force || !ParamFloatEquals()(value, shown))
        mValueChanged.Notify();
}

void CConstCaptureParamTimerProxy::Refresh()
{
    Core::CAutoLock guard(mRefreshLock);
    if (!mUpdateEnabled)
        return;

    // Read once, so both gesture checks below agree; an end that arrives later waits for the next
    // refresh.
    const bool capturing = mPendingCapturing.load(std::memory_order_acquire);
    const bool wasCapturing = SetPublishedCapturing(capturing);
    if (capturing && !wasCapturing)
        mBeginCapture.Notify();

    const bool poll = mPoll.load(std::memory_order_relaxed);
    // The flag is cleared before the source is read, so a change after the read sets it again for
    // the next refresh. TakeDirty stands first so that polling clears it too. If the source goes
    // 0.5, 0.7, 0.5 between refreshes, a notifying source still gives an event, a polled one does
    // not.
    if (TakeDirty() || poll)
        Publish(mConstSource->GetValue(), !poll);

    // Comes after the gesture's final value, though IsCapturing already answers false during that
    // value's event.
    if (!capturing && wasCapturing)
        mEndCapture.Notify();
}

} // namespace Velmor::DataModel::Objects
