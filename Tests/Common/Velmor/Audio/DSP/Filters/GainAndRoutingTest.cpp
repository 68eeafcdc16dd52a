/*
 * Checks a decibel gain and a side-chain router by running short hand-filled blocks through them
 * and comparing the samples, the stream flags and the gain that remain. Each test builds the
 * module, initialises it, applies its parameters and only then processes, because values applied
 * before Init have no effect on the gain. Ramps reach the module through the context's variations,
 * and the gain left by one block is where the next begins. Much of the gain testing compares
 * shortcuts (one channel, unity, shared buffers) with sample-by-sample processing, mostly by bit
 * pattern, since == treats both zeros as equal and NaN as unequal to itself.
 */
#include "Velmor/Audio/DSP/Filters/CGain.h"
#include "Velmor/Audio/DSP/Filters/CSideChainSelector.h"

#include "ModuleHarness.h"
#include "Velmor/Core/IDirty.h"
#include "Velmor/Math/IFunction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

using namespace Velmor::Audio::DSP;
using namespace Velmor::Audio::DSP::Filters;
using namespace Velmor::Audio::DSP::Testing;

// The factor is 10^(dB/20): -40 dB gives 0.01, so 0.5 becomes 0.005, and 6 dB gives about
// 1.9952623. The last case multiplies 1e-37 by 0.01. The product, 1e-39, is below the smallest
// normal float (about 1.18e-38), so it must come out as zero; the tolerance of a few float steps
// would not accept the denormal itself.
TEST(CGain, ScalesByTheGainInDecibels)
{
    const struct
    {
        double dB;
        float in, out;
    } cases[] = {{0.0, 0.7f, 0.7f}, {-40.0, 0.5f, 0.005f}, {6.0, 1.0f, 1.9952623f}, {-40.0, 1e-37f, 0.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dB);
        CGain gain({2, -40.0, 40.0, "%+.1f"});
        InitModule(gain, 48000.0);
        ApplyParams(gain, {c.dB});
        SBlock block(2, 2, 4);
        for (auto& channel : block.in)
            channel.assign(4, c.in);
        gain.Process(block.context);
        for (const auto& channel : block.out)
            for (float v : channel)
                EXPECT_FLOAT_EQ(v, c.out);
    }
}

// The ramp is linear in decibels, hence geometric in gain. From -20 to 0 dB over 4 samples each
// step is 5 dB, so the outputs are about 0.1, 0.178, 0.316 and 0.562. The target itself is not
// heard inside the block; it is the gain the module holds afterwards.
TEST(CGain, RampsGeometricallyAndEndsOnTheTarget)
{
    CGain gain({1});
    InitModule(gain, 48000.0);
    ApplyParams(gain, {-20.0});
    CRamp ramp(gain);
    ramp.SetStart({-20.0});
    SBlock block(1, 1, 4);
    block.in[0].assign(4, 1.0f);
    block.context.variations = &ramp.To({0.0}, 4);
    gain.Process(block.context);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(block.out[0][k], std::pow(10.0, -1.0) * std::pow(10.0, 5.0 * k / 20.0), 1e-6) << k;
    // Exact equality is intended: rounding gathered over the multiplied steps must not survive the
    // end of the ramp, or later blocks would run slightly off unity.
    EXPECT_EQ(gain.GetLinearGain(), 1.0f);
}

// A one-channel gain on a straight ramp runs its own loop with the gain in a register: sample
// for sample what the frame loop gives a channel of a two-channel gain, tiny, bad and in-place
// samples included, and the next block starts where the ramp ended.
TEST(CGain, OneChannelRampsEqualTheFrameLoop)
{
    CGain mono({1}), stereo({2});
    InitModule(mono, 48000.0);
    InitModule(stereo, 48000.0);
    ApplyParams(mono, {-12.0});
    ApplyParams(stereo, {-12.0});
    CTwinRamps ramps(mono, stereo, {-12.0});
    // From -12 dB the blocks climb 21 dB over 64 samples, hold 9 dB over 17, then fall 39 dB over
    // 100. The middle one is still handed over as a ramp although its ends are equal.
    const double targets[] = {9.0, 9.0, -30.0};
    const int lengths[] = {64, 17, 100};
    for (int b = 0; b < 3; ++b)
    {
        const int n = lengths[b];
        SBlock one(1, 1, n), two(2, 2, n);
        for (int i = 0; i < n; ++i)
            one.in[0][i] = two.in[0][i] = two.in[1][i] = static_cast<float>(std::sin(0.3 * (64 * b + i)));
        // Only channel 0 of the stereo block gets the bad samples, and only that channel is
        // compared; channel 1 keeps its plain sine. 1e-38 is already denormal on input, before any
        // gain is applied.
        one.in[0][3] = two.in[0][3] = std::numeric_limits<float>::quiet_NaN();
        one.in[0][4] = two.in[0][4] = 1e-38f;
        // The mono output then overwrites its own input, so the result has to be read from
        // one.in[0], while the stereo gain still writes to separate buffers and serves as the
        // reference.
        if (b == 1)
            one.context.outputs = one.context.inputs; // in place
        ramps.Process(one, two, {targets[b]}, n);
        const std::vector<float>& result = b == 1 ? one.in[0] : one.out[0];
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(std::bit_cast<std::uint32_t>(result[i]), std::bit_cast<std::uint32_t>(two.out[0][i])) << b << " " << i;
        EXPECT_EQ(mono.GetLinearGain(), stereo.GetLinearGain());
    }
}

TEST(CGain, AtUnityPassesSamplesAsTheFrameLoopDoesWhateverTheBuffersShare)
{
    // At 0 dB the samples are copied rather than multiplied; the copy must still clean what
    // the frame loop cleans and, when an output is another channel's input, keep its order.
    const float inf = std::numeric_limits<float>::infinity();
    // The two channels differ at every index that matters, so an output that picked up the wrong
    // channel shows. Large finite values such as -1e30 must survive; NaN, infinities, denormals
    // and negative zero must all become +0.
    const std::vector<float> channels[2] = {
        {std::numeric_limits<float>::quiet_NaN(), inf, -inf, std::numeric_limits<float>::denorm_min(), -0.0f, 0.7f},
        {-1e30f, 0.25f, -0.0f, -std::numeric_limits<float>::denorm_min(), 1.0f, -inf}};
    const std::vector<float> cleaned[2] = {{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.7f}, {-1e30f, 0.25f, 0.0f, 0.0f, 1.0f, 0.0f}};
    const struct
    {
        const char* what;
        // In the crossed case output 0 writes over input 1 and output 1 over input 0, so both
        // inputs of a frame must be read before either output is written. At sample 5 the inputs
        // are 0.7 and -inf: the right result is 0.7 in buffer 1 and 0 in buffer 0. Copying one
        // whole channel first would put 0.7 in both.
        int target[2]; // the input buffer each output writes into; -1 for its own
    } cases[] = {{"own buffers", {-1, -1}}, {"in place", {0, 1}}, {"crossed", {1, 0}}};
    for (const bool ramp : {false, true})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.what << (ramp ? ", flat ramp" : ""));
            CGain gain({2});
            InitModule(gain, 48000.0);
            ApplyParams(gain, {0.0});
            SBlock block(2, 2, 6);
            for (int j = 0; j < 2; ++j)
            {
                block.in[j] = channels[j];
                block.inStreams[j] = CAudioStream(block.in[j].data(), 6);
                if (c.target[j] >= 0)
                    block.outStreams[j] = CAudioStream(block.in[c.target[j]].data(), 6);
            }
            CRamp flat(gain);
            // A ramp from 0 dB to 0 dB keeps the gain at one, but the module receives variations
            // instead of none, so both ways into unity are covered.
            flat.SetStart({0.0});
            if (ramp)
                block.context.variations = &flat.To({0.0}, 6);
            gain.Process(block.context);
            for (int j = 0; j < 2; ++j)
            {
                // A redirected output lands in an input vector, so the result of output j is
                // looked up by its target, yet still compared with the cleaned channel j.
                const std::vector<float>& written = c.target[j] >= 0 ? block.in[c.target[j]] : block.out[j];
                const std::vector<float>& expected = cleaned[j];
                for (int k = 0; k < 6; ++k)
                    EXPECT_EQ(std::bit_cast<std::uint32_t>(written[k]), std::bit_cast<std::uint32_t>(expected[k]))
                        << "output " << j << ", sample " << k;
            }
        }
}

TEST(CGain, AtUnityPassesInterleavedSamples)
{
    // Two channels interleaved in one buffer: into a second buffer the copy strides, in place
    // the channels' spans overlap and the frame loop runs.
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> input = {0.5f, -inf, std::numeric_limits<float>::denorm_min(), 0.25f, -0.0f, 1e20f};
    const std::vector<float> cleaned = {0.5f, 0.0f, 0.0f, 0.25f, 0.0f, 1e20f};
    for (const bool inPlace : {false, true})
    {
        SCOPED_TRACE(inPlace ? "in place" : "into a second buffer");
        CGain gain({2});
        InitModule(gain, 48000.0);
        ApplyParams(gain, {0.0});
        SBlock block(2, 2, 3);
        std::vector<float> source = input;
        std::vector<float> target(6, 9.0f);
        float* written = inPlace ? source.data() : target.data();
        for (int j = 0; j < 2; ++j)
        {
            // Offset j and stride 2 give channel 0 the indices 0, 2, 4 and channel 1 the indices
            // 1, 3, 5. A wrong stride would mix the channels or leave some of the 9s in the
            // target.
            block.inStreams[j] = CAudioStream(source.data(), 3, j, 2);
            block.outStreams[j] = CAudioStream(written, 3, j, 2);
        }
        gain.Process(block.context);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(written[k]), std::bit_cast<std::uint32_t>(cleaned[k])) << k;
    }
}

TEST(CGain, AtUnityOnTheSameStreamsMatchesTheGainProcessingACopy)
{
    // A chain hands a module one set of streams as both inputs and outputs, in one vector or in
    // two. At unity the gain then only cleans the samples in place: the bits, the streams'
    // silent flags and the gain it ends on must be what a gain writing into separate buffers
    // gives, also in the block after a ramp that ends at 0 dB and with interleaved channels.
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> samples = {std::numeric_limits<float>::quiet_NaN(), -inf, 0.3f, -0.0f,
                                        std::numeric_limits<float>::denorm_min(), -1e-40f, 1e30f, -0.75f};
    const struct
    {
        const char* what;
        int channels;
        int stride;
        bool rampFirst;
        bool silent;
    } cases[] = {{"mono", 1, 1, false, false},          {"stereo", 2, 1, false, false},
                 {"interleaved", 2, 2, false, false},   {"after a ramp to 0 dB", 1, 1, true, false},
                 {"silent stream", 1, 1, false, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int n = static_cast<int>(samples.size()) / c.stride;
        // Each way of passing streams has its own gain object, so the state one run leaves behind
        // cannot influence another.
        CGain shared({c.channels});
        CGain twoVectors({c.channels});
        CGain copying({c.channels});
        // With stride 1 each channel needs its own 8 samples, so stereo takes 16. Interleaved
        // channels share the 8, with n = 4 samples each, and the integer division 2 / 2 gives one
        // length of the table.
        std::vector<float> buffer(samples.size() * static_cast<std::size_t>(c.channels / c.stride));
        std::vector<float> source, sourceOfTwo, target;
        for (CGain* gain : {&shared, &twoVectors, &copying})
        {
            InitModule(*gain, 48000.0);
            ApplyParams(*gain, {c.rampFirst ? -12.0 : 0.0});
        }
        enum EWay
        {
            OneVector,
            TwoVectors,
            Separate
        };
        const auto run = [&](CGain& gain, EWay way, const IConstFilterPropertiesVariations* variations) {
            const bool inPlace = way != Separate;
            // Channel j at offset j·n (or j when interleaved) of one buffer.
            for (std::size_t k = 0; k < buffer.size(); ++k)
                buffer[k] = samples[k % samples.size()];
            std::vector<float> out(buffer.size(), 9.0f);
            std::vector<CAudioStream> in, written;
            for (int j = 0; j < c.channels; ++j)
            {
                const int offset = c.stride == 1 ? j * n : j;
                in.emplace_back(buffer.data(), n, offset, c.stride);
                in.back().SetSilent(c.silent);
                written.emplace_back(out.data(), n, offset, c.stride);
            }
            // The stream lists are built only after both vectors are full, since a growing vector
            // may move its elements and leave earlier pointers to them dangling.
            CAudioStreams inputs(c.channels, in.data());
            CAudioStreams sameStreams(c.channels, in.data());
            CAudioStreams outputs(c.channels, written.data());
            CProcessContext context;
            context.inputs = &inputs;
            context.outputs = &inputs;
            if (way == TwoVectors)
                context.outputs = &sameStreams;
            else if (way == Separate)
                context.outputs = &outputs;
            context.samplesCount = n;
            context.variations = variations;
            gain.Process(context);
            // In the silent case the in-place streams enter with their flag set, so this also
            // demands that processing clears it on whatever stream is the output.
            for (int j = 0; j < c.channels; ++j)
                EXPECT_FALSE((inPlace ? in : written)[static_cast<std::size_t>(j)].IsSilent());
            return inPlace ? buffer : out;
        };
        for (const EWay way : {OneVector, TwoVectors, Separate})
        {
            CGain& gain = way == OneVector ? shared : way == TwoVectors ? twoVectors : copying;
            if (c.rampFirst)
            {
                CRamp ramp(gain);
                ramp.SetStart({-12.0});
                (void)run(gain, way, &ramp.To({0.0}, n));
            }
            (way == OneVector ? source : way == TwoVectors ? sourceOfTwo : target) = run(gain, way, nullptr);
        }
        ASSERT_EQ(source.size(), target.size());
        ASSERT_EQ(sourceOfTwo.size(), target.size());
        for (std::size_t k = 0; k < source.size(); ++k)
        {
            EXPECT_EQ(std::bit_cast<std::uint32_t>(source[k]), std::bit_cast<std::uint32_t>(target[k])) << k;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(sourceOfTwo[k]), std::bit_cast<std::uint32_t>(target[k])) << k;
        }
        for (const CGain* gain : {&shared, &twoVectors, &copying})
            EXPECT_EQ(gain->GetLinearGain(), 1.0f);
    }
}

TEST(CGain, AtUnityOneChannelOnTwoVectorsPassesAsTheFrameLoopDoes)
{
    // One channel whose output is another stream: copied clean, unless it overlaps the input at
    // another offset or stride, where the frame loop's sample order decides what is read.
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> samples = {0.5f, std::numeric_limits<float>::quiet_NaN(), -0.0f, 1e-40f,
                                        -inf, 0.25f, -0.75f, 1e30f, 0.125f, 9.0f};
    // The mask keeps the exponent bits. All clear means a zero of either sign or a denormal, all
    // set means an infinity or NaN, and both become +0. So 1e-40 is cleared, while 0.5
    // (0x3F000000) passes.
    const auto clean = [](float x) {
        const std::uint32_t e = std::bit_cast<std::uint32_t>(x) & 0x7F800000u;
        return e == 0u || e == 0x7F800000u ? 0.0f : x;
    };
    const struct
    {
        const char* what;
        // An outOffset of -1 selects the separate buffer. One sample later, each read meets the
        // value just written, so the 0.5 at index 0 spreads through indices 1 to 4. One sample
        // earlier, reads stay ahead of writes and the samples merely shift.
        int inOffset, outOffset, outStride;
        bool noInput;
    } cases[] = {{"own buffer", 0, -1, 1, false},        {"same samples, other stream", 0, 0, 1, false},
                 {"one sample later", 0, 1, 1, false},   {"one sample earlier", 1, 0, 1, false},
                 {"every other sample", 0, 0, 2, false}, {"input without samples", 0, -1, 1, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        constexpr int n = 4;
        CGain gain({1});
        InitModule(gain, 48000.0);
        ApplyParams(gain, {0.0});
        std::vector<float> buffer = samples;
        std::vector<float> own(samples.size(), 9.0f);
        CAudioStream input = c.noInput ? CAudioStream() : CAudioStream(buffer.data(), n, c.inOffset);
        CAudioStream output = c.outOffset < 0 ? CAudioStream(own.data(), n)
                                              : CAudioStream(buffer.data(), n, c.outOffset, c.outStride);
        CAudioStreams inputs(1, &input);
        CAudioStreams outputs(1, &output);
        CProcessContext context;
        context.inputs = &inputs;
        context.outputs = &outputs;
        context.samplesCount = n;
        // What the frame loop does: sample by sample, each read after the one before was written.
        std::vector<float> expected = c.outOffset < 0 ? own : buffer;
        // The reference plays the live buffer: when the streams overlap, writes go into it too, so
        // later reads see them. With a separate output it stays as it was.
        std::vector<float> reference = buffer;
        for (int k = 0; k < n; ++k)
        {
            const float x = c.noInput ? 0.0f : clean(reference[static_cast<std::size_t>(c.inOffset + k)]);
            const auto at = static_cast<std::size_t>(std::max(c.outOffset, 0) + k * c.outStride);
            if (c.outOffset < 0)
                expected[at] = x;
            else
                reference[at] = expected[at] = x;
        }
        gain.Process(context);
        const std::vector<float>& written = c.outOffset < 0 ? own : buffer;
        // The whole vector is compared, not just the n written samples. The furthest write is
        // index 6 (stride 2, k = 3), so anything touched beyond or between the output's positions
        // shows up.
        for (std::size_t k = 0; k < written.size(); ++k)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(written[k]), std::bit_cast<std::uint32_t>(expected[k])) << k;
    }
}

TEST(CGain, SkipsBlocksWithoutStreamsAndIgnoresValuesBeforeInit)
{
    CGain gain({1});
    ApplyParams(gain, {-6.0});
    EXPECT_EQ(gain.GetLinearGain(), 1.0f);
    InitModule(gain, 48000.0);
    ApplyParams(gain, {-6.0});

    SBlock block(1, 1, 4);
    block.out[0].assign(4, 9.0f);
    // Without output streams the block is skipped whole: no sample is written, and the ramp to 12
    // dB does not move the gain, which stays at 10^(-6/20), about 0.501.
    block.context.outputs = nullptr;
    CRamp ramp(gain);
    block.context.variations = &ramp.To({12.0}, 4);
    gain.Process(block.context);
    EXPECT_EQ(block.out[0][0], 9.0f);
    EXPECT_FLOAT_EQ(gain.GetLinearGain(), 0.50118721f);

    gain.UpdateOutputObjects();
    auto& flags = gain.GetOutputCurvesDirtyFlags();
    EXPECT_TRUE(flags.GetItem(0).IsDirty());
    EXPECT_NEAR(gain.GetOutputCurvesValues().GetValue(0).Evaluate(5000.0), 0.501, 0.001);
    EXPECT_EQ(gain.GetOutputCurvesValues().GetValue(1).Evaluate(5000.0), 0.0);
    // The flag is cleared by hand, and a second update with an unchanged gain must leave it clear.
    // Curve 0 carries the linear gain; curve 1 reads zero.
    flags.GetItem(0).ClearDirty();
    gain.UpdateOutputObjects();
    EXPECT_FALSE(flags.GetItem(0).IsDirty());
}

// Outputs come as main channels first, then side-chain channels. The main ones pass unchanged; a
// value up to 0.5 feeds main to the side chain, and 0.51 already feeds the key. Bypass ignores the
// value and lets every input through to its own output, so 0.0 bypassed gives 1, 2.
TEST(CSideChainSelector, RoutesMainOrKeyToTheSideChainOutputs)
{
    const struct
    {
        int channels;
        double value;
        bool bypassed;
        std::vector<float> expected; // first sample of every output
    } cases[] = {
        {1, 0.0, false, {1, 1}},         {1, 1.0, false, {1, 2}}, {1, 0.5, false, {1, 1}},
        {1, 0.51, false, {1, 2}},        {1, 0.0, true, {1, 2}},  {2, 0.0, false, {1, 11, 1, 11}},
        {2, 1.0, false, {1, 11, 2, 12}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.channels << " " << c.value << " " << c.bypassed);
        CSideChainSelector selector({c.channels});
        EXPECT_EQ(selector.GetProcessInfo().GetIOConfigurations().GetCount(), c.channels > 1 ? c.channels : 0);
        InitModule(selector, 48000.0);
        ApplyParams(selector, {c.value});
        selector.SetBypass(c.bypassed);
        const int n = 2 * c.channels;
        SBlock block(n, n, 4);
        // Main channels 1, 11, …; side-chain channels 2, 12, …
        for (int i = 0; i < n; ++i)
            block.in[i].assign(4, static_cast<float>((i < c.channels ? 1 : 2) + 10 * (i % c.channels)));
        selector.Process(block.context);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(block.out[i][3], c.expected[i]) << i;
    }
}

TEST(CSideChainSelector, FollowsTheConfigurationInitChooses)
{
    // Two channels built, one main and one side-chain channel chosen: the side-chain output
    // carries main channel 0, and the streams past the configuration are left alone.
    CSideChainSelector selector({2});
    CProcessSetup setup;
    setup.resetToDefaults = true;
    setup.maxBlockSize = 4;
    setup.ioConfigurationIndex = 0;
    selector.Init(setup, 48000.0);
    SBlock block(4, 4, 4);
    for (int i = 0; i < 4; ++i)
        block.in[i].assign(4, static_cast<float>(i + 1));
    for (int i = 0; i < 4; ++i)
        block.out[i].assign(4, 9.0f);
    selector.Process(block.context);
    EXPECT_EQ(block.out[0][3], 1.0f);
    EXPECT_EQ(block.out[1][3], 1.0f);
    EXPECT_EQ(block.out[2][3], 9.0f);
    EXPECT_EQ(block.out[3][3], 9.0f);

    // A second Init on the same object switches to two main and two side-chain channels. Outputs 2
    // and 3, still 9 from the first run, now carry main channels 0 and 1 (values 1 and 2) rather
    // than the key inputs 3 and 4.
    setup.ioConfigurationIndex = 1;
    selector.Init(setup, 48000.0);
    selector.Process(block.context);
    EXPECT_EQ(block.out[2][3], 1.0f);
    EXPECT_EQ(block.out[3][3], 2.0f);
}

// The key input holds 0.5 and is not marked silent, yet its output must be: the flag has to follow
// the routed source, here main, and not the input at the same position.
TEST(CSideChainSelector, SilentMainMarksBothOutputsSilent)
{
    CSideChainSelector selector({1});
    InitModule(selector, 48000.0);
    SBlock block(2, 2, 4);
    block.inStreams[0].SetSilent(true);
    block.in[1].assign(4, 0.5f);
    block.out[0].assign(4, 3.0f);
    block.out[1].assign(4, 3.0f);
    selector.Process(block.context);
    EXPECT_TRUE(block.outStreams[0].IsSilent());
    EXPECT_TRUE(block.outStreams[1].IsSilent());
}
