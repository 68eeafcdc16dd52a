/*
 * Turns the source's events into pending bits and raises them again from a timer command. The
 * constructor hooks up the listeners before it schedules the tick.
 */
#include "Velmor/Audio/Plugin/MIDIControl/CConstMIDICCMessageTimerProxy.h"

#include "Velmor/Core/Events/IEventProvider.h"
#include "Velmor/System/Timers/ITimerProvider.h"
#include "Velmor/System/Timers/IWokenTimers.h"

namespace Velmor::Audio::Plugin
{

CConstMIDICCMessageTimerProxy::CConstMIDICCMessageTimerProxy(IConstMIDICCMessage& source,
                                                             System::ITimerProvider& timers)
    : mSource(source), mTimers(timers), mWoken(dynamic_cast<System::IWokenTimers*>(&timers))
{
    mSource.GetReceivedEvent().AddListener(&mOnReceived);
    mSource.GetChangedEvent().AddListener(&mOnChanged);
    Schedule();
}

void CConstMIDICCMessageTimerProxy::Schedule()
{
    if (mWoken != nullptr)
        mWoken->StartWokenTimer(&mTick);
    else
        mTimers.StartTimer(mPeriodMs, &mTick);
}

void CConstMIDICCMessageTimerProxy::Mark(System::CChangeBits::Bits bits)
{
    // The bit is set before the wake; otherwise the woken tick could find nothing and the notice
    // would wait for another mark.
    mPending.Set(bits);
    if (mWoken != nullptr)
        mWoken->Wake();
}

CConstMIDICCMessageTimerProxy::~CConstMIDICCMessageTimerProxy()
{
    mSource.GetReceivedEvent().PurgeListener(&mOnReceived);
    mSource.GetChangedEvent().PurgeListener(&mOnChanged);
    mTimers.StopTimer(&mTick, false);
}

void CConstMIDICCMessageTimerProxy::SetRefreshTime(int milliseconds)
{
    // With woken timers the period is only stored and reported, since Schedule does not use it
    // there.
    mPeriodMs = System::TimerPeriodOf(milliseconds);
    mTimers.StopTimer(&mTick, false);
    Schedule();
}

void CConstMIDICCMessageTimerProxy::Refresh()
{
    // Three receptions marked before one tick leave a single bit, hence one notice.
    if (mPending.Take(kReceived) != 0)
        mReceived.Notify();
    if (mPending.Take(kChanged) != 0)
        mChanged.Notify();
}

} // namespace Velmor::Audio::Plugin
