/*
 * Checks a two-way map between the inputs and outputs of a processor and numbered channels.
 * Setting a count or a channel updates the forward list and also the reverse lookup, and the
 * output count sizes the stream views too. A count of −1 means automatic, and a lookup that finds
 * nothing gives −1. The last tests store the map and read it back, including from streams with
 * values missing or out of proportion.
 */
#include "Velmor/Audio/DSP/Setup/CProcessorIOMap.h"

#include "Support/CMemoryDataStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace Velmor::Audio::DSP
{
namespace
{

// The count may exceed the inputs in use; the surplus entries then show what a lookup outside the
// map returns.
std::vector<int> Inputs(const CProcessorIOMap& map, int count)
{
    std::vector<int> channels;
    for (int i = 0; i < count; ++i)
        channels.push_back(map.GetInputChannel(i));
    return channels;
}

// Reads the opposite direction: for each channel the input that uses it, or −1.
std::vector<int> ChannelInputs(const CProcessorIOMap& map, int channels)
{
    std::vector<int> inputs;
    for (int c = 0; c < channels; ++c)
        inputs.push_back(map.GetChannelInput(c));
    return inputs;
}

TEST(CProcessorIOMap, ANewMapIsAutomaticAndWritesNoMaps)
{
    CProcessorIOMap map;
    EXPECT_FALSE(map.IsSet());
    EXPECT_EQ(map.GetInputsCount(), -1);
    EXPECT_EQ(map.GetInputChannel(0), -1);
    ::Velmor::Testing::CMemoryDataStream stream;
    ASSERT_TRUE(map.SerializeTo(stream));
    int count = 0;
    // Starts as true so that the stored false must really have been read.
    bool mute = true;
    EXPECT_TRUE(stream.ReadInt("inputsCount", count) && count == -1);
    EXPECT_TRUE(stream.ReadInt("outputsCount", count) && count == -1);
    EXPECT_TRUE(stream.ReadBool("muteUnusedChannels", mute) && !mute);
    EXPECT_FALSE(stream.Has("inputsMap"));
    EXPECT_FALSE(stream.Has("outputsMap"));
}

TEST(CProcessorIOMap, CountsAndChannelsKeepTheReverseLookupCurrent)
{
    // The steps below build on each other, each starting from the map the previous one left.
    CProcessorIOMap map;
    map.SetInputsCount(2);
    EXPECT_TRUE(map.IsSet());
    EXPECT_EQ(Inputs(map, 2), (std::vector<int>{0, 1}));
    EXPECT_EQ(ChannelInputs(map, 2), (std::vector<int>{0, 1}));

    map.SetInputsCount(4); // new inputs read nothing; the reverse lookup keeps its length
    EXPECT_EQ(Inputs(map, 5), (std::vector<int>{0, 1, -1, -1, -1}));
    EXPECT_EQ(ChannelInputs(map, 3), (std::vector<int>{0, 1, -1}));

    map.SetInputChannel(0, 5); // grows the lookup to channel 5
    // Input 0 moved from channel 0 to channel 5, so channel 0 is free again and reads −1.
    EXPECT_EQ(ChannelInputs(map, 7), (std::vector<int>{-1, 1, -1, -1, -1, 0, -1}));

    map.SetInputChannel(3, 1); // two inputs on one channel: the higher wins
    EXPECT_EQ(map.GetChannelInput(1), 3);

    // With four inputs the valid indices are 0 to 3; others are ignored and claim no channel.
    for (int ignored : {-1, 4})
        map.SetInputChannel(ignored, 2);
    EXPECT_EQ(map.GetChannelInput(2), -1);

    // Going back to automatic empties both directions, including the entry at channel 5.
    map.SetInputsCount(-1);
    EXPECT_EQ(Inputs(map, 1), (std::vector<int>{-1}));
    EXPECT_EQ(ChannelInputs(map, 6), (std::vector<int>(6, -1)));
}

TEST(CProcessorIOMap, OutputsSizeTheirStreamViews)
{
    CProcessorIOMap map;
    map.SetOutputsCount(3);
    EXPECT_EQ(map.GetOutputStreams().GetCount(), 3);
    EXPECT_EQ(map.GetSpareOutputStreams().size(), 3u);
    // The automatic count −1 has to become zero views, not a negative size.
    map.SetOutputsCount(-1);
    EXPECT_EQ(map.GetOutputStreams().GetCount(), 0);
    EXPECT_TRUE(map.GetSpareOutputStreams().empty());
}

TEST(CProcessorIOMap, RoundTripsAndComparesByValue)
{
    CProcessorIOMap map;
    map.SetInputsCount(2);
    map.SetOutputsCount(3);
    map.SetOutputChannel(2, 7);
    map.SetMuteUnusedChannels(true);
    ::Velmor::Testing::CMemoryDataStream stream;
    ASSERT_TRUE(map.SerializeTo(stream));
    CProcessorIOMap read;
    ASSERT_TRUE(read.DeSerializeFrom(stream));
    EXPECT_EQ(read, map);
    // The reverse lookup and the stream views have to be rebuilt after reading.
    EXPECT_EQ(read.GetChannelOutput(7), 2);
    EXPECT_EQ(read.GetOutputStreams().GetCount(), 3);

    CProcessorIOMap copy(map);
    EXPECT_EQ(copy, map);
    copy.SetOutputChannel(0, 1);
    EXPECT_NE(copy, map);
}

TEST(CProcessorIOMap, ReadsIncompleteAndHostileStreams)
{
    struct Row
    {
        const char* what;
        bool withOutputsCount, withMute;
        int inputsCount, storedLength;
        bool expected;
    };
    // storedLength is the length the stream claims; it always holds just two entries. A list
    // shorter than the input count is accepted, and so is a longer one, while a claim of 1 << 30
    // is refused.
    const Row rows[] = {
        {"complete", true, true, 2, 2, true},
        {"no mute flag reads as false", true, false, 2, 2, true},
        {"no outputs count", false, true, 2, 2, false},
        {"shorter map than its count", true, true, 3, 2, true},
        {"map length beyond any device", true, true, 2, 1 << 30, false},
        {"longer map than its count", true, true, 1, 2, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        ::Velmor::Testing::CMemoryDataStream stream;
        stream.WriteInt("inputsCount", row.inputsCount);
        if (row.withOutputsCount)
            stream.WriteInt("outputsCount", -1);
        ::Velmor::Testing::CMemoryDataStream& list = stream.MakeChild("inputsMap");
        list.WriteInt("inCount", row.storedLength);
        list.WriteInt("in0", 1);
        list.WriteInt("in1", 0);
        if (row.withMute)
            stream.WriteBool("muteUnusedChannels", true);

        CProcessorIOMap map;
        // Set beforehand so that a missing flag is seen to reset it to false and not merely leave
        // it alone.
        map.SetMuteUnusedChannels(true);
        EXPECT_EQ(map.DeSerializeFrom(stream), row.expected);
        EXPECT_EQ(map.GetMuteUnusedChannels(), row.withMute);
        // The refused length leaves no input map to compare. The row without an outputs count is
        // compared, as its inputs are taken although the read fails.
        if (row.storedLength <= 3)
        {
            // An entry beyond the inputs in use reads nothing, in both directions.
            const bool second = row.inputsCount > 1;
            // With two inputs the map is crossed, input 0 on channel 1 and input 1 on channel 0.
            // With one input the second entry is dropped, giving {1, −1, −1} forwards and {−1, 0,
            // −1} in reverse.
            EXPECT_EQ(Inputs(map, 3), (std::vector<int>{1, second ? 0 : -1, -1}));
            EXPECT_EQ(ChannelInputs(map, 3), (std::vector<int>{second ? 1 : -1, 0, -1}));
        }
    }
}

} // namespace
} // namespace Velmor::Audio::DSP
