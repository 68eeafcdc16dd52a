#pragma once

#include "Velmor/Audio/Plugin/MIDIControl/IConstMIDICCMessage.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/IRefreshTime.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/System/Sync/CChangeBits.h"

namespace Velmor::System
{
class ITimerProvider;
class IWokenTimers;
}

namespace Velmor::Audio::Plugin
{

/** A read-only view of a control change for the GUI: the source's events, held back by the audio
    thread and raised where they are delivered, only mark the proxy; its timer tick raises its own
    events on the timer's thread, at most one of each kind per tick. On a provider with woken
    timers a mark wakes the provider instead, for one tick on its next turn. The values are read
    from the source at call time. The source and the timer provider are borrowed and must outlive
    the proxy. */
class CConstMIDICCMessageTimerProxy final : public virtual IConstMIDICCMessage, public virtual Core::IRefreshTime
{
public:
    CConstMIDICCMessageTimerProxy(IConstMIDICCMessage& source, System::ITimerProvider& timers);
    CConstMIDICCMessageTimerProxy(const CConstMIDICCMessageTimerProxy&) = delete;
    CConstMIDICCMessageTimerProxy& operator=(const CConstMIDICCMessageTimerProxy&) = delete;
    ~CConstMIDICCMessageTimerProxy() override;

    int GetChannel() const override { return mSource.GetChannel(); }
    int GetNumber() const override { return mSource.GetNumber(); }
    int GetValue() const override { return mSource.GetValue(); }
    Core::IEventProvider& GetChangedEvent() override { return mChanged; }
    Core::IEventProvider& GetReceivedEvent() override { return mReceived; }

    /** Restarts the timer with the new period (at least 1 ms). */
    void SetRefreshTime(int milliseconds) override;
    int GetRefreshTime() const override { return mPeriodMs; }

    /** The timer tick, on the timer provider's thread: received first, then changed, each when
        pending. */
    void Refresh();

private:
    enum : System::CChangeBits::Bits
    {
        kReceived = 1,
        kChanged = 2
    };
    void MarkReceived() { Mark(kReceived); }
    void MarkChanged() { Mark(kChanged); }
    void Mark(System::CChangeBits::Bits bits);
    void Schedule();

    Core::CEventProvider mChanged;
    Core::CEventProvider mReceived;
    System::CChangeBits mPending;
    IConstMIDICCMessage& mSource;
    System::ITimerProvider& mTimers;
    System::IWokenTimers* mWoken;
    Core::TCommand<CConstMIDICCMessageTimerProxy> mOnReceived{this, &CConstMIDICCMessageTimerProxy::MarkReceived};
    Core::TCommand<CConstMIDICCMessageTimerProxy> mOnChanged{this, &CConstMIDICCMessageTimerProxy::MarkChanged};
    Core::TCommand<CConstMIDICCMessageTimerProxy> mTick{this, &CConstMIDICCMessageTimerProxy::Refresh};
    int mPeriodMs = Core::kDefaultRefreshPeriodMs;
};

} // namespace Velmor::Audio::Plugin
