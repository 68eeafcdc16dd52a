/*
 * Checks the delay line by pushing short numbered blocks through it and comparing exact output
 * samples. Each case sizes the line with Resize before it sets a delay, then calls Process or
 * Write block by block. The history has to live in the line, since the blocks may be replaced
 * between calls.
 */
#include "Velmor/Audio/PluginHost/CMultiChannelDelayLine.h"

#include "BlockStreams.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace Velmor::Audio::PluginHost
{
namespace
{

using Testing::CBlockStreams;
using Testing::MakeContext;

TEST(CDelayRing, SizesArePowersOfTwo)
{
    // The empty request still gets one slot, and exact powers stay as they are: 4 gives 4, while 5
    // rounds up to 8.
    const std::pair<unsigned, int> rows[] = {{0, 1}, {1, 2}, {2, 2}, {3, 4}, {4, 4}, {5, 8}, {1000, 1024}};
    for (auto [count, expected] : rows)
    {
        CDelayRing ring;
        ring.SetSize(count);
        EXPECT_EQ(ring.GetSize(), expected) << count;
    }
}

// Output sample n is input sample n - d, across block boundaries, for delays below, at and
// (after the ring grows) above a power of two; delay 0 copies the block and clears the ring.
TEST(CMultiChannelDelayLine, DelaysEachSampleAcrossBlocks)
{
    for (int delay : {0, 1, 4, 7})
    {
        SCOPED_TRACE(delay);
        CMultiChannelDelayLine line(1);
        line.Resize(delay, 1);
        line.SetDelay(delay);
        constexpr int kBlock = 5;
        std::vector<float> all;
        std::vector<float> produced;
        for (int block = 0; block < 4; ++block)
        {
            CBlockStreams in(1, kBlock), out(1, kBlock);
            // Values start at 1, so an input sample is never mistaken for the zeros expected
            // before the delay has passed.
            for (int i = 0; i < kBlock; ++i)
                all.push_back(in[0][i] = float(block * kBlock + i + 1));
            line.Process(MakeContext(&in, &out, kBlock));
            produced.insert(produced.end(), out[0].begin(), out[0].end());
        }
        // With delay 7 and blocks of 5, input 0 (value 1) must appear at output 7, the third
        // sample of the second block.
        for (size_t n = 0; n < produced.size(); ++n)
            EXPECT_EQ(produced[n], n < size_t(delay) ? 0.0f : all[n - delay]) << n;
    }
}

TEST(CMultiChannelDelayLine, WriteFeedsTheRingsForALaterBypass)
{
    CMultiChannelDelayLine line(1);
    line.Resize(3, 1);
    line.SetDelay(3);
    CBlockStreams in(1, 4), out(1, 4);
    in[0] = {1, 2, 3, 4};
    line.Write(MakeContext(&in, &out, 4));
    EXPECT_EQ(out[0], (std::vector<float>{0, 0, 0, 0})); // Write outputs nothing
    in[0] = {5, 6, 7, 8};
    // The ring still holds 2, 3, 4 from the Write, so they come out first and 5 follows within the
    // same block.
    line.Process(MakeContext(&in, &out, 4));
    EXPECT_EQ(out[0], (std::vector<float>{2, 3, 4, 5}));
}

TEST(CMultiChannelDelayLine, MissingStreamsDrainOrSilence)
{
    CMultiChannelDelayLine line(1);
    line.Resize(2, 3);
    line.SetDelay(2);
    CBlockStreams in(2, 3), out(3, 3);
    in[0] = {1, 2, 3};
    in[1] = {4, 5, 6};
    out[2] = {9, 9, 9};
    line.Process(MakeContext(&in, &out, 3));
    EXPECT_EQ(out[1], (std::vector<float>{0, 0, 4}));
    EXPECT_TRUE(out.View(2).IsSilent()); // an output without an input

    CBlockStreams drained(2, 3);
    // The first block put out only 1 of channel 0, so 2 and 3 are still waiting; without input,
    // zeros follow them.
    line.Process(MakeContext(nullptr, &drained, 3));
    EXPECT_EQ(drained[0], (std::vector<float>{2, 3, 0}));
    EXPECT_EQ(drained[1], (std::vector<float>{5, 6, 0}));

    line.Resize(2, 4); // a new channel has no delay until the next SetDelay
    EXPECT_EQ(line.GetDelay(3), 0);
}

TEST(CMultiChannelDelayLine, ProcessingAllocatesNothing)
{
    CMultiChannelDelayLine line(1);
    line.Resize(64, 2);
    CBlockStreams in(2, 256), out(2, 256);
    // Created after the line and the blocks, so that their own allocations are not counted, but
    // before SetDelay, which must not allocate either.
    Testing::CAllocationCounter counter;
    for (int block = 0; block < 4; ++block)
    {
        line.SetDelay(64);
        line.Write(MakeContext(&in, &out, 256));
        line.Process(MakeContext(&in, &out, 256));
    }
    EXPECT_EQ(counter.GetCount(), 0);
}

} // namespace
} // namespace Velmor::Audio::PluginHost
