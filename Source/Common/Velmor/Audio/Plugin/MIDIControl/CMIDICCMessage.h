#pragma once

#include "Velmor/Audio/Plugin/MIDIControl/IMIDICCMessage.h"
#include "Velmor/System/Sync/CChangeBits.h"
#include "Velmor/System/Sync/CMTEventProvider.h"

#include <atomic>

namespace Velmor::Audio::Plugin
{

/** One control change as a plain record: channel, number, value. */
struct SMIDIControlChange
{
    int channel = 0;
    int number = 0;
    int value = 0;
};

/** The last control change that reached the plug-in. Set on the audio thread once per block
    that carried one (SetHeld): the values are atomics, read by the GUI at any time, and the
    events wait for DeliverHeldNotices on another thread, so the audio thread takes no provider's
    lock and runs no listener. Held notices coalesce: one change and one reception, in that
    order, whatever number of blocks set it. */
class CMIDICCMessage final : public virtual IMIDICCMessage
{
public:
    CMIDICCMessage() = default;
    CMIDICCMessage(const CMIDICCMessage&) = delete;
    CMIDICCMessage& operator=(const CMIDICCMessage&) = delete;
    ~CMIDICCMessage() override = default;

    int GetChannel() const noexcept override { return mChannel.load(std::memory_order_relaxed); }
    int GetNumber() const noexcept override { return mNumber.load(std::memory_order_relaxed); }
    int GetValue() const noexcept override { return mValue.load(std::memory_order_relaxed); }
    Core::IEventProvider& GetChangedEvent() override { return mChanged; }
    Core::IEventProvider& GetReceivedEvent() override { return mReceived; }

    void SetChannel(int channel) override;
    void SetNumber(int number) override;
    void SetValue(int value) override;
    void CopyFrom(const IConstMIDICCMessage& other, bool force) override;
    /** Stores and notifies at once, after what was held. [not audio] */
    void Set(const SMIDIControlChange& change, bool force);
    /** Stores; the events wait for DeliverHeldNotices. [audio thread] */
    void SetHeld(const SMIDIControlChange& change, bool force) noexcept;
    /** Tells the listeners what SetHeld held back. [not audio] */
    void DeliverHeldNotices();

private:
    void SetOne(std::atomic<int>& field, int value);
    /** Stores; true when the change is to be told as one. */
    bool Store(const SMIDIControlChange& change, bool force) noexcept;

    static constexpr System::CChangeBits::Bits kHeldChange = 1;
    static constexpr System::CChangeBits::Bits kHeldReception = 2;

    std::atomic<int> mChannel{0};
    std::atomic<int> mNumber{0};
    std::atomic<int> mValue{0};
    System::CMTEventProvider mChanged;
    System::CMTEventProvider mReceived;
    System::CChangeBits mHeld;
};

} // namespace Velmor::Audio::Plugin
