/*
 * Reads and writes the fields of channel messages in an event's raw bytes. The status byte holds
 * the type in its high nibble and the channel in its low one, so each setter keeps the other's
 * half. The field functions share two bounds-checked helpers for 7-bit data bytes, and pitch bend
 * joins two such bytes into one signed value.
 */
#include "Velmor/Audio/MIDI/MIDIEventFunctions.h"

#include "Velmor/Audio/MIDI/IMIDIEvent.h"

#include <cstdint>

namespace Velmor::Audio::MIDI
{

namespace
{

// Indexed by EMIDIMessageType, so the order must follow that enum, not the numeric order of the
// status bytes. The range check in SetMessageType depends on there being seven entries.
constexpr std::uint8_t kStatusOfType[] = {0x80, 0x90, 0xB0, 0xC0, 0xE0, 0xA0, 0xD0};

// Data byte index of a field, read when the event has more than index bytes.
int ReadByte(const IConstMIDIEvent& event, int index) noexcept
{
    const std::uint8_t* data = event.GetData();
    if (data == nullptr || event.GetSize() <= index)
        return -1;
    // The mask keeps the result within 0 to 127, so -1 stays free to mean a missing byte.
    return data[index] & 0x7F;
}

// A byte beyond the event's size is left alone and the size does not grow, hence the need to set
// the size first.
void WriteByte(IMIDIEvent& event, int index, int value) noexcept
{
    std::uint8_t* data = event.GetData();
    if (data == nullptr || event.GetSize() <= index)
        return;
    data[index] = static_cast<std::uint8_t>(value & 0x7F);
}

} // namespace

int GetMessageType(const IConstMIDIEvent& event) noexcept
{
    const std::uint8_t* data = event.GetData();
    if (data == nullptr)
        return kMIDIOther;
    switch (data[0] & 0xF0)
    {
    case 0x80: return kMIDINoteOff;
    // A note-on with velocity 0, which MIDI treats as a note-off, is still reported as a note-on.
    case 0x90: return kMIDINoteOn;
    case 0xA0: return kMIDIPolyPressure;
    case 0xB0: return kMIDIControlChange;
    case 0xC0: return kMIDIProgramChange;
    case 0xD0: return kMIDIChannelPressure;
    case 0xE0: return kMIDIPitchBend;
    default: return kMIDIOther;
    }
}

void SetMessageType(IMIDIEvent& event, int type) noexcept
{
    std::uint8_t* data = event.GetData();
    if (data == nullptr || type < 0 || type > 6)
        return;
    // Type 2 on a status of 0x93 gives 0xB0 | 0x03 = 0xB3, so the channel survives.
    data[0] = static_cast<std::uint8_t>(kStatusOfType[type] | (data[0] & 0x0F));
}

int GetChannel(const IConstMIDIEvent& event) noexcept
{
    const std::uint8_t* data = event.GetData();
    // Status 0x93 has nibble 3 and gives channel 4.
    return data != nullptr ? (data[0] & 0x0F) + 1 : 0;
}

void SetChannel(IMIDIEvent& event, int channel) noexcept
{
    std::uint8_t* data = event.GetData();
    if (data == nullptr || channel <= 0)
        return;
    // Channel 17 becomes 16 & 0x0F = 0, which is channel 1.
    data[0] = static_cast<std::uint8_t>((data[0] & 0xF0) | ((channel - 1) & 0x0F));
}

int GetNoteNumber(const IConstMIDIEvent& event) noexcept
{
    return ReadByte(event, 1);
}

void SetNoteNumber(IMIDIEvent& event, int number) noexcept
{
    WriteByte(event, 1, number);
}

int GetNoteVelocity(const IConstMIDIEvent& event) noexcept
{
    return ReadByte(event, 2);
}

void SetNoteVelocity(IMIDIEvent& event, int velocity) noexcept
{
    WriteByte(event, 2, velocity);
}

int GetControllerNumber(const IConstMIDIEvent& event) noexcept
{
    return ReadByte(event, 1);
}

void SetControllerNumber(IMIDIEvent& event, int number) noexcept
{
    WriteByte(event, 1, number);
}

int GetControllerValue(const IConstMIDIEvent& event) noexcept
{
    return ReadByte(event, 2);
}

void SetControllerValue(IMIDIEvent& event, int value) noexcept
{
    WriteByte(event, 2, value);
}

int GetProgramNumber(const IConstMIDIEvent& event) noexcept
{
    return ReadByte(event, 1);
}

void SetProgramNumber(IMIDIEvent& event, int number) noexcept
{
    WriteByte(event, 1, number);
}

int GetChannelPressure(const IConstMIDIEvent& event) noexcept
{
    return ReadByte(event, 1);
}

void SetChannelPressure(IMIDIEvent& event, int pressure) noexcept
{
    WriteByte(event, 1, pressure);
}

int GetPitchBend(const IConstMIDIEvent& event) noexcept
{
    const int low = ReadByte(event, 1);
    const int high = ReadByte(event, 2);
    // A readable third byte implies a readable second one, so testing high covers low as well.
    if (high < 0)
        return 0;
    return ((high << 7) | low) - 8192;
}

void SetPitchBend(IMIDIEvent& event, int bend) noexcept
{
    std::uint8_t* data = event.GetData();
    if (data == nullptr || event.GetSize() < 3)
        return;
    // Wide enough that no int bend overflows; the division truncates toward zero.
    const long long u = static_cast<long long>(bend) + 8192;
    // Bend 0 becomes 8192 and is stored as low 0, high 64; GetPitchBend reads (64 << 7) - 8192 =
    // 0. Bend 8191 becomes 16383 and is stored as 127 and 127.
    data[1] = static_cast<std::uint8_t>(u & 0x7F);
    data[2] = static_cast<std::uint8_t>((u / 128) & 0x7F);
}

} // namespace Velmor::Audio::MIDI
