#pragma once

// Conversions between VST3 event records and the framework's MIDI events. [audio thread]

namespace Velmor::Audio::MIDI
{
class IConstMIDIEvent;
class IMIDIEvent;
} // namespace Velmor::Audio::MIDI

namespace Velmor::Platform::VST3
{
struct Event;
}

namespace Velmor::Audio::VST3Events
{

/** A VST3 note on or off, polyphonic pressure or legacy controller as a three-byte event at the
    event's sample offset. False, for the caller to drop, for data, note-expression and other
    events and for legacy controllers above 131. */
[[nodiscard]] bool ConvertVST3EventToMIDI(const Velmor::Platform::VST3::Event& source,
                                          Velmor::Audio::MIDI::IMIDIEvent& target) noexcept;

/** A framework note on or off, polyphonic pressure, control or program change, channel pressure
    or pitch bend as a VST3 event; the record is cleared first. False for system messages and
    for events missing the data bytes their message needs. */
[[nodiscard]] bool ConvertMIDIEventToVST3(const Velmor::Audio::MIDI::IConstMIDIEvent& source,
                                          Velmor::Platform::VST3::Event& target) noexcept;

/** The controller numbers past the 128 control changes that parameters bind to. */
inline constexpr int kChannelPressureController = 128;
inline constexpr int kPitchBendController = 129;

/** A point of a parameter bound to a controller of channel (0 ... 15) as a three-byte event at
    offset: a control change, channel pressure or pitch bend by controller, or a program change
    when programChange. The value is limited to 0 ... 1; false for a NaN point, which leaves the
    controller where it is. */
[[nodiscard]] bool ConvertParameterPointToMIDI(double value, int offset, int channel, int controller,
                                               bool programChange,
                                               Velmor::Audio::MIDI::IMIDIEvent& target) noexcept;

} // namespace Velmor::Audio::VST3Events
