/*
 * Stores a control change in three atomics and tells listeners in a fixed order: changed, if a
 * field differs or the caller forces it, then received. SetHeld stores without notifying and
 * leaves bits behind, which DeliverHeldNotices or the next notifying setter turns into events.
 */
#include "Velmor/Audio/Plugin/MIDIControl/CMIDICCMessage.h"

namespace Velmor::Audio::Plugin
{

void CMIDICCMessage::SetOne(std::atomic<int>& field, int value)
{
    DeliverHeldNotices(); // what came before goes first
    // The exchange stores the value and yields the old one in a single step: 64 over 10 raises
    // both events, 64 over 64 only received.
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

bool CMIDICCMessage::Store(const SMIDIControlChange& change, bool force) noexcept
{
    const bool differs = change.channel != GetChannel() || change.number != GetNumber() || change.value != GetValue();
    if (!force && !differs)
        return false;
    mChannel.store(change.channel, std::memory_order_relaxed);
    mNumber.store(change.number, std::memory_order_relaxed);
    mValue.store(change.value, std::memory_order_relaxed);
    return true;
}

void CMIDICCMessage::Set(const SMIDIControlChange& change, bool force)
{
    DeliverHeldNotices();
    if (Store(change, force))
        mChanged.Notify();
    mReceived.Notify();
}

void CMIDICCMessage::SetHeld(const SMIDIControlChange& change, bool force) noexcept
{
    // The bits' release orders the values' stores before the notices that tell them.
    mHeld.Set(Store(change, force) ? kHeldChange | kHeldReception : kHeldReception);
}

void CMIDICCMessage::DeliverHeldNotices()
{
    if (!mHeld.IsSet())
        return;
    // Several SetHeld calls before this point share the same bits, so they give at most one notice
    // of each kind.
    const System::CChangeBits::Bits held = mHeld.Take();
    if ((held & kHeldChange) != 0)
        mChanged.Notify();
    if ((held & kHeldReception) != 0)
        mReceived.Notify();
}

} // namespace Velmor::Audio::Plugin
