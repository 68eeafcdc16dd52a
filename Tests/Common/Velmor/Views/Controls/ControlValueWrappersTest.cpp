/*
 * Checks the parameters that wrap settings of a viewer, so that a model can read and write them
 * like other parameters. A write to a wrapper goes to the viewer, and a change made on the viewer
 * shows in the wrapper and raises its value event. The wrapped settings are the position count,
 * zoom, offset, shown value and orientation. Defaults are taken from the viewer's state at
 * creation, so the viewer is set up first.
 */
#include "ControlTestObjects.h"
#include "Velmor/Views/Controls/CCurveViewer.h"
#include "Velmor/Views/Controls/CParamViewer.h"
#include "Velmor/Views/Controls/ControlValueWrappers.h"

#include <gtest/gtest.h>

namespace Velmor::DataModel::Controls
{
namespace
{

using Objects::EParamType;
using Testing::CEventLog;
using Testing::MakeParam;

TEST(ControlValueWrappers, ConfigurationValues)
{
    auto param = MakeParam(EParamType::Real, 0, 10, 0);
    CParamViewer ruler(param.get());
    ruler.SetPositionsCount(5);

    auto count = CreateViewerConfigParam(ruler, "positions_count", "r.positions_count");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->GetInfo().GetDefaultValue(), 5.0);
    count->SetValue(3.9);
    EXPECT_EQ(ruler.GetPositionsCount(), 3) << "truncated toward zero";

    // The last argument becomes the maximum, while the minimum is 1, the smallest zoom the viewer
    // accepts.
    auto zoom = CreateViewerConfigParam(ruler, "zoom", "r.zoom", 8.0);
    EXPECT_EQ(zoom->GetInfo().GetMinValue(), 1.0);
    EXPECT_EQ(zoom->GetInfo().GetMaxValue(), 8.0);
    CEventLog log;
    log.Listen(zoom->GetValueChangedEventProvider(), "zoom");
    zoom->SetValue(0.5);
    EXPECT_EQ(ruler.GetZoom(), 1.0) << "below 1 stays 1";
    EXPECT_EQ(log.Take().size(), 1u) << "the configuration raises its zoom event for the write";
    ruler.SetZoom(3.0); // a zoom gesture of the widget
    EXPECT_EQ(zoom->GetValue(), 3.0);
    EXPECT_EQ(log.Take().size(), 1u) << "the model sees the widget's change";

    auto offset = CreateViewerConfigParam(ruler, "offset", "r.offset");
    offset->SetValue(0.25);
    EXPECT_EQ(ruler.GetOffset(), 0.25);
    // There is no wrapper for this name, and the answer is null, so a caller has to check the
    // result.
    EXPECT_EQ(CreateViewerConfigParam(ruler, "reverse", "r.reverse"), nullptr);
    ruler.Disconnect();
}

TEST(ControlValueWrappers, MeterValueFollowsThePositionAndTheParametersGestures)
{
    auto param = MakeParam(EParamType::Real, 0, 10, 5);
    CParamViewer meter(param.get());
    auto value = CreateViewerValueParam(meter, "m.value");
    EXPECT_STREQ(value->GetInfo().GetName(), "m.value");
    // The default is the position at creation: 5 on a range from 0 to 10 is 0.5.
    EXPECT_EQ(value->GetInfo().GetDefaultValue(), 0.5);
    CEventLog log;
    log.Listen(value->GetValueChangedEventProvider(), "value");
    param->SetValue(10);
    EXPECT_EQ(value->GetValue(), 1.0);
    EXPECT_EQ(log.Take().size(), 1u);
    // The gesture is begun on the parameter and must be visible through the viewer in the wrapper.
    param->BeginCapture();
    EXPECT_TRUE(value->IsCapturing());
    param->EndCapture();
    meter.Disconnect();
}

TEST(ControlValueWrappers, OrientationReadsTheCurveViewersFlag)
{
    CCurveViewer viewer;
    viewer.SetVertical(true);
    // Created after the viewer was made vertical, so 1 is both its value and its default.
    auto orientation = CreateCurveOrientationParam(viewer, "g.orientation");
    EXPECT_EQ(orientation->GetValue(), 1.0);
    EXPECT_EQ(orientation->GetInfo().GetDefaultValue(), 1.0);
    orientation->SetValue(0);
    EXPECT_FALSE(viewer.IsVertical());
    char* text = nullptr;
    // The text is allocated by the converter and freed below with delete[].
    orientation->GetInfo().GetValueToText()->ValueToText(text, 1.0);
    EXPECT_STREQ(text, "vertical");
    delete[] text;
}

} // namespace
} // namespace Velmor::DataModel::Controls
