/*
 * Checks the curve graph at three levels: the sampling it computes, the cairo path it builds and
 * the pixels it paints, followed by hit testing, redraw events and the complete widget. Most tests
 * go through a fixture that joins a viewer answering from a lambda to the graphics under test. A
 * test sets positions, rate or style first and then draws, since the path and the picture reflect
 * the settings at that moment. Path coordinates grow upwards from the bottom, whereas pixel rows
 * count down from the top, so the expected values are turned over between the two.
 */
#include "Common/Velmor/Views/Controls/ControlTestObjects.h"
#include "Common/Velmor/Views/GUIWidgets/GraphTestSupport.h"
#include "Velmor/Views/GUIWidgets/Graphs/CCurveGraphics.h"
#include "Velmor/Views/GUIWidgets/Graphs/GraphDrawing.h"
#include "Velmor/DataModel/Objects/Curves/CCaptureCurve.h"
#include "Velmor/Graphics/DrawingHelpers.h"
#include "Velmor/Math/CConstantFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Velmor::DataModel::GUIWidgets
{
namespace CurveGraphCases
{

using Core::C2DSize;
using Testing::CFakeCurveViewer;
using Testing::CurrentPath;
using Testing::DrawInto;
using Testing::SDrawn;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The viewer is declared before the graphics, which are constructed from it and listen to its
// changes.
struct SGraph
{
    // The default size gives 100 steps across and 50 up, so column i is x = i / 100 and a value v
    // lies on row 50 − 50v. yDefault is the base from which filled areas and bars are measured.
    explicit SGraph(std::function<double(double)> curve, C2DSize size = C2DSize(101, 51), double yDefault = 0.0)
        : viewer(std::move(curve), yDefault), graphics(viewer)
    {
        graphics.SetSize(size);
        graphics.SetColor({255, 0, 0});
    }
    // Draws once and returns the path cairo held for that drawing. The optional clip is set on the
    // surface beforehand, because it limits which samples are taken. The picture of the same run
    // stays in lastDrawn for checks of pixels and cairo's state.
    std::vector<Testing::SPathPoint> Path(const Core::C2DRectangle* clip = nullptr)
    {
        std::vector<Testing::SPathPoint> path;
        lastDrawn = DrawInto(
            graphics,
            [&](Graphics::IDrawSurface& s) {
                if (clip != nullptr)
                    Graphics::ClipToRectangle(s, *clip);
            },
            [&](Graphics::IDrawSurface& s) { path = CurrentPath(s); });
        return path;
    }
    CFakeCurveViewer viewer;
    CCurveGraphics graphics;
    SDrawn lastDrawn;
};

TEST(CCurveGraphicsTests, SamplesOnePointPerStepBoundedByThePixels)
{
    // A width of 201 has 200 gaps between pixel centres; at 16 samples a pixel that makes 3,200
    // steps and, with both ends counted, 3,201 points.
    const int maxCount = 200 * kMaxSamplesPerPixel + 1;
    const struct
    {
        // With discrete positions the step is the distance between neighbours: five positions over
        // 101 pixels leave four gaps of 100 / 4 = 25.
        int positions; // -1 continuous
        // For a continuous axis the step is the inverse of the rate: 0.5 on 200 pixels gives 100
        // samples two pixels apart. Zero, negative and NaN rates give no samples.
        float rate;
        int width;
        int count;
        double step;
    } cases[] = {
        {-1, 1.0f, 200, 200, 1.0},
        {-1, 0.5f, 200, 100, 2.0},
        {5, 1.0f, 101, 5, 25.0},
        {-1, 0.0f, 200, 0, 0.0},
        {-1, -1.0f, 200, 0, 0.0},
        {-1, std::numeric_limits<float>::quiet_NaN(), 200, 0, 0.0},
        {1, 1.0f, 200, 0, 0.0},
        {-1, 1.0f, 0, 0, 0.0},
        {-1, 4.0f, 1, 0, 0.0}, // one pixel: no axis to sample along
        // Beyond the bound the samples stay 1/16 pixel apart: no loop of billions of points.
        {-1, 1e9f, 200, 200 * kMaxSamplesPerPixel, 1.0 / kMaxSamplesPerPixel},
        {2147483647, 1.0f, 201, maxCount, 1.0 / kMaxSamplesPerPixel},
    };
    for (const auto& c : cases)
    {
        SGraph g([](double x) { return x; }, C2DSize(c.width, 50));
        g.viewer.GetXConfig().SetPositionsCount(c.positions);
        g.graphics.SetSampleRate(c.rate);
        const SCurveSampling s = g.graphics.GetSampling();
        EXPECT_EQ(s.count, c.count) << c.positions << " " << c.rate << " " << c.width;
        // The step has no meaning without samples, so it is compared just for the cases that have
        // some.
        if (c.count != 0)
        {
            EXPECT_DOUBLE_EQ(s.step, c.step) << c.positions << " " << c.rate;
        }
    }
}

// The curves of the path tests bend at every point: cairo merges collinear segments.
TEST(CCurveGraphicsTests, TheLineFollowsTheCurveAndStopsOneStepBeyondTheClip)
{
    // x × 199 recovers the column number, and rounding removes the error of the division that
    // produced x. Even columns get 0.75 and odd ones 0.25.
    const auto zigzag = [](double x) { return std::lround(x * 199) % 2 != 0 ? 0.25 : 0.75; };
    SGraph g(zigzag, C2DSize(200, 50));
    auto path = g.Path();
    ASSERT_EQ(path.size(), 200u) << "one point per column";
    EXPECT_TRUE(path.front().move);
    for (int i = 0; i < 200; ++i)
    {
        EXPECT_DOUBLE_EQ(path[i].x, i);
        // A height of 50 has 49 steps between its outer rows, so the two values lie at 36.75 and
        // 12.25.
        EXPECT_DOUBLE_EQ(path[i].y, zigzag(i / 199.0) * 49.0);
    }

    // The clip covers columns 50 to 99. The points at 49 and 100 are needed for the segments that
    // cross its edges; without them the line would stop short inside the visible part.
    const Core::C2DRectangle clip(50, 0, 50, 50);
    path = g.Path(&clip);
    ASSERT_FALSE(path.empty());
    EXPECT_DOUBLE_EQ(path.front().x, 49.0);
    EXPECT_DOUBLE_EQ(path.back().x, 100.0);

    g.graphics.SetSampleRate(0.5f);
    // At this rate the samples fall on 0, 2, ... 198 and miss the last column, 199. The separate
    // value at exactly x = 1 shows that the closing point asks the curve there instead of
    // repeating the sample at 198.
    g.viewer.SetCurve([](double x) { return x == 1.0 ? 1.0 : std::lround(x * 199 / 2) % 2 != 0 ? 0.25 : 0.75; });
    path = g.Path();
    ASSERT_EQ(path.size(), 101u) << "100 points two pixels apart and the closing point";
    EXPECT_DOUBLE_EQ(path[99].x, 198.0);
    EXPECT_DOUBLE_EQ(path[100].x, 199.0);
    EXPECT_NEAR(path[100].y, 49.0, 1e-9) << "the curve's value at x = 1";
}

TEST(CCurveGraphicsTests, DiscretePositionsAreSampledExactly)
{
    // Records each x the graph asks for, in order.
    std::vector<double> asked;
    SGraph g(
        [&](double x) {
            asked.push_back(x);
            return x * x;
        },
        C2DSize(101, 51));
    g.viewer.GetXConfig().SetPositionsCount(5);
    const auto path = g.Path();
    ASSERT_EQ(path.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(path[i].x, 25.0 * i);
    // Quarters are exact in binary, so plain equality works. It also demands that each position is
    // asked once and in rising order.
    EXPECT_EQ(asked, (std::vector<double>{0.0, 0.25, 0.5, 0.75, 1.0}));
}

TEST(CCurveGraphicsTests, InfinitiesLeaveTheAreaAndNaNBreaksTheLine)
{
    // Columns 0..9 of a 10 × 11 graph: finite, +inf, finite, NaN, NaN, finite, −inf, finite...
    const double values[] = {0.5, kInf, 0.5, kNaN, kNaN, 0.5, -kInf, 0.5, 0.2, 0.7};
    // Ten columns make nine steps, so x × 9 rounded is the index into the values. The height of 11
    // makes one unit of y equal to 10.
    SGraph g([&](double x) { return values[static_cast<int>(std::lround(x * 9))]; }, C2DSize(10, 11));
    const auto path = g.Path();
    EXPECT_TRUE(g.lastDrawn.cairoOk) << "the rest of the frame still draws";
    // Columns 3 and 4 are missing from the path, so from there on its indices lag by two: path[3]
    // is column 5 and path[4] is column 6, the one with -inf.
    ASSERT_EQ(path.size(), 8u) << "the NaN columns give no point";
    EXPECT_DOUBLE_EQ(path[1].y, 2.0 * 10) << "+inf: one full height above";
    EXPECT_DOUBLE_EQ(path[4].y, -1.0 * 10) << "-inf: one full height below";
    EXPECT_TRUE(path[0].move);
    EXPECT_TRUE(path[3].move) << "the line starts again after the NaN";
    EXPECT_DOUBLE_EQ(path[3].x, 5.0);
    for (const auto& p : path)
        EXPECT_TRUE(std::isfinite(p.y));

    // A curve that is NaN everywhere draws nothing and leaves the surface usable.
    g.viewer.SetCurve([](double) { return kNaN; });
    // The filled style is tried with an empty curve as well, since an area without points must not
    // upset cairo either.
    g.graphics.SetGraphStyle(CCurveGraphics::kFilled);
    g.Path();
    EXPECT_TRUE(g.lastDrawn.cairoOk);
    EXPECT_EQ(g.lastDrawn.PaintedCount(), 0);
}

// Pixels of the line against a curve computed here, one row of tolerance for the rounding of
// pixel centres.
TEST(CCurveGraphicsTests, PixelsOfEachStyleMatchTheCurve)
{
    const auto curve = [](double x) { return 0.5 + 0.4 * std::sin(2 * M_PI * x); };
    SGraph line(curve, C2DSize(101, 51));
    const SDrawn drawn = DrawInto(line.graphics);
    for (int x = 0; x < 100; ++x) // the butt cap ends on the centre of the last column
    {
        // Turns the value into a row counted from the top: the crest 0.9 gives 50 − 45 = 5.
        const int row = 50 - static_cast<int>(std::lround(curve(x / 100.0) * 50));
        bool near = false;
        // The range is clamped to rows 0 to 50 so the tolerance never reads outside the picture.
        for (int r = std::max(0, row - 1); r <= std::min(50, row + 1); ++r)
            near = near || drawn.Painted(x, r);
        EXPECT_TRUE(near) << "column " << x;
        // Probes eight rows from the line, towards the far half, so it stays inside the picture
        // for rows 5 to 45. The curve climbs at most about 1.3 rows a column, so the line itself
        // cannot reach that far.
        EXPECT_FALSE(drawn.Painted(x, row >= 25 ? row - 8 : row + 8)) << "column " << x;
    }
    // The mask drops alpha and leaves the colour. Column 25 is the crest, where the line runs
    // level.
    EXPECT_EQ(drawn.At(25, 50 - 45) & 0x00FFFFFFu, 0xFF0000u) << "red, opaque line at the crest";

    // A base of 0.5 lies on row 25, so this curve has area on both sides of it.
    SGraph filled(curve, C2DSize(101, 51), 0.5);
    filled.graphics.SetGraphStyle(CCurveGraphics::kFilled);
    const SDrawn area = DrawInto(filled.graphics);
    // The crest at x = 25 (y 0.9) is filled from the base row 25 up to row 5; the trough at 75
    // from row 25 down to row 45.
    EXPECT_TRUE(area.Painted(25, 10) && area.Painted(25, 24));
    EXPECT_FALSE(area.Painted(25, 2) || area.Painted(25, 30));
    EXPECT_TRUE(area.Painted(75, 40) && area.Painted(75, 27));
    EXPECT_FALSE(area.Painted(75, 48) || area.Painted(75, 20));

    SGraph bars(curve, C2DSize(101, 51), 0.5);
    bars.graphics.SetGraphStyle(CCurveGraphics::kBarGraph);
    // A rate of 0.25 spaces the bars four pixels apart. Column 24 is the seventh of them, and 26
    // lies in the gap before 28.
    bars.graphics.SetSampleRate(0.25f);
    const SDrawn barsDrawn = DrawInto(bars.graphics);
    EXPECT_TRUE(barsDrawn.Painted(24, 10)) << "a bar every fourth column";
    EXPECT_FALSE(barsDrawn.Painted(26, 10));
    Testing::WriteScreenshot("curve-graph-line-filled-bars.png", {&drawn, &area, &barsDrawn}, 3);

    // Value and base are both 0.3, so each bar has a height of zero.
    SGraph flat([](double) { return 0.3; }, C2DSize(50, 20), 0.3);
    flat.graphics.SetGraphStyle(CCurveGraphics::kBarGraph);
    EXPECT_EQ(DrawInto(flat.graphics).PaintedCount(), 0) << "a curve equal to the y default has no bars";
}

TEST(CCurveGraphicsTests, AVerticalGraphRunsDownwardsWithValuesGrowingRight)
{
    // The sides are exchanged: 101 rows carry x and 51 columns carry the value, so row 50 should
    // be hit at column 25, give or take one.
    SGraph g([](double x) { return x; }, C2DSize(51, 101));
    g.viewer.SetVertical(true);
    const SDrawn drawn = DrawInto(g.graphics);
    for (int y : {2, 50, 98})
    {
        const int column = static_cast<int>(std::lround(y / 100.0 * 50));
        EXPECT_TRUE(drawn.Painted(column, y) || drawn.Painted(column - 1, y) || drawn.Painted(column + 1, y)) << y;
    }
    // The top right corner is where the line would end if x ran upwards.
    EXPECT_FALSE(drawn.Painted(50, 0));
    Testing::WriteScreenshot("curve-graph-vertical.png", {&drawn}, 3);
}

TEST(CCurveGraphicsTests, HitTestFollowsTheLineOrTheArea)
{
    // The curve breaks off at the middle, so the right half has no value to hit. The base of 0.25
    // lies at 100 − 25 = 75.
    SGraph g([](double x) { return x < 0.5 ? 0.5 : kNaN; }, C2DSize(101, 101), 0.25);
    // The curve's row is (100 × 0.5) + 0.5 truncated = 50; the base row 75.
    const struct
    {
        int style, x, y;
        bool hit;
    } cases[] = {
        {0, 10, 48, true},  {0, 10, 51, true},  {0, 10, 52, false}, {0, 10, 47, false},
        {1, 10, 74, true},  {1, 10, 50, true},  {1, 10, 49, false}, {2, 10, 80, false},
        {0, 80, 50, false}, // NaN: nothing to hit
    };
    for (const auto& c : cases)
    {
        // Style 0 accepts rows 48 to 51 around the line. Style 1 accepts the area between curve
        // and base, so 50 and 74 hit while 49, just above the curve, does not.
        g.graphics.SetGraphStyle(c.style);
        EXPECT_EQ(g.graphics.HitTest(Core::C2DPoint(c.x, c.y)), c.hit) << c.style << " " << c.x << "," << c.y;
    }
}

TEST(CCurveGraphicsTests, SettersRedrawOnChangeAndExtraPixelsFollowZoomAndSize)
{
    SGraph g([](double x) { return x; }, C2DSize(100, 40));
    Controls::Testing::CEventLog log;
    struct SRedraws : Core::TIArgCommand<const Core::C2DRectangle&>
    {
        void Execute(const Core::C2DRectangle&) override { ++count; }
        int count = 0;
    } redraws;
    g.graphics.GetRedrawEvent().AddListener(redraws);
    log.Listen(&g.graphics.GetExtraPixelsChangedEvent(), "extra");

    // The first width counts as a change and its repeat does not; switching anti-aliasing on is
    // the second change.
    g.graphics.SetLineWidth(2.0);
    g.graphics.SetLineWidth(2.0);
    g.graphics.SetAntiAlias(true);
    g.graphics.SetAntiAliasMode(0);
    EXPECT_EQ(redraws.count, 2) << "equal values and mode 0 do not redraw";
    g.viewer.RaiseChanged();
    EXPECT_EQ(redraws.count, 3) << "a change of the viewer redraws";

    EXPECT_DOUBLE_EQ(g.graphics.GetXExtraPixels(), 0.0);
    // At zoom 2 the curve is 200 pixels wide, 100 more than the graph shows; y is not zoomed and
    // has none to spare.
    g.viewer.GetXConfig().SetZoom(2.0);
    g.viewer.RaiseZoomChanged();
    // Just the height changes here, yet the event is raised again, which gives the second log
    // entry.
    g.graphics.SetSize(C2DSize(100, 50));
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"extra", "extra"}));
    EXPECT_DOUBLE_EQ(g.graphics.GetXExtraPixels(), 100.0);
    EXPECT_DOUBLE_EQ(g.graphics.GetYExtraPixels(), 0.0);
    // The counter is destroyed before the graph, so it must be taken off the event first.
    g.graphics.GetRedrawEvent().PurgeListener(&redraws);
}

TEST(CCurveGraphicsTests, TheWidgetDrawsTheConnectedCurveAndLetsTheMouseThrough)
{
    Objects::CCaptureCurve curve; // the identity
    curve.GetInfoObject().SetXInfo(Testing::AxisInfo(0, 1, 0));
    curve.GetInfoObject().SetYInfo(Testing::AxisInfo(0, 1, 0));
    CGUICurveViewer widget(&curve);
    EXPECT_FALSE(widget.IsMouseSensitive());
    widget.SetSize(C2DSize(51, 51));
    const SDrawn drawn = DrawInto(widget.GetGraphics());
    // The identity runs from the bottom left to the top right. Two rows are accepted at each end
    // because the line may fall on either side of a pixel centre.
    EXPECT_TRUE(drawn.Painted(1, 49) || drawn.Painted(1, 48));
    EXPECT_TRUE(drawn.Painted(49, 1) || drawn.Painted(49, 2));
    EXPECT_FALSE(drawn.Painted(50, 50));

    // A new curve in the model redraws the widget through its viewer.
    struct SRedraws : Core::TIArgCommand<const Core::C2DRectangle&>
    {
        void Execute(const Core::C2DRectangle&) override { ++count; }
        int count = 0;
    } redraws;
    widget.GetGraphics().GetRedrawEvent().AddListener(redraws);
    // One new value must cause exactly one redraw; a second would mean the change reaches the
    // graphics by two routes.
    curve.SetValue(Math::CConstantFunction(0.25));
    EXPECT_EQ(redraws.count, 1);
    const SDrawn flat = DrawInto(widget.GetGraphics());
    // 0.25 × 50 is 12.5, halfway between two rows, so either row 38 or row 37 may carry the line.
    for (int x : {1, 25, 49})
        EXPECT_TRUE(flat.Painted(x, 50 - 12) || flat.Painted(x, 50 - 13)) << x;

    // A curve that answers NaN draws nothing and leaves the surface usable.
    curve.SetValue(Math::CConstantFunction(kNaN));
    const SDrawn none = DrawInto(widget.GetGraphics());
    EXPECT_TRUE(none.cairoOk);
    EXPECT_EQ(none.PaintedCount(), 0);
    widget.GetGraphics().GetRedrawEvent().PurgeListener(&redraws);
}

} // namespace CurveGraphCases
} // namespace Velmor::DataModel::GUIWidgets
