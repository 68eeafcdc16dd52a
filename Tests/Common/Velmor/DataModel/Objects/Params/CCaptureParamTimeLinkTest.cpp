/*
 * Checks a link that moves its destination towards the source's value over a set duration, with
 * the clock and timer driven by hand. One test follows a forwarded gesture whose target the
 * destination cannot reach, the other the lower bound on the refresh time.
 */
#include "Velmor/DataModel/Objects/Params/CCaptureParamTimeLink.h"

#include "Common/Velmor/DataModel/LinkTestObjects.h"
#include "Common/Velmor/DataModel/Objects/ModelTestObjects.h"

#include <gtest/gtest.h>

using namespace Velmor::DataModel;
using namespace Velmor::DataModel::Objects;
using Velmor::DataModel::Testing::CManualTimer;
using Velmor::DataModel::Testing::CTestParam;
using Velmor::DataModel::Testing::SManualClock;

TEST(CCaptureParamTimeLink, ClampedTargetStillEndsTheForwardedGesture)
{
    CManualTimer timer;
    CTestParam source(0.0, 10.0, 0.0);
    CTestParam destination(0.0, 4.0, 0.0);
    CCaptureParamTimeLink link(&timer, &source, &destination);
    link.SetTickSource(&SManualClock::Now);
    link.SetDuration(100);
    link.SetEnabled(true);

    source.BeginCapture();
    source.SetValue(8.0);
    // The source's gesture is over before the first tick, but the destination's must last as long
    // as the movement.
    source.EndCapture();
    SManualClock::Advance(50.0);
    timer.Fire();
    EXPECT_DOUBLE_EQ(destination.GetValue(), 4.0); // halfway to 8, which is the top of its range
    EXPECT_TRUE(destination.IsCapturing());
    // The second half of the 100 ms leaves the value at 4, so the gesture has to end on elapsed
    // time and not on a value change.
    SManualClock::Advance(50.0);
    timer.Fire();
    EXPECT_EQ(destination.GetValue(), 4.0);
    EXPECT_FALSE(destination.IsCapturing());
    EXPECT_FALSE(link.IsAnimating());
}

TEST(CCaptureParamTimeLink, RefreshTimesBelowOneMillisecondCountAsOne)
{
    CManualTimer timer;
    CTestParam source(0.0, 10.0, 0.0);
    CTestParam destination(0.0, 10.0, 0.0);
    CCaptureParamTimeLink link(&timer, &source, &destination);
    for (const int asked : {0, -20})
    {
        link.SetRefreshTime(asked);
        EXPECT_EQ(link.GetRefreshTime(), 1) << asked;
        // The corrected period has to reach the timer as well as the getter.
        EXPECT_EQ(timer.period, 1) << asked;
    }
}
