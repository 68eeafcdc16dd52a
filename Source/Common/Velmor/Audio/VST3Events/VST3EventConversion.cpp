/*
 * Translates single events between VST3 records and framework MIDI messages, and turns automation
 * points of controller-bound parameters into MIDI. Host channels count from 0 and framework
 * channels from 1, and host values are fractions where MIDI has 7-bit or 14-bit data, so the small
 * helpers do the shifting, scaling and limiting for the three conversions. Each conversion writes
 * into a target supplied by the caller and returns whether it is to be used; a false result can
 * leave the target partly written. No state is kept between calls.
 */
#include "Velmor/Audio/VST3Events/VST3EventConversion.h"

#include "Platform/VST3/Event.h"
#include "Velmor/Audio/MIDI/IMIDIEvent.h"
#include "Velmor/Audio/MIDI/MIDIEventFunctions.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Velmor::Audio::VST3Events
{

namespace VST3 = Velmor::Platform::VST3;
namespace MIDI = Velmor::Audio::MIDI;

namespace
{

constexpr double kOneOver127 = 0.007874015748031496;

// For note numbers from the host, which are wider than the 7 bits a MIDI data byte holds.
int ClampData(int value) noexcept
{
    return value < 0 ? 0 : (value > 127 ? 127 : value);
}

// fraction * scale limited to 0 ... top before any cast; NaN gives 0.
double Scaled(double fraction, double scale, double top) noexcept
{
    const double scaled = fraction * scale;
    // The negated comparison catches NaN as well as negatives, because every comparison with NaN
    // is false. Casting NaN or an out-of-range double to int would be undefined.
    return !(scaled >= 0.0) ? 0.0 : (scaled > top ? top : scaled);
}

// A host fraction 0 ... 1 as a data byte, rounded.
int ScaledData(double fraction) noexcept
{
    // Adding one half before the truncating cast rounds to nearest: 0.5 gives 63.5 + 0.5 = 64. The
    // limit applies before the half is added, so 1.0 gives 127.5 and is cut to 127.
    return static_cast<int>(Scaled(fraction, 127.0, 127.0) + 0.5);
}

// A host fraction 0 ... 1 as a 14-bit pitch bend around its centre.
int ScaledPitchBend(double fraction) noexcept
{
    // Scaling by 16384 puts 0.5 exactly on the centre: 8192 - 8192 = 0. The full 1.0 would be one
    // step too far, so it is limited to 16383 and gives 8191; 0.0 gives -8192.
    return static_cast<int>(Scaled(fraction, 16384.0, 16383.0)) - 8192;
}

// Host channels 0 ... 15 are 1 ... 16; anything else goes to channel 1.
int FrameworkChannel(int channel) noexcept
{
    return channel >= 0 && channel <= 15 ? channel + 1 : 1;
}

// Inverse of ScaledData for data bytes: 64 gives about 0.504, which scales back to 64.
float Fraction(int data) noexcept
{
    return static_cast<float>(data * kOneOver127);
}

// Limits the time before the cast, which would be undefined outside the int32 range. Fractions are
// cut toward zero, so 12.9 gives 12, and NaN counts as the start of the block.
VST3::int32 SampleOffset(double time) noexcept
{
    constexpr double lowest = std::numeric_limits<VST3::int32>::min();
    constexpr double highest = std::numeric_limits<VST3::int32>::max();
    if (std::isnan(time))
        return 0;
    return static_cast<VST3::int32>(time <= lowest ? lowest : (time >= highest ? highest : time));
}

// Writes the two data bytes behind the status byte as they are. It does nothing on an event of
// fewer than three bytes, so the size must be set first.
void SetRawDataBytes(MIDI::IMIDIEvent& event, VST3::int8 first, VST3::int8 second) noexcept
{
    std::uint8_t* data = event.GetData();
    if (data != nullptr && event.GetSize() >= 3)
    {
        data[1] = static_cast<std::uint8_t>(first);
        data[2] = static_cast<std::uint8_t>(second);
    }
}

// Numbers up to 127 are plain control changes; the few above stand for other message types. An
// unknown number returns false before the type or channel is set. The caller has already set time
// and size.
bool ConvertLegacyController(const VST3::LegacyMIDICCOutEvent& cc, MIDI::IMIDIEvent& target) noexcept
{
    const int channel = FrameworkChannel(cc.channel);
    // Sets up the status byte; each accepted case runs it before writing its data.
    const auto start = [&](int type) {
        MIDI::SetMessageType(target, type);
        MIDI::SetChannel(target, channel);
    };
    if (cc.controlNumber <= 127)
    {
        start(MIDI::kMIDIControlChange);
        MIDI::SetControllerNumber(target, cc.controlNumber);
        MIDI::SetControllerValue(target, cc.value);
        return true;
    }
    switch (cc.controlNumber)
    {
    case VST3::kAfterTouch:
        start(MIDI::kMIDIChannelPressure);
        MIDI::SetChannelPressure(target, cc.value);
        return true;
    case VST3::kPitchBend:
        start(MIDI::kMIDIPitchBend);
        // The record already holds the bend as two separate 7-bit halves, so they are copied
        // without being joined into one number and split again.
        SetRawDataBytes(target, cc.value, cc.value2);
        return true;
    case VST3::kCtrlProgramChange:
        start(MIDI::kMIDIProgramChange);
        MIDI::SetProgramNumber(target, cc.value);
        return true;
    case VST3::kCtrlPolyPressure:
        start(MIDI::kMIDIPolyPressure);
        SetRawDataBytes(target, cc.value, cc.value2);
        return true;
    default: return false;
    }
}

} // namespace

// Time and size are set before the type is looked at, so they have changed even when the result is
// false.
bool ConvertVST3EventToMIDI(const VST3::Event& source, MIDI::IMIDIEvent& target) noexcept
{
    target.SetTime(static_cast<double>(source.sampleOffset));
    // Must precede the setters below, as the raw byte writer checks for three bytes.
    target.SetSize(3);
    switch (source.type)
    {
    case VST3::Event::kNoteOnEvent:
        MIDI::SetMessageType(target, MIDI::kMIDINoteOn);
        MIDI::SetChannel(target, FrameworkChannel(source.noteOn.channel));
        MIDI::SetNoteNumber(target, ClampData(source.noteOn.pitch));
        MIDI::SetNoteVelocity(target, ScaledData(static_cast<double>(source.noteOn.velocity)));
        return true;
    case VST3::Event::kNoteOffEvent:
        MIDI::SetMessageType(target, MIDI::kMIDINoteOff);
        MIDI::SetChannel(target, FrameworkChannel(source.noteOff.channel));
        MIDI::SetNoteNumber(target, ClampData(source.noteOff.pitch));
        MIDI::SetNoteVelocity(target, ScaledData(static_cast<double>(source.noteOff.velocity)));
        return true;
    case VST3::Event::kPolyPressureEvent:
        MIDI::SetMessageType(target, MIDI::kMIDIPolyPressure);
        MIDI::SetChannel(target, FrameworkChannel(source.polyPressure.channel));
        MIDI::SetNoteNumber(target, ClampData(source.polyPressure.pitch));
        // The pressure goes through the velocity setter because both messages keep that value in
        // the second data byte.
        MIDI::SetNoteVelocity(target, ScaledData(static_cast<double>(source.polyPressure.pressure)));
        return true;
    case VST3::Event::kLegacyMIDICCOutEvent: return ConvertLegacyController(source.midiCCOut, target);
    default: return false;
    }
}

// programChange takes precedence over controller. The channel is only shifted by one here, not
// checked, so it must already be 0 ... 15, and a controller other than the two special ones must
// be a control change number.
bool ConvertParameterPointToMIDI(double value, int offset, int channel, int controller, bool programChange,
                                 MIDI::IMIDIEvent& target) noexcept
{
    // Checked before the target is touched. Without it NaN would be scaled to 0 and move the
    // controller to its minimum.
    if (std::isnan(value))
        return false;
    target.SetTime(static_cast<double>(offset));
    target.SetSize(3);
    if (programChange)
    {
        MIDI::SetMessageType(target, MIDI::kMIDIProgramChange);
        MIDI::SetChannel(target, channel + 1);
        // The fraction spreads over all 128 programs: 0.1 gives 12.7, which rounds to program 13.
        MIDI::SetProgramNumber(target, ScaledData(value));
    }
    else if (controller == kPitchBendController)
    {
        MIDI::SetMessageType(target, MIDI::kMIDIPitchBend);
        MIDI::SetChannel(target, channel + 1);
        MIDI::SetPitchBend(target, ScaledPitchBend(value));
    }
    else if (controller == kChannelPressureController)
    {
        MIDI::SetMessageType(target, MIDI::kMIDIChannelPressure);
        MIDI::SetChannel(target, channel + 1);
        MIDI::SetChannelPressure(target, ScaledData(value));
    }
    else
    {
        MIDI::SetMessageType(target, MIDI::kMIDIControlChange);
        MIDI::SetChannel(target, channel + 1);
        MIDI::SetControllerNumber(target, controller);
        MIDI::SetControllerValue(target, ScaledData(value));
    }
    return true;
}

// Notes and polyphonic pressure become typed events, the other channel messages legacy controller
// records. On false the target is cleared, with only the sample offset filled in.
bool ConvertMIDIEventToVST3(const MIDI::IConstMIDIEvent& source, VST3::Event& target) noexcept
{
    // Fields not set below then reach the host as zero instead of leftovers from an earlier event.
    std::memset(&target, 0, sizeof(target));
    target.sampleOffset = SampleOffset(source.GetTime());
    const int type = MIDI::GetMessageType(source);
    // Back to the host's numbering: framework channel 1 becomes 0.
    const int channel = MIDI::GetChannel(source) - 1;
    // A message whose data bytes are missing would reach the host as -1 values.
    const int first = MIDI::GetNoteNumber(source);
    // The note getters serve here as readers of the first and second data byte for every message
    // type. Testing the second for -1 is enough for three-byte messages, as it can't be present
    // without the first.
    const int second = MIDI::GetNoteVelocity(source);
    // Fills the record shared by the controller-like messages. It returns true so that the cases
    // below can chain it behind their data check with &&; a failed check then skips the writes.
    const auto legacy = [&](VST3::uint8 controlNumber, int value, int value2) {
        target.type = VST3::Event::kLegacyMIDICCOutEvent;
        target.midiCCOut.controlNumber = controlNumber;
        target.midiCCOut.channel = static_cast<VST3::int8>(channel);
        target.midiCCOut.value = static_cast<VST3::int8>(value);
        target.midiCCOut.value2 = static_cast<VST3::int8>(value2);
        return true;
    };
    switch (type)
    {
    case MIDI::kMIDINoteOff:
        if (second < 0)
            return false;
        target.type = VST3::Event::kNoteOffEvent;
        target.noteOff.channel = static_cast<VST3::int16>(channel);
        target.noteOff.pitch = static_cast<VST3::int16>(first);
        target.noteOff.velocity = Fraction(second);
        return true;
    case MIDI::kMIDINoteOn:
        if (second < 0)
            return false;
        target.type = VST3::Event::kNoteOnEvent;
        target.noteOn.channel = static_cast<VST3::int16>(channel);
        target.noteOn.pitch = static_cast<VST3::int16>(first);
        target.noteOn.velocity = Fraction(second);
        return true;
    case MIDI::kMIDIPolyPressure:
        if (second < 0)
            return false;
        target.type = VST3::Event::kPolyPressureEvent;
        target.polyPressure.channel = static_cast<VST3::int16>(channel);
        target.polyPressure.pitch = static_cast<VST3::int16>(first);
        target.polyPressure.pressure = Fraction(second);
        return true;
    case MIDI::kMIDIControlChange: return second >= 0 && legacy(static_cast<VST3::uint8>(first), second, 0);
    case MIDI::kMIDIProgramChange: return first >= 0 && legacy(VST3::kCtrlProgramChange, first, 0);
    case MIDI::kMIDIChannelPressure: return first >= 0 && legacy(VST3::kAfterTouch, first, 0);
    case MIDI::kMIDIPitchBend:
        // This case reads the bytes directly, so the length has to be tested here and not through
        // the -1 of the getters.
        if (source.GetSize() < 3)
            return false;
        // Low seven bits first, then the high seven, the same order in which
        // ConvertLegacyController copies them back.
        return legacy(VST3::kPitchBend, source.GetData()[1], source.GetData()[2]);
    default: return false;
    }
}

} // namespace Velmor::Audio::VST3Events
