#include "Plugins/Kordrax/Detail/EnvelopePower.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

using PluginsFilters::Detail::EnvelopeExp2;
using PluginsFilters::Detail::EnvelopeLog2;

double Power(double base, double exponent)
{
    return EnvelopeExp2(exponent * EnvelopeLog2(base));
}

} // namespace

// Mantissas across their range, each table piece's edges among them, over the exponents the
// envelope's shapes take: from 2^-60 to 2^60 the halves' power is within 3e-14 of pow. Beyond,
// down to the smallest normal base, the rounding of the exponent e · log2(b) adds its share.
TEST(EnvelopePower, TheHalvesMakePowToWithin3e14)
{
    const auto error = [](double b, double e) {
        const double exact = std::pow(b, e);
        // Below the normal range a result's own rounding is coarse: taken against the smallest
        // normal number there.
        return std::fabs(Power(b, e) - exact) / std::max(exact, std::numeric_limits<double>::min());
    };
    const double exponents[] = {0.0, 0.013, 0.37, 0.5, 0.95, 1.0, 1.05, 1.5, 1.999, 2.0};
    double worst = 0.0, worstFar = 0.0;
    for (int i = 0; i <= 8192; ++i)
        for (const double e : exponents)
        {
            const double mantissa = 0.6875 + 0.6875 * i / 8192.0;
            for (int magnitude = -60; magnitude <= 60; magnitude += 7)
                worst = std::max(worst, error(std::ldexp(mantissa, magnitude), e));
            for (const int magnitude : {-1021, -700, -400, 127})
            {
                const double b = std::ldexp(mantissa, magnitude);
                worstFar = std::max(worstFar, error(b, e) / (1.0 + std::fabs(e * std::log2(b))));
            }
        }
    EXPECT_LT(worst, 3e-14);
    EXPECT_LT(worstFar, 3e-16);
    // Exact where the parts are: 1 for a power of 0, powers of two of whole exponents.
    EXPECT_EQ(Power(0.37, 0.0), 1.0);
    EXPECT_EQ(EnvelopeExp2(3.0), 8.0);
    EXPECT_EQ(EnvelopeExp2(-999.0), std::ldexp(1.0, -999));
}

// Results that would leave the normal range are the library's own, the smallest normal base's
// squares and the largest's included.
TEST(EnvelopePower, OutOfTheNormalRangeIsTheLibrarys)
{
    for (const double y : {-1000.0, -1075.5, -2044.0, 1000.0, 1100.0, std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()})
        EXPECT_EQ(EnvelopeExp2(y), std::exp2(y)) << y;
    EXPECT_TRUE(std::isnan(EnvelopeExp2(std::numeric_limits<double>::quiet_NaN())));
    const double smallest = std::numeric_limits<double>::min();
    EXPECT_EQ(Power(smallest, 2.0), std::exp2(2.0 * EnvelopeLog2(smallest)));
    EXPECT_NEAR(EnvelopeLog2(smallest), -1022.0, 1e-12);
    EXPECT_NEAR(EnvelopeLog2(std::numeric_limits<double>::max()), 1024.0, 1e-12);
}
