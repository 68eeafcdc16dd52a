/*
 * Checks parameters whose value is a curve or surface read at the current value of other
 * parameters. A change of the function or of an input parameter raises one value-changed event,
 * and the info follows the function's output axis. Capture gestures of the sources are merged into
 * one gesture of the derived parameter. After Disconnect the sources no longer reach it.
 */
#include "Velmor/DataModel/Objects/Curves/CCaptureCurveValueParam.h"

#include "Common/Velmor/DataModel/LinkTestObjects.h"
#include "Common/Velmor/DataModel/Objects/ModelTestObjects.h"
#include "Velmor/DataModel/Objects/Curves/CCaptureSurfaceValueParam.h"
#include "Velmor/Math/CConstantFunction.h"
#include "Velmor/Math/FunctionsLibrary.h"
#include "Velmor/Math/TBinaryFunction.h"
#include "Velmor/Math/TFunction.h"
#include "Velmor/Math/TFunctionsOperation.h"

#include <gtest/gtest.h>

using namespace Velmor;
using namespace Velmor::DataModel;
using namespace Velmor::DataModel::Objects;
using Velmor::DataModel::Testing::CCallback;
using Velmor::DataModel::Testing::CTestCurve;
using Velmor::DataModel::Testing::CTestParam;
using Velmor::DataModel::Testing::CTestSurface;
using Velmor::DataModel::Testing::MakeRealInfo;

namespace
{
/** y = x + x. */
Math::TFunctionsOperation<&Math::FunctionsLibrary::Sum> MakeDouble()
{
    Math::TFunctionsOperation<&Math::FunctionsLibrary::Sum> twice(2, false);
    // One shared instance can fill both slots because the identity has no state; Sum then receives
    // x twice, so 0.25 gives 0.5.
    auto* identity = Math::TFunction<&Math::FunctionsLibrary::Identity>::GetInstance();
    twice.SetFunction(0, identity);
    twice.SetFunction(1, identity);
    return twice;
}
} // namespace

TEST(CCaptureCurveValueParam, ReadsTheCurveAtTheParameterAndFollowsBoth)
{
    CTestCurve curve;
    // The default 0.7 differs from what the curve gives at the x values used here, so reading it
    // shows that the value came from the info and not from the curve.
    curve.GetInfoObject().SetYInfo(MakeRealInfo(0.0, 2.0, 0.7, "dB"));
    curve.SetValue(MakeDouble());
    CTestParam x(0.0, 1.0, 0.25);
    CCallback changed;
    {
        // Without an x parameter there is no point to read the curve at, so the default of the y
        // axis is returned.
        CCaptureCurveValueParam withoutX(&curve, nullptr);
        EXPECT_EQ(withoutX.GetValue(), 0.7);
    }
    CCaptureCurveValueParam param(&curve, &x);
    param.GetValueChangedEventProvider()->AddListener(changed);
    EXPECT_EQ(param.GetValue(), 0.5);
    EXPECT_STREQ(param.GetInfo().GetUnit(), "dB");

    x.SetValue(0.5);
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(param.GetValue(), 1.0);

    curve.SetValue(Math::CConstantFunction(0.1));
    EXPECT_EQ(changed.count, 2);
    EXPECT_EQ(param.GetValue(), 0.1);

    // The param's info tracks later axis changes too, not just the axis that was set when it was
    // created.
    curve.GetInfoObject().SetYInfo(MakeRealInfo(-1.0, 4.0, 0.0));
    EXPECT_EQ(param.GetInfo().GetMinValue(), -1.0);
    EXPECT_EQ(param.GetInfo().GetMaxValue(), 4.0);

    // Both sources change after this, yet the count stays at 2 and the value falls back to the
    // default of the param's own info.
    param.Disconnect();
    x.SetValue(0.1);
    curve.SetValue(Math::CConstantFunction(0.3));
    EXPECT_EQ(changed.count, 2);
    EXPECT_EQ(param.GetValue(), param.GetInfo().GetDefaultValue());
    param.GetValueChangedEventProvider()->PurgeListener(&changed);
}

TEST(CCaptureCurveValueParam, IsInOneGestureWhileAnySourceIs)
{
    CTestCurve curve;
    CTestParam x(0.0, 1.0, 0.0);
    CCallback begins;
    CCallback ends;
    CCaptureCurveValueParam param(&curve, &x);
    param.GetBeginCaptureEventProvider()->AddListener(begins);
    param.GetEndCaptureEventProvider()->AddListener(ends);

    x.BeginCapture();
    // The second source joins a gesture that is already open, so no second begin is raised. The
    // end comes only when the last capturing source ends, here the curve.
    curve.BeginCapture();
    EXPECT_EQ(begins.count, 1);
    x.EndCapture();
    EXPECT_EQ(ends.count, 0);
    EXPECT_TRUE(param.IsCapturing());
    curve.EndCapture();
    EXPECT_EQ(ends.count, 1);
    EXPECT_FALSE(param.IsCapturing());

    x.BeginCapture();
    param.AttachXParam(nullptr); // a detached source's gesture ends with it
    EXPECT_FALSE(param.IsCapturing());
    EXPECT_EQ(ends.count, 2);
    param.GetBeginCaptureEventProvider()->PurgeListener(&begins);
    param.GetEndCaptureEventProvider()->PurgeListener(&ends);
}

TEST(CCaptureSurfaceValueParam, ReadsTheSurfaceAtBothParameters)
{
    CTestSurface surface;
    // The default 0.4 stands apart from the sums below, so it shows that a missing y parameter
    // leads to the z default even though x is present.
    surface.GetInfoObject().SetZInfo(MakeRealInfo(0.0, 10.0, 0.4));
    surface.SetValue(*Math::TBinaryFunction<&Math::FunctionsLibrary::Sum>::GetInstance());
    CTestParam x(0.0, 1.0, 0.25);
    CTestParam y(0.0, 1.0, 0.5);
    CCallback changed;
    {
        CCaptureSurfaceValueParam withoutY(&surface, &x, nullptr);
        EXPECT_EQ(withoutY.GetValue(), 0.4);
    }
    CCaptureSurfaceValueParam param(&surface, &x, &y);
    param.GetValueChangedEventProvider()->AddListener(changed);
    // 0.25 + 0.5 is exact in binary, as is 0.25 + 1.0 below, so the results can be compared
    // without a tolerance.
    EXPECT_EQ(param.GetValue(), 0.75);
    EXPECT_EQ(param.GetInfo().GetMaxValue(), 10.0);
    y.SetValue(1.0);
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(param.GetValue(), 1.25);

    y.BeginCapture();
    EXPECT_TRUE(param.IsCapturing());
    y.EndCapture();

    param.Disconnect();
    x.SetValue(0.0);
    EXPECT_EQ(changed.count, 1);
    param.GetValueChangedEventProvider()->PurgeListener(&changed);
}
