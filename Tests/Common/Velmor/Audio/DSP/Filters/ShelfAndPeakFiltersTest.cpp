#include "Velmor/Audio/DSP/Filters/CPeakFilter.h"
#include "Velmor/Audio/DSP/Filters/ShelfFilters.h"

#include "ModuleHarness.h"
#include "Velmor/Containers/IConstValueVector.h"
#include "Velmor/Core/IDirty.h"
#include "Velmor/Math/IFunction.h"

#include <gtest/gtest.h>

#include <complex>
#include <limits>
#include <memory>

using namespace Velmor::Audio::DSP;
using namespace Velmor::Audio::DSP::Filters;
using namespace Velmor::Audio::DSP::Testing;

namespace
{

constexpr double kShelfRate = 48000.0;

// The analog prototypes, taken through the bilinear transform with the corner prewarped: at
// normalized analog frequency Ω = tan(w/2) / tan(w0/2).
double Omega(double f, double f0, double fs)
{
    return std::tan(std::numbers::pi * f / fs) / std::tan(std::numbers::pi * f0 / fs);
}

double AnalyticShelf(bool high, double f, double f0, double gaindB, double fs)
{
    const double a = std::pow(10.0, gaindB / 40.0);
    const std::complex<double> s(0.0, Omega(f, f0, fs));
    const double k = std::sqrt(2.0 * a);
    const std::complex<double> h = high ? a * (a * s * s + k * s + 1.0) / (s * s + k * s + a)
                                        : a * (s * s + k * s + a) / (a * s * s + k * s + 1.0);
    return std::abs(h);
}

double AnalyticPeak(double f, double f0, double bandwidth, double gaindB, double fs)
{
    const double a = std::pow(10.0, gaindB / 40.0);
    const std::complex<double> s(0.0, Omega(f, f0, fs));
    return std::abs((s * s + s * (a * bandwidth) + 1.0) / (s * s + s * (bandwidth / a) + 1.0));
}

const double kFrequencies[] = {20.0, 100.0, 500.0, 999.0, 1000.0, 2000.0, 8000.0, 15000.0, 23900.0};

} // namespace

TEST(ShelfFilters, MagnitudeFollowsTheAnalyticShelvesInSoundAndCurve)
{
    for (const bool high : {false, true})
        for (const double gain : {-12.0, 0.0, 12.0, 40.0})
        {
            SCOPED_TRACE(testing::Message() << (high ? "high" : "low") << " " << gain);
            std::unique_ptr<IFilter> filter;
            if (high)
                filter = std::make_unique<CHighShelfFilter>(CBiquadFilter::CConfig{1});
            else
                filter = std::make_unique<CLowShelfFilter>(CBiquadFilter::CConfig{1});
            InitModule(*filter, kShelfRate);
            ApplyParams(*filter, {1000.0, gain});
            filter->UpdateOutputObjects();
            const std::vector<float> h = ImpulseResponse(*filter, 8192);
            const Velmor::Math::IFunction& curve = filter->GetOutputCurvesValues().GetValue(0);
            const Velmor::Math::IFunction& curvedB = filter->GetOutputCurvesValues().GetValue(1);
            for (const double f : kFrequencies)
            {
                SCOPED_TRACE(f);
                const double expected = AnalyticShelf(high, f, 1000.0, gain, kShelfRate);
                EXPECT_NEAR(TodB(MagnitudeAt(h, f, kShelfRate)), TodB(expected), 0.01);
                EXPECT_NEAR(curve.Evaluate(f), expected, 1e-9 * expected);
                EXPECT_NEAR(curvedB.Evaluate(f), TodB(expected), 1e-9);
            }
        }
}

TEST(CPeakFilter, MagnitudeFollowsTheAnalyticBellInSoundAndCurve)
{
    const struct
    {
        double gain, bandwidth;
    } cases[] = {{12.0, 1.0}, {-12.0, 1.0}, {12.0, 0.5}, {12.0, 2.0}, {0.0, 3.0}, {-40.0, 0.1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.gain << " dB, " << c.bandwidth);
        CPeakFilter filter({1});
        InitModule(filter, kShelfRate);
        ApplyParams(filter, {1000.0, c.bandwidth, c.gain});
        filter.UpdateOutputObjects();
        const std::vector<float> h = ImpulseResponse(filter, 16384);
        for (const double f : kFrequencies)
        {
            SCOPED_TRACE(f);
            const double expected = AnalyticPeak(f, 1000.0, c.bandwidth, c.gain, kShelfRate);
            EXPECT_NEAR(TodB(MagnitudeAt(h, f, kShelfRate)), TodB(expected), 0.02);
            EXPECT_NEAR(filter.GetOutputCurvesValues().GetValue(0).Evaluate(f), expected, 1e-9 * expected);
        }
    }
    // A wider band lifts the neighbours of the centre more.
    CPeakFilter narrow({1}), wide({1});
    for (auto* f : {&narrow, &wide})
        InitModule(*f, 44100.0);
    ApplyParams(narrow, {1000.0, 0.5, 12.0});
    ApplyParams(wide, {1000.0, 2.0, 12.0});
    narrow.UpdateOutputObjects();
    wide.UpdateOutputObjects();
    EXPECT_GT(wide.GetOutputCurvesValues().GetValue(0).Evaluate(2000.0),
              narrow.GetOutputCurvesValues().GetValue(0).Evaluate(2000.0));
}

TEST(BiquadFilters, DesignsAtOrAboveHalfTheSampleRateStayStable)
{
    // 32 kHz and lower put the top of the frequency range above half the rate.
    for (const double rate : {32000.0, 22050.0, 8000.0})
        for (const double frequency : {0.5 * rate, 0.6 * rate, 22000.0})
            for (int kind = 0; kind < 3; ++kind)
            {
                SCOPED_TRACE(testing::Message() << rate << " Hz, " << frequency << " Hz, kind " << kind);
                std::unique_ptr<CBiquadFilter> filter;
                std::vector<double> params = {frequency, 12.0};
                if (kind == 0)
                    filter = std::make_unique<CHighShelfFilter>(CBiquadFilter::CConfig{1});
                else if (kind == 1)
                    filter = std::make_unique<CLowShelfFilter>(CBiquadFilter::CConfig{1});
                else
                {
                    filter = std::make_unique<CPeakFilter>(CBiquadFilter::CConfig{1});
                    params = {frequency, 1.0, 12.0};
                }
                InitModule(*filter, rate);
                ApplyParams(*filter, params);
                const auto& c = filter->GetCoefficients();
                // Poles inside the unit circle: |a2| < 1 and |a1| < 1 − a2 (feedback added).
                EXPECT_LT(std::fabs(c.a2), 1.0);
                EXPECT_LT(std::fabs(c.a1), 1.0 - c.a2);
                const std::vector<float> h = ImpulseResponse(*filter, 4096);
                for (float v : h)
                    ASSERT_TRUE(std::isfinite(v));
                EXPECT_LT(std::fabs(h.back()), 1e-6f);
            }
}

TEST(BiquadFilters, RampEndsOnTheTargetDesignAndKeepsTheSignal)
{
    CPeakFilter ramped({1}), direct({1});
    InitModule(ramped, kShelfRate);
    InitModule(direct, kShelfRate);
    ApplyParams(ramped, {500.0, 1.0, -6.0});
    ApplyParams(direct, {2000.0, 2.0, 9.0});

    SBlock block(1, 1, 64);
    for (int i = 0; i < 64; ++i)
        block.in[0][i] = static_cast<float>(std::sin(0.05 * i));
    CRamp ramp(ramped);
    ramp.SetStart({500.0, 1.0, -6.0});
    block.context.variations = &ramp.To({2000.0, 2.0, 9.0}, 64);
    ramped.Process(block.context);
    EXPECT_EQ(ramped.GetCoefficients().b0, direct.GetCoefficients().b0);
    EXPECT_EQ(ramped.GetCoefficients().a1, direct.GetCoefficients().a1);
    EXPECT_EQ(ramped.GetCoefficients().a2, direct.GetCoefficients().a2);
    // No jump: neighbouring outputs of a slow sine stay close throughout the ramp.
    for (int i = 1; i < 64; ++i)
        EXPECT_LT(std::fabs(block.out[0][i] - block.out[0][i - 1]), 0.2f) << i;
}

TEST(BiquadFilters, ChannelsCurvesAndStateHandling)
{
    CHighShelfFilter filter({2});
    // Before any parameter the curves are flat.
    EXPECT_EQ(filter.GetOutputCurvesValues().GetValue(0).Evaluate(1000.0), 1.0);
    EXPECT_EQ(filter.GetOutputCurvesValues().GetValue(2).Evaluate(1000.0), 0.0);
    // Values before Init change nothing.
    ApplyParams(filter, {1000.0, 12.0});
    EXPECT_EQ(filter.GetCoefficients().b0, 0.0);

    CProcessSetup setup;
    setup.resetToDefaults = true;
    setup.inputChannelsCount = 1;
    filter.Init(setup, kShelfRate);
    ApplyParams(filter, {1000.0, 12.0});
    filter.UpdateOutputObjects();
    auto& flags = filter.GetOutputCurvesDirtyFlags();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(flags.GetItem(i).IsDirty());
        flags.GetItem(i).ClearDirty();
    }
    filter.UpdateOutputObjects();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(flags.GetItem(i).IsDirty());
    EXPECT_NEAR(filter.GetOutputCurvesValues().GetValue(0).Evaluate(1000.0), 2.0, 0.01);

    // One input, two outputs: the second output is silence.
    SBlock block(2, 2, 8);
    block.in[0] = {1, 0.5f, 0.25f, 0, 0, 0, 0, 0};
    block.in[1].assign(8, 1.0f);
    block.out[1].assign(8, 7.0f);
    filter.Process(block.context);
    EXPECT_FLOAT_EQ(block.out[0][0], static_cast<float>(filter.GetCoefficients().b0));
    for (float v : block.out[1])
        EXPECT_EQ(v, 0.0f);

    // Reset and a skipped silent block both restart the section.
    for (int way = 0; way < 2; ++way)
    {
        filter.Process(block.context);
        if (way == 0)
            filter.Reset();
        else
        {
            SBlock silent(2, 2, 8);
            EXPECT_FALSE(filter.ProcessIfActive(silent.context));
        }
        filter.Process(block.context);
        EXPECT_FLOAT_EQ(block.out[0][0], static_cast<float>(filter.GetCoefficients().b0)) << way;
    }
}

namespace
{

/** A module of make with the given channels, initialized at kShelfRate and set to params. */
std::unique_ptr<IFilter> StartedBiquad(std::unique_ptr<IFilter> (*make)(int channels), int channels,
                                 const std::vector<double>& params)
{
    auto module = make(channels);
    InitModule(*module, kShelfRate);
    ApplyParams(*module, params);
    return module;
}

} // namespace

// A one-channel module runs its own block loop with the section's memory in registers: sample
// for sample it must give what the frame loop gives a channel of a two-channel module, through
// ramps that redesign on the control grid, a block that ends off the grid and a bad input.
TEST(BiquadFilters, OneChannelBlocksEqualTheFrameLoop)
{
    struct SCase
    {
        const char* name;
        std::unique_ptr<IFilter> (*make)(int channels);
        std::vector<double> from, to;
    };
    const SCase cases[] = {
        {"peak", [](int n) -> std::unique_ptr<IFilter> { return std::make_unique<CPeakFilter>(CPeakFilter::CConfig{n}); },
         {500.0, 1.0, -6.0}, {2000.0, 2.0, 9.0}},
        {"low shelf",
         [](int n) -> std::unique_ptr<IFilter> { return std::make_unique<CLowShelfFilter>(CLowShelfFilter::CConfig{n}); },
         {200.0, 4.0}, {800.0, -10.0}},
        {"high shelf",
         [](int n) -> std::unique_ptr<IFilter> { return std::make_unique<CHighShelfFilter>(CHighShelfFilter::CConfig{n}); },
         {6000.0, -3.0}, {3000.0, 12.0}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto mono = StartedBiquad(c.make, 1, c.from);
        auto stereo = StartedBiquad(c.make, 2, c.from);
        CTwinRamps ramps(*mono, *stereo, c.from);
        const int lengths[] = {100, 64, 37};
        for (int b = 0; b < 3; ++b)
        {
            const int n = lengths[b];
            SBlock one(1, 1, n), two(2, 2, n);
            for (int i = 0; i < n; ++i)
            {
                const auto x = static_cast<float>(std::sin(0.07 * (100 * b + i)) + 0.3 * std::sin(0.9 * i));
                one.in[0][i] = two.in[0][i] = x;
                two.in[1][i] = -x;
            }
            if (b == 1)
                one.in[0][5] = two.in[0][5] = std::numeric_limits<float>::infinity();
            const std::vector<double>& target = b % 2 == 0 ? c.to : c.from;
            ramps.Process(one, two, target, n);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(one.out[0][i], two.out[0][i]) << b << " " << i;
        }
    }
}

// While one value moves alone the others hold still, and a design can reuse what the held values
// gave it: over runs of blocks that move the frequency, the bandwidth or the gain alone, or all
// of them, the one-channel loop still gives the frame loop's samples, and each block ends on the
// design a fresh module makes of the target.
TEST(BiquadFilters, ValuesMovingAloneKeepTheFrameLoopAndTheFreshDesign)
{
    struct SCase
    {
        const char* name;
        std::unique_ptr<IFilter> (*make)(int channels);
        std::vector<std::vector<double>> targets;
    };
    const auto peak = [](int n) -> std::unique_ptr<IFilter> { return std::make_unique<CPeakFilter>(CPeakFilter::CConfig{n}); };
    const auto low = [](int n) -> std::unique_ptr<IFilter> {
        return std::make_unique<CLowShelfFilter>(CLowShelfFilter::CConfig{n});
    };
    const auto high = [](int n) -> std::unique_ptr<IFilter> {
        return std::make_unique<CHighShelfFilter>(CHighShelfFilter::CConfig{n});
    };
    const SCase cases[] = {
        {"peak gain, then frequency, then bandwidth",
         peak,
         {{500.0, 1.0, -6.0}, {500.0, 1.0, 4.5}, {700.0, 1.0, 4.5}, {700.0, 0.3, 4.5}, {700.0, 0.3, 4.5}}},
        {"peak all, then gain back", peak, {{500.0, 1.0, -6.0}, {2500.0, 2.0, 9.0}, {2500.0, 2.0, -3.0}}},
        {"peak frequency past the highest design", peak, {{20000.0, 1.0, 6.0}, {23900.0, 1.0, 6.0}, {23900.0, 1.0, -2.0}}},
        // A frequency that hardly moves must still design from its own sine and cosine.
        {"peak frequency by a thousandth of a hertz", peak, {{1000.0, 1.0, 6.0}, {1000.001, 1.0, 6.0}, {1000.0, 1.0, 6.0}}},
        {"low shelf gain, then frequency", low, {{200.0, 4.0}, {200.0, -7.0}, {350.0, -7.0}, {350.0, 2.0}}},
        {"low shelf frequency by a thousandth of a hertz", low, {{200.0, 4.0}, {200.001, 4.0}}},
        {"high shelf frequency, then gain", high, {{6000.0, -3.0}, {4000.0, -3.0}, {4000.0, 10.0}}},
    };
    // Blocks on and off the control grid, shorter and longer than one of its steps.
    const int lengths[] = {256, 37, 64, 1, 100};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto mono = StartedBiquad(c.make, 1, c.targets[0]);
        auto stereo = StartedBiquad(c.make, 2, c.targets[0]);
        CTwinRamps ramps(*mono, *stereo, c.targets[0]);
        long t = 0;
        for (std::size_t b = 1; b < c.targets.size(); ++b)
            for (int n : lengths)
            {
                SCOPED_TRACE(testing::Message() << "target " << b << ", block of " << n);
                SBlock one(1, 1, n), two(2, 2, n);
                for (int i = 0; i < n; ++i, ++t)
                {
                    const auto x = static_cast<float>(0.6 * std::sin(0.031 * t) + 0.3 * std::sin(0.77 * t));
                    one.in[0][i] = two.in[0][i] = x;
                    two.in[1][i] = 0.5f * x;
                }
                // Each target is reached by the first block, then held by the next ones.
                ramps.Process(one, two, c.targets[b], n);
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ(one.out[0][i], two.out[0][i]) << i;
                auto fresh = StartedBiquad(c.make, 1, c.targets[b]);
                const auto& got = dynamic_cast<CBiquadFilter&>(*mono).GetCoefficients();
                const auto& expected = dynamic_cast<CBiquadFilter&>(*fresh).GetCoefficients();
                ASSERT_EQ(got.b0, expected.b0);
                ASSERT_EQ(got.b1, expected.b1);
                ASSERT_EQ(got.b2, expected.b2);
                ASSERT_EQ(got.a1, expected.a1);
                ASSERT_EQ(got.a2, expected.a2);
            }
    }
}
