/*
 * Drives a CCaptureParamAnimation by hand: a value written to the animation travels to the
 * connected parameter in steps, one for each firing of the timer. Time comes from SManualClock, so
 * elapsed milliseconds are exactly what a test advances. The tests follow a write through to its
 * last step, then interrupt it by a direct write to the parameter, by disabling and by
 * disconnecting. They also check that a capture gesture forwarded to the parameter ends in each
 * case tried.
 */
#include "Velmor/DataModel/Objects/Params/CCaptureParamAnimation.h"

#include "Common/Velmor/DataModel/LinkTestObjects.h"
#include "Common/Velmor/DataModel/Objects/ModelTestObjects.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Velmor;
using namespace Velmor::DataModel;
using namespace Velmor::DataModel::Objects;
using Velmor::DataModel::Testing::CCallback;
using Velmor::DataModel::Testing::CManualTimer;
using Velmor::DataModel::Testing::CTestParam;
using Velmor::DataModel::Testing::SManualClock;

namespace
{
// The clock has to move before the timer fires, because the tick works out its step from the time
// elapsed by then.
void AdvanceAndFire(CManualTimer& timer, double ms)
{
    SManualClock::Advance(ms);
    timer.Fire();
}
} // namespace

TEST(CCaptureParamAnimation, WrittenValueReachesTheParameterOverTheDuration)
{
    CManualTimer timer;
    CTestParam param(0.0, 1.0, 0.0);
    std::vector<double> seen;
    CCallback record([&] { seen.push_back(param.GetValue()); });
    param.GetValueChangedEventProvider()->AddListener(record);
    CCaptureParamAnimation animation(&timer, &param);
    animation.SetTickSource(&SManualClock::Now);
    EXPECT_EQ(animation.GetInfo().GetMaxValue(), 1.0);

    // The animation reports the target at once, while the parameter stays at 0 until the first
    // tick.
    animation.SetValue(1.0);
    EXPECT_EQ(animation.GetValue(), 1.0);
    EXPECT_EQ(param.GetValue(), 0.0);
    for (int i = 0; i < 5; ++i)
        AdvanceAndFire(timer, 50.0);
    ASSERT_EQ(seen.size(), 5u);
    // Five ticks of 50 ms cover the whole duration, so the first one stands at 50 / 250 = 0.2 of
    // the way from 0 to 1.
    EXPECT_NEAR(seen[0], 0.2, 1e-9);
    EXPECT_EQ(seen.back(), 1.0);
    EXPECT_FALSE(animation.IsAnimating());
    EXPECT_EQ(animation.GetValue(), 1.0);
}

TEST(CCaptureParamAnimation, ChangesMadeToTheParameterShowAtOnceWithoutAnimating)
{
    CManualTimer timer;
    CTestParam param(0.0, 1.0, 0.0);
    CCaptureParamAnimation animation(&timer, &param);
    animation.SetTickSource(&SManualClock::Now);

    animation.SetValue(1.0);
    AdvanceAndFire(timer, 50.0);
    // A write from outside wins over the running animation and cancels it.
    param.SetValue(0.4);
    EXPECT_EQ(animation.GetValue(), 0.4);
    EXPECT_FALSE(animation.IsAnimating());
    // Long enough for the cancelled animation to have finished; a leftover step would pull the
    // value away from 0.4.
    AdvanceAndFire(timer, 250.0);
    EXPECT_EQ(param.GetValue(), 0.4);

    param.GetInfoObject().SetMaxValue(2.0);
    EXPECT_EQ(animation.GetInfo().GetMaxValue(), 2.0);
}

TEST(CCaptureParamAnimation, DisablingJumpsToTheTarget)
{
    CManualTimer timer;
    CTestParam param(0.0, 1.0, 0.0);
    CCaptureParamAnimation animation(&timer, &param);
    animation.SetTickSource(&SManualClock::Now);
    CCallback enabled;
    animation.GetEnabledChangedEventProvider()->AddListener(enabled);

    animation.SetValue(1.0);
    AdvanceAndFire(timer, 50.0);
    animation.SetEnabled(false);
    EXPECT_EQ(param.GetValue(), 1.0);
    EXPECT_EQ(enabled.count, 1);
    // While disabled, a write passes straight through without a tick.
    animation.SetValue(0.5);
    EXPECT_EQ(param.GetValue(), 0.5);
    // The callback is declared after the animation and so is destroyed first; it leaves the
    // listener list while both still exist.
    animation.GetEnabledChangedEventProvider()->PurgeListener(&enabled);
}

TEST(CCaptureParamAnimation, EveryForwardedGestureEnds)
{
    CManualTimer timer;
    CTestParam param(0.0, 0.5, 0.0);
    CCaptureParamAnimation animation(&timer, &param);
    animation.SetTickSource(&SManualClock::Now);
    {
        SCOPED_TRACE("ends after the last step even when the parameter clamps the target");
        animation.BeginCapture();
        // The target 1.0 lies above the maximum 0.5, so the parameter can never hold it and the
        // end of the gesture must not wait for the two to be equal.
        animation.SetValue(1.0);
        animation.EndCapture();
        // EndCapture has been called already, but the parameter's gesture is held open until the
        // animation's last step.
        EXPECT_TRUE(param.IsCapturing());
        for (int i = 0; i < 5; ++i)
            AdvanceAndFire(timer, 50.0);
        EXPECT_EQ(param.GetValue(), 0.5);
        EXPECT_FALSE(param.IsCapturing());
    }
    {
        SCOPED_TRACE("ends when disconnected during the animation");
        animation.BeginCapture();
        animation.SetValue(0.0);
        animation.EndCapture();
        AdvanceAndFire(timer, 50.0);
        EXPECT_TRUE(param.IsCapturing());
        animation.Disconnect();
        EXPECT_FALSE(param.IsCapturing());
        AdvanceAndFire(timer, 250.0);
        EXPECT_EQ(animation.GetConnectedParam(), nullptr);
    }
}
