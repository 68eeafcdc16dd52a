/*
 * Checks low-pass and high-pass Butterworth filters against the closed formula, against directly
 * designed twins and against each other across channel counts. Most tests set up a filter with
 * InitModule, give it a frequency and a slope through ApplyParams, and then read its design, its
 * output curves or the samples it produces. The slope is the filter order and may be fractional,
 * in which case weights blend neighbouring orders. The ramp tests feed blocks whose parameters
 * move while samples run, and compare the state or output with exact equality where the same
 * arithmetic is expected.
 */
#include "Velmor/Audio/DSP/Filters/ButterworthFilters.h"

#include "ModuleHarness.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"
#include "Velmor/DataModel/Objects/ValueText/IParamValueToText.h"
#include "Velmor/Math/IFunction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using namespace Velmor::Audio::DSP;
using namespace Velmor::Audio::DSP::Filters;
using namespace Velmor::Audio::DSP::Testing;

namespace
{

constexpr double kRate = 48000.0;

// The first number of the configuration is the channel count and the second the highest slope
// step, so by default these are mono filters for orders up to 20.
std::unique_ptr<CButterworthFilter> Make(bool highPass, int steps = 20)
{
    if (highPass)
        return std::make_unique<CButterworthHighPassFilter>(CButterworthFilter::CConfig{1, steps});
    return std::make_unique<CButterworthLowPassFilter>(CButterworthFilter::CConfig{1, steps});
}

/** The bilinear Butterworth: |H|² = 1 / (1 + (Ω/Ωc)^2N), Ω = tan(πf/fs), high-pass mirrored. */
double Analytic(bool highPass, int order, double f, double fc, double fs)
{
    // At the corner the ratio is 1, so the result is 1/√2, about -3.01 dB, for any order. f must
    // lie above 0 and below half the rate: at 0 the high-pass would divide by zero.
    double ratio = std::tan(std::numbers::pi * f / fs) / std::tan(std::numbers::pi * fc / fs);
    if (highPass)
        ratio = 1.0 / ratio;
    return 1.0 / std::sqrt(1.0 + std::pow(ratio, 2.0 * order));
}

} // namespace

TEST(ButterworthFilters, DesignsTheSectionsOfTheBilinearButterworth)
{
    auto filter = Make(false);
    InitModule(*filter, kRate);
    ApplyParams(*filter, {1000.0, 1.0});
    // A reference to the filter's own design, so it shows the new sections after the second
    // ApplyParams without being fetched again.
    const auto& design = filter->GetDesign();
    // Order 1 needs no second-order section. With K = tan(π·1000/48000) = 0.065543, the
    // first-order values are K/(1+K) = 0.061512, twice, and (1-K)/(1+K) = 0.876976.
    EXPECT_EQ(design.GetSections().GetCount(), 0);
    EXPECT_NEAR(design.mFirstOrder[0], 0.061512, 1e-6);
    EXPECT_NEAR(design.mFirstOrder[1], 0.061512, 1e-6);
    EXPECT_NEAR(design.mFirstOrder[2], 0.876976, 1e-6);

    ApplyParams(*filter, {1000.0, 2.0});
    ASSERT_EQ(design.GetSections().GetCount(), 1);
    const auto& s = design.GetSections()[0];
    // With the same K the divisor is 1 + √2·K + K² = 1.096989. Then b0 = K²/1.096989 = 0.003916,
    // b1 is twice that, and a1 = 2(1-K²)/1.096989 = 1.815341. The feedback values are stored with
    // the sign with which they are added, hence the negative a2.
    EXPECT_NEAR(s.b0, 0.003916, 1e-6);
    EXPECT_NEAR(s.b1, 0.007832, 1e-6);
    EXPECT_NEAR(s.a1, 1.815341, 1e-6);
    EXPECT_NEAR(s.a2, -0.831006, 1e-6);
    // The first-order section is designed whatever the order.
    EXPECT_NEAR(design.mFirstOrder[2], 0.876976, 1e-6);
}

TEST(ButterworthFilters, MagnitudeFollowsTheAnalyticResponse)
{
    for (const bool highPass : {false, true})
        for (const int order : {1, 2, 3, 4, 5})
        {
            SCOPED_TRACE(testing::Message() << (highPass ? "HP " : "LP ") << order);
            auto filter = Make(highPass);
            InitModule(*filter, kRate);
            ApplyParams(*filter, {2000.0, static_cast<double>(order)});
            // The curves follow a new design only after this call, so it has to come before they
            // are evaluated.
            filter->UpdateOutputObjects();
            const std::vector<float> h = ImpulseResponse(*filter, 8192);
            for (const double f : {100.0, 500.0, 1000.0, 2000.0, 3000.0, 6000.0, 12000.0})
            {
                SCOPED_TRACE(f);
                const double expected = Analytic(highPass, order, f, 2000.0, kRate);
                // A fifth-order high-pass at 2000 Hz lies near -130 dB at 100 Hz, too low to
                // measure in float samples. The curves are computed from the design and are
                // checked there as well.
                if (TodB(expected) > -100.0) // the float output's floor
                {
                    EXPECT_NEAR(TodB(MagnitudeAt(h, f, kRate)), TodB(expected), 0.02);
                }
                // Curve 0 gives a linear gain, so it is converted here; curve 1 is in decibels
                // already. Both can be held to a much tighter tolerance than the measured
                // response.
                EXPECT_NEAR(TodB(filter->GetOutputCurvesValues().GetValue(0).Evaluate(f)), TodB(expected), 1e-6);
                EXPECT_NEAR(filter->GetOutputCurvesValues().GetValue(1).Evaluate(f), TodB(expected), 1e-6);
            }
        }
}

TEST(ButterworthFilters, SlopeIsSixDecibelsPerOctavePerStep)
{
    for (const int steps : {1, 2, 7, 20})
    {
        SCOPED_TRACE(steps);
        auto filter = Make(true);
        InitModule(*filter, kRate);
        ApplyParams(*filter, {4000.0, static_cast<double>(steps)});
        filter->UpdateOutputObjects();
        const auto& gain = filter->GetOutputCurvesValues().GetValue(1);
        // Far below the corner of a high-pass, where warping is negligible.
        EXPECT_NEAR(gain.Evaluate(200.0) - gain.Evaluate(100.0), 6.02 * steps, 0.01 * steps);
    }
}

TEST(ButterworthFilters, SlopeZeroIsTransparentAndDefaultsAreTheEdges)
{
    for (const bool highPass : {false, true})
    {
        auto filter = Make(highPass);
        // The defaults sit at the open end of each filter: a low corner for the high-pass, a high
        // one for the low-pass.
        EXPECT_EQ(filter->GetInputParamsInfo().GetItem(0).GetDefaultValue(), highPass ? 20.0 : 22000.0);
        InitModule(*filter, kRate);
        ApplyParams(*filter, {1000.0, 0.0});
        std::vector<float> input(300);
        for (std::size_t i = 0; i < input.size(); ++i)
            input[i] = static_cast<float>(std::sin(0.3 * static_cast<double>(i)));
        // Compared exactly: at slope 0 the samples must come through unaltered, not just at nearly
        // the same level.
        EXPECT_EQ(RunMono(*filter, input), input);
    }
    // "Slope" shows 0 to 120 in steps of 6.
    auto filter = Make(false);
    const auto* text = filter->GetInputParamsInfo().GetItem(1).GetValueToText();
    char* out = nullptr;
    // The text is allocated by the call and handed over through out, so the caller frees it with
    // delete[]. 20 steps of 6 give 120.
    text->ValueToText(out, 20.0);
    EXPECT_STREQ(out, "120");
    delete[] out;
}

TEST(ButterworthFilters, SlopeRampBlendsFractionalOrdersWithoutJumps)
{
    auto filter = Make(false);
    InitModule(*filter, kRate);
    ApplyParams(*filter, {3000.0, 4.0});
    CRamp ramp(*filter);
    // The ramp must start from the values the filter was designed with, or the first block would
    // begin with a jump of its own.
    ramp.SetStart({3000.0, 4.0});
    SBlock block(1, 1, 200);
    float previous = 0.0f;
    double largestStep = 0.0;
    for (int b = 0; b < 5; ++b)
    {
        // The sine continues across blocks through 200·b + i, so a jump in the output can only
        // come from the filter.
        for (int i = 0; i < 200; ++i)
            block.in[0][i] = static_cast<float>(std::sin(0.02 * (200 * b + i)));
        // Slope 4 → 2 over two blocks, through 3.5 (w = v = 0.5) and 2.5 (w = 0, v = 0.5).
        block.context.variations = &ramp.To({3000.0, b < 2 ? 4.0 - b - 1.0 : 2.0}, 200);
        filter->Process(block.context);
        // Committed after Process, so the next block's ramp starts where this one ended.
        ramp.Commit();
        for (int i = 0; i < 200; ++i)
        {
            // The very first sample has no predecessor and is left out; the first sample of a
            // later block is compared with the last one of the block before.
            if (b + i > 0)
                largestStep = std::max(largestStep, static_cast<double>(std::fabs(block.out[0][i] - previous)));
            previous = block.out[0][i];
        }
    }
    EXPECT_LT(largestStep, 0.03); // the input's own steps are 0.02
    // After the ramp the slope rests at 2: one second-order section, and no first-order share left
    // over from the odd orders passed on the way.
    EXPECT_EQ(filter->GetDesign().GetSections().GetCount(), 1);
    EXPECT_EQ(filter->GetDesign().mFirstOrderWeight, 0.0);
}

TEST(ButterworthFilters, DesignsAtOrAboveHalfTheSampleRateStayStable)
{
    // Half of these rates is 16000 and 11025 Hz, both below the 22000 Hz asked for. Past that
    // point tan(πf/fs) turns negative, and a design using it unchecked would no longer have a
    // decaying response.
    for (const double rate : {32000.0, 22050.0})
        for (const bool highPass : {false, true})
        {
            SCOPED_TRACE(testing::Message() << rate << (highPass ? " HP" : " LP"));
            auto filter = Make(highPass);
            InitModule(*filter, rate);
            for (const double slope : {1.0, 2.5, 20.0})
            {
                ApplyParams(*filter, {22000.0, slope});
                // Clears the state left by the previous slope, so that the response starts from
                // silence.
                filter->Reset();
                const std::vector<float> h = ImpulseResponse(*filter, 8192);
                for (float v : h)
                    ASSERT_TRUE(std::isfinite(v));
                // Finite samples alone would also allow an endless oscillation; a last sample near
                // zero shows that the response dies away.
                EXPECT_LT(std::fabs(h.back()), 1e-6f) << slope;
            }
        }
}

TEST(ButterworthFilters, CurveFlagsRiseOncePerDesign)
{
    auto filter = Make(false);
    InitModule(*filter, kRate);
    auto& flags = filter->GetOutputCurvesDirtyFlags();
    ApplyParams(*filter, {1000.0, 6.0});
    filter->UpdateOutputObjects();
    EXPECT_TRUE(flags.GetItem(0).IsDirty());
    // The flags are lowered by hand, as a reader of the curves would do. The second update has no
    // new design to show, so it must leave them down.
    flags.GetItem(0).ClearDirty();
    flags.GetItem(1).ClearDirty();
    filter->UpdateOutputObjects();
    EXPECT_FALSE(flags.GetItem(0).IsDirty());
    EXPECT_FALSE(flags.GetItem(1).IsDirty());
}

// The designs fall on a control grid while the values move and the weights follow every sample:
// the block must still end on the design of its end values, also when the pole count changed
// in between and when the block ends off the grid.
TEST(ButterworthFilters, RampEndsOnTheDesignOfTheEndValues)
{
    struct SCase
    {
        double fromFrequency, fromSlope, toFrequency, toSlope;
        int samples;
    };
    // The lengths 100, 33 and 77 are not multiples of a power of two above 4, and the slopes pass
    // whole and fractional orders, both up and down. The case ending at 0 leaves the filter
    // without any slope.
    const SCase cases[] = {{1000.0, 4.0, 3000.0, 7.0, 256},
                           {3000.0, 6.0, 200.0, 2.5, 100},
                           {500.0, 3.0, 500.0, 0.0, 33},
                           // The frequency alone at the steepest slopes: the designs keep the sections' sines.
                           {200.0, 18.0, 5000.0, 18.0, 256},
                           {8000.0, 20.0, 60.0, 20.0, 77}};
    for (const bool highPass : {false, true})
        for (const SCase& c : cases)
        {
            SCOPED_TRACE(testing::Message() << (highPass ? "HP " : "LP ") << c.toFrequency << " " << c.toSlope);
            auto ramped = Make(highPass);
            // The twin is designed at the end values in one step, without a ramp, and serves as
            // the reference.
            auto direct = Make(highPass);
            InitModule(*ramped, kRate);
            InitModule(*direct, kRate);
            ApplyParams(*ramped, {c.fromFrequency, c.fromSlope});
            ApplyParams(*direct, {c.toFrequency, c.toSlope});
            CRamp ramp(*ramped);
            ramp.SetStart({c.fromFrequency, c.fromSlope});
            SBlock block(1, 1, c.samples);
            for (int i = 0; i < c.samples; ++i)
                block.in[0][i] = static_cast<float>(std::sin(0.05 * i));
            block.context.variations = &ramp.To({c.toFrequency, c.toSlope}, c.samples);
            ramped->Process(block.context);
            const auto& a = ramped->GetDesign();
            const auto& b = direct->GetDesign();
            ASSERT_EQ(a.GetSections().GetCount(), b.GetSections().GetCount());
            for (int k = 0; k < a.GetSections().GetCount(); ++k)
            {
                // Equality is exact on purpose. Adding up a step many times can miss the target by
                // a rounding error, so the last design has to rest on the target values
                // themselves.
                EXPECT_EQ(a.GetSections()[k].b0, b.GetSections()[k].b0) << k;
                EXPECT_EQ(a.GetSections()[k].a1, b.GetSections()[k].a1) << k;
                EXPECT_EQ(a.GetSections()[k].a2, b.GetSections()[k].a2) << k;
            }
            EXPECT_EQ(a.mOdd, b.mOdd);
            // The weights decide how much the last section and the first-order section contribute
            // at a fractional order such as 2.5; equal coefficients with other weights would still
            // sound different.
            EXPECT_EQ(a.mLastWeight, b.mLastWeight);
            EXPECT_EQ(a.mFirstOrderWeight, b.mFirstOrderWeight);
            EXPECT_EQ(a.mFirstOrder[0], b.mFirstOrder[0]);
            EXPECT_EQ(a.mFirstOrder[2], b.mFirstOrder[2]);
        }
}

// One channel runs a loop of its own, without the frame's copies: through ramps of the frequency
// and of the slope (fractional orders, pole counts that change within a block), blocks on and
// off the design grid and a sample that is not finite, it must give the samples of the frame
// loop, which a two-channel twin runs, to the bit.
TEST(ButterworthFilters, OneChannelGivesTheFrameLoopsSamples)
{
    // Orders of at most 1 (the first-order section alone) from 3 down, within 1, held while the
    // frequency moves, and down to 0.
    const std::vector<std::vector<double>> targets = {{400.0, 6.0},   {2500.0, 6.0}, {2500.0, 13.5},  {90.0, 3.0},
                                                      {900.0, 0.7},   {5000.0, 1.0}, {2000.0, 1.0},   {300.0, 0.25},
                                                      {1500.0, 0.25}, {90.0, 0.0},   {12000.0, 20.0}, {12000.0, 20.0}};
    // Each target is given to three blocks of these lengths in turn, so the filter also runs with
    // a target it has been given before.
    const int lengths[] = {256, 37, 100};
    for (const bool highPass : {false, true})
    {
        SCOPED_TRACE(highPass ? "HP" : "LP");
        auto make = [&](int channels) -> std::unique_ptr<IFilter> {
            if (highPass)
                return std::make_unique<CButterworthHighPassFilter>(CButterworthFilter::CConfig{channels, 20});
            return std::make_unique<CButterworthLowPassFilter>(CButterworthFilter::CConfig{channels, 20});
        };
        auto mono = make(1);
        auto stereo = make(2);
        for (IFilter* filter : {mono.get(), stereo.get()})
        {
            InitModule(*filter, kRate);
            ApplyParams(*filter, targets[0]);
        }
        CTwinRamps ramps(*mono, *stereo, targets[0]);
        // Counts samples through all blocks and targets, so the input signal has no break where a
        // block begins.
        long t = 0;
        for (std::size_t b = 1; b < targets.size(); ++b)
            for (const int n : lengths)
            {
                SCOPED_TRACE(testing::Message() << "target " << b << ", block of " << n);
                SBlock one(1, 1, n), two(2, 2, n);
                for (int i = 0; i < n; ++i, ++t)
                {
                    const auto x = static_cast<float>(0.6 * std::sin(0.031 * t) + 0.3 * std::sin(0.77 * t));
                    one.in[0][i] = two.in[0][i] = x;
                    // The second channel carries the negated signal, so state mixed up between the
                    // channels would show in the first one.
                    two.in[1][i] = -x;
                }
                // A NaN is unequal even to itself, so the comparison below also demands that
                // neither filter puts out a NaN, in this block or later.
                if (b == 2 && n == 37)
                    one.in[0][11] = two.in[0][11] = std::numeric_limits<float>::quiet_NaN();
                ramps.Process(one, two, targets[b], n);
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ(one.out[0][i], two.out[0][i]) << i;
            }
    }
}

// Between designs a moving slope's weights follow every sample; they must be the weights a
// design of that sample's order gives, on whole orders, just beside them and where the clamp
// acts. The block's next set is left unflagged, so the weights are the last sample's.
TEST(ButterworthFilters, FollowedSlopeWeightsAreTheDesignsWeights)
{
    struct SCase
    {
        double fromSlope, toSlope;
        int samples;
    };
    // The smallest double above 3 gives the next order a share that is almost nothing, the place
    // where rounding to a whole order would most easily go wrong.
    const double justAboveThree = std::nextafter(3.0, 4.0);
    // From 2 to 3 in 4 samples the step is 0.25 and the sum lands on 3 exactly. From 19.5 to 21 in
    // 3 samples the slope reaches 20, 20.5 and 21, so the last two lie beyond the highest order.
    const SCase cases[] = {{2.0, 3.0, 4},
                           {3.0, 2.0, 4},
                           {1.0, 0.0, 4},
                           {2.5, justAboveThree, 1},
                           {3.5, justAboveThree, 1},
                           {19.5, 21.0, 3},
                           {4.3, 7.1, 37},
                           {7.1, 0.2, 100},
                           {0.0, 0.75, 3},
                           {12.0, 11.0, 64},
                           {6.0, 6.0 - 1.0 / 1024, 1}};
    for (const int channels : {1, 2})
        for (const SCase& c : cases)
        {
            SCOPED_TRACE(testing::Message() << channels << " channel(s), " << c.fromSlope << " to " << c.toSlope);
            CButterworthLowPassFilter filter(CButterworthFilter::CConfig{channels, 20});
            InitModule(filter, kRate);
            ApplyParams(filter, {1000.0, c.fromSlope});
            CFilterPropertiesVariations variations;
            variations.SetDefaults(filter, 1);
            auto& next = variations.GetNextSet();
            // The frequency is the same in both sets and never flagged, so the slope alone moves.
            variations.GetCurrentSet().GetParams().SetValue(0, 1000.0);
            variations.GetCurrentSet().GetParams().SetValue(1, c.fromSlope);
            next.GetParams().SetValue(0, 1000.0);
            next.GetParams().SetValue(1, c.toSlope);
            // The flag is needed for ComputeIncrements to give the slope a step. It is lowered
            // again right after, so Process sees the step but no changed value to design from at
            // the end of the block.
            next.GetDirtyFlags(0).GetItem(1).SetDirty();
            variations.ComputeIncrements(c.samples, nullptr);
            next.GetDirtyFlags(0).GetItem(1).ClearDirty();
            const double step = variations.GetIncrements(0).GetItem(0).GetValue(1);
            // A step of zero would leave the slope at its start, and the comparison would prove
            // nothing about following it.
            ASSERT_NE(step, 0.0);
            // Adds the step once per sample instead of multiplying by the count. The two can
            // differ in the last bits, for instance from 4.3 to 7.1 in 37 samples, and the weights
            // are compared exactly.
            double slope = c.fromSlope;
            for (int i = 0; i < c.samples; ++i)
                slope += step;

            SBlock block(channels, channels, c.samples);
            for (int k = 0; k < channels; ++k)
                for (int i = 0; i < c.samples; ++i)
                    block.in[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)] =
                        static_cast<float>(std::sin(0.1 * i));
            block.context.variations = &variations;
            filter.Process(block.context);

            Algorithm::ButterworthFilterProc<double> expected(channels, 20);
            // The sum is limited to the range 0 to 20 before the reference is set, so 21 counts as
            // 20. The reference is given an order but no frequency, hence only the section count
            // and the weights are compared, not the coefficients.
            expected.SetFractionalOrder(std::clamp(slope, 0.0, 20.0), 10);
            const auto& design = filter.GetDesign();
            EXPECT_EQ(design.GetSections().GetCount(), expected.GetSections().GetCount());
            EXPECT_EQ(design.mOdd, expected.mOdd);
            EXPECT_EQ(design.mLastWeight, expected.mLastWeight);
            EXPECT_EQ(design.mFirstOrderWeight, expected.mFirstOrderWeight);
            variations.ReleaseValues();
        }
}
