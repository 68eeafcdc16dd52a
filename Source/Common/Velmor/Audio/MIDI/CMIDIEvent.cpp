/*
 * Copies an event through its read-only interface, taking four bytes whatever the size says and
 * zeros when the source has no data.
 */
#include "Velmor/Audio/MIDI/CMIDIEvent.h"

namespace Velmor::Audio::MIDI
{

CMIDIEvent::CMIDIEvent(const IConstMIDIEvent& other) noexcept
{
    *this = other;
}

CMIDIEvent& CMIDIEvent::operator=(const IConstMIDIEvent& other) noexcept
{
    const std::uint8_t* data = other.GetData();
    for (int i = 0; i < 4; ++i)
        mData[i] = data != nullptr ? data[i] : 0;
    mSize = other.GetSize();
    mTime = other.GetTime();
    return *this;
}

} // namespace Velmor::Audio::MIDI
