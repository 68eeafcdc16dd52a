#pragma once

namespace Velmor::Audio::MIDI
{

class IConstMIDIEvent;
class IMIDIEvent;

// Fields of channel messages inside an event. The helpers never look at the status byte:
// callers set the type, channel and size first, then the fields. Validity goes by the size;
// values are masked, not clamped. An event without data gives the fallback or is left alone.

/** Message kinds of GetMessageType and SetMessageType. */
enum EMIDIMessageType
{
    kMIDINoteOff = 0,
    kMIDINoteOn = 1,
    kMIDIControlChange = 2,
    kMIDIProgramChange = 3,
    kMIDIPitchBend = 4,
    kMIDIPolyPressure = 5,
    kMIDIChannelPressure = 6,
    kMIDIOther = 7,
};

/** kMIDIOther for system messages, a first byte below 0x80 or no data. */
int GetMessageType(const IConstMIDIEvent& event) noexcept;
/** Keeps the channel; types outside 0 ... 6 change nothing. */
void SetMessageType(IMIDIEvent& event, int type) noexcept;
/** 1 ... 16; 0 without data. */
int GetChannel(const IConstMIDIEvent& event) noexcept;
/** Channel 1 is nibble 0; channels above 16 wrap; 0 and below change nothing. */
void SetChannel(IMIDIEvent& event, int channel) noexcept;

/** -1 when the event has fewer than two bytes. */
int GetNoteNumber(const IConstMIDIEvent& event) noexcept;
void SetNoteNumber(IMIDIEvent& event, int number) noexcept;
/** -1 when the event has fewer than three bytes. */
int GetNoteVelocity(const IConstMIDIEvent& event) noexcept;
void SetNoteVelocity(IMIDIEvent& event, int velocity) noexcept;
int GetControllerNumber(const IConstMIDIEvent& event) noexcept;
void SetControllerNumber(IMIDIEvent& event, int number) noexcept;
int GetControllerValue(const IConstMIDIEvent& event) noexcept;
void SetControllerValue(IMIDIEvent& event, int value) noexcept;
int GetProgramNumber(const IConstMIDIEvent& event) noexcept;
void SetProgramNumber(IMIDIEvent& event, int number) noexcept;
int GetChannelPressure(const IConstMIDIEvent& event) noexcept;
void SetChannelPressure(IMIDIEvent& event, int pressure) noexcept;
/** -8192 ... 8191; 0 when the event has fewer than three bytes. */
int GetPitchBend(const IConstMIDIEvent& event) noexcept;
void SetPitchBend(IMIDIEvent& event, int bend) noexcept;

} // namespace Velmor::Audio::MIDI
