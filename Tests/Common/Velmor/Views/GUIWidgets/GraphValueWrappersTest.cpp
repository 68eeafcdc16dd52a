/*
 * Puts the generic value wrappers over real graph drawers and checks how values and notifications
 * pass through them. A wrapper is built from a drawer, a getter and either a setter or an event of
 * the drawer. Reading calls the getter afresh, while writing converts the double to the setter's
 * type and then notifies. With a borrowed event, changes made in the drawer itself are announced;
 * with a setter, only writes through the wrapper are.
 */
#include "Common/Velmor/Views/Controls/ControlTestObjects.h"
#include "Common/Velmor/Views/GUIWidgets/GraphTestSupport.h"
#include "Velmor/Views/GUIWidgets/Graphs/CCurveGraphics.h"
#include "Velmor/Views/GUIWidgets/Graphs/CCurveOverTimeColorMap.h"
#include "Velmor/Views/GUIWidgets/Graphs/CGridGraphics.h"
#include "Velmor/Views/GUIWidgets/Graphs/CXYCurvesGraphics.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureValueWrapper.h"

#include <gtest/gtest.h>

namespace Velmor::DataModel::GUIWidgets
{
namespace GraphWrapperCases
{

using Controls::Testing::CEventLog;
using Core::C2DSize;
using Objects::CParamInfo;
using Objects::IConstParamInfo;
using Testing::AxisInfo;

// The settings the skin builder publishes of the graph drawers, read and written through the
// value wrappers over the drawers themselves.
using CGridExtraPixels = TConstCaptureValueWrapper<CGridGraphics, IConstParamInfo, CParamInfo, double>;
using CGridCount = TCaptureValueWrapper<CGridGraphics, IConstParamInfo, CParamInfo, std::int32_t, std::int32_t>;
using CCurveFlag = TCaptureValueWrapper<CCurveGraphics, IConstParamInfo, CParamInfo, bool, bool>;
using CXYStyle = TCaptureValueWrapper<CXYCurvesGraphics, IConstParamInfo, CParamInfo, CXYCurvesGraphics::EGraphStyle,
                                      std::int32_t>;
using CXYCount = TCaptureValueWrapper<CXYCurvesGraphics, IConstParamInfo, CParamInfo, std::int32_t, std::int32_t>;
using CPausedFlag = TCaptureValueWrapper<CGUICurveOverTimeColorMapDrawer, IConstParamInfo, CParamInfo, bool, bool>;

TEST(GraphValueWrappersTests, TheGridsExtraPixelsFollowItsZoomThroughItsOwnEvent)
{
    // Declared before the grid, which receives its address. The y axis gets no info at all, as
    // this test concerns x alone.
    CParamInfo info = AxisInfo(0, 1, 0);
    CGUIGrid grid(&info, nullptr);
    grid.SetSize(C2DSize(100, 40));
    CGridGraphics& g = grid.GetGridGraphics();
    // A read-only wrapper: it gets a getter and the drawer's own event in place of a setter.
    CGridExtraPixels extra(&g, &CGridGraphics::GetXExtraPixels, &g.GetExtraPixelsChangedEvent());
    CEventLog log;
    log.Listen(extra.GetValueChangedEventProvider(), "changed");
    EXPECT_EQ(extra.GetValue(), 0.0);
    // At zoom 2 the content is twice the 100 pixel width, so 200 - 100 = 100 pixels are extra;
    // before the zoom there were none.
    grid.GetXConfig().SetZoom(2.0);
    EXPECT_EQ(extra.GetValue(), 100.0);
    EXPECT_EQ(log.Count("changed"), 1) << "the drawer's event is the object's";
}

TEST(GraphValueWrappersTests, WritableSettingsReachTheDrawersAndNotifyOnEveryWrite)
{
    CGUIGrid grid(nullptr, nullptr);
    CGridGraphics& g = grid.GetGridGraphics();
    CGridCount count(&g, &CGridGraphics::GetXSubdivisionCount, &CGridGraphics::SetXSubdivisionCount);
    CEventLog log;
    log.Listen(count.GetValueChangedEventProvider(), "changed");
    count.SetValue(3.0);
    // Repeats the same value on purpose, to show that the wrapper does not compare before it
    // notifies.
    count.SetValue(3.0);
    EXPECT_EQ(g.GetXSubdivisionCount(), 3);
    EXPECT_EQ(log.Count("changed"), 2) << "every write notifies, even unchanged";
    // Set on the drawer directly: the wrapper's event stays silent, yet the next read returns 5
    // because the wrapper keeps no value of its own.
    g.SetXSubdivisionCount(5);
    EXPECT_EQ(log.Count("changed"), 2) << "another path does not";
    EXPECT_EQ(count.GetValue(), 5.0);

    Testing::CFakeCurveViewer viewer([](double x) { return x; });
    CCurveGraphics curve(viewer);
    CCurveFlag antiAlias(&curve, &CCurveGraphics::IsAntiAlias, &CCurveGraphics::SetAntiAlias);
    // A flag crosses the wrapper as a number: 1.0 arrives in the drawer as true.
    antiAlias.SetValue(1.0);
    EXPECT_TRUE(curve.IsAntiAlias());

    CXYCurvesGraphics xy(viewer, viewer);
    CXYStyle style(&xy, &CXYCurvesGraphics::GetGraphStyle, &CXYCurvesGraphics::SetGraphStyle);
    // The fraction is dropped in the conversion, so 1.7 selects the same style as 1.
    style.SetValue(1.7);
    EXPECT_EQ(xy.GetGraphStyle(), CXYCurvesGraphics::kCurve);
    style.SetValue(2.0);
    // Compared as an integer, because the point is the number that was stored and not a named
    // style.
    EXPECT_EQ(static_cast<int>(xy.GetGraphStyle()), 2) << "the info's range is not enforced";
    CXYCount positions(&xy, &CXYCurvesGraphics::GetPositionsCount, &CXYCurvesGraphics::SetPositionsCount);
    positions.SetValue(1024.0);
    EXPECT_EQ(xy.GetPositionsCount(), 1024);

    CGUICurveOverTimeColorMapDrawer map(viewer);
    CPausedFlag paused(&map, &CGUICurveOverTimeColorMapDrawer::IsPaused, &CGUICurveOverTimeColorMapDrawer::SetPaused);
    // Written as a number and read back both ways, as the drawer's bool and as the wrapper's 1.0.
    paused.SetValue(1.0);
    EXPECT_TRUE(map.IsPaused());
    EXPECT_EQ(paused.GetValue(), 1.0);
}

} // namespace GraphWrapperCases
} // namespace Velmor::DataModel::GUIWidgets
