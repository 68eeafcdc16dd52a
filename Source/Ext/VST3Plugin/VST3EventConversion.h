#pragma once

// Conversions between the host's event records and the framework's MIDI events. [audio thread]

namespace Velmor::Audio::MIDI
{
class IConstMIDIEvent;
class IMIDIEvent;
} // namespace Velmor::Audio::MIDI

namespace Velmor::Platform::VST3
{
struct Event;
}

namespace VelmorExt::VST3Plugin
{

/** A host note on or off, polyphonic pressure or legacy controller as a three-byte event at the
    event's sample offset. False, for the caller to drop, for data, note-expression and other
    events and for legacy controllers above 131. */
[[nodiscard]] bool ConvertVST3EventToMIDI(const Velmor::Platform::VST3::Event& source,
                                          Velmor::Audio::MIDI::IMIDIEvent& target) noexcept;

/** A framework note on or off, polyphonic pressure, control or program change, channel pressure
    or pitch bend as a host event; the record is cleared first. False for system messages and
    for events missing the data bytes their message needs. */
[[nodiscard]] bool ConvertMIDIEventToVST3(const Velmor::Audio::MIDI::IConstMIDIEvent& source,
                                          Velmor::Platform::VST3::Event& target) noexcept;

} // namespace VelmorExt::VST3Plugin
