/*
 * Checks the two-way connection between a pair of parameters: a write to either one is mapped and
 * carried to the other, without bouncing back as a further change. Curve, reverse, difference and
 * constraint settings alter the mapping, and capture gestures are carried alongside the values.
 * Most tests build an SConnected, choose the settings, and only then enable the connection. The
 * last ones cover the life of the connection itself: pausing, disconnecting, and parameters that
 * are supplied late.
 */
#include "Velmor/DataModel/Objects/Params/CCaptureParamConnection.h"

#include "Common/Velmor/DataModel/LinkTestObjects.h"
#include "Common/Velmor/DataModel/Objects/ModelTestObjects.h"
#include "Velmor/Math/IFunction.h"

#include <gtest/gtest.h>

using namespace Velmor;
using namespace Velmor::DataModel;
using namespace Velmor::DataModel::Objects;
using Velmor::DataModel::Testing::CCallback;
using Velmor::DataModel::Testing::CTestParam;

namespace
{
// A pair of parameters with a change counter on each and a connection between them that starts out
// disabled, so a test can configure it before any value moves.
struct SConnected
{
    SConnected(double firstMin, double firstMax, double firstValue, double secondMin, double secondMax,
               double secondValue)
        : first(firstMin, firstMax, firstValue), second(secondMin, secondMax, secondValue)
    {
        first.GetValueChangedEventProvider()->AddListener(firstChanges);
        second.GetValueChangedEventProvider()->AddListener(secondChanges);
    }

    // Members are destroyed in reverse order: the connection goes first, then the parameters, and
    // the callbacks outlive the providers they listen to.
    CCallback firstChanges;
    CCallback secondChanges;
    CTestParam first;
    CTestParam second;
    CCaptureParamConnection connection{&second, &first};
};
} // namespace

TEST(CCaptureParamConnection, CarriesEachWriteToTheOtherParameterOnce)
{
    SConnected c(0.0, 1.0, 0.0, 0.0, 1.0, 0.0);
    c.connection.SetEnabled(true);

    c.first.SetValue(0.3);
    EXPECT_EQ(c.second.GetValue(), 0.3);
    EXPECT_EQ(c.secondChanges.count, 1);
    c.second.SetValue(0.6);
    EXPECT_EQ(c.first.GetValue(), 0.6);
    // Each parameter has changed twice, once by its own write and once by the carried one; an echo
    // back to the writer would raise these counts.
    EXPECT_EQ(c.firstChanges.count, 2);
    EXPECT_EQ(c.secondChanges.count, 2);
}

TEST(CCaptureParamConnection, MapsThroughCurveReverseAndDifferences)
{
    const Math::IFunction* log = nullptr;
    const Math::IFunction* exp = nullptr;
    GetParamValueCurveFunctions(EParamValueCurve::Log, log, exp);
    {
        SCOPED_TRACE("log curve, write to the second");
        SConnected c(0.0, 1.0, 0.0, 0.0, 1.0, 0.0);
        c.connection.SetResponseCurve(EParamValueCurve::Log);
        c.connection.SetNormalized(true);
        c.connection.SetEnabled(true);
        // A write to the second runs through the inverse function on its way to the first. The
        // second must keep exactly 0.6 and not be rewritten with a value that went through both
        // functions.
        c.second.SetValue(0.6);
        EXPECT_EQ(c.second.GetValue(), 0.6);
        EXPECT_DOUBLE_EQ(c.first.GetValue(), exp->Evaluate(0.6));
    }
    {
        SCOPED_TRACE("reverse");
        SConnected c(0.0, 1.0, 0.0, 0.0, 1.0, 0.0);
        c.connection.SetReverse(true);
        c.connection.SetEnabled(true);
        // Both ranges are 0 to 1, so mirroring gives 1 - 0.3 = 0.7, and 1 - 0.2 = 0.8 on the way
        // back.
        c.first.SetValue(0.3);
        EXPECT_DOUBLE_EQ(c.second.GetValue(), 0.7);
        c.second.SetValue(0.2);
        EXPECT_DOUBLE_EQ(c.first.GetValue(), 0.8);
    }
    {
        SCOPED_TRACE("difference mode");
        SConnected c(0.0, 1.0, 0.2, 0.0, 1.0, 0.5);
        c.connection.SetDiffMode(true);
        c.connection.SetEnabled(true);
        // Enabling in difference mode moves nothing; only later changes are carried. The step from
        // 0.2 to 0.3 then adds 0.1 to 0.5.
        EXPECT_EQ(c.second.GetValue(), 0.5);
        c.first.SetValue(0.3);
        EXPECT_DOUBLE_EQ(c.second.GetValue(), 0.6);
    }
}

TEST(CCaptureParamConnection, ConstraintMovesTheWriterBackToWhatTheOtherCouldTake)
{
    {
        SCOPED_TRACE("constraint on");
        SConnected c(0.0, 1.0, 0.0, 0.0, 0.5, 0.0);
        c.connection.SetConstraint(true);
        c.connection.SetEnabled(true);
        // The second can only take 0.5 of the 0.8, and the constraint then writes that 0.5 back to
        // the first.
        c.first.SetValue(0.8);
        EXPECT_EQ(c.second.GetValue(), 0.5);
        EXPECT_EQ(c.first.GetValue(), 0.5);
    }
    {
        SCOPED_TRACE("constraint off");
        SConnected c(0.0, 1.0, 0.0, 0.0, 0.5, 0.0);
        c.connection.SetEnabled(true);
        c.first.SetValue(0.8);
        EXPECT_EQ(c.second.GetValue(), 0.5);
        EXPECT_EQ(c.first.GetValue(), 0.8);
    }
    {
        SCOPED_TRACE("reverse over different ranges comes to rest at the written value");
        SConnected c(0.0, 1.0, 0.0, 0.0, 10.0, 0.0);
        c.connection.SetConstraint(true);
        c.connection.SetReverse(true);
        c.connection.SetEnabled(true);
        // The mirror is taken in the second's range, 10 - 0.3 = 9.7, and the way back has to undo
        // that same mirror, 10 - 9.7 = 0.3. Mirroring in the first's own range would give 1 - 9.7,
        // which is far below its minimum. The round trip loses a little precision, hence the
        // tolerance.
        c.first.SetValue(0.3);
        EXPECT_DOUBLE_EQ(c.second.GetValue(), 9.7);
        EXPECT_NEAR(c.first.GetValue(), 0.3, 1e-12);
    }
}

TEST(CCaptureParamConnection, WhilePausedCarriesGesturesButNotValues)
{
    SConnected c(0.0, 1.0, 0.0, 0.0, 1.0, 0.0);
    c.connection.SetEnabled(true);
    c.connection.Pause(true);

    c.first.BeginCapture();
    EXPECT_TRUE(c.second.IsCapturing());
    c.first.SetValue(0.4);
    EXPECT_EQ(c.second.GetValue(), 0.0);
    c.first.EndCapture();
    EXPECT_FALSE(c.second.IsCapturing());

    // Resuming carries the first's current value, so the write made during the pause is not lost.
    c.connection.Pause(false);
    EXPECT_EQ(c.second.GetValue(), 0.4);
}

TEST(CCaptureParamConnection, DisconnectingEndsOnlyTheGesturesItBegan)
{
    SConnected c(0.0, 1.0, 0.0, 0.0, 1.0, 0.0);
    c.connection.SetEnabled(true);
    c.second.BeginCapture(); // the user's own gesture on the second
    EXPECT_TRUE(c.first.IsCapturing());

    c.connection.Disconnect();
    // The first was capturing only because the connection passed the gesture on, so the connection
    // ends it; the second's gesture belongs to its caller and stays open.
    EXPECT_FALSE(c.first.IsCapturing());
    EXPECT_TRUE(c.second.IsCapturing());
    // Disconnecting leaves the enabled flag as it was, yet writes no longer cross.
    EXPECT_TRUE(c.connection.IsEnabled());
    c.second.SetValue(0.9);
    EXPECT_EQ(c.first.GetValue(), 0.0);
}

TEST(CCaptureParamConnection, ConnectsOnceBothParametersAreSetAndCarriesTheFirst)
{
    CTestParam first(0.0, 1.0, 0.25);
    CTestParam second(0.0, 1.0, 0.0);
    CCallback enabled;
    CCaptureParamConnection connection(nullptr, nullptr);
    connection.GetEnabledChangedEventProvider()->AddListener(enabled);
    // Enabling without parameters is allowed: the flag changes and notifies once, and the transfer
    // waits until both ends are present.
    connection.SetEnabled(true);
    EXPECT_EQ(enabled.count, 1);
    connection.SetFirst(&first);
    EXPECT_EQ(second.GetValue(), 0.0);
    connection.SetSecond(&second);
    EXPECT_EQ(second.GetValue(), 0.25);
    EXPECT_TRUE(connection.IsEnabled());

    connection.SetEnabled(false);
    first.SetValue(0.5);
    EXPECT_EQ(second.GetValue(), 0.25);
}
