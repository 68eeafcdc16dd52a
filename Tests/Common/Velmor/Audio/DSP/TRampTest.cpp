#include "Velmor/Audio/DSP/TRamp.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Velmor::Audio::DSP;

namespace
{

// A sum, a factor and a sum again, so that a shape applied at the wrong index shows.
using CMixedRamp = TRamp<double, 3, GeometricAt(1)>;

} // namespace

TEST(TRamp, EachParameterMovesByItsOwnShape)
{
    CMixedRamp ramp({10.0, 2.0, -1.0});
    ramp.Set(1, 0, 0.5);
    ramp.Set(1, 1, 2.0);
    ramp.Set(1, 2, -0.25);
    for (int i = 0; i < 8; ++i)
        ramp.Step(1);
    EXPECT_EQ(ramp[0], 14.0);
    EXPECT_EQ(ramp[1], 512.0);
    EXPECT_EQ(ramp[2], -3.0);
}

TEST(TRamp, ASecondSlotBendsTheRamp)
{
    // Per sample the second slot moves the first, then the first moves the value.
    CMixedRamp ramp({0.0, 1.0, 0.0});
    ramp.Set(1, 0, 1.0);
    ramp.Set(2, 0, 1.0);
    ramp.Set(1, 1, 1.0);
    ramp.Set(2, 1, 2.0);
    for (int i = 0; i < 4; ++i)
    {
        ramp.Step(2);
        ramp.Step(1);
    }
    EXPECT_EQ(ramp[0], 2.0 + 3.0 + 4.0 + 5.0);
    EXPECT_EQ(ramp[1], 2.0 * 4.0 * 8.0 * 16.0);
    EXPECT_EQ(ramp[2], 0.0);
}

TEST(TRamp, StartsNeutralAndIgnoresSlotsItDoesNotHave)
{
    CMixedRamp ramp;
    EXPECT_EQ(ramp[0], 0.0);
    EXPECT_EQ(ramp[1], 1.0);
    EXPECT_TRUE(ramp.IsSteady(2));
    for (const int slot : {-1, 0, 3})
        ramp.Step(slot);
    for (const int slot : {-1, 3})
        ramp.Set(slot, 0, 5.0);
    ramp.Set(0, -1, 5.0);
    ramp.Set(0, 3, 5.0);
    EXPECT_EQ(ramp[0], 0.0);
    EXPECT_EQ(ramp[1], 1.0);
    EXPECT_EQ(ramp[2], 0.0);
    EXPECT_TRUE(ramp.IsSteady(5));
}

TEST(TRamp, IsSteadyOnlyWhileNoIncrementInUseMovesAValue)
{
    struct SCase
    {
        int slot;
        int index;
        double increment;
        bool steadyOverOne;
        bool steadyOverTwo;
    };
    const SCase cases[] = {
        {1, 0, 0.0, true, true},                                // a sum of 0
        {1, 1, 1.0, true, true},                                // a factor of 1
        {1, 1, 0.0, false, false},                              // a factor of 0 is not neutral
        {1, 2, 1e-300, false, false}, {2, 0, 0.5, true, false}, // the second slot only counts when stepped
        {2, 1, -1.0, true, false},
    };
    for (const SCase& c : cases)
    {
        CMixedRamp ramp;
        ramp.Set(c.slot, c.index, c.increment);
        EXPECT_TRUE(ramp.IsSteady(0));
        EXPECT_EQ(ramp.IsSteady(1), c.steadyOverOne) << c.slot << "/" << c.index;
        EXPECT_EQ(ramp.IsSteady(2), c.steadyOverTwo) << c.slot << "/" << c.index;
    }
}

TEST(TRamp, AFloatGainFollowsItsDecibelLine)
{
    // -6 dB over 256 samples as a per-sample factor, as a gain ramps within a block.
    TRamp<float, 1, GeometricAt(0)> gain;
    gain.Set(1, 0, static_cast<float>(std::pow(10.0, -6.0 / 20.0 / 256.0)));
    for (int i = 0; i < 256; ++i)
        gain.Step(1);
    EXPECT_NEAR(20.0 * std::log10(gain[0]), -6.0, 1e-4);
}
