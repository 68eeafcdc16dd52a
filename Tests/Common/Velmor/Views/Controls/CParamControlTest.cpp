/*
 * Checks the parameter control and viewer, which show a parameter as a position from 0 to 1.
 * Writes go from the control to the parameter, and the parameter's events come back to the viewer
 * and its listeners. Much of it concerns edit gestures: a begin must be matched by an end on the
 * parameter even when the control is disconnected, reconnected or destroyed halfway. The rest
 * covers clamping, the disabled state and the finer position grid.
 */
#include "ControlTestObjects.h"
#include "Velmor/Views/Controls/CParamControl.h"
#include "Velmor/Views/Controls/CParamViewer.h"

#include <gtest/gtest.h>

#include <memory>

namespace Velmor::DataModel::Controls
{
namespace
{

using Objects::EParamType;
using Testing::CEventLog;
using Testing::MakeParam;

// Connects a control to a real parameter from 0 to 10 with default 4, and logs the gesture events
// of both under different names, so that a test can compare their order.
class ParamControlGestures : public ::testing::Test
{
protected:
    ParamControlGestures() : mParam(MakeParam(EParamType::Real, 0, 10, 4)), mControl(std::make_unique<CParamControl>())
    {
        mControl->Connect(mParam.get());
        mLog.Listen(mParam->GetBeginCaptureEventProvider(), "object begin");
        mLog.Listen(mParam->GetEndCaptureEventProvider(), "object end");
        mLog.Listen(mControl->GetBeginCaptureEventProvider(), "own begin");
        mLog.Listen(mControl->GetEndCaptureEventProvider(), "own end");
        mLog.Listen(mParam->GetValueChangedEventProvider(), "value");
    }

    std::unique_ptr<Objects::CCaptureParam> mParam;
    // Declared after the parameter and so destroyed before it: the control may still be connected
    // when the fixture goes.
    std::unique_ptr<CParamControl> mControl;
    CEventLog mLog;
};

TEST_F(ParamControlGestures, ADragIsOneGesture)
{
    mControl->EndCapture(); // no gesture: nothing
    mControl->BeginCapture();
    // A begin inside an open gesture adds no event, and one EndCapture is enough to close both.
    mControl->BeginCapture();
    mControl->SetValue(0.5);
    mControl->SetValue(0.7);
    mControl->EndCapture();
    EXPECT_EQ(mLog.Take(), (std::vector<std::string>{"own begin", "object begin", "value", "value", "object end",
                                                     "own end"}));
    // The last position written, 0.7, is the value 7 on a range from 0 to 10.
    EXPECT_DOUBLE_EQ(mParam->GetValue(), 7.0);
    EXPECT_TRUE(mControl->GetCapture() != nullptr && !mControl->GetCapture()->IsCapturing());
}

TEST_F(ParamControlGestures, ADisconnectDuringADragEndsTheGesture)
{
    mControl->BeginCapture();
    EXPECT_TRUE(mControl->GetCapture()->IsCapturing()) << "the mirror follows the object";
    mControl->Disconnect();
    EXPECT_FALSE(mParam->IsCapturing()) << "the host parameter must not stay in an edit";
    EXPECT_EQ(mLog.Take(), (std::vector<std::string>{"own begin", "object begin", "object end", "own end"}));
    // Position 1 would write 10, so the untouched 4 shows that the write went nowhere.
    mControl->SetValue(1.0);
    EXPECT_DOUBLE_EQ(mParam->GetValue(), 4.0) << "nothing is written after the disconnection";
}

TEST_F(ParamControlGestures, DestroyingTheControlDuringADragEndsTheGesture)
{
    mControl->BeginCapture();
    // The control's own events can't be relied on once it is being destroyed, so the test looks at
    // the parameter, which must get exactly one end.
    mControl.reset();
    EXPECT_FALSE(mParam->IsCapturing());
    EXPECT_EQ(mLog.Count("object end"), 1);
}

TEST_F(ParamControlGestures, ConnectingAnotherParameterDuringADragEndsTheGestureOnTheFirst)
{
    auto other = MakeParam(EParamType::Real, 0, 1, 0);
    mControl->BeginCapture();
    mControl->Connect(other.get());
    EXPECT_FALSE(mParam->IsCapturing());
    EXPECT_FALSE(other->IsCapturing());
    // The other parameter is a local of this test, while the control belongs to the fixture and is
    // destroyed later.
    mControl->Disconnect(); // before the other parameter goes
}

TEST_F(ParamControlGestures, WritesAreClampedAndResetWritesTheDefault)
{
    mControl->SetValue(1.7);
    EXPECT_DOUBLE_EQ(mParam->GetValue(), 10.0);
    mControl->SetValue(-0.2);
    EXPECT_DOUBLE_EQ(mParam->GetValue(), 0.0);
    // The parameter stands at 0 here, so 4 can come only from the reset. On the 0 to 10 range that
    // is position 0.4.
    mControl->ResetToDefault();
    EXPECT_DOUBLE_EQ(mParam->GetValue(), 4.0);
    EXPECT_DOUBLE_EQ(mControl->GetValue(), 0.4) << "the position follows the object";
}

TEST_F(ParamControlGestures, ADisabledControlWritesNothingButStillReportsGestures)
{
    CEventLog enabledLog;
    enabledLog.Listen(mControl->GetEnabledChangedEventProvider(), "enabled");
    mControl->SetEnabled(false);
    mControl->SetEnabled(false);
    EXPECT_EQ(enabledLog.Take().size(), 1u);
    mControl->SetValue(1.0);
    mControl->ResetToDefault();
    // The value is moved off its default directly on the parameter. Without this the reset below
    // would write 4 over 4 and prove nothing.
    mParam->SetValue(2.0);
    mControl->ResetToDefault();
    EXPECT_DOUBLE_EQ(mParam->GetValue(), 2.0);
    mControl->BeginCapture();
    EXPECT_TRUE(mParam->IsCapturing());
    mControl->EndCapture();

    CParamControl unconnected;
    unconnected.SetValue(0.5);
    unconnected.ResetToDefault();
    unconnected.BeginCapture();
    EXPECT_TRUE(unconnected.IsCapturing());
}

// One row of the fine mode test: the position count before and after zooming, and whether the
// control accepts the mode.
struct SFineCase
{
    EParamType type;
    double max;
    int count;
    int factor;
    bool accepted;
    int zoomedCount;
};

TEST(ParamControl, FineModeMultipliesThePositions)
{
    // The factor multiplies the steps between positions and not the positions: 11 positions have
    // 10 steps, times 10 is 100 steps, which makes 101 positions. The coarse positions thus stay
    // on the finer grid. A factor of 0 counts as 1, so 3 positions stay 3.
    const SFineCase cases[] = {
        {EParamType::Real, 1, 11, 10, true, 101},
        {EParamType::Integer, 3, 4, 10, false, 4}, // already at its natural count
        {EParamType::Real, 1, -1, 10, true, -1},   // continuous: the flag only
        {EParamType::Real, 1, 3, 0, true, 3},      // a factor below 1 is 1
    };
    for (const SFineCase& c : cases)
    {
        auto param = MakeParam(c.type, 0, c.max, 0);
        CParamControl control(param.get());
        control.SetPositionsCount(c.count);
        control.SetPositionsZoomFactor(c.factor);
        control.SetPositionsZoomed(true);
        EXPECT_EQ(control.IsPositionsZoomed(), c.accepted);
        EXPECT_EQ(control.GetPositionsCount(), c.zoomedCount);
        // Leaving fine mode must give back the count set at first, so zooming may not overwrite
        // it.
        control.SetPositionsZoomed(false);
        EXPECT_EQ(control.GetPositionsCount(), c.count);
    }
    CParamControl control;
    control.SetPositionsZoomFactor(0);
    EXPECT_EQ(control.GetPositionsZoomFactor(), 1);
}

TEST(ParamViewer, ConnectingNullLeavesNoListenerAndDetachesTheInfo)
{
    auto param = MakeParam(EParamType::Real, 0, 10, 5);
    CParamViewer viewer(param.get());
    EXPECT_DOUBLE_EQ(viewer.GetValue(), 0.5);
    CEventLog log;
    log.Listen(viewer.GetValueChangedEventProvider(), "value");
    log.Listen(viewer.GetParamInfoChangedEventProvider(), "info");
    param->SetValue(2.0);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"value"}));
    // The parameter's gesture shows up in the object returned by GetCapture, while IsCapturing
    // reports a gesture begun on the viewer itself.
    param->BeginCapture();
    EXPECT_TRUE(viewer.GetCapture()->IsCapturing());
    EXPECT_FALSE(viewer.IsCapturing()) << "the viewer's own gesture is another thing";

    viewer.Connect(nullptr);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"info"})) << "who follows the parameter lets it go too";
    // Both calls would have reached the viewer before; now neither the value nor the end of the
    // gesture does, which is why the mirror below still reports a capture.
    param->SetValue(9.0);
    param->EndCapture();
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(viewer.GetParamInfo(), nullptr);
    EXPECT_TRUE(viewer.GetCapture()->IsCapturing()) << "the mirror keeps its state";
}

} // namespace
} // namespace Velmor::DataModel::Controls
