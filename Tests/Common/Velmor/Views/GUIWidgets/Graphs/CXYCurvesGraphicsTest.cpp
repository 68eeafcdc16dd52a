/*
 * Draws a graph whose x and y both come from functions of a parameter t, and drags over a pad that
 * turns a selected rectangle into zoom and offset values. SXY feeds the graph from two fake curve
 * viewers that count their evaluations, so sampling can be checked as well as pixels. SZoom owns
 * the six parameters behind the pad and logs the begin and end of the gestures on the four zoom
 * and offset ones. Its Drag sends press, move and release in the order the pad's mouse handling
 * expects.
 */
#include "Common/Velmor/Views/Controls/ControlTestObjects.h"
#include "Common/Velmor/Views/GUIWidgets/GraphTestSupport.h"
#include "Common/Velmor/Views/GUIWidgets/WidgetTestSupport.h"
#include "Velmor/Views/GUIWidgets/Graphs/CGUIXYZoomSelector.h"
#include "Velmor/Views/GUIWidgets/Graphs/CXYCurvesGraphics.h"
#include "Velmor/Views/GUIWidgets/Graphs/GraphDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Velmor::DataModel::GUIWidgets
{
namespace XYCases
{

using Controls::Testing::CEventLog;
using Controls::Testing::MakeParam;
using Core::C2DPoint;
using Core::C2DSize;
using Objects::EParamType;
using Testing::CFakeCurveViewer;
using Testing::CTestEvent;
using Testing::DrawInto;
using Testing::SDrawn;

/** The XY graph draws on pixel corners (no half-pixel shift): one pixel of tolerance. */
bool NearPainted(const SDrawn& drawn, int x, int y)
{
    // Looks at the 3 × 3 pixels around the point and skips those outside the drawing. A negative
    // check through this function is therefore strict: the whole neighbourhood must be empty.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (x + dx >= 0 && y + dy >= 0 && x + dx < drawn.width && y + dy < drawn.height &&
                drawn.Painted(x + dx, y + dy))
                return true;
    return false;
}

struct SXY
{
    // The graphics are built from x and y, which is why the viewers are declared before them. At
    // 101 × 101, a value v falls on column 100 × v and row 100 − 100 × v.
    SXY(std::function<double(double)> fx, std::function<double(double)> fy)
        : x(std::move(fx)), y(std::move(fy)), graphics(x, y)
    {
        graphics.SetSize(C2DSize(101, 101));
        graphics.SetColor({0, 0, 0});
    }
    CFakeCurveViewer x, y;
    CXYCurvesGraphics graphics;
};

TEST(CXYCurvesGraphicsTests, IdentityCurvesDrawTheDiagonalUpwards)
{
    SXY xy([](double t) { return t; }, [](double t) { return t; });
    xy.graphics.SetGraphStyle(CXYCurvesGraphics::kCurve);
    xy.graphics.SetPositionsCount(1024);
    const SDrawn line = DrawInto(xy.graphics);
    for (int i = 1; i < 100; ++i)
        EXPECT_TRUE(NearPainted(line, i, 100 - i)) << i;
    // The mirrored diagonal must be empty, which shows that y grows upwards.
    EXPECT_FALSE(NearPainted(line, 10, 10));

    xy.graphics.SetGraphStyle(CXYCurvesGraphics::kDots);
    // Eleven positions put the dots 10 pixels apart, so the 3-pixel squares cannot touch, and (45,
    // 55) is midway between two of them.
    xy.graphics.SetPositionsCount(11);
    xy.graphics.SetLineWidth(3.0);
    const SDrawn dots = DrawInto(xy.graphics);
    // A 3 × 3 square centred on (50, 50): pixels 48..50 by cairo's pixel-centre rule.
    EXPECT_TRUE(dots.Painted(48, 48) && dots.Painted(50, 50)) << "a 3 × 3 dot at t = 0.5";
    EXPECT_FALSE(dots.Painted(51, 51));
    EXPECT_FALSE(dots.Painted(45, 55)) << "nothing between the dots";
    Testing::WriteScreenshot("xy-curves.png", {&line, &dots}, 2);
}

TEST(CXYCurvesGraphicsTests, TwoPositionsTakeOnlyTheEndsAndTheCountIsBoundedByThePixels)
{
    SXY xy([](double t) { return t; }, [](double t) { return 1 - t; });
    xy.graphics.SetGraphStyle(CXYCurvesGraphics::kCurve);
    xy.graphics.SetPositionsCount(2);
    DrawInto(xy.graphics);
    // One evaluation per viewer and position, at t = 0 and t = 1. It also shows that building and
    // configuring the graph evaluates nothing.
    EXPECT_EQ(xy.x.evaluations, 2);
    EXPECT_EQ(xy.y.evaluations, 2);

    xy.graphics.SetPositionsCount(2147483647);
    // The requested count is held to width plus height, times the samples allowed per pixel.
    EXPECT_EQ(xy.graphics.GetDrawnPositionsCount(), (101 + 101) * kMaxSamplesPerPixel);
    // A single position has no second end: nothing is drawn and the functions are not called at
    // all.
    xy.graphics.SetPositionsCount(1);
    xy.x.evaluations = 0;
    EXPECT_EQ(DrawInto(xy.graphics).PaintedCount(), 0);
    EXPECT_EQ(xy.x.evaluations, 0);
}

TEST(CXYCurvesGraphicsTests, NonFinitePointsAreLeftOutAndTheSurfaceStaysUsable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (int style : {CXYCurvesGraphics::kDots, CXYCurvesGraphics::kCurve})
    {
        // t = 0, 0.25, 0.5, 0.75, 1: x is NaN at 0.25, y infinite at 0.75.
        SXY xy([&](double t) { return t == 0.25 ? nan : t; }, [&](double t) { return t == 0.75 ? inf : 0.5; });
        xy.graphics.SetGraphStyle(style);
        xy.graphics.SetPositionsCount(5);
        const SDrawn drawn = DrawInto(xy.graphics, {}, [](Graphics::IDrawSurface& s) {
            // The same surface draws on after the graph.
            cairo_t* cr = Testing::CairoOf(s);
            cairo_rectangle(cr, 0, 0, 2, 2);
            cairo_fill(cr);
            // A cairo context keeps its first error and ignores later drawing, so this status and
            // the pixel at (1, 1) show that the graph left none behind.
            EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
        });
        EXPECT_TRUE(drawn.cairoOk) << style;
        // In curve style this point has lost both neighbours and must still appear on its own.
        EXPECT_TRUE(NearPainted(drawn, 50, 50)) << style << ": the point at t = 0.5 is drawn";
        if (style == CXYCurvesGraphics::kCurve)
        {
            // Column 12 lies between the points at columns 0 and 25, and also on a line that would
            // skip the NaN point and join columns 0 and 50.
            EXPECT_FALSE(NearPainted(drawn, 12, 50)) << "no segment through the NaN point";
        }
        EXPECT_TRUE(drawn.Painted(1, 1)) << style;
    }
}

TEST(CXYCurvesGraphicsTests, ExtraPixelsFollowTheValueAxesOfBothCurves)
{
    SXY xy([](double t) { return t; }, [](double t) { return t; });
    CEventLog log;
    log.Listen(&xy.graphics.GetExtraPixelsChangedEvent(), "extra");
    // The value axis of the x curve runs across the graph, so zooming its Y configuration by 3
    // adds (3 − 1) × 101 pixels in x and none in y.
    xy.x.GetYConfig().SetZoom(3.0);
    xy.x.RaiseZoomChanged();
    EXPECT_DOUBLE_EQ(xy.graphics.GetXExtraPixels(), 2.0 * 101);
    EXPECT_DOUBLE_EQ(xy.graphics.GetYExtraPixels(), 0.0);
    EXPECT_EQ(log.Count("extra"), 1);
}

/** A zoom selector over six parameters: x and y 0..1, zooms 1..100 (default 1), offsets 0..1. */
struct SZoom
{
    SZoom()
        : x(MakeParam(EParamType::Real, 0, 1, 0)), y(MakeParam(EParamType::Real, 0, 1, 0)),
          xZoom(MakeParam(EParamType::Real, 1, 100, 1)), yZoom(MakeParam(EParamType::Real, 1, 100, 1)),
          xOffset(MakeParam(EParamType::Real, 0, 1, 0)), yOffset(MakeParam(EParamType::Real, 0, 1, 0)),
          pad(x.get(), y.get(), xZoom.get(), yZoom.get(), xOffset.get(), yOffset.get())
    {
        pad.SetSize(C2DSize(101, 101));
        // x and y are not logged, so one complete gesture counts 4 begins and 4 ends.
        for (auto* p : {xZoom.get(), yZoom.get(), xOffset.get(), yOffset.get()})
        {
            log.Listen(p->GetBeginCaptureEventProvider(), "begin");
            log.Listen(p->GetEndCaptureEventProvider(), "end");
        }
    }
    void Drag(C2DPoint from, C2DPoint to)
    {
        // The release reuses the move event, so the drag ends exactly where the pointer last was.
        CTestEvent down(from), move(to);
        pad.GetUserMouseTarget().OnLeftButtonDown(down);
        pad.GetUserMouseTarget().OnMouseMove(move);
        pad.GetUserMouseTarget().OnLeftButtonUp(move);
    }
    std::unique_ptr<Objects::CCaptureParam> x, y, xZoom, yZoom, xOffset, yOffset;
    CGUIXYZoomSelector pad;
    CEventLog log;
};

TEST(CXYZoomSelectorTests, ADragZoomsBothAxesOntoTheSelection)
{
    SZoom z;
    EXPECT_TRUE(z.pad.IsMouseSensitive());
    z.Drag(C2DPoint(25, 25), C2DPoint(75, 75));
    // The selection includes both end pixels: 75 − 25 + 1 = 51 of the 101.
    const double zoom = 101.0 / 51.0;
    EXPECT_DOUBLE_EQ(z.xZoom->GetValue(), zoom);
    EXPECT_DOUBLE_EQ(z.yZoom->GetValue(), zoom);
    // 0.505 is the middle of the selection, (25 + 51 / 2) / 100. With a zoom of about 1.98 the
    // offset becomes (1.0001 − 0.5) / 0.9804, about 0.51.
    EXPECT_DOUBLE_EQ(z.xOffset->GetValue(), (0.505 * zoom - 0.5) / (zoom - 1));
    EXPECT_NEAR(z.xOffset->GetValue(), 0.51, 0.005);
    // The same formula with the centre mirrored to 0.495, because rows count downwards and values
    // upwards; this gives about 0.49.
    EXPECT_DOUBLE_EQ(z.yOffset->GetValue(), ((1 - 0.505) * zoom - 0.5) / (zoom - 1));
    EXPECT_EQ(z.log.Count("begin"), 4);
    EXPECT_EQ(z.log.Count("end"), 4);
    EXPECT_EQ(z.pad.GetSelectorGraphics().GetSelection().GetSize(), C2DSize(0, 0)) << "hidden after release";
    EXPECT_DOUBLE_EQ(z.x->GetValue(), 0.75) << "the pointer's position";
    EXPECT_DOUBLE_EQ(z.y->GetValue(), 0.25);
}

TEST(CXYZoomSelectorTests, AReleaseOutsideIsClampedAndTinyPadsOrSelectionsChangeNothing)
{
    {
        SZoom z;
        z.Drag(C2DPoint(50, 50), C2DPoint(300, -40));
        EXPECT_DOUBLE_EQ(z.xZoom->GetValue(), 101.0 / 51.0) << "clamped to (100, 0): 51 × 51";
        EXPECT_DOUBLE_EQ(z.yZoom->GetValue(), 101.0 / 51.0);
    }
    {
        SZoom z;
        z.Drag(C2DPoint(50, 50), C2DPoint(50, 80));
        // The axes are handled separately: x keeps its zoom, while rows 50 to 80 make 31 pixels
        // for y.
        EXPECT_DOUBLE_EQ(z.xZoom->GetValue(), 1.0) << "one pixel wide: x unchanged";
        EXPECT_DOUBLE_EQ(z.xOffset->GetValue(), 0.0);
        EXPECT_DOUBLE_EQ(z.yZoom->GetValue(), 101.0 / 31.0);
    }
    {
        SZoom z;
        // A pad one pixel wide blocks both axes, so even the 41 rows dragged here leave the y zoom
        // alone.
        z.pad.SetSize(C2DSize(1, 50));
        z.Drag(C2DPoint(0, 0), C2DPoint(0, 40));
        EXPECT_DOUBLE_EQ(z.yZoom->GetValue(), 1.0);
        EXPECT_EQ(z.log.Count("end"), 4) << "the gestures still end";
    }
}

TEST(CXYZoomSelectorTests, TheResetGesturesReturnTheFourParametersToTheirDefaults)
{
    const struct
    {
        int modifier; // -1: right click
        GUI::EModifierKey held;
        bool resets;
    } cases[] = {
        {0, GUI::kModifierAlt, true},
        {0, GUI::kModifierCtrl, false},
        {3, GUI::kModifierCtrl, true},
        {3, GUI::kModifierAlt, false},
        {-1, GUI::kModifierShift, true},
    };
    for (const auto& c : cases)
    {
        SZoom z;
        // Values away from the defaults, so that a reset can be told from a gesture that does
        // nothing.
        z.xZoom->SetValue(4.0);
        z.yOffset->SetValue(0.5);
        CTestEvent click(C2DPoint(10, 10), {c.held});
        if (c.modifier < 0)
        {
            z.pad.GetUserMouseTarget().OnRightButtonDown(click);
            z.pad.GetUserMouseTarget().OnRightButtonUp(click);
        }
        else
        {
            z.pad.GetMouseControl().SetResetModifier(c.modifier);
            z.pad.GetUserMouseTarget().OnLeftButtonDown(click);
            // A press that resets must not start a drag as well, and one that does not reset must
            // start one.
            EXPECT_EQ(z.pad.GetMouseControl().IsDragging(), !c.resets) << c.modifier << " " << c.held;
            // Press and release at the same point select one pixel, which changes neither axis, so
            // 4.0 and 0.5 remain. After a left-button reset no release is sent: the press alone
            // has to end the gestures.
            if (!c.resets)
                z.pad.GetUserMouseTarget().OnLeftButtonUp(click);
        }
        EXPECT_EQ(z.xZoom->GetValue() == 1.0 && z.yOffset->GetValue() == 0.0, c.resets) << c.modifier << " " << c.held;
        // Four in every case: a plain drag and both ways of resetting each open and close one
        // gesture per parameter, and the SetValue calls above add none.
        EXPECT_EQ(z.log.Count("begin"), 4);
        EXPECT_EQ(z.log.Count("end"), 4);
    }
}

TEST(CXYZoomSelectorTests, TheSelectionRedrawsItsOldAndNewRectangles)
{
    CGUIXYZoomSelectorGraphics g;
    std::vector<Core::C2DRectangle> redrawn;
    struct SRecord : Core::TIArgCommand<const Core::C2DRectangle&>
    {
        explicit SRecord(std::vector<Core::C2DRectangle>& r) : rects(r) {}
        void Execute(const Core::C2DRectangle& r) override { rects.push_back(r); }
        std::vector<Core::C2DRectangle>& rects;
    } record(redrawn);
    g.GetRedrawEvent().AddListener(record);
    g.SetSelection(Core::C2DRectangle(10, 10, 5, 5));
    g.SetSelection(Core::C2DRectangle(10, 10, 5, 5));
    // The first call redraws the old, empty rectangle and then the new one. Repeating the same
    // selection adds nothing.
    ASSERT_EQ(redrawn.size(), 2u);
    EXPECT_EQ(redrawn[0], Core::C2DRectangle(0, 0, 0, 0));
    EXPECT_EQ(redrawn[1], Core::C2DRectangle(10, 10, 5, 5));
    g.SetSize(C2DSize(30, 30));
    const SDrawn drawn = DrawInto(g);
    // The selection is an outline: its corners (10, 10) and (10 + 5 − 1, 14) are painted and the
    // middle stays empty.
    EXPECT_TRUE(drawn.Painted(10, 10) && drawn.Painted(14, 14));
    EXPECT_FALSE(drawn.Painted(12, 12));
    // record goes out of scope before g, so the event must let go of it here.
    g.GetRedrawEvent().PurgeListener(&record);
}

} // namespace XYCases
} // namespace Velmor::DataModel::GUIWidgets
