#include "Plugins/Kordrax/COversamplingFilterBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <iterator>
#include <limits>
#include <numbers>
#include <vector>

namespace
{

using namespace PluginsFilters;

/** A bank as the core designs it: stages of order 3, steep family. */
COversamplingFilterBank MakeBank(int channels, int stages)
{
    COversamplingFilterBank bank(channels, 2);
    bank.Setup(channels, 2);
    bank.SetStageCount(stages);
    for (int s = 0; s < stages; ++s)
    {
        bank.GetStage(s).up.Design(3, true);
        bank.GetStage(s).down.Design(3, true);
    }
    return bank;
}

/** gain · (A(z²) + z⁻¹·B(z²)) of a designed filter at a frequency normalised to its own rate. */
double AnalyticMagnitude(const CPolyphaseHalfbandFilter& filter, double normalised)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * normalised);
    const std::complex<double> z2 = z1 * z1;
    auto chain = [&](const CPolyphaseHalfbandFilter::CCoefficients& coefficients) {
        std::complex<double> h = 1.0;
        for (int k = 0; k < coefficients.GetCount(); ++k)
            h *= (coefficients[k] + z2) / (1.0 + coefficients[k] * z2);
        return h;
    };
    return std::abs(filter.GetOutputGain() *
                    (chain(filter.GetCoefficientsA()) + z1 * chain(filter.GetCoefficientsB())));
}

double Dft(const std::vector<double>& x, std::size_t from, double normalised)
{
    std::complex<double> sum = 0.0;
    for (std::size_t n = from; n < x.size(); ++n)
        sum += x[n] * std::polar(1.0, -2.0 * std::numbers::pi * normalised * static_cast<double>(n));
    return 2.0 * std::abs(sum) / static_cast<double>(x.size() - from);
}

double dB(double ratio)
{
    return 20.0 * std::log10(ratio);
}

TEST(COversamplingFilterBank, KeepsASinesLevelAndAttenuatesItsImages)
{
    const double rate = 48000.0;
    const double f = 1000.0;
    for (int depth : {1, 2})
    {
        SCOPED_TRACE(depth);
        COversamplingFilterBank bank = MakeBank(1, depth);
        const int factor = 1 << depth;
        std::vector<double> in, out, inner;
        for (int n = 0; n < 4800 * 3; ++n)
        {
            double x = std::sin(2.0 * std::numbers::pi * f * n / rate);
            in.push_back(x);
            bank.Process(x, 0, depth, [&](double& v) noexcept { inner.push_back(v); });
            out.push_back(x);
        }
        // Whole periods of the sine and of its images after a settling time.
        const std::size_t settle = 4800;
        EXPECT_NEAR(dB(Dft(out, settle, f / rate) / Dft(in, settle, f / rate)), 0.0, 0.1);

        const double fastRate = rate * factor;
        const double signal = Dft(inner, settle * factor, f / fastRate);
        EXPECT_NEAR(dB(signal), 0.0, 0.1);
        // Images of the zero-stuffing: rate − f at the first stage, and 2·rate ± f at the second.
        std::vector<double> images = {rate - f};
        if (depth == 2)
            images.insert(images.end(), {2 * rate - f, 2 * rate + f});
        for (double image : images)
        {
            SCOPED_TRACE(image);
            // What the interpolators' designs imply: each stage's up filter at its own rate, relative
            // to its passband (the stuffed zero halves what its gain of 2 restores).
            double expected = 1.0;
            for (int s = depth - 1, stageRate = 2; s >= 0; --s, stageRate *= 2)
            {
                const CPolyphaseHalfbandFilter& up = bank.GetStage(s).up;
                expected *= AnalyticMagnitude(up, image / (rate * stageRate)) / AnalyticMagnitude(up, 0.0);
            }
            const double measured = Dft(inner, settle * factor, image / fastRate) / signal;
            EXPECT_LT(dB(expected), -60.0);
            EXPECT_NEAR(dB(measured), dB(expected), 1.0);
        }
    }
}

TEST(COversamplingFilterBank, DesignsFromTheTables)
{
    CPolyphaseHalfbandFilter filter(1, 6);
    CPolyphaseHalfbandFilter reference(1, 6);
    const struct
    {
        int order;
        bool steep;
        int expectedOrder;
    } cases[] = {{7, true, 4}, {12, false, 4}, {0, false, 4}, {0, true, 0}, {6, true, 6}, {2, false, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.order << (c.steep ? " steep" : " gentle"));
        filter.Design(c.order, c.steep);
        reference.Design(c.expectedOrder, c.steep);
        ASSERT_EQ(filter.GetCoefficientsA().GetCount(), c.expectedOrder);
        ASSERT_EQ(filter.GetCoefficientsB().GetCount(), c.expectedOrder);
        for (int k = 0; k < c.expectedOrder; ++k)
        {
            EXPECT_EQ(filter.GetCoefficientsA()[k], reference.GetCoefficientsA()[k]);
            EXPECT_EQ(filter.GetCoefficientsB()[k], reference.GetCoefficientsB()[k]);
        }
    }
    filter.Design(1, true);
    reference.Design(1, false);
    EXPECT_EQ(filter.GetCoefficientsA()[0], reference.GetCoefficientsA()[0]);
    EXPECT_EQ(filter.GetCoefficientsB()[0], reference.GetCoefficientsB()[0]);

    // Every design is a halfband: gain 1 at DC and half power at a quarter of its rate.
    for (bool steep : {false, true})
        for (int order = 1; order <= 6; ++order)
        {
            SCOPED_TRACE(testing::Message() << order << steep);
            filter.Design(order, steep);
            EXPECT_NEAR(AnalyticMagnitude(filter, 0.0), 1.0, 1e-12);
            EXPECT_NEAR(dB(AnalyticMagnitude(filter, 0.25)), -3.0103, 1e-3);
        }
}

TEST(COversamplingFilterBank, PassesConstantsAndSilenceExactly)
{
    for (int depth : {0, 1, 2})
    {
        SCOPED_TRACE(depth);
        COversamplingFilterBank bank = MakeBank(1, depth);
        int innerCalls = 0;
        double x = 0.0;
        for (int n = 0; n < 2000; ++n)
        {
            x = 0.6;
            bank.Process(x, 0, depth, [&](double&) noexcept { ++innerCalls; });
        }
        EXPECT_EQ(innerCalls, 2000 << depth);
        EXPECT_NEAR(x, 0.6, 1e-9); // unity DC gain of each up/down pair

        // Once the input stops, the states decay to exact zeros, never through denormals.
        for (int n = 0; n < 100000; ++n)
        {
            x = 0.0;
            bank.ProcessDry(x, 0, depth);
        }
        EXPECT_EQ(x, 0.0);
        for (int s = 0; s < depth; ++s)
            for (CPolyphaseHalfbandFilter* filter : {&bank.GetStage(s).up, &bank.GetStage(s).down})
            {
                const auto& state = filter->GetChannelState(0);
                EXPECT_EQ(state.delayedB, 0.0);
                for (int k = 0; k < state.sectionsA.GetCount(); ++k)
                    EXPECT_EQ(state.sectionsA[k].y0, 0.0);
            }
    }
}

TEST(COversamplingFilterBank, StagesKeepTheirStateOutsideTheActiveRangeAndChannelsStayApart)
{
    COversamplingFilterBank bank = MakeBank(2, 2);
    for (double x : {0.9, -0.4, 0.2, 0.7})
        bank.ProcessDry(x, 1, 2);
    const double kept = bank.GetStage(1).up.GetChannelState(1).sectionsA[0].y1;
    ASSERT_NE(kept, 0.0);
    for (int s = 0; s < 2; ++s)
        EXPECT_EQ(bank.GetStage(s).up.GetChannelState(0).sectionsA[0].y1, 0.0); // channel 0 untouched

    bank.SetStageCount(1);
    EXPECT_EQ(bank.GetStageCount(), 1);
    bank.SetStageCount(5); // no further stage was built
    EXPECT_EQ(bank.GetStageCount(), 2);
    EXPECT_EQ(bank.GetStage(1).up.GetChannelState(1).sectionsA[0].y1, kept);
    EXPECT_TRUE(bank.GetStage(1).up.IsSteep());
}

/** The bank's run written out as the filters' sample-by-sample form: up on x and on a stuffed
    zero, the same on both at one stage less, down on both, keeping the first. */
template <class Inner>
void ProcessBySample(COversamplingFilterBank& bank, double& x, int depth, Inner& inner)
{
    if (depth == 0)
    {
        inner(x);
        return;
    }
    COversamplingStage& stage = bank.GetStage(depth - 1);
    double u[2] = {x, 0.0};
    for (double& v : u)
        stage.up.Process(stage.up.GetChannelState(0), v);
    for (double& v : u)
        ProcessBySample(bank, v, depth - 1, inner);
    for (double& v : u)
        stage.down.Process(stage.down.GetChannelState(0), v);
    x = u[0];
}

/** An input after x that makes the first section of path A of filter, from a zeroed state,
    give an output the flush changes: (v − y1)·a + x cancels down to below 2^-1021. */
double CancellingInput(const CPolyphaseHalfbandFilter& filter, double x)
{
    const double a = filter.GetCoefficientsA()[0];
    const double y1 = (x - 0.0) * a + 0.0;
    const double start = y1 - x / a;
    double up = start;
    double down = start;
    for (int step = 0; step < 64; ++step)
    {
        for (const double v : {up, down})
        {
            const double y = (v - y1) * a + x;
            if (y != 0.0 && std::fabs(y) < 0x1p-1021)
                return v;
        }
        up = std::nextafter(up, 1.0);
        down = std::nextafter(down, -1.0);
    }
    ADD_FAILURE() << "no cancelling input";
    return 0.0;
}

TEST(COversamplingFilterBank, GivesTheSampleBySampleFormsBitsThroughTheFlushRange)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A loud start that decays through the flush range, runs of +0 and -0, values on both sides of
    // 2^-1021 and 2^-968, subnormals, and at the end infinities and NaN.
    std::vector<double> input;
    for (int n = 0; n < 3000; ++n)
        input.push_back(n < 40 ? std::sin(0.9 * n) : 0.0);
    input.insert(input.end(), {-0.0, -0.0, -0.0, 0.0, -0.0, -0.0});
    for (int n = 0; n < 200; ++n)
    {
        const double around[] = {
            0x1p-1021, 0x1.0000000000001p-1021, 0x1.fffffffffffffp-1022, 0x1p-968, 0x1p-1022, 4e-320, -0.0, -0.0, 0.0,
            -0x1p-1021};
        input.push_back((n % 3 == 0 ? -1.0 : 1.0) * around[n % std::size(around)]);
    }
    input.insert(input.end(), {-0.0, -0.0, -0.0, 0.0, -0.0, 1e-300, -1e-300, 0.5, -0.0, -0.0});
    input.insert(input.end(), {1e308, -1e308, 1e308, 0.25, inf, 0.5, -inf, 0.0, nan, 0.3, 0.0});

    // Bits, signed zeros included; a NaN's sign and payload follow the order the compiler gives
    // the operands of + and ×, which neither form fixes.
    const auto same = [](double a, double b) {
        return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof(double)) == 0;
    };
    // After a pair the sample-by-sample form holds the even phase in x1, y1, except for path B
    // of a decimator, which keeps the odd phase the pair form runs on in x0, y0.
    const auto sameStates = [&](COversamplingFilterBank& bank, COversamplingFilterBank& bySample, int depth) {
        for (int s = 0; s < depth; ++s)
            for (const bool up : {true, false})
            {
                const auto& pairs = (up ? bank.GetStage(s).up : bank.GetStage(s).down).GetChannelState(0);
                const auto& samples = (up ? bySample.GetStage(s).up : bySample.GetStage(s).down).GetChannelState(0);
                for (int k = 0; k < pairs.sectionsA.GetCount(); ++k)
                {
                    const auto& pa = pairs.sectionsA[k];
                    const auto& sa = samples.sectionsA[k];
                    const auto& pb = pairs.sectionsB[k];
                    const auto& sb = samples.sectionsB[k];
                    if (!same(pa.x1, sa.x1) || !same(pa.y1, sa.y1) || !same(pb.x1, up ? sb.x1 : sb.x0) ||
                        !same(pb.y1, up ? sb.y1 : sb.y0))
                        return testing::AssertionFailure()
                               << "stage " << s << (up ? " up" : " down") << " section " << k;
                }
            }
        return testing::AssertionSuccess();
    };
    const struct
    {
        int orders[2];
        bool steep;
    } designs[] = {{{3, 3}, true}, {{6, 6}, false}, {{1, 1}, false}, {{2, 4}, true}, {{0, 0}, true}};
    for (const auto& design : designs)
        for (int depth : {1, 2})
        {
            SCOPED_TRACE(testing::Message() << design.orders[0] << "/" << design.orders[1] << " depth " << depth);
            COversamplingFilterBank bank(1, 2);
            for (int s = 0; s < 2; ++s)
                for (CPolyphaseHalfbandFilter* filter : {&bank.GetStage(s).up, &bank.GetStage(s).down})
                    filter->Design(design.orders[s], design.steep);
            COversamplingFilterBank bySample = bank;
            std::vector<double> signal = input;
            if (design.orders[depth - 1] > 0)
            {
                // A first input below 2^-968 in magnitude, and one whose sum with it cancels.
                const double x = 0x1p-990;
                signal.insert(signal.begin(), {x, CancellingInput(bank.GetStage(depth - 1).up, x)});
            }
            // What the inner operation sees counts too: a shaper may tell -0 from +0.
            std::vector<double> seen, seenBySample;
            auto inner = [&](double& v) noexcept {
                seen.push_back(v);
                v = v * 0.9;
            };
            auto innerBySample = [&](double& v) noexcept {
                seenBySample.push_back(v);
                v = v * 0.9;
            };
            for (std::size_t n = 0; n < signal.size(); ++n)
            {
                double x = signal[n];
                double expected = signal[n];
                bank.Process(x, 0, depth, inner);
                ProcessBySample(bySample, expected, depth, innerBySample);
                ASSERT_EQ(seen.size(), seenBySample.size());
                for (std::size_t i = 0; i < seen.size(); ++i)
                    ASSERT_TRUE(same(seen[i], seenBySample[i])) << "inner at " << n << ": " << seen[i];
                seen.clear();
                seenBySample.clear();
                ASSERT_TRUE(same(x, expected)) << "at " << n << ": " << x << " against " << expected;
                ASSERT_TRUE(sameStates(bank, bySample, depth)) << "at " << n;
            }
        }
}

} // namespace

TEST(CPolyphaseHalfbandFilter, PairsGiveTheSampleBySampleFormsBitsAtHalfTheWork)
{
    // Loud, tiny, denormal, signed-zero and non-finite inputs through every design of both
    // families, at the up filter's gain and the down filter's.
    std::vector<double> input;
    for (int n = 0; n < 400; ++n)
        input.push_back(std::sin(0.37 * n) * (n % 50 < 25 ? 1.5 : 1e-300));
    const double specials[] = {-0.0,
                               4e-320,
                               -1e308,
                               1e308,
                               std::numeric_limits<double>::infinity(),
                               0.25,
                               std::numeric_limits<double>::quiet_NaN(),
                               0.5,
                               0.0,
                               0.0};
    input.insert(input.end(), std::begin(specials), std::end(specials));
    const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof(double)) == 0; };
    for (const bool steep : {false, true})
        for (int order = 1; order <= CPolyphaseHalfbandFilter::kMaxOrder; ++order)
            for (const double gain : {1.0, 0.5})
            {
                CPolyphaseHalfbandFilter bySample(1, order), byPair(1, order);
                for (CPolyphaseHalfbandFilter* filter : {&bySample, &byPair})
                {
                    filter->Design(order, steep);
                    filter->SetOutputGain(gain);
                }
                CPolyphaseHalfbandFilter upBySample = bySample, upByPair = byPair;
                for (std::size_t n = 0; n + 1 < input.size(); n += 2)
                {
                    double first = input[n], second = 0.0, pairFirst = 0.0, pairSecond = 0.0;
                    upBySample.Process(upBySample.GetChannelState(0), first);
                    upBySample.Process(upBySample.GetChannelState(0), second);
                    upByPair.Interpolate(upByPair.GetChannelState(0), input[n], pairFirst, pairSecond);
                    ASSERT_TRUE(same(first, pairFirst) && same(second, pairSecond)) << order << " at " << n;

                    double kept = input[n], dropped = input[n + 1];
                    bySample.Process(bySample.GetChannelState(0), kept);
                    bySample.Process(bySample.GetChannelState(0), dropped);
                    const double decimated = byPair.Decimate(byPair.GetChannelState(0), input[n], input[n + 1]);
                    ASSERT_TRUE(same(kept, decimated)) << order << " at " << n;
                }
            }
}
