/*
 * Checks a surface that records a curve over time: each timer tick adds the current curve to a
 * history, which the surface shows with time as x. The curve's x axis becomes the surface's y axis
 * and its y axis becomes z. Timer and clock are both moved by hand, so a test must advance the
 * clock before firing the timer to give each record its own time.
 */
#include "Velmor/DataModel/Objects/Curves/CCaptureSurfaceFromCurveOverTime.h"

#include "Common/Velmor/DataModel/LinkTestObjects.h"
#include "Common/Velmor/DataModel/Objects/ModelTestObjects.h"
#include "Velmor/Math/CConstantFunction.h"

#include <gtest/gtest.h>

using namespace Velmor;
using namespace Velmor::DataModel;
using namespace Velmor::DataModel::Objects;
using Velmor::DataModel::Testing::CManualTimer;
using Velmor::DataModel::Testing::CTestCurve;
using Velmor::DataModel::Testing::MakeRealInfo;
using Velmor::DataModel::Testing::SManualClock;

TEST(CCaptureSurfaceFromCurveOverTime, AxesFollowTheSourceCurve)
{
    CManualTimer timer;
    CTestCurve curve;
    curve.GetInfoObject().SetXInfo(MakeRealInfo(20.0, 20000.0, 1000.0, "Hz"));
    curve.GetInfoObject().SetYInfo(MakeRealInfo(-24.0, 24.0, 0.0, "dB"));
    CCaptureSurfaceFromCurveOverTime surface(&curve, &timer);
    EXPECT_EQ(timer.period, 100);
    // The time axis covers 10 s, which at one record per 100 ms makes 100 records; 128 is the next
    // power of two.
    EXPECT_EQ(surface.GetHistory().GetRingSize(), 128);
    EXPECT_EQ(surface.GetInfo().GetXInfo().GetMinValue(), -10.0);
    EXPECT_EQ(surface.GetInfo().GetYInfo().GetMinValue(), 20.0);
    EXPECT_EQ(surface.GetInfo().GetYInfo().GetMaxValue(), 20000.0);
    EXPECT_STREQ(surface.GetInfo().GetYInfo().GetUnit(), "Hz");
    EXPECT_EQ(surface.GetInfo().GetZInfo().GetMaxValue(), 24.0);

    curve.GetInfoObject().SetYInfo(MakeRealInfo(-48.0, 6.0, 0.0, "dB"));
    EXPECT_EQ(surface.GetInfo().GetZInfo().GetMinValue(), -48.0);
}

TEST(CCaptureSurfaceFromCurveOverTime, RecordsCopiesOfTheCurve)
{
    CManualTimer timer;
    CTestCurve curve;
    CCaptureSurfaceFromCurveOverTime surface(&curve, &timer);
    surface.SetTickSource(&SManualClock::Now);
    // A week passes first, so steps of 100 ms must still be told apart when the clock value is
    // large.
    SManualClock::Advance(7.0 * 24 * 3600 * 1000);
    for (double value : {1.0, 2.0, 3.0})
    {
        // Each function is a temporary that is replaced in the next round, so the older values
        // read below exist only if the history keeps copies.
        curve.SetValue(Math::CConstantFunction(value));
        SManualClock::Advance(100.0);
        timer.Fire();
    }
    EXPECT_EQ(surface.GetHistory().GetPointsCount(), 3);
    EXPECT_EQ(surface.GetValue().Evaluate(0.0, 500.0), 3.0);
    // The newest record lies at time 0 and the one before it 100 ms earlier; the tolerance allows
    // for rounding in the times.
    EXPECT_NEAR(surface.GetValue().Evaluate(-0.1, 500.0), 2.0, 1e-6);
    EXPECT_NEAR(surface.GetValue().Evaluate(-0.2, 500.0), 1.0, 1e-6);

    surface.SetPaused(true);
    curve.SetValue(Math::CConstantFunction(7.0));
    SManualClock::Advance(100.0);
    timer.Fire();
    EXPECT_EQ(surface.GetHistory().GetPointsCount(), 3);
}
