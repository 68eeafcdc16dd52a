#include "Velmor/Audio/MIDI/CMIDIEvent.h"
#include "Velmor/Audio/MIDI/MIDIEventFunctions.h"
#include "Velmor/Audio/Plugin/Detail/CProgramChangeTracker.h"

#include <gtest/gtest.h>

#include <vector>

namespace Velmor::Audio::Plugin::Detail
{
namespace
{

MIDI::CMIDIEvent ControlChange(int channel, int number, int value)
{
    MIDI::CMIDIEvent event;
    MIDI::SetMessageType(event, MIDI::kMIDIControlChange);
    MIDI::SetChannel(event, channel);
    MIDI::SetControllerNumber(event, number);
    MIDI::SetControllerValue(event, value);
    return event;
}

MIDI::CMIDIEvent ProgramChange(int channel, int program)
{
    MIDI::CMIDIEvent event;
    MIDI::SetMessageType(event, MIDI::kMIDIProgramChange);
    MIDI::SetChannel(event, channel);
    MIDI::SetProgramNumber(event, program);
    return event;
}

TEST(ProgramChangeTrackerTest, BankSelectsComposeTheBankOfTheNextProgramChange)
{
    const struct
    {
        int msb, lsb, bank;
    } cases[] = {
        {-1, 3, 3},       // LSB alone
        {2, -1, 2},       // MSB alone
        {1, 5, 128 + 5},  // both: MSB * 128 + LSB
        {0, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "MSB " << c.msb << " LSB " << c.lsb);
        CProgramChangeTracker tracker;
        tracker.SetBank(9);
        if (c.msb >= 0)
            tracker.Receive(ControlChange(4, 0, c.msb), 4);
        if (c.lsb >= 0)
            tracker.Receive(ControlChange(4, 32, c.lsb), 4);
        int bank = -1;
        int program = -1;
        EXPECT_FALSE(tracker.TakePending(bank, program)); // a bank select alone loads nothing
        tracker.Receive(ProgramChange(4, 7), 4);
        ASSERT_TRUE(tracker.TakePending(bank, program));
        EXPECT_EQ(bank, c.bank);
        EXPECT_EQ(program, 7);
        EXPECT_FALSE(tracker.TakePending(bank, program)); // taken once

        // The bank select was used up: the next program change stays in that bank.
        tracker.Receive(ProgramChange(4, 1), 4);
        ASSERT_TRUE(tracker.TakePending(bank, program));
        EXPECT_EQ(bank, c.bank);
    }
}

TEST(ProgramChangeTrackerTest, ChannelsAndWithdrawals)
{
    int bank = -1;
    int program = -1;
    {
        CProgramChangeTracker tracker; // -1 listens to no channel
        tracker.Receive(ProgramChange(1, 2), -1);
        EXPECT_FALSE(tracker.TakePending(bank, program));
    }
    {
        CProgramChangeTracker tracker; // another channel is ignored, 0 takes any
        tracker.Receive(ProgramChange(3, 2), 5);
        EXPECT_FALSE(tracker.TakePending(bank, program));
        tracker.Receive(ProgramChange(3, 2), 0);
        EXPECT_TRUE(tracker.TakePending(bank, program));
    }
    {
        CProgramChangeTracker tracker; // a later control change withdraws a program not yet taken
        tracker.Receive(ProgramChange(1, 2), 1);
        tracker.Receive(ControlChange(1, 7, 100), 1);
        EXPECT_FALSE(tracker.TakePending(bank, program));
        tracker.Receive(ProgramChange(1, 3), 1);
        ASSERT_TRUE(tracker.TakePending(bank, program));
        EXPECT_EQ(program, 3);
        EXPECT_EQ(bank, 0);
    }
}

TEST(ProgramChangeTrackerTest, BanksMapToPresetIndices)
{
    // 10 factory presets, then user banks starting at 10, 13 and 15 over 19 presets in all.
    const std::vector<int> starts{10, 13, 15};
    const struct
    {
        int bank, program, index;
    } cases[] = {
        {0, 0, 0},   {0, 9, 9},   {0, 10, -1}, // the factory bank
        {1, 0, 10},  {1, 2, 12},  {1, 3, -1},  // a user folder ends where the next begins
        {3, 3, 18},  {3, 4, -1},               // the last bank ends with the list
        {4, 0, -1},  {-1, 0, -1}, {1, -1, -1}, // no such bank or program
    };
    for (const auto& c : cases)
        EXPECT_EQ(CProgramChangeTracker::FindPresetIndex(c.bank, c.program, 10, 9, starts), c.index)
            << "bank " << c.bank << " program " << c.program;

    const struct
    {
        int index, bank;
    } banks[] = {{-1, 0}, {0, 0}, {9, 0}, {10, 1}, {12, 1}, {13, 2}, {15, 3}, {18, 3}, {19, 0}};
    for (const auto& b : banks)
        EXPECT_EQ(CProgramChangeTracker::FindBankOf(b.index, 10, 9, starts), b.bank) << "index " << b.index;
}

} // namespace
} // namespace Velmor::Audio::Plugin::Detail
