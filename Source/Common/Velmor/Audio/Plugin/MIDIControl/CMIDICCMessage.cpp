#include "Velmor/Audio/Plugin/MIDIControl/CMIDICCMessage.h"

namespace Velmor::Audio::Plugin
{

void CMIDICCMessage::SetOne(std::atomic<int>& field, int value)
{
    if (field.exchange(value, std::memory_order_relaxed) != value)
        mChanged.Notify();
    mReceived.Notify();
}

void CMIDICCMessage::SetChannel(int channel)
{
    SetOne(mChannel, channel);
}

void CMIDICCMessage::SetNumber(int number)
{
    SetOne(mNumber, number);
}

void CMIDICCMessage::SetValue(int value)
{
    SetOne(mValue, value);
}

void CMIDICCMessage::CopyFrom(const IConstMIDICCMessage& other, bool force)
{
    Set({other.GetChannel(), other.GetNumber(), other.GetValue()}, force);
}

void CMIDICCMessage::Set(const SMIDIControlChange& change, bool force)
{
    const bool differs = change.channel != GetChannel() || change.number != GetNumber() || change.value != GetValue();
    if (force || differs)
    {
        mChannel.store(change.channel, std::memory_order_relaxed);
        mNumber.store(change.number, std::memory_order_relaxed);
        mValue.store(change.value, std::memory_order_relaxed);
        mChanged.Notify();
    }
    mReceived.Notify();
}

} // namespace Velmor::Audio::Plugin
