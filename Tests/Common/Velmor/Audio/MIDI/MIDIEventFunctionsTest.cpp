/*
 * Checks the helpers that read and write the fields of a short MIDI message held as raw bytes. The
 * cases fix three rules: a setter changes only its own bits, values too large for a field are
 * masked, and a byte beyond the event's size is neither read nor written.
 */
#include "Velmor/Audio/MIDI/MIDIEventFunctions.h"
#include "Velmor/Audio/MIDI/CMIDIEvent.h"

#include <gtest/gtest.h>

using namespace Velmor::Audio::MIDI;

namespace
{

// Writes three data bytes whatever the size, so a test can give a short event known bytes beyond
// its end and see whether a helper touches them.
CMIDIEvent MakeEvent(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, int size = 3)
{
    CMIDIEvent event;
    event.GetData()[0] = status;
    event.GetData()[1] = data1;
    event.GetData()[2] = data2;
    event.SetSize(size);
    return event;
}

} // namespace

TEST(CMIDIEvent, DefaultsAndCopiesEveryByte)
{
    CMIDIEvent event;
    EXPECT_EQ(event.GetSize(), 3);
    EXPECT_EQ(event.GetTime(), 0.0);
    EXPECT_EQ(GetMessageType(event), kMIDIOther);

    CMIDIEvent source = MakeEvent(0x91, 60, 100, 2);
    // Index 3 lies beyond the size of 2, yet it must be copied too.
    source.GetData()[3] = 0x55;
    source.SetTime(12.5);
    const IConstMIDIEvent& view = source;
    // Goes through the interface, so the constructor that takes an IConstMIDIEvent is tested and
    // not the class's own copy constructor.
    const CMIDIEvent copy(view);
    EXPECT_EQ(copy.GetSize(), 2);
    EXPECT_EQ(copy.GetTime(), 12.5);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(copy.GetData()[i], source.GetData()[i]) << i;
}

TEST(MIDIEventFunctions, MessageTypeFromStatus)
{
    const struct
    {
        std::uint8_t status;
        // The type numbers do not follow the order of the status nibbles: 0xA gives 5 while 0xB
        // gives 2. System messages and bytes below 0x80 both give 7.
        int type;
    } cases[] = {{0x80, 0}, {0x8F, 0}, {0x90, 1}, {0xA3, 5}, {0xB0, 2}, {0xC7, 3},
                 {0xDF, 6}, {0xE0, 4}, {0xF0, 7}, {0xFF, 7}, {0x7F, 7}, {0x00, 7}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.status));
        EXPECT_EQ(GetMessageType(MakeEvent(c.status, 0, 0)), c.type);
    }
}

TEST(MIDIEventFunctions, SettersChangeOnlyTheirBits)
{
    CMIDIEvent event = MakeEvent(0x93, 0, 0);
    SetMessageType(event, 4);
    EXPECT_EQ(event.GetData()[0], 0xE3);
    // Neither 7 nor -1 names a status nibble that could be written, so the byte stays 0xE3.
    SetMessageType(event, 7);
    SetMessageType(event, -1);
    EXPECT_EQ(event.GetData()[0], 0xE3);

    const struct
    {
        int channel;
        // Channels count from 1 and the nibble from 0, so 17 wraps to 0. The start value is 0xBF,
        // so 0 and -3 end with the nibble they began with; masking alone would turn -3 into 0xC.
        std::uint8_t nibble;
    } channels[] = {{1, 0}, {16, 15}, {17, 0}, {0, 0xF}, {-3, 0xF}};
    for (const auto& c : channels)
    {
        SCOPED_TRACE(c.channel);
        CMIDIEvent e = MakeEvent(0xBF, 0, 0);
        SetChannel(e, c.channel);
        EXPECT_EQ(e.GetData()[0] & 0x0F, c.nibble);
        EXPECT_EQ(e.GetData()[0] & 0xF0, 0xB0);
    }
    EXPECT_EQ(GetChannel(MakeEvent(0xB0, 0, 0)), 1);
    EXPECT_EQ(GetChannel(MakeEvent(0xBF, 0, 0)), 16);
}

TEST(MIDIEventFunctions, FieldsFollowTheSize)
{
    using Getter = int (*)(const IConstMIDIEvent&) noexcept;
    using Setter = void (*)(IMIDIEvent&, int) noexcept;
    const struct
    {
        const char* name;
        Getter get;
        Setter set;
        int byte;
    } fields[] = {
        {"note", GetNoteNumber, SetNoteNumber, 1},
        {"velocity", GetNoteVelocity, SetNoteVelocity, 2},
        {"controller", GetControllerNumber, SetControllerNumber, 1},
        {"value", GetControllerValue, SetControllerValue, 2},
        {"program", GetProgramNumber, SetProgramNumber, 1},
        {"pressure", GetChannelPressure, SetChannelPressure, 1},
    };
    for (const auto& f : fields)
    {
        SCOPED_TRACE(f.name);
        for (int size = 0; size <= 4; ++size)
        {
            SCOPED_TRACE(size);
            CMIDIEvent event = MakeEvent(0xB0, 0x11, 0x22, size);
            // A field exists only if the size reaches past its byte: with size 2 the note number
            // in byte 1 is there, the velocity in byte 2 is not. Reading a missing field gives -1.
            const bool valid = size > f.byte;
            EXPECT_EQ(f.get(event), valid ? (f.byte == 1 ? 0x11 : 0x22) : -1);
            f.set(event, 0x1FF); // masked, not clamped
            EXPECT_EQ(event.GetData()[f.byte], valid ? 0x7F : (f.byte == 1 ? 0x11 : 0x22));
        }
    }
    // The helpers never look at the status: a note number lands in a controller's number byte.
    CMIDIEvent cc = MakeEvent(0xB0, 0, 0);
    SetNoteNumber(cc, 7);
    EXPECT_EQ(GetControllerNumber(cc), 7);
}

TEST(MIDIEventFunctions, PitchBendRoundTripsAndMasks)
{
    // The bend is stored plus 8192, in 14 bits, low seven bits first. 1 becomes 8193, so low 0x01
    // and high 0x40; 8192 becomes 16384, which masks to 0 and reads back as -8192.
    const struct
    {
        int bend;
        std::uint8_t low;
        std::uint8_t high;
        int readBack;
    } cases[] = {{0, 0x00, 0x40, 0},   {8191, 0x7F, 0x7F, 8191},  {-8192, 0x00, 0x00, -8192},  {1, 0x01, 0x40, 1},
                 {-1, 0x7F, 0x3F, -1}, {8192, 0x00, 0x00, -8192}, {2147483647, 0x7F, 0x3F, -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bend);
        CMIDIEvent event = MakeEvent(0xE0, 0, 0);
        SetPitchBend(event, c.bend);
        EXPECT_EQ(event.GetData()[1], c.low);
        EXPECT_EQ(event.GetData()[2], c.high);
        EXPECT_EQ(GetPitchBend(event), c.readBack);
    }
    // With the high byte outside the size, reading answers the centre, 0, and writing leaves the
    // low byte alone too.
    CMIDIEvent shortEvent = MakeEvent(0xE0, 0x12, 0x34, 2);
    EXPECT_EQ(GetPitchBend(shortEvent), 0);
    SetPitchBend(shortEvent, 100);
    EXPECT_EQ(shortEvent.GetData()[1], 0x12);
}
