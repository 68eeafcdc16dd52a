/*
 * Times two graph drawers, for a curve and for a colour map, against minimal code that produces
 * comparable output. Small viewer classes stand in for a data model: they compute positions from
 * Wave and Hill through real axis configs, and the drawers are constructed on them. The references
 * sample the same functions at the same spacing, using raw cairo for the curve and a pixel loop
 * for the map. Viewers, drawers and target bitmaps are set up once, while the surface or context
 * is made anew in each pass.
 */
#include "Support/RatioReporter.h"

#include "Velmor/Views/Controls/CParamViewerConfig.h"
#include "Velmor/Views/Controls/ICurveViewer.h"
#include "Velmor/Views/GUIWidgets/Graphs/CColorMapGraphics.h"
#include "Velmor/Views/GUIWidgets/Graphs/CCurveGraphics.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/Graphics/Bitmaps/BitmapOperations.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

using namespace Velmor;
using namespace Velmor::DataModel::GUIWidgets;
using VelmorBench::AddRatio;

constexpr int kGraphWidth = 1000;
constexpr int kGraphHeight = 200;
constexpr int kMapSide = 256;

// Three sine periods between 0.1 and 0.9, clear of the graph's edges.
double Wave(double x) { return 0.5 + 0.4 * std::sin(2 * M_PI * 3 * x); }
// Stays within 0.25 to 0.75, so only the middle half of the colour gradient is used.
double Hill(double x, double y) { return 0.5 + 0.25 * std::sin(6 * x) * std::cos(5 * y); }

DataModel::Objects::CParamInfo UnitInfo()
{
    return DataModel::Objects::CParamInfo(DataModel::Objects::EParamType::Real, "axis", nullptr, nullptr, nullptr, 0, 1, 0);
}

/** Axes over 0..1 and a computed curve, so that both sides draw the same points. */
class CWaveViewer final : public DataModel::Controls::ICurveViewer
{
public:
    // The five providers are separate slots for begin, end, changed, config changed and zoom
    // changed. The viewer itself raises none of them, so the picture stays the same during the
    // run.
    Core::IEventProvider* GetBeginCaptureEventProvider() override { return &mEvents[0]; }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return &mEvents[1]; }
    bool IsCapturing() const override { return false; }
    // Orientation is fixed: the request is ignored and IsVertical keeps answering false.
    void SetVertical(bool) override {}
    bool IsVertical() const override { return false; }
    const DataModel::Controls::IParamViewerConfig& GetXConfig() const override { return mX; }
    DataModel::Controls::IParamViewerConfig& GetXConfig() override { return mX; }
    const DataModel::Controls::IParamViewerConfig& GetYConfig() const override { return mY; }
    DataModel::Controls::IParamViewerConfig& GetYConfig() override { return mY; }
    // No curve object lies behind this viewer; its shape is available only through GetPositionAt.
    DataModel::Controls::IConstCurveObject* GetCurve() override { return nullptr; }
    double GetPositionAt(bool clamp, double x) const override
    {
        // Goes from x position to axis value, through the function, and back to a y position.
        // Where the axes map 0..1 straight through, 0.25 gives sin(1.5 pi) = -1 and so a position
        // of 0.1.
        return mY.ValueToPosition(clamp, Wave(mX.PositionToValue(x)));
    }
    void ResetPositionsCount() override {}
    Core::IEventProvider* GetChangedEventProvider() override { return &mEvents[2]; }
    Core::IEventProvider* GetConfigChangedEventProvider() override { return &mEvents[3]; }
    Core::IEventProvider* GetZoomChangedEventProvider() override { return &mEvents[4]; }

private:
    // Must stay ahead of the configs: they are initialised with its address and are destroyed
    // before it.
    DataModel::Objects::CParamInfo mInfo = UnitInfo();
    DataModel::Controls::CParamViewerConfig mX{&mInfo};
    DataModel::Controls::CParamViewerConfig mY{&mInfo};
    Core::CEventProvider mEvents[5];
};

// The counterpart with two inputs for the colour map: x and y positions become axis values, Hill
// combines them, and the z config turns the result into the position to be coloured.
class CHillViewer final : public DataModel::Controls::ISurfaceViewer
{
public:
    Core::IEventProvider* GetBeginCaptureEventProvider() override { return &mEvents[0]; }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return &mEvents[1]; }
    bool IsCapturing() const override { return false; }
    const DataModel::Controls::IParamViewerConfig& GetXConfig() const override { return mX; }
    DataModel::Controls::IParamViewerConfig& GetXConfig() override { return mX; }
    const DataModel::Controls::IParamViewerConfig& GetYConfig() const override { return mY; }
    DataModel::Controls::IParamViewerConfig& GetYConfig() override { return mY; }
    const DataModel::Controls::IParamViewerConfig& GetZConfig() const override { return mZ; }
    DataModel::Controls::IParamViewerConfig& GetZConfig() override { return mZ; }
    double GetPositionAt(bool clamp, double x, double y) const override
    {
        return mZ.ValueToPosition(clamp, Hill(mX.PositionToValue(x), mY.PositionToValue(y)));
    }
    void ResetPositionsCount() override {}
    Core::IEventProvider* GetChangedEventProvider() override { return &mEvents[2]; }
    Core::IEventProvider* GetConfigChangedEventProvider() override { return &mEvents[3]; }
    Core::IEventProvider* GetZoomChangedEventProvider() override { return &mEvents[4]; }
    // Null for the same reason as in CWaveViewer: the heights are computed and not stored.
    DataModel::Controls::IConstSurfaceObject* GetSurface() override { return nullptr; }

private:
    // One info serves the three axes, so it has to be declared before them.
    DataModel::Objects::CParamInfo mInfo = UnitInfo();
    DataModel::Controls::CParamViewerConfig mX{&mInfo};
    DataModel::Controls::CParamViewerConfig mY{&mInfo};
    DataModel::Controls::CParamViewerConfig mZ{&mInfo};
    Core::CEventProvider mEvents[5];
};

void BM_CurveGraph_1000PixelsThroughTheDrawer(benchmark::State& state)
{
    // Declared before the drawer that is constructed on it, so it is destroyed after it.
    CWaveViewer viewer;
    CCurveGraphics graph(viewer);
    graph.SetSize(Core::C2DSize(kGraphWidth, kGraphHeight));
    graph.SetAntiAlias(true);
    Graphics::CDIBBitmap target(graph.GetSize(), 32);
    for (auto _ : state)
    {
        std::unique_ptr<Graphics::IDrawSurface> surface(target.CreateDrawSurface());
        graph.Draw(*surface);
    }
}
BENCHMARK(BM_CurveGraph_1000PixelsThroughTheDrawer)->Unit(benchmark::kMicrosecond);

void BM_Ref_RawCairoPolylineOfTheSamePoints(benchmark::State& state)
{
    // One sample per pixel column, x / 999, scaled to 0..199. Computing them here leaves only
    // drawing in the timed loop.
    std::vector<double> ys(kGraphWidth);
    for (int x = 0; x < kGraphWidth; ++x)
        ys[x] = Wave(x / double(kGraphWidth - 1)) * (kGraphHeight - 1);
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kGraphWidth, kGraphHeight);
    for (auto _ : state)
    {
        cairo_t* cr = cairo_create(target);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 1.0);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
        // Mirrors the y axis and adds half a pixel. The first point has height 0.5 * 199 = 99.5,
        // becomes 100 with the half pixel, and is drawn at 200 - 100 = 100, the middle of the
        // image.
        cairo_translate(cr, 0, kGraphHeight);
        cairo_scale(cr, 1, -1);
        cairo_translate(cr, 0.5, 0.5);
        cairo_move_to(cr, 0, ys[0]);
        for (int x = 1; x < kGraphWidth; ++x)
            cairo_line_to(cr, x, ys[x]);
        cairo_stroke(cr);
        cairo_destroy(cr);
    }
    cairo_surface_destroy(target);
}
BENCHMARK(BM_Ref_RawCairoPolylineOfTheSamePoints)->Unit(benchmark::kMicrosecond);

void BM_SurfaceColorMap_256ThroughTheDrawer(benchmark::State& state)
{
    CHillViewer viewer;
    CGUISurfaceColorMapDrawer map(viewer);
    map.SetSize(Core::C2DSize(kMapSide, kMapSide));
    // The end colours must equal those given to the gradient in the reference loop, or the two
    // sides would no longer paint the same picture.
    map.SetLowColor({0, 0, 255});
    map.SetHighColor({255, 0, 0});
    Graphics::CDIBBitmap target(map.GetSize(), 32);
    for (auto _ : state)
    {
        std::unique_ptr<Graphics::IDrawSurface> surface(target.CreateDrawSurface());
        map.Draw(*surface);
    }
}
BENCHMARK(BM_SurfaceColorMap_256ThroughTheDrawer)->Unit(benchmark::kMicrosecond);

// Keeps only the unavoidable work of the map: evaluate Hill, look up the gradient colour and store
// the pixel, with no viewer, config or surface involved.
void BM_Ref_PlainLoopWritingTheGradientPixels(benchmark::State& state)
{
    Graphics::CHSVColorGradient gradient;
    gradient.SetStartColor({0, 0, 255});
    gradient.SetEndColor({255, 0, 0});
    std::vector<std::uint32_t> pixels(kMapSide * kMapSide);
    for (auto _ : state)
    {
        for (int j = 0; j < kMapSide; ++j)
            for (int i = 0; i < kMapSide; ++i)
            {
                // Dividing by 255 instead of 256 makes the first and last pixels fall exactly on 0
                // and 1.
                const Graphics::SRGBColor c = gradient.GetColorAt(Hill(i / double(kMapSide - 1), j / double(kMapSide - 1)));
                // Rows are stored from the top while j counts upwards from the bottom: j = 0
                // writes from index 255 * 256 = 65280, the last row, and j = 255 from index 0. The
                // colour is packed as opaque alpha, red, green, blue, so pure red is 0xFFFF0000.
                pixels[(kMapSide - 1 - j) * kMapSide + i] = 0xFF000000u | c.r << 16 | c.g << 8 | c.b;
            }
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_Ref_PlainLoopWritingTheGradientPixels)->Unit(benchmark::kMicrosecond);

// The && chain registers the second pair only if the first call returns true.
const bool gGraphRatios =
    AddRatio("curve graph 1,000 px through its drawer / raw cairo polyline of the same points",
             "BM_CurveGraph_1000PixelsThroughTheDrawer", "BM_Ref_RawCairoPolylineOfTheSamePoints") &&
    AddRatio("surface colour map 256 x 256 through its drawer / plain loop writing the same gradient pixels",
             "BM_SurfaceColorMap_256ThroughTheDrawer", "BM_Ref_PlainLoopWritingTheGradientPixels");

} // namespace
