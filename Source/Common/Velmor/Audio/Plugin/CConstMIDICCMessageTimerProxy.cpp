/*
 * Passes on the notifications of a MIDI CC message source in batches, with a timer setting the
 * pace. The proxy is registered with the source and the timer provider from construction to
 * destruction, so both must outlive it.
 */
#include "Velmor/Audio/Plugin/CConstMIDICCMessageTimerProxy.h"

#include "Velmor/Core/IEventProvider.h"
#include "Velmor/System/ITimerProvider.h"

namespace Velmor::Audio::Plugin
{

CConstMIDICCMessageTimerProxy::CConstMIDICCMessageTimerProxy(IConstMIDICCMessage& source,
                                                             System::ITimerProvider& timers)
    : mSource(source), mTimers(timers)
{
    mSource.GetReceivedEvent().AddListener(&mOnReceived);
    mSource.GetChangedEvent().AddListener(&mOnChanged);
    mTimers.StartTimer(mPeriodMs, &mTick);
}

CConstMIDICCMessageTimerProxy::~CConstMIDICCMessageTimerProxy()
{
    mSource.GetReceivedEvent().PurgeListener(&mOnReceived);
    mSource.GetChangedEvent().PurgeListener(&mOnChanged);
    mTimers.StopTimer(&mTick, false);
}

void CConstMIDICCMessageTimerProxy::SetRefreshTime(int milliseconds)
{
    mPeriodMs = System::TimerPeriodOf(milliseconds);
    mTimers.StopTimer(&mTick, false);
    mTimers.StartTimer(mPeriodMs, &mTick);
}

void CConstMIDICCMessageTimerProxy::Refresh()
{
    // The flag is cleared before listeners are told, so a message arriving during Notify is kept
    // for the next call. Several messages between two calls give one notification.
    if (mReceivedPending.exchange(false, std::memory_order_acq_rel))
        mReceived.Notify();
    if (mChangedPending.exchange(false, std::memory_order_acq_rel))
        mChanged.Notify();
}

} // namespace Velmor::Audio::Plugin
