/*
 * Drives the frame processor with a module that sums its inputs, so that expected output can be
 * worked out by hand. A test wraps plain float arrays in streams, packs them into a context with
 * MakeContext, calls BeginBlock and, if that returns true, ProcessBlock with the same module and
 * context. The processor fills a frame with one sample per input channel, the module overwrites
 * the frame in place, and the result goes back to the outputs. The cases cover refused blocks,
 * interleaved data, tiny and non-finite samples, ramps, channel growth and whether a later sample
 * may be read early.
 */
#include "Velmor/Audio/DSP/CFrameProcessor.h"

#include "Support/AllocationCounter.h"
#include "Velmor/Audio/DSP/Streams/CAudioStreams.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterPropertiesVariations.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <vector>

using namespace Velmor::Audio::DSP;

namespace
{

/** Sums its inputs into every output, times a ramped gain; counts its control updates. */
struct SSumModule
{
    void SetInputParamsValues(const IConstFilterProperties& values) noexcept
    {
        // A block's starting gain is parameter 0, and it lands in the slot that ProcessFrame
        // reads.
        gain[0] = values.GetParamsValues().GetValue(0);
    }
    void SetParamsIncrements(const Velmor::Containers::IConstValueVector<double>& increments, int slot) noexcept
    {
        gain[slot] = increments.GetValue(0);
    }
    // Adds the slot's increment to the slot below it, so slot must be 1 here: 0 would index before
    // the array. With gain {0, 0.25} one step leaves {0.25, 0.25}.
    void StepParams(int slot) noexcept { gain[slot - 1] += gain[slot]; }
    void UpdateControl() noexcept { ++controlUpdates; }
    template <class T>
    void ProcessFrame(T* frame) noexcept
    {
        // Inputs and outputs share the first places of the frame, so the sum must be complete
        // before an output overwrites them.
        double sum = 0.0;
        for (int i = 0; i < inputs; ++i)
            sum += frame[i];
        for (int i = 0; i < outputs; ++i)
            frame[i] = static_cast<T>(sum * gain[0]);
    }

    // The two counts come first because the tests set them by position, as in SSumModule{2, 1}.
    int inputs = 0;
    int outputs = 0;
    double gain[2] = {1.0, 0.0};
    int controlUpdates = 0;
};

// Leaves the context's variations at their default; the ramp test sets them afterwards.
CProcessContext MakeContext(CAudioStreams* inputs, CAudioStreams* outputs, int n)
{
    CProcessContext context;
    context.inputs = inputs;
    context.outputs = outputs;
    context.samplesCount = n;
    return context;
}

} // namespace

TEST(CFrameProcessor, MissingStreamsSkipTheBlock)
{
    CFrameProcessor<double> frames({2, 1, 0});
    SSumModule module{2, 1};
    float in[4] = {1, 1, 1, 1}, out[4] = {9, 9, 9, 9};
    CAudioStream one[] = {CAudioStream(in, 4)};
    CAudioStream output[] = {CAudioStream(out, 4)};
    CAudioStreams inputs(1, one), outputs(1, output);
    // The module's two inputs meet one stream, then none at all. BeginBlock refuses both times,
    // and the marker 9 in out[0] must survive.
    EXPECT_FALSE(frames.BeginBlock(module, MakeContext(&inputs, &outputs, 4)));
    EXPECT_FALSE(frames.BeginBlock(module, MakeContext(nullptr, &outputs, 4)));
    EXPECT_EQ(out[0], 9.0f);
}

TEST(CFrameProcessor, GathersInterleavedChannelsOfOneInstant)
{
    CFrameProcessor<double> frames({2, 1, 0});
    SSumModule module{2, 1};
    float stereo[6] = {1, 10, 2, 20, 3, 30};
    float out[3] = {};
    // Both streams view the same array: offset 0 with stride 2 reads 1, 2, 3 and offset 1 reads
    // 10, 20, 30, so frame 0 sums 1 + 10 = 11.
    CAudioStream channels[] = {CAudioStream(stereo, 3, 0, 2), CAudioStream(stereo, 3, 1, 2)};
    CAudioStream output[] = {CAudioStream(out, 3)};
    CAudioStreams inputs(2, channels), outputs(1, output);
    const CProcessContext context = MakeContext(&inputs, &outputs, 3);
    ASSERT_TRUE(frames.BeginBlock(module, context));
    frames.ProcessBlock(module, context);
    EXPECT_EQ(out[0], 11.0f);
    EXPECT_EQ(out[1], 22.0f);
    EXPECT_EQ(out[2], 33.0f);
}

TEST(CFrameProcessor, DenormalResultsAreWrittenAsPositiveZero)
{
    // The frame is double, where 1e-40 is an ordinary number; it turns denormal once it is
    // narrowed to the float output.
    CFrameProcessor<double> frames({1, 2, 0});
    SSumModule module{1, 2};
    module.gain[0] = 1e-40; // 1 × 1e-40 is a float denormal
    float in[1] = {1.0f}, left[1] = {9}, right[1] = {9};
    CAudioStream input[] = {CAudioStream(in, 1)};
    CAudioStream output[] = {CAudioStream(left, 1), CAudioStream(right, 1)};
    CAudioStreams inputs(1, input), outputs(2, output);
    const CProcessContext context = MakeContext(&inputs, &outputs, 1);
    ASSERT_TRUE(frames.BeginBlock(module, context));
    frames.ProcessBlock(module, context);
    // Compares bits because -0.0f == 0.0f would let a negative zero pass.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(left[0]), 0u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(right[0]), 0u);
}

TEST(CFrameProcessor, InputSamplesThatAreNotFiniteEnterTheFrameAsZero)
{
    for (const bool single : {false, true})
    {
        SCOPED_TRACE(single ? "float frames" : "double frames");
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        // The largest finite float is the boundary value that must pass unchanged, and the -2 at
        // the end shows that the bad samples leave their successors alone.
        float in[6] = {1.0f, nan, inf, -inf, std::numeric_limits<float>::max(), -2.0f};
        float out[6] = {};
        CAudioStream input[] = {CAudioStream(in, 6)};
        CAudioStream output[] = {CAudioStream(out, 6)};
        CAudioStreams inputs(1, input), outputs(1, output);
        const CProcessContext context = MakeContext(&inputs, &outputs, 6);
        SSumModule module{1, 1};
        if (single)
        {
            CFrameProcessor<float> frames({1, 1, 0});
            ASSERT_TRUE(frames.BeginBlock(module, context));
            frames.ProcessBlock(module, context);
        }
        else
        {
            CFrameProcessor<double> frames({1, 1, 0});
            ASSERT_TRUE(frames.BeginBlock(module, context));
            frames.ProcessBlock(module, context);
        }
        const float expected[6] = {1.0f, 0.0f, 0.0f, 0.0f, std::numeric_limits<float>::max(), -2.0f};
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(out[k], expected[k]) << k;
    }
}

TEST(CFrameProcessor, RampsOnlyWithVariationsAndUpdatesControlEverySample)
{
    CFilterPropertiesVariations variations;
    variations.GetCurrentSet().Resize(1, 0, 0, 0, 0);
    variations.GetNextSet().Resize(1, 0, 0, 0, 0);
    variations.GetCurrentSet().GetParams().SetValue(0, 0.0);
    variations.GetCurrentSet().GetDirtyFlags(0).GetItem(0).SetDirty();
    variations.GetNextSet().GetParams().SetValue(0, 1.0);
    variations.GetNextSet().GetDirtyFlags(0).GetItem(0).SetDirty();
    // Going from 0 to 1 over 4 samples makes an increment of 0.25 per sample.
    variations.ComputeIncrements(4, nullptr);

    std::vector<float> in(4, 1.0f), out(4, 9.0f);
    CAudioStream input[] = {CAudioStream(in.data(), 4)};
    CAudioStream output[] = {CAudioStream(out.data(), 4)};
    CAudioStreams inputs(1, input), outputs(1, output);
    CProcessContext context = MakeContext(&inputs, &outputs, 4);

    CFrameProcessor<double> frames({1, 1, 0});
    SSumModule module{1, 1};
    ASSERT_TRUE(frames.BeginBlock(module, context));
    frames.ProcessBlock(module, context);
    // Without variations the block runs with the gain as it stands, and UpdateControl is not
    // called.
    EXPECT_EQ(module.controlUpdates, 0);

    context.variations = &variations;
    Velmor::Testing::CAllocationCounter allocations;
    ASSERT_TRUE(frames.BeginBlock(module, context));
    frames.ProcessBlock(module, context);
    // Read before the comparison below builds a vector, which allocates by itself.
    EXPECT_EQ(allocations.GetCount(), 0);
    EXPECT_EQ(module.controlUpdates, 4);
    // The gain steps after its frame: sample 0 still uses the start value 0, and the fourth step
    // brings the gain to 1 once the last sample is out.
    EXPECT_EQ(out, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f}));
    EXPECT_DOUBLE_EQ(module.gain[0], 1.0);
}

TEST(CFrameProcessor, GrowingZeroesNewFrameSamples)
{
    CFrameProcessor<float> frames({1, 1, 0});
    frames.GetFrame()[0] = 5.0f;
    frames.SetChannelsCount(2, 2);
    EXPECT_EQ(frames.GetFrame()[0], 5.0f);
    EXPECT_EQ(frames.GetFrame()[1], 0.0f);
    EXPECT_EQ(frames.GetInputsCount(), 2);
    // The third setting acts as an exponent: 3 gives the mask (1 << 3) - 1 = 7. The ramp test
    // passes 0 and sees one control update per sample.
    EXPECT_EQ(CFrameProcessor<float>({1, 1, 3}).GetControlMask(), 7);
}

// A module may read a later frame's input only where no output written before that frame can
// change it: an output of its own moving cursor writes each sample after its frame read it.
TEST(CFrameProcessor, ReadsAheadOnlyWhereNoEarlierFrameWritesTheSamples)
{
    float main[8] = {1, 2, 3, 4}, side[8] = {5, 6, 7, -std::numeric_limits<float>::infinity()};
    float shared[8] = {}, separate[4] = {};
    // Offset and stride decide the answer. Interleaved, the output takes shared[1], [3], [5], [7]
    // and the side chain [0], [2], [4], [6]; they never meet, yet false is expected because their
    // ranges overlap. One sample later, frame 0 writes shared[1], which frame 1 reads. With stride
    // 0, a frame after the first reads the very sample the frame before it wrote.
    const struct
    {
        const char* name;
        CAudioStream output;
        CAudioStream side;
        bool readsAhead;
    } cases[] = {
        {"separate buffers", CAudioStream(separate, 4), CAudioStream(side, 4), true},
        {"in place on the side chain", CAudioStream(side, 4), CAudioStream(side, 4), true},
        {"in place on the main input only", CAudioStream(main, 4), CAudioStream(side, 4), true},
        {"sharing the side chain's span, interleaved", CAudioStream(shared, 4, 1, 2), CAudioStream(shared, 4, 0, 2),
         false},
        {"one sample later in the same buffer", CAudioStream(shared, 4, 1), CAudioStream(shared, 4), false},
        {"a side chain that stands still, written", CAudioStream(side, 4, 0, 0), CAudioStream(side, 4, 0, 0), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFrameProcessor<double> frames({2, 1, 0});
        SSumModule module{2, 1};
        CAudioStream channels[] = {CAudioStream(main, 4), c.side};
        CAudioStream output[] = {c.output};
        CAudioStreams inputs(2, channels), outputs(1, output);
        // ProcessBlock is left out, so main and side keep their values from case to case and for
        // the reads at the end.
        ASSERT_TRUE(frames.BeginBlock(module, MakeContext(&inputs, &outputs, 4)));
        // Asks about the inputs from index 1 on, which is just the side chain. Index 2 lies past
        // the last of the two inputs, so nothing is left to conflict and the check below expects
        // true.
        EXPECT_EQ(frames.ReadsAhead(1, 4), c.readsAhead);
        // The main input is the output's own business: only the inputs from the first asked.
        EXPECT_TRUE(frames.ReadsAhead(2, 4));
    }
    // What a frame would read: the sample at its place, 0 for one that is not finite.
    CFrameProcessor<double> frames({2, 1, 0});
    SSumModule module{2, 1};
    CAudioStream channels[] = {CAudioStream(main, 4), CAudioStream(side, 4)};
    CAudioStream output[] = {CAudioStream(separate, 4)};
    CAudioStreams inputs(2, channels), outputs(1, output);
    ASSERT_TRUE(frames.BeginBlock(module, MakeContext(&inputs, &outputs, 4)));
    // The arguments are input channel and sample index: side[2] is 7, side[3] is -infinity and
    // reads as 0, main[1] is 2.
    EXPECT_EQ(frames.ReadAhead(1, 2), 7.0);
    EXPECT_EQ(frames.ReadAhead(1, 3), 0.0);
    EXPECT_EQ(frames.ReadAhead(0, 1), 2.0);
}
