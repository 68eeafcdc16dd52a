#include "../SkinUITestSupport.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/Views/SkinUI/Detail/SkinElements.h"
#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/Views/GUIWidgets/Graphs/CColorMapGraphics.h"
#include "Velmor/Views/GUIWidgets/Graphs/CCurveGraphics.h"
#include "Velmor/Views/GUIWidgets/Graphs/CCurveOverTimeColorMap.h"
#include "Velmor/Views/GUIWidgets/Graphs/CGUIRulerGraphics.h"
#include "Velmor/Views/GUIWidgets/Graphs/CGridGraphics.h"
#include "Velmor/Views/GUIWidgets/Graphs/CXYCurvesGraphics.h"
#include "Velmor/Graphics/Bitmaps/BitmapOperations.h"
#include "Velmor/Graphics/Drawing/CairoBridges.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace Velmor::AppEngine::Testing
{
namespace
{

using namespace DataModel::GUIWidgets;

/** The warnings and errors of a load, without its progress notes. */
std::string GraphIssues(const CSkinHost& host)
{
    std::string text;
    for (const auto& entry : host.mLog.GetEntries())
        if (entry.type != 2)
            text += (text.empty() ? "" : " | ") + std::string(entry.type == 0 ? "E:" : "W:") + entry.text.GetString();
    return text;
}

template <class Widget>
Widget* FindGraphWidget(CTestSkinUI& skinUI)
{
    for (const auto& widget : skinUI.mLightWidgets)
        if (auto* found = dynamic_cast<Widget*>(widget.get()))
            return found;
    return nullptr;
}

/** The drawer alone on a cleared bitmap of its size; kept as a PNG in the artifacts folder. */
std::unique_ptr<Graphics::CDIBBitmap> DrawGraph(Graphics::I2DGraphics& drawer, const char* png = nullptr)
{
    auto target = std::make_unique<Graphics::CDIBBitmap>(drawer.GetSize(), 32);
    target->Clear();
    {
        std::unique_ptr<Graphics::IDrawSurface> surface(target->CreateDrawSurface());
        drawer.Draw(*surface);
    }
    if (png != nullptr)
    {
        const char* folder = std::getenv("VELMOR_ARTIFACT_DIR");
        const std::string file =
            (std::filesystem::path(folder != nullptr ? folder : std::filesystem::temp_directory_path().string()) / png)
                .string();
        EXPECT_TRUE(Graphics::WriteBitmapToPNGFile(*target, file.c_str())) << file;
    }
    return target;
}

// A curve graph of a known function: the column of each x and the row of f(x) follow from the
// curve's ranges and the graph's size (left column x_min, bottom row y_min), and the line passes
// through exactly there; well off the line the graph stays empty.
TEST(SkinGraphElements, CurveGraphDrawsTheFunctionAtTheColumnOfXAndTheRowOfFx)
{
    struct SCase
    {
        const char* formula;
        std::function<double(double)> f;
        double xMin, xMax, yMin, yMax;
        const char* png;
    };
    const SCase cases[] = {
        {"0.5*x+1", [](double x) { return 0.5 * x + 1; }, 0, 4, 0, 4, "skin-curve-graph-line.png"},
        {"x*x", [](double x) { return x * x; }, -1, 1, 0, 1, "skin-curve-graph-parabola.png"},
    };
    // Rows fall on whole pixels at the columns checked, away from the line's two ends.
    constexpr int kWidth = 101;
    constexpr int kHeight = 41;
    const Graphics::SRGBColor red{255, 0, 0};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.formula);
        CSkinHost host(EHost::LightOnly);
        const std::string skin = "<SKIN><FORMULA_CURVE id='c' formula='" + std::string(c.formula) + "' x_min='" +
                                 std::to_string(c.xMin) + "' x_max='" + std::to_string(c.xMax) + "' y_min='" +
                                 std::to_string(c.yMin) + "' y_max='" + std::to_string(c.yMax) +
                                 "'/><CURVE_GRAPH curve_id='c' width='101' height='41' color='#FF0000' "
                                 "anti_alias='false'/></SKIN>";
        ASSERT_TRUE(host.mFactory.LoadFromString(skin.c_str(), nullptr)) << host.Log();
        auto* graph = FindGraphWidget<CGUICurveViewer>(host.mSkinUI);
        ASSERT_NE(graph, nullptr);
        ASSERT_EQ(graph->GetGraphics().GetSize(), Core::C2DSize(kWidth, kHeight));
        const auto picture = DrawGraph(graph->GetGraphics(), c.png);
        for (int column = 5; column < kWidth; column += 10)
        {
            const double x = c.xMin + (c.xMax - c.xMin) * column / (kWidth - 1);
            const double position = (c.f(x) - c.yMin) / (c.yMax - c.yMin);
            const int row = static_cast<int>(std::lround((1.0 - position) * (kHeight - 1)));
            SCOPED_TRACE("x " + std::to_string(x) + " at column " + std::to_string(column) + ", row " +
                         std::to_string(row));
            EXPECT_EQ(Graphics::GetPixelColor(*picture, {column, row}), red);
            // Neither function climbs two rows per column here.
            for (int away : {row - 8, row + 8})
                if (away >= 0 && away < kHeight)
                    EXPECT_NE(Graphics::GetPixelColor(*picture, {column, away}), red) << "row " << away;
        }
    }
}

// A surface as a colour map: each pixel takes the grey between black and white at the surface's
// value there (x to the right, y upward over the ranges); three points of z = x * y.
TEST(SkinGraphElements, SurfaceColorMapColoursEachPointByItsValue)
{
    CSkinHost host(EHost::LightOnly);
    ASSERT_TRUE(host.mFactory.LoadFromString(
        "<SKIN><FORMULA_SURFACE id='s' formula='x*y' x_min='0' x_max='1' y_min='0' y_max='2' z_min='0' z_max='2'/>"
        "<SURFACE_COLORMAP_2DPLOT surface_id='s' width='41' height='21' low_color='#000000' "
        "high_color='#FFFFFF'/></SKIN>",
        nullptr))
        << host.Log();
    auto* map = FindGraphWidget<CGUISurfaceColorMap>(host.mSkinUI);
    ASSERT_NE(map, nullptr);
    const Core::C2DSize size = map->GetGraphics().GetSize();
    ASSERT_EQ(size, Core::C2DSize(41, 21));
    const auto picture = DrawGraph(map->GetGraphics(), "skin-surface-color-map.png");
    struct SPoint
    {
        int column, row;
    };
    for (const SPoint p : {SPoint{0, 20}, SPoint{40, 0}, SPoint{30, 5}})
    {
        const double x = static_cast<double>(p.column) / (size.width - 1);
        const double y = 2.0 * (size.height - 1 - p.row) / (size.height - 1);
        const double t = x * y / 2.0;
        const Graphics::SRGBColor colour = Graphics::GetPixelColor(*picture, {p.column, p.row});
        SCOPED_TRACE("column " + std::to_string(p.column) + " row " + std::to_string(p.row));
        EXPECT_NEAR(colour.r, 255.0 * t, 2.0);
        EXPECT_NEAR(colour.g, 255.0 * t, 2.0);
        EXPECT_NEAR(colour.b, 255.0 * t, 2.0);
    }
}

// Every graph element builds its widget with the drawer size its "width" and "height" give at
// the element's scale, or 0 on a side not given; none takes the mouse unless told.
TEST(SkinGraphElements, EachGraphBuildsItsWidgetAtItsScaledSize)
{
    struct SCase
    {
        const char* element;
        const char* attributes;
        Core::C2DSize size;
        std::function<bool(CTestSkinUI&)> found;
    };
    auto is = [](auto* typed) {
        using Widget = std::remove_pointer_t<decltype(typed)>;
        return [](CTestSkinUI& skinUI) { return FindGraphWidget<Widget>(skinUI) != nullptr; };
    };
    const SCase cases[] = {
        {"GRID",
         "x_param_info_id='p.info' width='100' height='40' scaling='1.5'",
         {150, 60},
         is(static_cast<CGUIGrid*>(nullptr))},
        {"CURVE_GRAPH", "curve_id='c' width='100'", {100, 0}, is(static_cast<CGUICurveViewer*>(nullptr))},
        {"XY_CURVES_GRAPH",
         "x_curve_id='c' y_curve_id='c' height='30'",
         {0, 30},
         is(static_cast<CXYCurvesViewer*>(nullptr))},
        {"CURVE_GRID",
         "curve_id='c' width='20' height='10' scaling='2'",
         {40, 20},
         is(static_cast<CGUICurveGridViewer*>(nullptr))},
        {"CURVE_XSCALE", "curve_id='c' width='80' height='12'", {80, 12}, is(static_cast<CGUIXCurveRuler*>(nullptr))},
        {"CURVE_YSCALE", "curve_id='c' width='30' height='60'", {30, 60}, is(static_cast<CGUIYCurveRuler*>(nullptr))},
        {"CURVE_OVER_TIME_COLOR_MAP",
         "curve_id='c' width='50' height='20'",
         {50, 20},
         is(static_cast<CGUICurveOverTimeColorMap*>(nullptr))},
        {"SURFACE_COLORMAP_2DPLOT",
         "surface_id='s' width='25' height='25'",
         {25, 25},
         is(static_cast<CGUISurfaceColorMap*>(nullptr))},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.element);
        CSkinHost host(EHost::LightOnly);
        const std::string skin = std::string("<SKIN><PARAM id='p' max='10'/><FORMULA_CURVE id='c' formula='x'/>"
                                             "<FORMULA_SURFACE id='s' formula='x*y'/><") +
                                 c.element + " " + c.attributes + "/></SKIN>";
        ASSERT_TRUE(host.mFactory.LoadFromString(skin.c_str(), nullptr)) << host.Log();
        EXPECT_TRUE(c.found(host.mSkinUI));
        ASSERT_EQ(host.mSkinUI.mLightWidgets.size(), 1u);
        GUI::CLightWidget& widget = *host.mSkinUI.mLightWidgets.front();
        EXPECT_EQ(widget.GetGraphics().GetSize(), c.size);
        EXPECT_FALSE(widget.IsMouseSensitive());
        EXPECT_EQ(GraphIssues(host), "");
    }
}

// What the skin asks beyond the bounds is cut to them with a warning naming the attribute: a side
// of more than 16,384 pixels after scaling, a time span outside one millisecond to a day.
TEST(SkinGraphElements, SidesAndSpansBeyondTheBoundsAreCutWithAWarning)
{
    CSkinHost host(EHost::LightOnly);
    ASSERT_TRUE(host.mFactory.LoadFromString("<SKIN><FORMULA_CURVE id='c' formula='x'/>"
                                             "<CURVE_OVER_TIME_COLOR_MAP curve_id='c' width='10000' height='4' "
                                             "scaling='2' duration_ms='-3'/></SKIN>",
                                             nullptr))
        << host.Log();
    auto* map = FindGraphWidget<CGUICurveOverTimeColorMap>(host.mSkinUI);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetGraphics().GetSize(), Core::C2DSize(Detail::kMaxSkinSide, 8));
    EXPECT_EQ(map->GetDrawer().GetDuration(), 1);
    const std::string issues = GraphIssues(host);
    EXPECT_NE(issues.find("width"), std::string::npos) << issues;
    EXPECT_NE(issues.find("duration_ms: -3 is outside 1 to"), std::string::npos) << issues;
}

// A missing curve is reported when the model is linked and fails the load; a grid without either parameter info
// warns once and draws neither set of lines.
TEST(SkinGraphElements, MissingObjectsFailAtTheLinkAndABareGridWarns)
{
    CSkinHost missing(EHost::LightOnly);
    EXPECT_FALSE(missing.mFactory.LoadFromString("<SKIN><CURVE_GRAPH curve_id='nothing'/></SKIN>", nullptr));
    EXPECT_NE(missing.Log().find("nothing"), std::string::npos) << missing.Log();

    CSkinHost bare(EHost::LightOnly);
    EXPECT_TRUE(bare.mFactory.LoadFromString("<SKIN><GRID width='10' height='10'/></SKIN>", nullptr));
    EXPECT_EQ(GraphIssues(bare), "W:GRID, not connected to any parameter information (x or y)");
    auto* grid = FindGraphWidget<CGUIGrid>(bare.mSkinUI);
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(grid->GetGridGraphics().AreXLinesShown());
    EXPECT_FALSE(grid->GetGridGraphics().AreYLinesShown());

    CSkinHost yOnly(EHost::LightOnly);
    EXPECT_TRUE(yOnly.mFactory.LoadFromString(
        "<SKIN><PARAM id='p' max='10'/><GRID y_param_info_id='p.info' width='10' height='10'/></SKIN>", nullptr));
    EXPECT_EQ(GraphIssues(yOnly), "");
    grid = FindGraphWidget<CGUIGrid>(yOnly.mSkinUI);
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(grid->GetGridGraphics().AreXLinesShown());
    EXPECT_TRUE(grid->GetGridGraphics().AreYLinesShown());
}

// The grid's widths: the origin and subdivision widths default to the unscaled main width and
// each is scaled once; a pen style is one of the exact words, anything else solid.
TEST(SkinGraphElements, GridWidthsScaleOnceAndPenStylesReadExactWords)
{
    CSkinHost host(EHost::LightOnly);
    ASSERT_TRUE(host.mFactory.LoadFromString("<SKIN><PARAM id='p' max='10'/><GRID x_param_info_id='p.info' "
                                             "scaling='2' line_width='1.5' pen_style='dash_dot' "
                                             "origin_pen_style='Dash' subdiv_pen_style='dot'/></SKIN>",
                                             nullptr))
        << host.Log();
    auto* grid = FindGraphWidget<CGUIGrid>(host.mSkinUI);
    ASSERT_NE(grid, nullptr);
    const CGridGraphics& drawer = grid->GetGridGraphics();
    EXPECT_EQ(drawer.GetMainStyle().width, 3.0);
    EXPECT_EQ(drawer.GetOriginStyle().width, 3.0);
    EXPECT_EQ(drawer.GetSubdivisionStyle().width, 3.0);
    EXPECT_EQ(drawer.GetMainStyle().penStyle, 3);
    EXPECT_EQ(drawer.GetOriginStyle().penStyle, 0);
    EXPECT_EQ(drawer.GetSubdivisionStyle().penStyle, 2);

    struct SPen
    {
        const char* text;
        std::int32_t style;
    };
    for (const SPen pen : {SPen{nullptr, 0}, SPen{"dash", 1}, SPen{"dot", 2}, SPen{"dash_dot", 3},
                           SPen{"dash_dot_dot", 4}, SPen{"DOT", 0}, SPen{"wavy", 0}})
    {
        Containers::CNamedAttributes attributes;
        if (pen.text != nullptr)
            attributes.SetValue("pen_style", pen.text);
        EXPECT_EQ(Detail::ReadSkinPenStyle(attributes, "pen_style"), pen.style) << (pen.text ? pen.text : "absent");
    }
}

// The published settings exist only when the skin refers to them; they read the drawer, the
// read-write ones write it, and none reads or writes outside its declared range.
TEST(SkinGraphElements, PublishedSettingsFollowTheDrawerWithinTheirRanges)
{
    CSkinHost host(EHost::LightOnly);
    ASSERT_TRUE(host.mFactory.LoadFromString(
        "<SKIN><FORMULA_CURVE id='c' formula='x'/>"
        "<XY_CURVES_GRAPH id='g' x_curve_id='c' y_curve_id='c' width='100' height='50' anti_alias='false' "
        "x_curve.y_zoom='2' positions_count='5000000'/>"
        "<CURVE_OVER_TIME_COLOR_MAP id='m' curve_id='c' paused='1' width='10' height='10'/>"
        "<CURVE_GRAPH id='quiet' curve_id='c'/>"
        "<PARAM_TEXT param_id='g.anti_alias'/><PARAM_TEXT param_id='g.x_extra_pixels'/>"
        "<PARAM_TEXT param_id='g.positions_count'/><PARAM_TEXT param_id='g.graph_style'/>"
        "<PARAM_TEXT param_id='m.paused'/></SKIN>",
        nullptr))
        << host.Log();
    EXPECT_NE(
        host.Log().find("positions_count: 5000000 is outside 0 to " + std::to_string(Detail::kMaxSkinGraphPoints)),
        std::string::npos)
        << host.Log();
    auto find = [&](const char* id) {
        return FindAppObject<DataModel::ICaptureParam>(host.mSkinUI.mModel.GetObjects(), id, false);
    };
    auto* viewer = FindGraphWidget<CXYCurvesViewer>(host.mSkinUI);
    ASSERT_NE(viewer, nullptr);
    CXYCurvesGraphics& drawer = viewer->GetXYGraphics();
    EXPECT_EQ(drawer.GetPositionsCount(), Detail::kMaxSkinGraphPoints);

    auto* antiAlias = find("g.anti_alias");
    ASSERT_NE(antiAlias, nullptr);
    EXPECT_EQ(antiAlias->GetValue(), 0.0);
    antiAlias->SetValue(1.0);
    EXPECT_TRUE(drawer.IsAntiAlias());

    auto* extra =
        FindAppObject<DataModel::IConstCaptureParam>(host.mSkinUI.mModel.GetObjects(), "g.x_extra_pixels", false);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->GetValue(), drawer.GetXExtraPixels());
    EXPECT_EQ(extra->GetInfo().GetMinValue(), 0.0);

    auto* style = find("g.graph_style");
    ASSERT_NE(style, nullptr);
    style->SetValue(7.0);
    EXPECT_EQ(drawer.GetGraphStyle(), CXYCurvesGraphics::EGraphStyle(1)) << "a write beyond 1 is the maximum";

    auto* count = find("g.positions_count");
    ASSERT_NE(count, nullptr);
    count->SetValue(-5.0);
    EXPECT_EQ(drawer.GetPositionsCount(), 0);
    EXPECT_EQ(count->GetValue(), 0.0);

    auto* paused = find("m.paused");
    ASSERT_NE(paused, nullptr);
    auto* map = FindGraphWidget<CGUICurveOverTimeColorMap>(host.mSkinUI);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(paused->GetValue(), 1.0);
    paused->SetValue(0.0);
    EXPECT_FALSE(map->GetDrawer().IsPaused());

    EXPECT_EQ(find("quiet.anti_alias"), nullptr) << "nothing refers to it";
    EXPECT_EQ(find("g.y_extra_pixels"), nullptr);
}

// A sub-object whose id the model already holds fails the element, and with it the load.
TEST(SkinGraphElements, ATakenSubObjectIdFailsTheElement)
{
    CSkinHost host(EHost::LightOnly);
    EXPECT_FALSE(host.mFactory.LoadFromString(
        "<SKIN><FORMULA_CURVE id='c' formula='x'/><PARAM id='m.x_extra_pixels'/>"
        "<CURVE_OVER_TIME_COLOR_MAP id='m' curve_id='c'/>"
        "<PARAM_TEXT param_id='m.x_extra_pixels'/><PARAM_TEXT param_id='m.paused'/></SKIN>",
        nullptr));
    EXPECT_NE(GraphIssues(host).find("'m.x_extra_pixels' : this object identifier already exists"), std::string::npos)
        << host.Log();
}

} // namespace
} // namespace Velmor::AppEngine::Testing
