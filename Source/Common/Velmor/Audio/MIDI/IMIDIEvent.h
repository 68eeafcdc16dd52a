#pragma once

#include "Velmor/Audio/MIDI/IConstMIDIEvent.h"

namespace Velmor::Audio::MIDI
{

/** The writable view of one MIDI event. Nothing checks the size or the bytes. */
class IMIDIEvent : public virtual IConstMIDIEvent
{
public:
    virtual void SetSize(int size) = 0;
    using IConstMIDIEvent::GetData;
    virtual std::uint8_t* GetData() = 0;
    virtual void SetTime(double time) = 0;
};

} // namespace Velmor::Audio::MIDI
