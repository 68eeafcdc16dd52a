/*
 * Checks a curve that records a parameter over time, with the newest sample at time 0 and older
 * ones at negative seconds. On each timer tick the parameter's current value is stored with the
 * time from the tick source, and reading between samples interpolates. The timer and clock are
 * driven by hand through Sample, so the spacing of the samples is known. Other cases cover the
 * source's info, the refresh period, pausing and teardown.
 */
#include "Velmor/DataModel/Objects/Curves/CCurveFromParamOverTime.h"

#include "Common/Velmor/DataModel/LinkTestObjects.h"
#include "Common/Velmor/DataModel/Objects/ModelTestObjects.h"

#include <gtest/gtest.h>

using namespace Velmor;
using namespace Velmor::DataModel;
using namespace Velmor::DataModel::Objects;
using Velmor::DataModel::Testing::CCallback;
using Velmor::DataModel::Testing::CManualTimer;
using Velmor::DataModel::Testing::CTestParam;
using Velmor::DataModel::Testing::MakeRealInfo;
using Velmor::DataModel::Testing::SManualClock;

namespace
{
// The clock moves before the timer fires, so each sample lies afterMs after the one before it.
// When recording is paused the clock still moves, which is how a gap is made.
void Sample(CManualTimer& timer, CTestParam& param, double value, double afterMs = 50.0)
{
    param.SetValue(value);
    SManualClock::Advance(afterMs);
    timer.Fire();
}
} // namespace

TEST(CCurveFromParamOverTime, WithoutSourceShowsZeroOverATimeAxisOfTheDuration)
{
    CManualTimer timer;
    CCurveFromParamOverTime curve(nullptr, &timer);
    EXPECT_EQ(timer.period, 50);
    EXPECT_EQ(curve.GetValue().Evaluate(-3.0), 0.0);
    const IConstParamInfo& time = curve.GetInfo().GetXInfo();
    EXPECT_STREQ(time.GetName(), "time");
    EXPECT_STREQ(time.GetUnit(), "s");
    EXPECT_EQ(time.GetMinValue(), -10.0);
    EXPECT_EQ(time.GetMaxValue(), 0.0);
    // 10 s at 50 ms per sample makes 200 samples, held in a ring of 256. Halving the duration
    // below makes 100 samples and a ring of 128.
    EXPECT_EQ(curve.GetHistory().GetRingSize(), 256);

    curve.SetDuration(5000);
    EXPECT_EQ(curve.GetInfo().GetXInfo().GetMinValue(), -5.0);
    EXPECT_EQ(curve.GetHistory().GetRingSize(), 128);
    timer.Fire(); // no source: nothing recorded
    EXPECT_EQ(curve.GetHistory().GetPointsCount(), 0);
}

TEST(CCurveFromParamOverTime, RecordsTheParameterAndShowsItsDefaultBeforeTheOldestSample)
{
    CManualTimer timer;
    CTestParam param(0.0, 1.0, 0.0);
    // A default that differs from the recorded 0.8 and 0.2 shows which reads fall outside the
    // recorded span.
    param.GetInfoObject().SetDefaultValue(0.5);
    CCurveFromParamOverTime curve(&param, &timer);
    curve.SetTickSource(&SManualClock::Now);
    CCallback changed;
    curve.GetValueChangedEventProvider()->AddListener(changed);
    EXPECT_EQ(curve.GetValue().Evaluate(-1.0), 0.5);
    EXPECT_EQ(curve.GetValue().Evaluate(0.0), 0.5);

    Sample(timer, param, 0.8);
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(curve.GetValue().Evaluate(0.0), 0.8);
    // Times after the newest sample hold its value, while times before the oldest one give the
    // parameter's default.
    EXPECT_EQ(curve.GetValue().Evaluate(1.0), 0.8);
    EXPECT_EQ(curve.GetValue().Evaluate(-1.0), 0.5);

    Sample(timer, param, 0.2);
    EXPECT_EQ(curve.GetValue().Evaluate(0.0), 0.2);
    EXPECT_NEAR(curve.GetValue().Evaluate(-0.05), 0.8, 1e-9);
    EXPECT_EQ(curve.GetValue().Evaluate(-1.0), 0.5);
    curve.GetValueChangedEventProvider()->PurgeListener(&changed);
}

TEST(CCurveFromParamOverTime, PausedRecordsNothingAndTheGapJoinsBothSides)
{
    CManualTimer timer;
    CTestParam param(0.0, 1.0, 0.0);
    CCurveFromParamOverTime curve(&param, &timer);
    curve.SetTickSource(&SManualClock::Now);
    Sample(timer, param, 0.0);
    curve.SetPaused(true);
    for (int i = 0; i < 4; ++i)
        Sample(timer, param, 0.9);
    EXPECT_EQ(curve.GetHistory().GetPointsCount(), 1);
    curve.SetPaused(false);
    Sample(timer, param, 1.0);
    EXPECT_EQ(curve.GetHistory().GetPointsCount(), 2);
    // The samples 0.0 and 1.0 are 250 ms apart: four paused steps of 50 ms and the last one.
    // Halfway back, at -0.125 s, the line between them gives 0.5; the 0.9 written while paused
    // leaves no trace.
    EXPECT_NEAR(curve.GetValue().Evaluate(-0.125), 0.5, 1e-9);
}

TEST(CCurveFromParamOverTime, KeepsEverySampleAfterDaysOfRunning)
{
    CManualTimer timer;
    CTestParam param(0.0, 10.0, 0.0);
    CCurveFromParamOverTime curve(&param, &timer);
    curve.SetTickSource(&SManualClock::Now);
    SManualClock::Advance(7.0 * 24 * 3600 * 1000); // past the point where single precision steps by 1/16 s
    for (double value : {1.0, 2.0, 3.0, 4.0})
        Sample(timer, param, value);
    // The samples are 50 ms apart, less than that 1/16 s step, so times kept in single precision
    // could fall together and lose samples.
    EXPECT_EQ(curve.GetHistory().GetPointsCount(), 4);
    EXPECT_EQ(curve.GetValue().Evaluate(0.0), 4.0);
    EXPECT_NEAR(curve.GetValue().Evaluate(-0.05), 3.0, 1e-6);
    EXPECT_NEAR(curve.GetValue().Evaluate(-0.1), 2.0, 1e-6);
}

TEST(CCurveFromParamOverTime, FollowsTheSourceInfoAndItsOwnPeriod)
{
    CManualTimer timer;
    CTestParam param(0.0, 1.0, 0.0);
    CCurveFromParamOverTime curve(&param, &timer);
    param.GetInfoObject().SetMaxValue(12.0);
    param.GetInfoObject().SetUnit("dB");
    EXPECT_EQ(curve.GetInfo().GetYInfo().GetMaxValue(), 12.0);
    EXPECT_STREQ(curve.GetInfo().GetYInfo().GetUnit(), "dB");

    // A period of zero is raised to 1 ms, and the timer takes over the new period while it keeps
    // running.
    curve.SetRefreshTime(0);
    EXPECT_EQ(curve.GetRefreshTime(), 1);
    EXPECT_EQ(timer.period, 1);
    EXPECT_NE(timer.running, nullptr);

    // After disconnecting, the y axis keeps the last range it was given, but the curve reads zero
    // because there is no parameter to take a default from.
    curve.Disconnect();
    param.GetInfoObject().SetMaxValue(20.0);
    EXPECT_EQ(curve.GetInfo().GetYInfo().GetMaxValue(), 12.0);
    EXPECT_EQ(curve.GetValue().Evaluate(-1.0), 0.0);
}

TEST(CCurveFromParamOverTime, TeardownStopsTheTimer)
{
    CManualTimer timer;
    CTestParam param(0.0, 1.0, 0.0);
    {
        // The inner scope destroys the curve before the timer and the parameter, so both can be
        // examined after it is gone.
        CCurveFromParamOverTime curve(&param, &timer);
        EXPECT_NE(timer.running, nullptr);
    }
    EXPECT_EQ(timer.running, nullptr);
    param.GetInfoObject().SetMaxValue(2.0); // no listener left behind
}
