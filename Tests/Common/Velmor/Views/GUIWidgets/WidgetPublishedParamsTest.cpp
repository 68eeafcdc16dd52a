/*
 * Tests the parameter object that publishes a control's position under a name, here for an image
 * knob bound to a captured parameter. Writes go from the published value through the control to
 * the parameter, and the knob's own mouse gestures come back as events of the published value. The
 * fixture keeps separate logs for the published value and the parameter, so that a test can tell
 * on which side a gesture was seen.
 */
#include "Common/Velmor/Views/Controls/ControlTestObjects.h"
#include "Common/Velmor/Views/GUIWidgets/WidgetTestSupport.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamKnob.h"
#include "Velmor/Views/GUIWidgets/WidgetPublishedParams.h"
#include "Velmor/DataModel/Objects/Params/ParamValueFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Velmor::DataModel::GUIWidgets::PublishedParamTests
{
namespace
{

using Controls::Testing::CEventLog;
using Controls::Testing::MakeParam;
using Core::C2DPoint;
using Objects::EParamType;
using Testing::CTestEvent;

struct SKnobValue
{
    SKnobValue()
    {
        // With 101 frames the frame index is the position in hundredths: position 0.4 shows frame
        // 40.
        knob.GetKnobGraphics().SetImagesCount(101);
        // The parameter starts at 4 in a range of 0 to 10, so the value is published at position
        // 0.4.
        value = CreateControlValueParam(knob.GetControl(), "drive.value");
        log.Listen(value->GetValueChangedEventProvider(), "changed");
        log.Listen(value->GetBeginCaptureEventProvider(), "begin");
        log.Listen(value->GetEndCaptureEventProvider(), "end");
        paramLog.Listen(param->GetBeginCaptureEventProvider(), "begin");
        paramLog.Listen(param->GetEndCaptureEventProvider(), "end");
    }

    CEventLog log;
    CEventLog paramLog;
    std::unique_ptr<Objects::CCaptureParam> param = MakeParam(EParamType::Real, 0, 10, 4);
    // Takes the parameter above and supplies the control for the value below, so these three
    // members must keep their order.
    CGUIImageParamKnob knob{param.get()};
    std::unique_ptr<Controls::IParamObject> value;
};

TEST(WidgetPublishedParamsTests, AControlsValueIsItsPositionWrittenThroughTheControl)
{
    struct SCase
    {
        double written;
        double position;
        double param;
    };
    // Written positions are clamped to 0..1 before they scale to the parameter: 1.5 becomes 1.0
    // and gives 10, -2 becomes 0. NaN is ignored, which leaves the starting 0.4 and 4, and raises
    // no change.
    const SCase cases[] = {{0.5, 0.5, 5.0}, {1.5, 1.0, 10.0}, {-2.0, 0.0, 0.0},
                           {std::numeric_limits<double>::quiet_NaN(), 0.4, 4.0}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.written);
        SKnobValue k;
        EXPECT_STREQ(k.value->GetInfo().GetName(), "drive.value");
        EXPECT_DOUBLE_EQ(k.value->GetInfo().GetDefaultValue(), 0.4) << "the position when published";
        EXPECT_DOUBLE_EQ(Objects::QuantizeParamValue(k.value->GetInfo().GetType(), 0.37, 0, 1), 0.37)
            << "a continuous position: links and restores must not round it to 0 or 1";
        k.value->SetValue(c.written);
        EXPECT_DOUBLE_EQ(k.value->GetValue(), c.position);
        EXPECT_DOUBLE_EQ(k.param->GetValue(), c.param);
        EXPECT_EQ(k.knob.GetKnobGraphics().GetFrameIndex(), static_cast<int>(std::lround(c.position * 100)));
        EXPECT_EQ(k.log.Count("changed"), std::isnan(c.written) ? 0 : 1) << "once, through the control's event";
    }

    SKnobValue disabled;
    disabled.knob.GetControl().SetEnabled(false);
    disabled.value->SetValue(1.0);
    EXPECT_DOUBLE_EQ(disabled.param->GetValue(), 4.0) << "a disabled control writes nothing";
}

TEST(WidgetPublishedParamsTests, TheValueMirrorsTheControlsGesturesBothWays)
{
    SKnobValue k;
    CTestEvent press(C2DPoint(0, 60));
    k.knob.GetUserMouseTarget().OnLeftButtonDown(press);
    EXPECT_TRUE(k.value->IsCapturing());
    // Six pixels up from the press, in a single move, hence the single "changed" below.
    CTestEvent drag(C2DPoint(0, 54));
    k.knob.GetUserMouseTarget().OnMouseMove(drag);
    k.knob.GetUserMouseTarget().OnLeftButtonUp(drag);
    EXPECT_FALSE(k.value->IsCapturing());
    EXPECT_EQ(k.log.Take(), (std::vector<std::string>{"begin", "changed", "end"})) << "the knob's drag shows";

    // Clears what the mouse drag logged on the parameter. This log listens for no changes, so only
    // "begin" and "end" can follow.
    k.paramLog.Take();
    k.value->BeginCapture();
    k.value->SetValue(0.9);
    k.value->EndCapture();
    EXPECT_EQ(k.paramLog.Take(), (std::vector<std::string>{"begin", "end"})) << "a model-side gesture reaches the host";
    EXPECT_EQ(k.log.Take(), (std::vector<std::string>{"begin", "changed", "end"}));
}

} // namespace
} // namespace Velmor::DataModel::GUIWidgets::PublishedParamTests
