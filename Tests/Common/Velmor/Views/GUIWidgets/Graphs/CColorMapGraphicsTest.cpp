/*
 * Draws the colour scale, the surface map and the curve history into small in-memory pictures and
 * compares their pixels, sample counts and ring positions with values worked out by hand. The
 * surface viewer answers from a formula and counts how often it is asked, which makes the sampling
 * limits measurable. The history tests share a fixture whose value and clock are plain fields: a
 * test sets the value, ticks at an absolute time, then reads the ring or draws it. A tick must
 * come before the ring is read, because the history is built by ticking.
 */
#include "Common/Velmor/Views/Controls/ControlTestObjects.h"
#include "Common/Velmor/Views/GUIWidgets/GraphTestSupport.h"
#include "Support/SchedulingFakes.h"
#include "Velmor/Views/GUIWidgets/Graphs/CColorMapGraphics.h"
#include "Velmor/Views/GUIWidgets/Graphs/CCurveOverTimeColorMap.h"
#include "Velmor/Views/GUIWidgets/Graphs/GraphDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace Velmor::DataModel::GUIWidgets
{
namespace ColorMapCases
{

using Core::C2DSize;
using Testing::AxisInfo;
using Testing::CFakeCurveViewer;
using Testing::DrawInto;
using Testing::SDrawn;

/** A surface viewer over real axis configurations whose surface is given by the test. */
class CFakeSurfaceViewer final : public Controls::ISurfaceViewer
{
public:
    // All three axes point at the one mInfo, so they share the range 0 to 1. mInfo is declared
    // before the configurations, so it is built before they are given its address.
    explicit CFakeSurfaceViewer(std::function<double(double, double)> surface)
        : mInfo(AxisInfo(0, 1, 0)), mX(&mInfo), mY(&mInfo), mZ(&mInfo), mSurface(std::move(surface))
    {
    }
    Core::IEventProvider* GetBeginCaptureEventProvider() override { return &mEvents[0]; }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return &mEvents[1]; }
    bool IsCapturing() const override { return false; }
    const Controls::IParamViewerConfig& GetXConfig() const override { return mX; }
    Controls::IParamViewerConfig& GetXConfig() override { return mX; }
    const Controls::IParamViewerConfig& GetYConfig() const override { return mY; }
    Controls::IParamViewerConfig& GetYConfig() override { return mY; }
    const Controls::IParamViewerConfig& GetZConfig() const override { return mZ; }
    Controls::IParamViewerConfig& GetZConfig() override { return mZ; }
    // The flag is ignored and each call is counted, so a test can tell how many samples a drawing
    // cost.
    double GetPositionAt(bool, double x, double y) const override
    {
        ++evaluations;
        return mSurface(x, y);
    }
    void ResetPositionsCount() override {}
    Core::IEventProvider* GetChangedEventProvider() override { return &mEvents[2]; }
    Core::IEventProvider* GetConfigChangedEventProvider() override { return &mEvents[3]; }
    Core::IEventProvider* GetZoomChangedEventProvider() override { return &mEvents[4]; }
    Controls::IConstSurfaceObject* GetSurface() override { return nullptr; }

    // Mutable because the count goes up inside a const call. Tests that draw more than once set it
    // back to 0 in between.
    mutable long evaluations = 0;

private:
    Objects::CParamInfo mInfo;
    Controls::CParamViewerConfig mX, mY, mZ;
    std::function<double(double, double)> mSurface;
    Core::CEventProvider mEvents[5];
};

// Repeats the level in red, green and blue under a full alpha, so Grey(127) is 0xFF7F7F7F. The
// level must lie in 0 to 255, or its bits spill into the neighbouring channel.
std::uint32_t Grey(int level) { return 0xFF000000u | level << 16 | level << 8 | level; }

TEST(CColorMapGraphicsTests, TheColorScaleFillsTheGradientAlongTheAxis)
{
    Objects::CParamInfo info = AxisInfo(0, 100, 0);
    CGUIColorScaleViewer scale(&info);
    EXPECT_FALSE(scale.IsMouseSensitive());
    // Three positions on three pixels put the samples at 0, 0.5 and 1 of the gradient, so each
    // pixel shows one sample without blending.
    scale.GetConfig().SetPositionsCount(3);
    scale.SetSize(C2DSize(3, 1));
    SDrawn drawn = DrawInto(scale.GetGraphics());
    // Hue and saturation 0, value 127.5 truncated in the middle.
    EXPECT_EQ(drawn.At(0, 0), Grey(0));
    EXPECT_EQ(drawn.At(1, 0), Grey(127));
    EXPECT_EQ(drawn.At(2, 0), Grey(255));

    // The same three samples now run up a column. Row 0 is the top of the picture, so it holds the
    // last sample.
    scale.GetScaleGraphics().SetOrientation(1);
    scale.SetSize(C2DSize(1, 3));
    drawn = DrawInto(scale.GetGraphics());
    EXPECT_EQ(drawn.At(0, 0), Grey(255)) << "the high colour on top";
    EXPECT_EQ(drawn.At(0, 2), Grey(0));

    // Without an axis info there is no range to show, and drawing must leave all 100 pixels
    // untouched.
    CGUIColorScaleViewer unconnected(nullptr);
    unconnected.SetSize(C2DSize(10, 10));
    EXPECT_EQ(DrawInto(unconnected.GetGraphics()).PaintedCount(), 0);
}

TEST(CColorMapGraphicsTests, TheSurfaceMapShowsEachSampleInBothOrientations)
{
    // The weights add up to 1, which keeps z within the gradient, and they differ so that
    // exchanged axes show up: x = 1, y = 0 gives 0.75, the reverse 0.25.
    CFakeSurfaceViewer viewer([](double x, double y) { return x * 0.75 + y * 0.25; });
    CGUISurfaceColorMapDrawer drawer(viewer);
    drawer.SetSize(C2DSize(64, 32));
    drawer.SetLowColor({0, 0, 255});
    drawer.SetHighColor({255, 0, 0});
    const Graphics::CHSVColorGradient gradient = [] {
        Graphics::CHSVColorGradient g;
        g.SetStartColor({0, 0, 255});
        g.SetEndColor({255, 0, 0});
        return g;
    }();
    // Unpacks red, green and blue from the pixel and allows one level of difference per channel
    // for rounding between the gradient and the drawn picture.
    const auto expect = [&](const SDrawn& drawn, int i, int j, double z) {
        const Graphics::SRGBColor c = gradient.GetColorAt(z);
        const std::uint32_t p = drawn.At(i, j);
        EXPECT_NEAR(static_cast<int>(p >> 16 & 0xFF), c.r, 1) << i << "," << j;
        EXPECT_NEAR(static_cast<int>(p >> 8 & 0xFF), c.g, 1) << i << "," << j;
        EXPECT_NEAR(static_cast<int>(p & 0xFF), c.b, 1) << i << "," << j;
    };
    // One sample per pixel: the pixel (i, j) shows the surface at (i / 63, (31 − j) / 31).
    const SDrawn normal = DrawInto(drawer);
    // Both edges and an inner point are checked on each axis. For (20, 15) the expected z is 20/63
    // × 0.75 + 16/31 × 0.25, about 0.367.
    for (int i : {0, 20, 63})
        for (int j : {0, 15, 31})
            expect(normal, i, j, i / 63.0 * 0.75 + (31 - j) / 31.0 * 0.25);

    // Exchanged on a square: the surface's x runs up the rows, its y along the columns.
    drawer.SetOrientation(1);
    drawer.SetSize(C2DSize(32, 32));
    const SDrawn exchanged = DrawInto(drawer);
    // The top left pixel tells the orientations apart: here it has x = 1 and y = 0, so z is 0.75,
    // while in the normal orientation it has x = 0 and y = 1, so z is 0.25.
    for (int i : {0, 20, 31})
        for (int j : {0, 15, 31})
            expect(exchanged, i, j, (31 - j) / 31.0 * 0.75 + i / 31.0 * 0.25);
    Testing::WriteScreenshot("surface-color-map.png", {&normal, &exchanged}, 4);
}

TEST(CColorMapGraphicsTests, SurfaceSamplesAreBoundedPerAxisAndPerMap)
{
    CFakeSurfaceViewer viewer([](double x, double y) { return x * y; });
    CGUISurfaceColorMapDrawer drawer(viewer);
    drawer.SetSize(C2DSize(64, 64));
    // Taken literally, these counts would ask for about 4.6 × 10^18 samples. The upper bound
    // proves the grid is cut down, and the lower one that it is not cut much further than needed.
    viewer.GetXConfig().SetPositionsCount(2147483647);
    viewer.GetYConfig().SetPositionsCount(2147483647);
    const SDrawn drawn = DrawInto(drawer);
    EXPECT_LE(viewer.evaluations, kMaxColorMapCells);
    EXPECT_GT(viewer.evaluations, kMaxColorMapCells / 2);
    EXPECT_GT(drawn.PaintedCount(), 0);

    viewer.evaluations = 0;
    // A count of -1 makes x continuous, so its samples come from the sample rate, while y keeps
    // its three positions. The huge rate is held to the limit of the axis, giving 4,096 × 3 =
    // 12,288 evaluations.
    viewer.GetXConfig().SetPositionsCount(-1);
    viewer.GetYConfig().SetPositionsCount(3);
    drawer.SetSampleRate(1e9f);
    DrawInto(drawer);
    EXPECT_EQ(viewer.evaluations, kMaxColorMapSamples * 3) << "4,096 samples on the continuous axis";

    viewer.evaluations = 0;
    // The count is still 0 after the draw, so the map gives up before asking the surface for a
    // single value.
    viewer.GetYConfig().SetPositionsCount(1);
    EXPECT_EQ(DrawInto(drawer).PaintedCount(), 0) << "one position: nothing to interpolate";
    EXPECT_EQ(viewer.evaluations, 0);
}

// Found by fuzzing: stretching the samples onto an area of no width or height left the surface
// in cairo's error state, and the rest of the editor's frame was lost.
TEST(CColorMapGraphicsTests, AnEmptySideDrawsNothingAndKeepsTheSurfaceUsable)
{
    Objects::CParamInfo info = AxisInfo(0, 1, 0);
    CGUIColorScaleViewer scale(&info);
    CFakeSurfaceViewer surfaceViewer([](double x, double) { return x; });
    CGUISurfaceColorMapDrawer surfaceMap(surfaceViewer);
    CFakeCurveViewer curveViewer([](double x) { return x; });
    CGUICurveOverTimeColorMapDrawer history(curveViewer);
    surfaceViewer.GetXConfig().SetPositionsCount(3);
    surfaceViewer.GetYConfig().SetPositionsCount(3);
    curveViewer.GetXConfig().SetPositionsCount(3);
    scale.GetConfig().SetPositionsCount(3);
    // Zero width and zero height are separate cases, since either one alone makes the stretch
    // impossible.
    for (const C2DSize size : {C2DSize(0, 10), C2DSize(10, 0)})
    {
        scale.SetSize(size);
        surfaceMap.SetSize(size);
        history.SetSize(size);
        // The history gets its tick at the empty size too, so both sampling and drawing are
        // exercised without an area.
        history.Tick();
        // The casts give the braced list a single element type, without which the loop would not
        // compile.
        for (Graphics::I2DGraphics* drawer : {&scale.GetGraphics(), static_cast<Graphics::I2DGraphics*>(&surfaceMap),
                                              static_cast<Graphics::I2DGraphics*>(&history)})
        {
            // Each drawer gets a fresh target. A cairo context stays in its error state once it
            // has entered it, so a shared one would blame later drawers for an earlier failure.
            Graphics::CDIBBitmap target(C2DSize(16, 16), 32);
            std::unique_ptr<Graphics::IDrawSurface> surface(target.CreateDrawSurface());
            drawer->Draw(*surface);
            EXPECT_EQ(cairo_status(Testing::CairoOf(*surface)), CAIRO_STATUS_SUCCESS) << size.width << "x" << size.height;
        }
    }
}

// A history drawer with its value and clock under the test's control. The curve has the same value
// at each x, so a slice is one grey level from top to bottom.
struct SOverTime
{
    // Both lambdas hold this, so the object must stay where it was built. The viewer is declared
    // before the drawer because the drawer is constructed from it.
    explicit SOverTime(C2DSize size) : viewer([this](double) { return value; }), drawer(viewer)
    {
        drawer.SetClock([this] { return now; });
        drawer.SetSize(size);
    }
    // The time is absolute, not a step, and is set first because the drawer reads the clock during
    // the tick.
    void TickAt(double ms)
    {
        now = ms;
        drawer.Tick();
    }
    /** The grey level of a slice, read in the middle of the ring's sample axis. */
    int Level(int slice) const
    {
        // Needs a tick beforehand, since the history is used without a null check. For a ring of
        // 200 × 10 the pixel index is 5 × 200 + slice; the lowest byte is enough because the
        // channels of a grey are equal.
        const Graphics::CDIBBitmap* h = drawer.GetHistory();
        const int width = h->GetSize().width;
        return static_cast<int>(static_cast<const std::uint32_t*>(h->GetPixels())[h->GetSize().height / 2 * width + slice] & 0xFF);
    }
    double value = 0.0;
    double now = 0.0;
    CFakeCurveViewer viewer;
    CGUICurveOverTimeColorMapDrawer drawer;
};

TEST(CColorMapGraphicsTests, EachTickAddsTheSlicesOfItsTimeInterpolated)
{
    SOverTime t(C2DSize(200, 10));
    EXPECT_EQ(t.drawer.GetDuration(), 5000);
    t.value = 0.2;
    t.TickAt(0);
    EXPECT_EQ(t.drawer.GetHistorySize(), C2DSize(200, 10));
    EXPECT_EQ(t.drawer.GetCurrentIndex(), 0);
    // 5,000 ms over 200 slices: 25 ms a slice, two slices a 50 ms tick, the first halfway.
    t.value = 0.6;
    t.TickAt(50);
    EXPECT_EQ(t.drawer.GetCurrentIndex(), 2);
    EXPECT_EQ(t.Level(2), static_cast<int>(0.6 * 255));
    // Slice 1 lies halfway between 0.2 and 0.6, so its level is about 0.4 × 255 = 102.
    EXPECT_NEAR(t.Level(1), 0.4 * 255, 1.0);
    EXPECT_EQ(t.Level(0), static_cast<int>(0.2 * 255));
    t.TickAt(60);
    EXPECT_EQ(t.drawer.GetCurrentIndex(), 2) << "10 ms is less than half a slice";
    // At 25 ms a slice, 100 ms is index 4, the same as if the tick at 60 ms had not come.
    t.TickAt(100);
    EXPECT_EQ(t.drawer.GetCurrentIndex(), 4);

    // Five of the 200 slices, 0 to 4, are filled by now. They end at the right edge, so the middle
    // of the picture is still empty.
    const SDrawn drawn = DrawInto(t.drawer);
    EXPECT_TRUE(drawn.Painted(199, 5)) << "the newest slice is at the right edge";
    EXPECT_FALSE(drawn.Painted(100, 5));
}

TEST(CColorMapGraphicsTests, AStallRefreshesOneRingAndTimeGoesOn)
{
    SOverTime t(C2DSize(200, 10));
    t.value = 0.0;
    t.TickAt(0);
    t.value = 1.0;
    // Ten years asleep: the history is refreshed once, not 10^10 slices interpolated.
    const double stall = 10.0 * 365 * 24 * 3600 * 1000;
    // The stall is 3.1536 × 10^11 ms, or about 1.26 × 10^10 slices of 25 ms, more than a 32-bit
    // integer holds. Slice 0 keeps its old level and the other 199 are written.
    t.TickAt(stall);
    EXPECT_EQ(t.drawer.GetCurrentIndex(), 199) << "one ring less the slice that was newest";
    EXPECT_EQ(t.Level(199), 255);
    EXPECT_EQ(t.Level(0), 0);
    // Two slices on from 199 is 201, which wraps round the ring of 200 to index 1.
    t.TickAt(stall + 50);
    EXPECT_EQ(t.drawer.GetCurrentIndex(), 1) << "then two slices a tick again";
}

TEST(CColorMapGraphicsTests, HistoryFollowsSizePausesAndBoundsItsSamples)
{
    SOverTime t(C2DSize(100, 10));
    t.value = 1.0;
    t.TickAt(0);
    // With 100 slices for 5,000 ms a slice lasts 50 ms, so 250 ms is index 5.
    t.TickAt(250);
    EXPECT_EQ(t.drawer.GetCurrentIndex(), 5);
    t.drawer.SetSize(C2DSize(200, 10));
    // Ticking again at the same time lets the ring take the new size without adding slices, so the
    // index moves from 5 to 10 by scaling alone.
    t.TickAt(250);
    EXPECT_EQ(t.drawer.GetHistorySize(), C2DSize(200, 10));
    EXPECT_EQ(t.drawer.GetCurrentIndex(), 10) << "the index scales with the ring";
    EXPECT_GT(t.Level(9), 128) << "the history is kept, stretched";

    t.drawer.SetPaused(true);
    t.TickAt(1000);
    EXPECT_EQ(t.drawer.GetCurrentIndex(), 10) << "paused: ticks do nothing";
    // Resuming drops the old slices, so nothing is painted until the next tick.
    t.drawer.SetPaused(false);
    EXPECT_EQ(t.drawer.GetCurrentIndex(), -1) << "resuming starts a new history";
    EXPECT_EQ(DrawInto(t.drawer).PaintedCount(), 0);

    t.viewer.GetXConfig().SetPositionsCount(2147483647);
    t.TickAt(2000);
    EXPECT_LE(t.drawer.GetHistorySize().height, kMaxColorMapSamples) << "held per axis";
    EXPECT_GT(t.drawer.GetHistorySize().height, 1000);
    // Widened to double before multiplying, so the check itself cannot overflow an int.
    EXPECT_LE(static_cast<double>(t.drawer.GetHistorySize().width) * t.drawer.GetHistorySize().height,
              kMaxColorMapCells)
        << "and to the cells of a map";

    // A duration of 0 leaves no time per slice to divide by. Two ticks are made so that time does
    // pass between them; the check accepts an empty history as well as one holding its first
    // slice.
    t.drawer.SetDuration(0);
    t.TickAt(3000);
    t.TickAt(4000);
    EXPECT_LE(t.drawer.GetCurrentIndex(), 0) << "a duration of 0 adds no slices";
}

TEST(CColorMapGraphicsTests, TheWidgetIsTickedByItsTimerFromConstructionToTeardown)
{
    // Declared outside the inner scope so that it outlives the widget and can be inspected after
    // the widget is gone.
    Velmor::Testing::CManualTimerProvider timer;
    {
        CGUICurveOverTimeColorMap map(timer);
        EXPECT_FALSE(map.IsMouseSensitive());
        EXPECT_EQ(timer.PeriodOf(&map.GetTickCommand()), 50);
        map.SetSize(C2DSize(20, 10));
        struct SRedraws : Core::TIArgCommand<const Core::C2DRectangle&>
        {
            void Execute(const Core::C2DRectangle&) override { ++count; }
            int count = 0;
        } redraws;
        map.GetDrawer().GetRedrawEvent().AddListener(redraws);
        timer.Tick(&map.GetTickCommand());
        EXPECT_EQ(redraws.count, 1);
        // The listener is declared after the map and so dies first; it is removed here so the map
        // is not left pointing at it.
        map.GetDrawer().GetRedrawEvent().PurgeListener(&redraws);
    }
    // Leaving the scope destroyed the map, which must have taken its tick command off the timer.
    EXPECT_TRUE(timer.timers.empty());
}

} // namespace ColorMapCases
} // namespace Velmor::DataModel::GUIWidgets
