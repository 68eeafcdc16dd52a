#include "Velmor/Audio/DSP/Filters/CCombFilter.h"

#include "ModuleHarness.h"
#include "Velmor/Math/IFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Velmor::Audio::DSP;
using namespace Velmor::Audio::DSP::Filters;
using namespace Velmor::Audio::DSP::Testing;

TEST(CCombFilter, AddsTheDelayedInputScaledByTheMix)
{
    const struct
    {
        double rate, frequency, mix;
        int delay;
    } cases[] = {{48000.0, 4000.0, 50.0, 12}, {48000.0, 4000.0, -80.0, 12}, {44100.0, 20.0, 30.0, 2205}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.frequency << " " << c.mix);
        CCombFilter comb({1});
        InitModule(comb, c.rate);
        ApplyParams(comb, {c.frequency, c.mix});
        comb.Reset();
        EXPECT_EQ(comb.GetTailSize(), c.delay);
        EXPECT_EQ(comb.GetDelayLineSize(), 4096);
        const std::vector<float> h = ImpulseResponse(comb, 3000);
        for (int n = 0; n < 3000; ++n)
        {
            const float expected = n == 0 ? 1.0f : (n == c.delay ? static_cast<float>(c.mix * 0.01) : 0.0f);
            ASSERT_NEAR(h[n], expected, 1e-6) << n;
        }
        comb.UpdateOutputObjects();
        EXPECT_NEAR(comb.GetOutputCurvesValues().GetValue(0).Evaluate(0.0), 1.0 + c.mix * 0.01, 1e-9);
        EXPECT_NEAR(comb.GetOutputCurvesValues().GetValue(1).Evaluate(0.0), TodB(1.0 + c.mix * 0.01), 1e-9);
    }
    // Mix 0 passes the signal.
    CCombFilter comb({1});
    InitModule(comb, 48000.0);
    std::vector<float> input(500);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<float>(std::sin(0.1 * static_cast<double>(i)));
    EXPECT_EQ(RunMono(comb, input), input);
}

TEST(CCombFilter, InterpolatesFractionalDelays)
{
    CCombFilter comb({1});
    InitModule(comb, 48000.0);
    ApplyParams(comb, {48000.0 / 100.25, 100.0});
    comb.Reset();
    const std::vector<float> h = ImpulseResponse(comb, 200);
    EXPECT_NEAR(h[100], 0.75f, 1e-6);
    EXPECT_NEAR(h[101], 0.25f, 1e-6);
}

TEST(CCombFilter, GlidesToANewDelayWithinFiftyMilliseconds)
{
    CCombFilter comb({1});
    InitModule(comb, 48000.0);
    ApplyParams(comb, {4000.0, 50.0});
    comb.Reset();
    ApplyParams(comb, {400.0, 50.0}); // 12 → 120 samples
    EXPECT_EQ(comb.GetTargetDelay(), 120.0);
    RunMono(comb, std::vector<float>(240, 0.0f), 240); // 5 ms
    EXPECT_LT(comb.GetDelay(), 60.0);
    RunMono(comb, std::vector<float>(2160, 0.0f), 240); // 50 ms in all
    EXPECT_GT(comb.GetDelay(), 120.0 - 0.1 * 108.0);
    EXPECT_EQ(comb.GetTailSize(), static_cast<int>(comb.GetDelay()));
}

// A one-channel comb runs its own loop with the gliding delay in registers: sample for sample
// what the frame loop gives a channel of a two-channel comb, through ramps of both values,
// blocks of any length and a bad input, and it goes on from the same delay and line.
TEST(CCombFilter, OneChannelBlocksEqualTheFrameLoop)
{
    CCombFilter mono({1}), stereo({2});
    for (IFilter* filter : {static_cast<IFilter*>(&mono), static_cast<IFilter*>(&stereo)})
    {
        InitModule(*filter, 48000.0);
        ApplyParams(*filter, {300.0, 50.0});
    }
    CTwinRamps ramps(mono, stereo, {300.0, 50.0});
    // Then the mix alone, and back to the first frequency: the delay's quotient is kept only
    // while the frequency stays.
    const std::vector<double> targets[] = {{1200.0, -80.0}, {1200.0, -80.0}, {90.0, 30.0},
                                           {90.0, 90.0},    {300.0, 90.0},   {300.0, -40.0}};
    const int lengths[] = {256, 31, 300, 256, 200, 64};
    for (int b = 0; b < 6; ++b)
    {
        const int n = lengths[b];
        SBlock one(1, 1, n), two(2, 2, n);
        for (int i = 0; i < n; ++i)
            one.in[0][i] = two.in[0][i] = two.in[1][i] = static_cast<float>(std::sin(0.05 * (256 * b + i)));
        one.in[0][2] = two.in[0][2] = two.in[1][2] = -std::numeric_limits<float>::infinity();
        ramps.Process(one, two, targets[b], n);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(one.out[0][i], two.out[0][i]) << b << " " << i;
        EXPECT_EQ(mono.GetDelay(), stereo.GetDelay());
        EXPECT_EQ(mono.GetTargetDelay(), stereo.GetTargetDelay());
        EXPECT_DOUBLE_EQ(mono.GetTargetDelay(), 48000.0 / targets[b][0]);
    }
}
