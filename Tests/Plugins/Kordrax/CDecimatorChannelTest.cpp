#include "Plugins/Kordrax/CDecimatorChannel.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using PluginsFilters::CDecimatorChannel;

std::vector<double> Decimate(CDecimatorChannel& decimator, const std::vector<double>& input)
{
    std::vector<double> output;
    for (double x : input)
    {
        decimator.Process(x);
        output.push_back(x);
    }
    return output;
}

std::vector<double> Ramp(int n, double from = 1.0)
{
    std::vector<double> values;
    for (int i = 0; i < n; ++i)
        values.push_back(from + i);
    return values;
}

TEST(CDecimatorChannel, HoldsEveryNthSampleAfterTheFirstOnes)
{
    CDecimatorChannel decimator;
    decimator.SetStageCount(1);
    EXPECT_EQ(Decimate(decimator, Ramp(6)), (std::vector<double>{1, 2, 2, 4, 4, 6}));

    for (int stages = 2; stages <= 8; ++stages)
    {
        SCOPED_TRACE(stages);
        CDecimatorChannel d;
        d.SetStageCount(stages);
        const int period = 1 << stages;
        const std::vector<double> out = Decimate(d, Ramp(3 * period));
        for (int i = 0; i < period - 1; ++i)
            ASSERT_EQ(out[i], i + 1.0); // passes unchanged until the first value comes back up
        for (int i = period - 1; i < 3 * period; ++i)
            ASSERT_EQ(out[i], static_cast<double>((i + 1) / period * period)) << i;
    }
}

TEST(CDecimatorChannel, NoneIsANoOpWhateverTheAntiAliasing)
{
    CDecimatorChannel decimator;
    decimator.SetAntiAlias(6);
    EXPECT_EQ(Decimate(decimator, Ramp(10)), Ramp(10));
}

TEST(CDecimatorChannel, AntiAliasingFiltersWithTheSameTiming)
{
    for (int stages : {1, 3, 8})
    {
        SCOPED_TRACE(stages);
        CDecimatorChannel decimator;
        decimator.SetStageCount(stages);
        decimator.SetAntiAlias(3);
        // A constant settles to itself through every halving and its interpolator (the deepest
        // stage needs some hundred samples at its own rate).
        const std::size_t n = static_cast<std::size_t>(200) << stages;
        std::vector<double> out = Decimate(decimator, std::vector<double>(n, 0.5));
        EXPECT_NEAR(out.back(), 0.5, 1e-6);
        // An alternating signal at half the rate is removed.
        decimator.Reset();
        std::vector<double> alternating;
        for (std::size_t i = 0; i < n; ++i)
            alternating.push_back(i % 2 == 0 ? 1.0 : -1.0);
        out = Decimate(decimator, alternating);
        EXPECT_NEAR(out.back(), 0.0, 1e-3);
    }
    CDecimatorChannel plain;
    plain.SetStageCount(3);
    EXPECT_EQ(Decimate(plain, std::vector<double>(64, 0.5)).back(), 0.5);
}

TEST(CDecimatorChannel, ChangingTheStageCountNeverReadsStaleValues)
{
    CDecimatorChannel decimator;
    decimator.SetStageCount(3);
    (void)Decimate(decimator, Ramp(13)); // mid-way through a period of 8
    decimator.SetStageCount(1);
    (void)Decimate(decimator, Ramp(5, 100.0));
    decimator.SetStageCount(3);
    // Only values given after the change may come out; the deeper stages start their period anew.
    for (double x : Decimate(decimator, Ramp(40, 1000.0)))
        EXPECT_TRUE(x >= 100.0) << x;

    CDecimatorChannel large;
    large.SetStageCount(8);
    for (double x : Decimate(large, std::vector<double>(1000, -0.25)))
        ASSERT_EQ(x, -0.25);
}

} // namespace
