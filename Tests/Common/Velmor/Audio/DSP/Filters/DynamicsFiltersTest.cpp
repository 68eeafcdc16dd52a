#include "Velmor/Audio/DSP/Filters/DynamicsFilters.h"
#include "Velmor/Audio/DSP/Filters/CBrickwallLimiter.h"

#include "ModuleHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <span>
#include <vector>

using namespace Velmor::Audio::DSP;
using namespace Velmor::Audio::DSP::Filters;
using namespace Velmor::Audio::DSP::Testing;

namespace
{

/** The output of a steady level after the follower settled (attack 0 ms). */
float SteadyOutput(IFilter& filter, float level)
{
    const std::vector<float> out = RunMono(filter, std::vector<float>(64, level), 64);
    return out.back();
}

} // namespace

TEST(CSimpleGate, StaticCurveExpandsBelowTheThreshold)
{
    for (const double ratio : {1.0, 2.0, 30.0})
        for (const float level : {0.01f, 0.05f, 0.1f, 0.5f})
        {
            SCOPED_TRACE(testing::Message() << ratio << " " << level);
            CSimpleGate gate(1);
            InitModule(gate, 48000.0);
            ApplyParams(gate, {-20.0, ratio, 0.0, 100.0});
            const double expected = level >= 0.1f ? level : 0.1 * std::pow(level / 0.1, ratio);
            EXPECT_NEAR(SteadyOutput(gate, level), expected, 1e-6 + 1e-5 * expected);
        }
}

TEST(CSimpleCompressor, StaticCurveCompressesAboveTheThreshold)
{
    for (const double inverseRatio : {1.0, 0.5, 0.25, 0.0})
        for (const float level : {0.05f, 0.1f, 0.4f, 1.0f})
        {
            SCOPED_TRACE(testing::Message() << inverseRatio << " " << level);
            CSimpleCompressor compressor(1);
            InitModule(compressor, 48000.0);
            ApplyParams(compressor, {-20.0, inverseRatio, 0.0, 100.0});
            const double expected = level <= 0.1f ? level : 0.1 * std::pow(level / 0.1, inverseRatio);
            EXPECT_NEAR(SteadyOutput(compressor, level), expected, 1e-6);
        }
    // At its defaults (0 dB, 1:1) everything below full scale passes.
    CSimpleCompressor compressor(1);
    InitModule(compressor, 48000.0);
    EXPECT_FLOAT_EQ(SteadyOutput(compressor, 0.9f), 0.9f);
}

TEST(DynamicsFilters, GainReductionTailAndTimes)
{
    const struct
    {
        bool gate;
        std::vector<double> params;
        float level;
        double reduction;
    } cases[] = {
        {true, {-20.0, 1.0, 0.0, 0.0}, 0.01f, 0.0},   // ratio 1: always 0 dB
        {true, {-20.0, 2.0, 0.0, 0.0}, 0.0f, -60.0},  // silence: gain 0
        {false, {-20.0, 0.0, 0.0, 0.0}, 1.0f, -20.0}, // oo:1 brings 0 dB to -20 dB
        {false, {-20.0, 0.5, 0.0, 0.0}, 0.05f, 0.0},  // below threshold
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.gate << " " << c.level);
        std::unique_ptr<CPeakDynamicsFilter> filter;
        if (c.gate)
            filter = std::make_unique<CSimpleGate>(1);
        else
            filter = std::make_unique<CSimpleCompressor>(1);
        InitModule(*filter, 48000.0);
        ApplyParams(*filter, c.params);
        SteadyOutput(*filter, c.level);
        filter->UpdateOutputParams();
        EXPECT_NEAR(filter->GetPrivateOutputParamsValues().GetValue(0), c.reduction, 1e-9);
        EXPECT_EQ(filter->GetTailSize(), 0);
    }

    CSimpleCompressor compressor(1);
    InitModule(compressor, 44100.0);
    EXPECT_EQ(compressor.GetTailSize(), 70560); // 4 × 400 ms
    // "Release" 0: the envelope falls to the input at once.
    ApplyParams(compressor, {-20.0, 0.0, 0.0, 0.0});
    std::vector<float> input(8, 1.0f);
    input[4] = input[5] = input[6] = input[7] = 0.05f;
    const std::vector<float> out = RunMono(compressor, input, 8);
    EXPECT_NEAR(out[3], 0.1f, 1e-6);
    EXPECT_NEAR(out[4], 0.05f, 1e-6);
}

TEST(DynamicsFilters, SeparateOutputsSilenceAndOneGainForAllChannels)
{
    CSimpleCompressor compressor(2);
    CProcessSetup setup;
    setup.resetToDefaults = true;
    setup.inputChannelsCount = 1;
    compressor.Init(setup, 48000.0);
    ApplyParams(compressor, {-20.0, 0.0, 0.0, 100.0});
    SBlock block(2, 2, 4);
    block.in[0].assign(4, 0.5f);
    block.in[1].assign(4, 0.9f); // not an input in this configuration
    block.out[1].assign(4, 7.0f);
    compressor.Process(block.context);
    EXPECT_NEAR(block.out[0][3], 0.1f, 1e-6);
    EXPECT_EQ(block.out[1][3], 0.0f);
}

// A one-channel gate or compressor runs its own loop with the follower in registers: sample for
// sample what the frame loop gives a two-channel one fed the same signal on both channels,
// through ramps of every parameter, a block off the control grid and a bad input.
TEST(DynamicsFilters, OneChannelBlocksEqualTheFrameLoop)
{
    for (const bool gate : {true, false})
    {
        SCOPED_TRACE(gate ? "gate" : "compressor");
        std::unique_ptr<CPeakDynamicsFilter> mono, stereo;
        if (gate)
        {
            mono = std::make_unique<CSimpleGate>(1);
            stereo = std::make_unique<CSimpleGate>(2);
        }
        else
        {
            mono = std::make_unique<CSimpleCompressor>(1);
            stereo = std::make_unique<CSimpleCompressor>(2);
        }
        const std::vector<double> from = {-30.0, gate ? 4.0 : 0.5, 1.0, 50.0};
        const std::vector<double> to = {-12.0, gate ? 10.0 : 0.2, 5.0, 200.0};
        for (IFilter* filter : {static_cast<IFilter*>(mono.get()), static_cast<IFilter*>(stereo.get())})
        {
            InitModule(*filter, 48000.0);
            ApplyParams(*filter, from);
        }
        CTwinRamps ramps(*mono, *stereo, from);
        const int lengths[] = {128, 45, 200};
        for (int b = 0; b < 3; ++b)
        {
            const int n = lengths[b];
            SBlock one(1, 1, n), two(2, 2, n);
            for (int i = 0; i < n; ++i)
            {
                const double envelope = 0.02 + 0.5 * (0.5 + 0.5 * std::sin(0.01 * (128 * b + i)));
                one.in[0][i] = two.in[0][i] = two.in[1][i] = static_cast<float>(envelope * std::sin(0.3 * i));
            }
            one.in[0][7] = two.in[0][7] = two.in[1][7] = std::numeric_limits<float>::infinity();
            const std::vector<double>& target = b == 1 ? from : to;
            ramps.Process(one, two, target, n);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(one.out[0][i], two.out[0][i]) << b << " " << i;
            EXPECT_EQ(mono->GetGain(), stereo->GetGain());
        }
    }
}

TEST(CBrickwallLimiter, NeverExceedsFullScale)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> sample(-4.0f, 4.0f);
    std::uniform_real_distribution<double> knee(0.0, 30.0), decay(0.0, 5000.0);
    for (int round = 0; round < 20; ++round)
    {
        CBrickwallLimiter limiter({2, true});
        InitModule(limiter, 48000.0);
        ApplyParams(limiter, {round == 0 ? 0.0 : decay(random), round == 1 ? 0.0 : knee(random)});
        CRamp ramp(limiter);
        SBlock block(2, 2, 256);
        for (int b = 0; b < 8; ++b)
        {
            for (auto& channel : block.in)
                for (float& v : channel)
                    v = sample(random) * (b % 3 == 0 ? 0.1f : 1.0f);
            block.context.variations = &ramp.To({decay(random), knee(random)}, 256);
            limiter.Process(block.context);
            ramp.Commit();
            for (const auto& channel : block.out)
                for (float v : channel)
                    ASSERT_LE(std::fabs(v), 1.0f) << "round " << round;
        }
    }
}

TEST(CBrickwallLimiter, CeilingKneeAndAttenuation)
{
    // Peaks of 2.0 land exactly on 1.0; both channels take the louder one's gain.
    CBrickwallLimiter limiter({2, true});
    InitModule(limiter, 48000.0);
    EXPECT_EQ(limiter.GetTailSize(), 153600);
    SBlock block(2, 2, 4);
    block.in[0] = {2.0f, -2.0f, 0.5f, 0.0f};
    block.in[1] = {1.0f, 0.5f, 0.25f, 0.0f};
    limiter.Process(block.context);
    EXPECT_EQ(block.out[0][0], 1.0f);
    EXPECT_EQ(block.out[0][1], -1.0f);
    EXPECT_EQ(block.out[1][0], 0.5f);
    limiter.UpdateOutputParams();
    EXPECT_NEAR(limiter.GetPrivateOutputParamsValues().GetValue(0), -6.02, 0.01);
    EXPECT_EQ(limiter.GetOutputParamsValues().GetCount(), 0);

    // Below the knee the level passes, at 2 − a it reaches the ceiling.
    const double a = std::pow(10.0, -1.5);
    const struct
    {
        double knee, level, expected;
    } cases[] = {{0.0, 1.0, 1.0},      {0.0, 0.5, 0.5},  {30.0, 0.03, 0.03},
                 {30.0, 2.0 - a, 1.0}, {30.0, 3.0, 1.0}, {30.0, 1.0, 1.0 + (1.0 - a) * (1.0 - a) / (4.0 * (a - 1.0))}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.knee << " " << c.level);
        CBrickwallLimiter kneed({1, false});
        InitModule(kneed, 48000.0);
        ApplyParams(kneed, {0.0, c.knee});
        EXPECT_NEAR(SteadyOutput(kneed, static_cast<float>(c.level)), c.expected, 1e-6);
        EXPECT_EQ(kneed.GetTailSize(), 0);
        kneed.UpdateOutputParams();
        EXPECT_EQ(kneed.GetOutputParamsValues().GetCount(), 1);
        EXPECT_EQ(kneed.GetPrivateOutputParamsValues().GetCount(), 0);
    }
}

TEST(CBrickwallLimiter, BlocksBelowTheKneePassAsTheFrameLoopWould)
{
    // Quiet, a burst over the knee, its release tail, then zeros, a negative zero and denormals.
    // Small blocks pass the quiet ones whole; one long block runs every sample through the law.
    // In place (one vector both ways, as a chain runs it) the same bits come out.
    std::vector<float> input;
    for (int i = 0; i < 300; ++i)
        input.push_back(0.3f * static_cast<float>(std::sin(0.07 * i)));
    input.insert(input.end(), 40, 1.5f);
    for (int i = 0; i < 2000; ++i)
        input.push_back(0.45f * static_cast<float>(std::sin(0.05 * i)));
    input.insert(input.end(), {0.0f, -0.0f, 1e-40f, -1e-42f, 0.25f});
    const auto runInPlace = [&](IFilter& filter, int blockSize) {
        std::vector<float> output = input;
        for (std::size_t start = 0; start < output.size(); start += static_cast<std::size_t>(blockSize))
        {
            const int n = static_cast<int>(std::min<std::size_t>(blockSize, output.size() - start));
            CAudioStream stream(output.data() + start, n);
            CAudioStreams streams(1, &stream);
            CProcessContext context;
            context.inputs = context.outputs = &streams;
            context.samplesCount = n;
            filter.Process(context);
        }
        return output;
    };
    std::vector<std::vector<float>> outputs;
    for (const bool inPlace : {false, true})
        for (const int blockSize : {static_cast<int>(input.size()), 16, 1})
        {
            CBrickwallLimiter limiter({1, false});
            InitModule(limiter, 48000.0, static_cast<int>(input.size()));
            ApplyParams(limiter, {5.0, 6.0}); // knee at 0.5, 5 ms decay
            outputs.push_back(inPlace ? runInPlace(limiter, blockSize) : RunMono(limiter, input, blockSize));
            EXPECT_EQ(limiter.GetGain(), 1.0) << blockSize;
        }
    for (std::size_t run = 1; run < outputs.size(); ++run)
        for (std::size_t i = 0; i < input.size(); ++i)
            ASSERT_EQ(std::bit_cast<std::uint32_t>(outputs[run][i]), std::bit_cast<std::uint32_t>(outputs[0][i]))
                << "run " << run << ", sample " << i;
    EXPECT_EQ(outputs[1][299], input[299]);      // below the knee: unchanged
    EXPECT_LT(outputs[1][345], input[345]); // the burst's release still lowers the tail
    EXPECT_GT(outputs[1][345], 0.0f);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(outputs[1][input.size() - 4]), 0u); // -0 leaves as +0
    EXPECT_EQ(outputs[1][input.size() - 3], 0.0f);                              // denormals flushed
    EXPECT_EQ(outputs[1].back(), 0.25f);
}


TEST(CBrickwallLimiter, StereoBlocksPassOnlyWhileBothChannelsStayBelowTheKnee)
{
    // The left channel stays quiet while the right one bursts over the knee: blocks with the
    // burst go through the law for both channels, the others pass; every block size agrees.
    std::vector<float> left, right;
    for (int i = 0; i < 600; ++i)
    {
        left.push_back(0.3f * static_cast<float>(std::sin(0.07 * i)));
        right.push_back(i >= 200 && i < 230 ? 1.5f : 0.2f * static_cast<float>(std::cos(0.03 * i)));
    }
    std::vector<std::vector<float>> outputs;
    for (const int blockSize : {600, 16, 1})
    {
        CBrickwallLimiter limiter({2, false});
        InitModule(limiter, 48000.0, 600);
        ApplyParams(limiter, {5.0, 6.0});
        std::vector<float> output;
        SBlock block(2, 2, blockSize);
        for (int start = 0; start < 600; start += blockSize)
        {
            std::copy_n(left.begin() + start, blockSize, block.in[0].begin());
            std::copy_n(right.begin() + start, blockSize, block.in[1].begin());
            limiter.Process(block.context);
            for (int k = 0; k < blockSize; ++k)
                output.insert(output.end(), {block.out[0][static_cast<std::size_t>(k)],
                                             block.out[1][static_cast<std::size_t>(k)]});
        }
        outputs.push_back(output);
    }
    for (std::size_t i = 0; i < outputs[0].size(); ++i)
    {
        ASSERT_EQ(std::bit_cast<std::uint32_t>(outputs[1][i]), std::bit_cast<std::uint32_t>(outputs[0][i])) << i;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(outputs[2][i]), std::bit_cast<std::uint32_t>(outputs[0][i])) << i;
    }
    EXPECT_EQ(outputs[1][2 * 100], left[100]);    // before the burst: unchanged
    EXPECT_LT(outputs[1][2 * 215], left[215]);    // the burst lowers the quiet channel too
    EXPECT_LE(outputs[1][2 * 215 + 1], 1.0f);
}

// A follower's coefficient is made again only when its length moved. After a silent block that
// ramps one value alone (the follower stays at rest, whatever its coefficients), a module must
// then sound to the bit like a fresh one set to the values it reached: a coefficient left from
// the start values, even of a length that moved by a hair, would show.
TEST(DynamicsFilters, AValueMovingAloneEndsOnTheFollowerOfItsTarget)
{
    struct SCase
    {
        const char* name;
        std::vector<double> from, to;
    };
    const SCase gateCases[] = {
        {"attack", {-30.0, 4.0, 1.0, 50.0}, {-30.0, 4.0, 6.0, 50.0}},
        {"release", {-30.0, 4.0, 1.0, 50.0}, {-30.0, 4.0, 1.0, 300.0}},
        {"release by a hair", {-30.0, 4.0, 1.0, 50.0}, {-30.0, 4.0, 1.0, 50.00001}},
        {"ratio", {-30.0, 4.0, 1.0, 50.0}, {-30.0, 9.0, 1.0, 50.0}},
        {"threshold", {-30.0, 4.0, 1.0, 50.0}, {-15.0, 4.0, 1.0, 50.0}},
        {"everything", {-30.0, 4.0, 1.0, 50.0}, {-12.0, 10.0, 5.0, 200.0}},
    };
    const SCase compressorCases[] = {
        {"attack by a hair", {-20.0, 0.5, 2.0, 80.0}, {-20.0, 0.5, 2.00001, 80.0}},
        {"release", {-20.0, 0.5, 2.0, 80.0}, {-20.0, 0.5, 2.0, 20.0}},
        {"ratio", {-20.0, 0.5, 2.0, 80.0}, {-20.0, 0.2, 2.0, 80.0}},
    };
    for (const bool gate : {true, false})
        for (const SCase& c : gate ? std::span<const SCase>(gateCases) : std::span<const SCase>(compressorCases))
            for (const int n : {256, 37})
            {
                SCOPED_TRACE(testing::Message() << (gate ? "gate, " : "compressor, ") << c.name << ", " << n);
                const auto make = [gate]() -> std::unique_ptr<CPeakDynamicsFilter> {
                    if (gate)
                        return std::make_unique<CSimpleGate>(1);
                    return std::make_unique<CSimpleCompressor>(1);
                };
                auto ramped = make();
                auto fresh = make();
                InitModule(*ramped, 48000.0);
                InitModule(*fresh, 48000.0);
                ApplyParams(*ramped, c.from);
                ApplyParams(*fresh, c.to);
                CRamp ramp(*ramped);
                ramp.SetStart(c.from);
                SBlock silent(1, 1, n);
                silent.context.variations = &ramp.To(c.to, n);
                ramped->Process(silent.context);
                ramp.Commit();

                SBlock a(1, 1, 256), b(1, 1, 256);
                for (int i = 0; i < 256; ++i)
                    a.in[0][i] = b.in[0][i] = static_cast<float>((i < 96 ? 0.8 : 0.01) * std::sin(0.21 * i));
                ramped->Process(a.context);
                fresh->Process(b.context);
                for (int i = 0; i < 256; ++i)
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(a.out[0][i]), std::bit_cast<std::uint32_t>(b.out[0][i])) << i;
                EXPECT_EQ(ramped->GetGain(), fresh->GetGain());
            }
}
