/*
 * Checks where grid lines fall, once through the pixels of drawn grids and once by calling
 * ForEachGridLine directly with a recording callback. SGrid gives main, subdivision and origin
 * lines a colour each, so that Lines can scan the middle of a drawing and sort the positions by
 * kind. Tests hide the lines of the other axis before scanning, because one running along the scan
 * would colour it from end to end. The direct calls cover extreme axes, where the number of
 * callbacks matters as much as their positions.
 */
#include "Common/Velmor/Views/Controls/ControlTestObjects.h"
#include "Common/Velmor/Views/GUIWidgets/GraphTestSupport.h"
#include "Velmor/Views/GUIWidgets/Graphs/CGridGraphics.h"
#include "Velmor/Views/GUIWidgets/Graphs/GraphDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace Velmor::DataModel::GUIWidgets
{
namespace GridCases
{

using Core::C2DSize;
using Testing::AxisInfo;
using Testing::DrawInto;
using Testing::SDrawn;

// Opaque pixels with alpha in the top byte, equal to the colours SGrid sets. The map is looked up
// by exact value, so a line blended over two pixels would not be found.
constexpr std::uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

/** A grid whose main lines are red, subdivisions green and origin lines blue. */
struct SGrid
{
    // The grid gets the addresses of x and y, so these must stay declared before it: they are then
    // initialised first and destroyed last.
    SGrid(Objects::CParamInfo xInfo, Objects::CParamInfo yInfo, C2DSize size)
        : x(std::move(xInfo)), y(std::move(yInfo)), grid(&x, &y)
    {
        grid.SetSize(size);
        CGridGraphics& g = grid.GetGridGraphics();
        g.SetColor({255, 0, 0});
        g.SetSubdivisionColor({0, 255, 0});
        g.SetOriginColor({0, 0, 255});
    }
    /** Columns (or rows) by colour along a line across the grid. */
    std::map<std::uint32_t, std::set<int>> Lines(bool columns)
    {
        // Draws afresh on each call, so a test can change the configuration and call again.
        const SDrawn drawn = DrawInto(grid.GetGraphics());
        std::map<std::uint32_t, std::set<int>> lines;
        const int count = columns ? drawn.width : drawn.height;
        for (int i = 0; i < count; ++i)
        {
            // Reads one line through the middle, across the lines being looked for.
            const std::uint32_t pixel = columns ? drawn.At(i, drawn.height / 2) : drawn.At(drawn.width / 2, i);
            // Zero is a fully transparent pixel, where no line was drawn.
            if (pixel != 0)
                lines[pixel].insert(i);
        }
        return lines;
    }
    Objects::CParamInfo x, y;
    CGUIGrid grid;
};

// Both ends are included when the step reaches them: Range(5, 95, 10) gives 5, 15 … 95. The step
// must be positive or the loop would not end.
std::set<int> Range(int from, int to, int step)
{
    std::set<int> r;
    for (int i = from; i <= to; i += step)
        r.insert(i);
    return r;
}

TEST(CGridGraphicsTests, VerticalLinesFollowTheOriginStepsAndSubdivisions)
{
    {
        SGrid g(AxisInfo(0, 100, 0), AxisInfo(0, 1, 0), C2DSize(101, 5));
        g.grid.GetGridGraphics().ShowYLines(false);
        g.grid.GetXConfig().SetPositionsCount(11);
        auto lines = g.Lines(true);
        EXPECT_EQ(lines[kRed], Range(10, 100, 10));
        EXPECT_EQ(lines[kBlue], std::set<int>{0});
        g.grid.GetGridGraphics().SetXSubdivisionCount(1);
        lines = g.Lines(true);
        EXPECT_EQ(lines[kGreen], Range(5, 95, 10)) << "halfway between main lines";
    }
    {
        // The origin lies at half the range, column 50, and five positions give steps of 100 / 4 =
        // 25 pixels.
        SGrid g(AxisInfo(0, 1, 0.5), AxisInfo(0, 1, 0), C2DSize(101, 5));
        g.grid.GetGridGraphics().ShowYLines(false);
        g.grid.GetXConfig().SetPositionsCount(5);
        auto lines = g.Lines(true);
        EXPECT_EQ(lines[kBlue], std::set<int>{50});
        EXPECT_EQ(lines[kRed], (std::set<int>{0, 25, 75, 100})) << "both sides of the origin";
        g.grid.GetXConfig().SetZoom(2.0);
        lines = g.Lines(true);
        // Three positions visible: the origin moves to 100 and the lines lie 50 pixels apart.
        EXPECT_EQ(lines[kBlue], std::set<int>{100});
        EXPECT_EQ(lines[kRed], (std::set<int>{0, 50})) << "zoom 2 doubles the spacing";
        // The content beyond the visible size: (2 − 1) × 101 pixels.
        EXPECT_DOUBLE_EQ(g.grid.GetGridGraphics().GetXExtraPixels(), 101.0);
    }
}

TEST(CGridGraphicsTests, HorizontalLinesCountRowsFromTheBottom)
{
    SGrid g(AxisInfo(0, 1, 0), AxisInfo(0, 10, 0), C2DSize(5, 11));
    g.grid.GetGridGraphics().ShowXLines(false);
    g.grid.GetYConfig().SetPositionsCount(3);
    g.grid.GetGridGraphics().SetYSubdivisionCount(1);
    auto lines = g.Lines(false);
    EXPECT_EQ(lines[kBlue], std::set<int>{10}) << "origin at the bottom row";
    EXPECT_EQ(lines[kRed], (std::set<int>{0, 5}));
    // The subdivisions lie 2.5 and 7.5 pixels above the bottom row. Cut to 2 and 7, they give rows
    // 10 − 2 = 8 and 10 − 7 = 3.
    EXPECT_EQ(lines[kGreen], (std::set<int>{3, 8}));
    const SDrawn both = DrawInto(g.grid.GetGraphics());
    Testing::WriteScreenshot("grid.png", {&both}, 8);
}

TEST(CGridGraphicsTests, TheSubdivisionsOfTheStepsOutsideAreDrawnWhereTheyFallInside)
{
    // Origin at 0.1 of six positions, three subdivisions, 101 pixels.
    std::map<EGridLine, std::set<int>> lines;
    // The origin falls on pixel 10, the steps are 20 pixels and the subdivisions 5. The step to
    // the left is rounded toward zero to −9, outside, but its subdivisions at 1 and 6 are inside.
    // On the right, 95 and 100 belong to the step that ends at 110.
    ForEachGridLine(101, 0.1, 6.0, 3, [&](int x, EGridLine kind) { lines[kind].insert(x); });
    EXPECT_EQ(lines[EGridLine::kMain], (std::set<int>{30, 50, 70, 90})) << "110 lies outside";
    EXPECT_EQ(lines[EGridLine::kSubdivision],
              (std::set<int>{1, 6, 15, 20, 25, 35, 40, 45, 55, 60, 65, 75, 80, 85, 95, 100}));
}

// Counts, origins and subdivisions come from skins and models: every configuration ends after
// a few calls per pixel, whatever the Part's loops would have done.
TEST(CGridGraphicsTests, LinesAreBoundedByThePixelsWhateverTheAxis)
{
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double kInf = std::numeric_limits<double>::infinity();
    const struct
    {
        int length;
        double origin, count;
        int subdivisions;
        // The origin line has its own kind and is not counted: three positions over 101 pixels
        // give 2, at 50 and 100. A single position leaves no step and gives 0.
        int mainLines; // -1: not checked
    } cases[] = {
        {101, 0.0, 2147483647.0, 0, 101},          // denser than pixels: each pixel once
        {101, 0.0, 2147483647.0, 2147483647, 101}, //
        {101, 0.0, 3.0, 2147483647, 2},            // subdivisions held to the pixels between
        {101, 1e12, 11.0, 2147483647, -1},         // far origin: start at the first step inside
        {101, -1e15, 11.0, 3, -1},
        {101, 1e300, 11.0, 3, 0},
        {101, kNaN, 11.0, 3, 0},
        {101, kInf, 11.0, 3, 0},
        {101, 0.0, kNaN, 3, 0},
        {101, 0.0, 1.0, 3, 0},
        {1, 0.0, 11.0, 3, 1},
    };
    for (const auto& c : cases)
    {
        int calls = 0, main = 0;
        std::set<int> mainPixels;
        ForEachGridLine(c.length, c.origin, c.count, c.subdivisions, [&](int x, EGridLine kind) {
            // A failed ASSERT returns from the lambda alone, so the enumeration goes on; it also
            // requires the lambda to return void.
            ASSERT_TRUE(x >= 0 && x < c.length);
            ++calls;
            if (kind == EGridLine::kMain)
            {
                ++main;
                mainPixels.insert(x);
            }
        });
        // For 101 pixels this allows 816 calls, so a loop over the raw count of 2147483647 would
        // fail.
        EXPECT_LE(calls, 8 * c.length + 8) << c.origin << " " << c.count << " " << c.subdivisions;
        // The set drops duplicates, so equal sizes mean that no pixel got two main lines.
        EXPECT_EQ(main, static_cast<int>(mainPixels.size())) << "at most one main line per pixel";
        if (c.mainLines >= 0)
        {
            EXPECT_EQ(main, c.mainLines) << c.origin << " " << c.count << " " << c.subdivisions;
        }
    }

    // With the subdivisions held, every pixel between two main lines still gets one.
    std::set<int> subdivided;
    ForEachGridLine(101, 0.0, 3.0, 2147483647, [&](int x, EGridLine kind) {
        if (kind == EGridLine::kSubdivision)
            subdivided.insert(x);
    });
    // Left of the origin the step lies at −49 (rounded toward zero), so 0 gets one too.
    std::set<int> between = Range(0, 49, 1);
    // Pixels 50 and 100 are left out because main lines occupy them.
    between.merge(Range(51, 99, 1));
    EXPECT_EQ(subdivided, between);
}

TEST(CGridGraphicsTests, ACurveGridFollowsTheCurveAxesAndRedrawsOnTheirChanges)
{
    CGUICurveGridViewer widget;
    EXPECT_FALSE(widget.IsMouseSensitive());
    struct SRedraws : Core::TIArgCommand<const Core::C2DRectangle&>
    {
        void Execute(const Core::C2DRectangle&) override { ++count; }
        int count = 0;
    } redraws;
    widget.GetGridGraphics().GetRedrawEvent().AddListener(redraws);
    Controls::Testing::CEventLog log;
    log.Listen(&widget.GetGridGraphics().GetExtraPixelsChangedEvent(), "extra");
    widget.GetViewer().GetXConfig().SetPositionsCount(5);
    widget.GetGridGraphics().SetXSubdivisionCount(2);
    widget.GetGridGraphics().SetXSubdivisionCount(2);
    // Three setter calls but two redraws: setting the subdivision count to the value it already
    // has raises none.
    EXPECT_EQ(redraws.count, 2);
    widget.GetViewer().GetYConfig().SetZoom(3.0);
    EXPECT_EQ(log.Count("extra"), 1);
    widget.SetSize(C2DSize(10, 20));
    // A zoom of 3 over 20 rows leaves (3 − 1) × 20 = 40 pixels outside the view.
    EXPECT_DOUBLE_EQ(widget.GetGridGraphics().GetYExtraPixels(), 40.0);
    // redraws is declared after the widget and so destroyed before it; it has to be removed from
    // the event first.
    widget.GetGridGraphics().GetRedrawEvent().PurgeListener(&redraws);
}

} // namespace GridCases
} // namespace Velmor::DataModel::GUIWidgets
