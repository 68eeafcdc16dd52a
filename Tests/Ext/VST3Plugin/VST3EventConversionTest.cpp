/*
 * Checks the conversions between host events and MIDI messages in both directions, then the target
 * that sends framework events to a host's list and the buffer that gathers a block's input. Small
 * helpers build events of either kind, including ones out of range or too short. The buffer goes
 * through one cycle per block: Add and AddHostEvents fill it, SortByTime orders it by time, Clear
 * empties it for the next block. Allocation counters placed around parts of that cycle show that
 * its memory is taken at construction and not while it works.
 */
#include <gtest/gtest.h>

#include "Ext/VST3Plugin/CVST3MIDITarget.h"
#include "Ext/VST3Plugin/Detail/CMIDIInputBuffer.h"
#include "Ext/VST3Plugin/VST3EventConversion.h"
#include "Ext/VST3Plugin/VST3TestObjects.h"
#include "Support/AllocationCounter.h"
#include "Velmor/Audio/MIDI/CMIDIEvent.h"
#include "Velmor/Audio/MIDI/MIDIEventFunctions.h"
#include "Velmor/Containers/IConstVector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace VelmorExt::VST3Plugin
{
namespace
{

namespace VST3 = Velmor::Platform::VST3;
namespace MIDI = Velmor::Audio::MIDI;
using MIDI::CMIDIEvent;
using Testing::CEventList;

// The pitch is stored as a 16-bit number without a check, so a test can send 200 or -5 and see the
// conversion limit it.
VST3::Event NoteOn(int channel, int pitch, float velocity, int offset = 0)
{
    VST3::Event e{};
    e.type = VST3::Event::kNoteOnEvent;
    e.sampleOffset = offset;
    e.noteOn.channel = static_cast<VST3::int16>(channel);
    e.noteOn.pitch = static_cast<VST3::int16>(pitch);
    e.noteOn.velocity = velocity;
    return e;
}

VST3::Event Legacy(int controlNumber, int channel, int value, int value2 = 0)
{
    VST3::Event e{};
    e.type = VST3::Event::kLegacyMIDICCOutEvent;
    e.midiCCOut.controlNumber = static_cast<VST3::uint8>(controlNumber);
    e.midiCCOut.channel = static_cast<VST3::int8>(channel);
    e.midiCCOut.value = static_cast<VST3::int8>(value);
    e.midiCCOut.value2 = static_cast<VST3::int8>(value2);
    return e;
}

// Copies three bytes whatever the size, so a message declared too short still carries its
// remaining bytes and only its size can get it refused.
CMIDIEvent Bytes(std::array<std::uint8_t, 3> bytes, int size = 3, double time = 0.0)
{
    CMIDIEvent event;
    event.SetSize(size);
    event.SetTime(time);
    for (int i = 0; i < 3; ++i)
        event.GetData()[i] = bytes[static_cast<std::size_t>(i)];
    return event;
}

// Owns its events, so the references from GetItem stay valid as long as the list itself lives.
class CEvents final : public Velmor::Containers::IConstVector<MIDI::IConstMIDIEvent>
{
public:
    explicit CEvents(std::vector<CMIDIEvent> events) : mEvents(std::move(events)) {}
    int GetCount() const override { return static_cast<int>(mEvents.size()); }
    const MIDI::IConstMIDIEvent& GetItem(int index) const override { return mEvents[static_cast<std::size_t>(index)]; }

private:
    std::vector<CMIDIEvent> mEvents;
};

TEST(VST3EventConversion, HostEventsBecomeThreeByteMessages)
{
    VST3::Event noteOff{};
    noteOff.type = VST3::Event::kNoteOffEvent;
    noteOff.noteOff = {3, 64, 0.5f, 0, 0.0f};
    VST3::Event pressure{};
    pressure.type = VST3::Event::kPolyPressureEvent;
    pressure.polyPressure = {15, 10, 0.25f, 0};
    // Velocity and pressure are scaled by 127 and rounded: 0.5 gives 63.5 and so 64, 0.25 gives
    // 31.75 and so 32. Pitches are limited to 0 ... 127, while a legacy value is masked to seven
    // bits, which turns -1 into 127. A channel out of range becomes 0 and is not masked: 20 gives
    // 0xB0, where its low four bits would give 0xB4.
    const struct
    {
        const char* what;
        VST3::Event event;
        std::array<std::uint8_t, 3> bytes;
    } cases[] = {
        {"note on", NoteOn(0, 60, 1.0f, 10), {0x90, 60, 127}},
        {"pitch clamped", NoteOn(1, 200, 0.5f), {0x91, 127, 64}},
        {"negative velocity", NoteOn(2, -5, -0.5f), {0x92, 0, 0}},
        {"NaN velocity", NoteOn(0, 60, std::numeric_limits<float>::quiet_NaN()), {0x90, 60, 0}},
        {"note off", noteOff, {0x83, 64, 64}},
        {"poly pressure", pressure, {0xAF, 10, 32}},
        {"control change", Legacy(7, 4, 100), {0xB4, 7, 100}},
        {"channel out of range", Legacy(7, 20, 1), {0xB0, 7, 1}},
        {"value masked", Legacy(1, 0, -1), {0xB0, 1, 127}},
        {"after touch", Legacy(VST3::kAfterTouch, 1, 90), {0xD1, 90, 0}},
        {"pitch bend", Legacy(VST3::kPitchBend, 0, 0x12, 0x40), {0xE0, 0x12, 0x40}},
        {"program change", Legacy(VST3::kCtrlProgramChange, 9, 5), {0xC9, 5, 0}},
        {"legacy poly pressure", Legacy(VST3::kCtrlPolyPressure, 0, 60, 33), {0xA0, 60, 33}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CMIDIEvent event;
        ASSERT_TRUE(ConvertVST3EventToMIDI(c.event, event));
        // Program change and after touch also come out with three bytes, the last one 0, although
        // MIDI itself sends them with two.
        EXPECT_EQ(event.GetSize(), 3);
        EXPECT_EQ(event.GetTime(), static_cast<double>(c.event.sampleOffset));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(event.GetData()[i], c.bytes[static_cast<std::size_t>(i)]) << "byte " << i;
    }

    VST3::Event data{};
    data.type = VST3::Event::kDataEvent;
    VST3::Event expression{};
    expression.type = VST3::Event::kNoteExpressionValueEvent;
    // These kinds have no three-byte form here, so the conversion answers false.
    for (const VST3::Event& refused : {data, expression, Legacy(VST3::kCtrlQuarterFrame, 0, 1)})
    {
        CMIDIEvent event;
        EXPECT_FALSE(ConvertVST3EventToMIDI(refused, event)) << refused.type;
    }
}

TEST(VST3EventConversion, FrameworkEventsBecomeHostEvents)
{
    VST3::Event e{};
    // The time of 10.75 becomes offset 10: the fraction is dropped, not rounded.
    ASSERT_TRUE(ConvertMIDIEventToVST3(Bytes({0x90, 60, 127}, 3, 10.75), e));
    EXPECT_EQ(e.type, VST3::Event::kNoteOnEvent);
    EXPECT_EQ(e.sampleOffset, 10);
    EXPECT_EQ(e.noteOn.channel, 0);
    EXPECT_EQ(e.noteOn.pitch, 60);
    EXPECT_EQ(e.noteOn.velocity, 1.0f);
    EXPECT_EQ(e.busIndex, 0);
    EXPECT_EQ(e.noteOn.noteId, 0);

    ASSERT_TRUE(ConvertMIDIEventToVST3(Bytes({0x8F, 61, 64}), e));
    EXPECT_EQ(e.type, VST3::Event::kNoteOffEvent);
    EXPECT_EQ(e.noteOff.channel, 15);
    // The factor is 1 / 127, so 64 gives about 0.504. It comes close to the 0.5 that converts to
    // 64, but does not equal it.
    EXPECT_FLOAT_EQ(e.noteOff.velocity, static_cast<float>(64 * 0.007874015748031496));

    ASSERT_TRUE(ConvertMIDIEventToVST3(Bytes({0xA2, 10, 127}), e));
    EXPECT_EQ(e.type, VST3::Event::kPolyPressureEvent);
    EXPECT_EQ(e.polyPressure.pressure, 1.0f);

    // Two-byte messages are accepted with size 2 and leave value2 at 0. Pitch bend keeps its two
    // data bytes apart, in the order they are sent.
    const struct
    {
        std::array<std::uint8_t, 3> bytes;
        int size;
        int controlNumber, channel, value, value2;
    } legacy[] = {
        {{0xB3, 7, 99}, 3, 7, 3, 99, 0},
        {{0xC1, 12, 0}, 2, VST3::kCtrlProgramChange, 1, 12, 0},
        {{0xD0, 80, 0}, 2, VST3::kAfterTouch, 0, 80, 0},
        {{0xE5, 0x7F, 0x7F}, 3, VST3::kPitchBend, 5, 0x7F, 0x7F},
    };
    for (const auto& c : legacy)
    {
        SCOPED_TRACE(c.controlNumber);
        // The same e is filled again and again, so a field left over from an earlier event would
        // show in the checks below.
        ASSERT_TRUE(ConvertMIDIEventToVST3(Bytes(c.bytes, c.size), e));
        EXPECT_EQ(e.type, VST3::Event::kLegacyMIDICCOutEvent);
        EXPECT_EQ(e.midiCCOut.controlNumber, c.controlNumber);
        EXPECT_EQ(e.midiCCOut.channel, c.channel);
        EXPECT_EQ(e.midiCCOut.value, c.value);
        EXPECT_EQ(e.midiCCOut.value2, c.value2);
    }

    // Not sent: system messages, a two-byte pitch bend, messages short of their data bytes.
    for (const CMIDIEvent& refused : {Bytes({0xF8, 0, 0}), Bytes({0xE0, 1, 2}, 2), Bytes({0x90, 60, 100}, 2),
                                      Bytes({0xB0, 7, 1}, 2), Bytes({0xC0, 1, 0}, 1)})
        EXPECT_FALSE(ConvertMIDIEventToVST3(refused, e)) << int(refused.GetData()[0]) << " " << refused.GetSize();

    // Converting a NaN or a number beyond the range to an integer is undefined in C++, so both
    // need a rule: NaN becomes 0, and 1e12 stops at the largest 32-bit offset.
    ASSERT_TRUE(ConvertMIDIEventToVST3(Bytes({0x90, 60, 1}, 3, std::nan("")), e));
    EXPECT_EQ(e.sampleOffset, 0) << "a time that is not a number";
    ASSERT_TRUE(ConvertMIDIEventToVST3(Bytes({0x90, 60, 1}, 3, 1e12), e));
    EXPECT_EQ(e.sampleOffset, std::numeric_limits<VST3::int32>::max());
}

TEST(VST3EventConversion, RoundTripOfAHostNoteOn)
{
    CMIDIEvent event;
    // Full velocity survives the trip exactly, as 1.0 becomes 127 and 127 / 127 is 1.0 again; a
    // velocity of 0.5 would come back as 64 / 127.
    ASSERT_TRUE(ConvertVST3EventToMIDI(NoteOn(0, 60, 1.0f, 10), event));
    VST3::Event back{};
    ASSERT_TRUE(ConvertMIDIEventToVST3(event, back));
    EXPECT_EQ(back.type, VST3::Event::kNoteOnEvent);
    EXPECT_EQ(back.noteOn.velocity, 1.0f);
    EXPECT_EQ(back.noteOn.channel, 0);
    EXPECT_EQ(back.sampleOffset, 10);
}

TEST(CVST3MIDITarget, SendsUntilTheFirstEventThatCannotGo)
{
    CEventList list;
    CVST3MIDITarget target(&list);
    // An empty batch has nothing that could fail, so it counts as sent.
    EXPECT_TRUE(target.ReceiveEvents(CEvents({})));
    EXPECT_FALSE(target.ReceiveEvent(Bytes({0xF8, 0, 0})));
    // The first note goes out, the system message stops the batch, and the third is not tried
    // although it could be sent: the list holds only pitch 1.
    EXPECT_FALSE(target.ReceiveEvents(CEvents({Bytes({0x90, 1, 2}), Bytes({0xF8, 0, 0}), Bytes({0x90, 3, 4})})));
    ASSERT_EQ(list.events.size(), 1u);
    EXPECT_EQ(list.events[0].noteOn.pitch, 1);

    // With room for one event the list refuses the second, and the target passes that refusal on.
    CEventList full(1);
    CVST3MIDITarget refusing(&full);
    EXPECT_TRUE(refusing.ReceiveEvent(Bytes({0x90, 1, 2})));
    EXPECT_FALSE(refusing.ReceiveEvent(Bytes({0x90, 1, 2}))) << "the list's refusal";

    // Without a list every event is refused and nothing is dereferenced.
    CVST3MIDITarget noList(nullptr);
    EXPECT_FALSE(noList.ReceiveEvent(Bytes({0x90, 1, 2})));
}

TEST(CMIDIInputBuffer, KeepsItsRoomDropsTheSurplusAndNeverAllocates)
{
    Detail::CMIDIInputBuffer buffer;
    ASSERT_EQ(buffer.GetCapacity(), 2048);
    CEventList host(3000);
    // The offsets fall from 3000 to 1, so the sort has to turn the whole order round.
    for (int i = 0; i < 3000; ++i)
        host.events.push_back(NoteOn(0, i % 128, 0.5f, 3000 - i));

    // Starts only after the host's list is filled, so the list's own memory is not counted.
    const Velmor::Testing::CAllocationCounter allocations;
    // The second round shows that Clear gives back the full room and that a reused buffer still
    // allocates nothing.
    for (int block = 0; block < 2; ++block)
    {
        EXPECT_TRUE(buffer.Add(Bytes({0xB0, 1, 2}, 3, 100.0)));
        // One place is taken already, so 2047 of the 3000 notes fit and 953 are dropped; false
        // reports the loss, while those that fit are kept.
        EXPECT_FALSE(buffer.AddHostEvents(&host));
        EXPECT_EQ(buffer.GetCount(), 2048);
        EXPECT_FALSE(buffer.Add(Bytes({0xB0, 1, 2})));
        buffer.SortByTime();
        buffer.Clear();
    }
    EXPECT_EQ(allocations.GetCount(), 0);
    EXPECT_EQ(buffer.GetCapacity(), 2048);
}

TEST(CMIDIInputBuffer, SortsByTimeKeepingTheOrderOfEqualTimes)
{
    Detail::CMIDIInputBuffer buffer;
    // Parameter events first (offsets 100, 10 and a second one at 50), then the host's note at 50.
    ASSERT_TRUE(buffer.Add(Bytes({0xB0, 1, 0}, 3, 100.0)));
    ASSERT_TRUE(buffer.Add(Bytes({0xB0, 2, 0}, 3, 10.0)));
    ASSERT_TRUE(buffer.Add(Bytes({0xB0, 3, 0}, 3, 50.0)));
    CEventList host;
    host.events.push_back(NoteOn(0, 4, 1.0f, 50));
    ASSERT_TRUE(buffer.AddHostEvents(&host));
    ASSERT_TRUE(buffer.AddHostEvents(nullptr));

    buffer.SortByTime();
    // The second byte serves as a name. The times are 10, 50, 50 and 100, and at 50 event 3 comes
    // before note 4 because it was added first.
    const int expected[] = {2, 3, 4, 1};
    ASSERT_EQ(buffer.GetEvents().GetCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(buffer.GetEvents().GetItem(i).GetData()[1], expected[i]) << i;

    // A larger shuffle: every run of equal times stays in arrival order.
    buffer.Clear();
    // Each block of ten events holds every time from 0 to 9 once, as 37 and 10 share no factor.
    // The data byte i / 10 therefore grows with arrival among events of equal time, and it stays
    // below 128.
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(buffer.Add(Bytes({0xB0, static_cast<std::uint8_t>(i / 10), 0}, 3, (i * 37) % 10)));
    buffer.SortByTime();
    for (int i = 1; i < 1000; ++i)
    {
        const MIDI::IConstMIDIEvent& a = buffer.GetEvents().GetItem(i - 1);
        const MIDI::IConstMIDIEvent& b = buffer.GetEvents().GetItem(i);
        ASSERT_LE(a.GetTime(), b.GetTime()) << i;
        // Only equal times say anything about stability; between different times the data byte may
        // fall.
        if (a.GetTime() == b.GetTime())
        {
            ASSERT_LE(a.GetData()[1], b.GetData()[1]) << i;
        }
    }
}

TEST(CMIDIInputBuffer, SortsAFullBufferAsAStableSortInLittleMoreThanItsRoom)
{
    std::int64_t bytes = 0;
    std::unique_ptr<Detail::CMIDIInputBuffer> made;
    {
        const Velmor::Testing::CAllocationCounter allocations;
        made = std::make_unique<Detail::CMIDIInputBuffer>();
        // The object itself is allocated by make_unique too, so its size is taken off to leave
        // what the buffer asked for.
        bytes = allocations.GetBytes() - static_cast<std::int64_t>(sizeof(Detail::CMIDIInputBuffer));
    }
    Detail::CMIDIInputBuffer& buffer = *made;
    const std::int64_t room = buffer.GetCapacity() * static_cast<std::int64_t>(sizeof(CMIDIEvent));
    // An eighth of slack allows for small helpers such as an index, whereas a second array of
    // events would double the room.
    EXPECT_LE(bytes, room + room / 8) << "no second array of events to sort through";

    // A plain function pointer is enough, since the lambdas below capture nothing.
    struct SOrder
    {
        const char* name;
        int (*time)(int);
    };
    // The orders put different strains on a sort: a full reversal, many ties spread apart, blocks
    // of 64 ties in falling order, and one last event with time -1 that has to travel past all the
    // others to the front.
    const SOrder orders[] = {
        {"descending", [](int i) { return 4096 - i; }},
        {"a few times, interleaved", [](int i) { return (i * 7) % 5; }},
        {"runs of equal times, descending", [](int i) { return 100 - i / 64; }},
        {"sorted but the last", [](int i) { return i == 2047 ? -1 : i / 3; }},
    };
    for (const SOrder& order : orders)
    {
        buffer.Clear();
        std::vector<std::pair<int, int>> expected;
        for (int i = 0; i < buffer.GetCapacity(); ++i)
        {
            // The arrival number is split over two seven-bit data bytes: 2047 becomes 15 and 127,
            // and the check below rebuilds it as 15 * 128 + 127.
            const auto id = std::array<std::uint8_t, 3>{0xB0, static_cast<std::uint8_t>(i >> 7),
                                                         static_cast<std::uint8_t>(i & 127)};
            ASSERT_TRUE(buffer.Add(Bytes(id, 3, order.time(i))));
            expected.emplace_back(order.time(i), i);
        }
        // Compares the times alone, so ties keep their order of arrival and the reference is
        // exactly what a stable sort has to give.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // Set up after the reference is built, so only the buffer's own sort is measured.
        const Velmor::Testing::CAllocationCounter allocations;
        buffer.SortByTime();
        EXPECT_EQ(allocations.GetCount(), 0) << order.name;
        ASSERT_EQ(buffer.GetCount(), buffer.GetCapacity()) << order.name;
        for (int i = 0; i < buffer.GetCount(); ++i)
        {
            const MIDI::IConstMIDIEvent& event = buffer.GetEvents().GetItem(i);
            const auto& [time, id] = expected[static_cast<std::size_t>(i)];
            ASSERT_EQ(event.GetTime(), time) << order.name << ", " << i;
            ASSERT_EQ(event.GetData()[1] * 128 + event.GetData()[2], id) << order.name << ", " << i;
        }
    }
}

} // namespace
} // namespace VelmorExt::VST3Plugin
