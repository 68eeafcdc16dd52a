#pragma once

#include "Velmor/Audio/Plugin/MIDIControl/IMIDICCMessage.h"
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
    that carried one; its events run there. The values are atomics, read by the GUI at any
    time. */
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
    /** [audio thread] */
    void Set(const SMIDIControlChange& change, bool force);

private:
    void SetOne(std::atomic<int>& field, int value);

    std::atomic<int> mChannel{0};
    std::atomic<int> mNumber{0};
    std::atomic<int> mValue{0};
    System::CMTEventProvider mChanged;
    System::CMTEventProvider mReceived;
};

} // namespace Velmor::Audio::Plugin
