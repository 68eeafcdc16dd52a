#pragma once

#include <cstdint>

namespace Velmor::Audio::MIDI
{

/** The read-only view of one MIDI event: up to four message bytes, how many of them are valid,
    and its time in samples from the start of its block. */
class IConstMIDIEvent
{
public:
    virtual int GetSize() const = 0;
    virtual const std::uint8_t* GetData() const = 0;
    virtual double GetTime() const = 0;
    virtual ~IConstMIDIEvent() = default;
};

} // namespace Velmor::Audio::MIDI
