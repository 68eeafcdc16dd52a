#include "Velmor/Audio/DSP/Filters/Detail/CachedFromdB.h"

#include "Velmor/Math/FunctionsLibrary.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

using Velmor::Audio::DSP::Filters::Detail::CCachedFromdB;
using Velmor::Math::FunctionsLibrary;

// Every answer has the bits FromdB gives, whether the argument repeats, comes back after another,
// differs only in its last bit or its sign (zeros of both signs), or is not a number.
TEST(CCachedFromdB, AnswersFromdBBitForBitThroughRepeatsAndChanges)
{
    const double next = std::nextafter(0.0078125, 1.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double sequence[] = {0.0078125, 0.0078125, next,  0.0078125, -0.0078125, -0.0078125, 0.0,
                               -0.0,      -0.0,      0.0,   nan,       nan,        1e300,      -1e300,
                               -1e300,    6.0,       -6.0,  6.0};
    CCachedFromdB cached;
    for (const double dB : sequence)
    {
        SCOPED_TRACE(dB);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(cached(dB)), std::bit_cast<std::uint64_t>(FunctionsLibrary::FromdB(dB)));
    }
}
