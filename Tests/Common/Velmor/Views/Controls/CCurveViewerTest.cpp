/*
 * Checks how the curve and surface viewers evaluate a connected model object in axis positions. An
 * input position becomes an axis value, the curve or surface is evaluated at it, and the result
 * goes back through the output axis to a position. The viewers also pass on the events of their
 * axis configurations and of the object, which a CEventLog records in order. Model objects are
 * declared before the viewers that point to them, so they outlive them.
 */
#include "ControlTestObjects.h"
#include "Velmor/Views/Controls/CCurveViewer.h"
#include "Velmor/DataModel/Objects/Curves/CCaptureCurve.h"
#include "Velmor/DataModel/Objects/Curves/CCaptureSurface.h"
#include "Velmor/Math/IBinaryFunction.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Velmor::DataModel::Controls
{
namespace
{

using Objects::CParamInfo;
using Objects::EParamType;
using Testing::CEventLog;

CParamInfo RealInfo(double min, double max)
{
    return CParamInfo(EParamType::Real, "axis", nullptr, nullptr, nullptr, min, max, min);
}

TEST(CurveViewer, LooksTheCurveUpThroughItsAxes)
{
    Objects::CCaptureCurve curve; // the identity
    curve.GetInfoObject().SetXInfo(RealInfo(20, 20000));
    curve.GetInfoObject().SetYInfo(RealInfo(0, 20000));
    CCurveViewer viewer;
    viewer.GetXConfig().SetLogScale(true);
    EXPECT_EQ(viewer.GetPositionAt(true, 0.5), 0.0) << "no curve: the y default, 0 here";
    viewer.Connect(&curve);
    // On a logarithmic axis the middle position is the geometric mean: sqrt(20 * 20000) is about
    // 632.46. The identity curve returns it unchanged, and the linear y axis from 0 to 20000 turns
    // it into about 0.0316.
    const double geometricMiddle = std::sqrt(20.0 * 20000.0);
    EXPECT_NEAR(viewer.GetPositionAt(true, 0.5), geometricMiddle / 20000.0, 1e-12);
    EXPECT_NEAR(geometricMiddle, 632.5, 0.05);
}

TEST(CurveViewer, RelaysConfigurationAndObjectEventsAndDetachesOnNull)
{
    Objects::CCaptureCurve curve;
    curve.GetInfoObject().SetXInfo(RealInfo(0, 1));
    curve.GetInfoObject().SetYInfo(RealInfo(0, 1));
    CCurveViewer viewer(&curve);
    CEventLog log;
    log.Listen(viewer.GetChangedEventProvider(), "changed");
    log.Listen(viewer.GetConfigChangedEventProvider(), "config");
    log.Listen(viewer.GetZoomChangedEventProvider(), "zoom");
    log.Listen(viewer.GetBeginCaptureEventProvider(), "begin");

    viewer.GetXConfig().SetZoom(2.0);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"zoom", "config", "changed"}));
    viewer.GetYConfig().SetReverse(true);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"config", "changed"}));
    viewer.SetVertical(true);
    // Setting the same flag again raises nothing, so one pair of events is expected for the two
    // calls.
    viewer.SetVertical(true);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"config", "changed"}));
    curve.BeginCapture();
    EXPECT_TRUE(viewer.IsCapturing());
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"begin"}));

    // The gesture begun above is still open here, so IsCapturing has to turn false through the
    // disconnection and not through the curve's EndCapture.
    viewer.Connect(nullptr);
    curve.EndCapture();
    curve.GetInfoObject().SetXInfo(RealInfo(0, 5));
    EXPECT_TRUE(log.Take().empty()) << "no listener remains and no event is raised";
    EXPECT_EQ(viewer.GetXConfig().GetParamInfo(), nullptr);
    EXPECT_FALSE(viewer.IsCapturing());
}

TEST(SurfaceViewer, EvaluatesTheSurfaceThroughItsThreeAxes)
{
    Objects::CCaptureSurface surface;
    Objects::CSurfaceInfo& info = surface.GetInfoObject();
    info.SetXInfo(RealInfo(0, 10));
    info.SetYInfo(RealInfo(0, 10));
    info.SetZInfo(RealInfo(0, 4));
    CSurfaceViewer viewer;
    EXPECT_EQ(viewer.GetPositionAt(true, 0.5, 0.5), 0.0);
    viewer.Connect(&surface);
    // Positions 0.5 and 0.2 on axes from 0 to 10 are the values 5 and 2. The expected position is
    // taken through the z axis because that axis, from 0 to 4, scales and clamps the result.
    const double expected = viewer.GetZConfig().ValueToPosition(true, surface.GetValue().Evaluate(5.0, 2.0));
    EXPECT_EQ(viewer.GetPositionAt(true, 0.5, 0.2), expected);
    EXPECT_EQ(viewer.GetSurface(), &surface);
    viewer.Disconnect();
    EXPECT_EQ(viewer.GetZConfig().GetParamInfo(), nullptr);
}

} // namespace
} // namespace Velmor::DataModel::Controls
