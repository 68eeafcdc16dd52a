// A skin's curve graph over a model curve of 1,000 points (its x axis in 1,000 positions, two
// pixels apart) redrawn through its widget, against one cairo path through the same points.
#include "Support/RatioReporter.h"

#include "Velmor/Views/Controls/CCurveViewer.h"
#include "Velmor/Views/GUIWidgets/Graphs/CCurveGraphics.h"
#include "Velmor/DataModel/Objects/Curves/CCaptureCurve.h"
#include "Velmor/DataModel/Objects/Curves/CCurveInfo.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"
#include "Velmor/Math/IFunction.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

using namespace Velmor;

constexpr int kPoints = 1000;
constexpr int kStep = 2;
// The first and last points sit on the outermost pixel columns: 999 gaps of 2 pixels plus 1 give
// 1999, with x from 0 to 1998.
constexpr int kWidth = (kPoints - 1) * kStep + 1;
constexpr int kHeight = 200;

// Five sine periods with a fading amplitude. On 0..1 the result stays within 0.05 to 0.95, so the
// curve never touches the edges of the graph.
double Ripple(double x)
{
    return 0.5 + 0.45 * std::sin(2 * M_PI * 5 * x) * std::exp(-x);
}

/** The curve the model holds: the ripple over 0..1. */
class CRipple final : public Math::IFunction
{
public:
    bool SerializeTo(Serialization::IWriteDataStream&) const override { return false; }
    bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return false; }
    const char* GetTypeId() const override { return "{5A0F3B7E-1C55-4C1B-9E0B-6E4C2F8A9D01}"; }
    double Evaluate(double x) const override { return Ripple(x); }
    // The class has no state, so a new instance is a complete copy.
    IFunction* Clone() const override { return new CRipple(); }
};

DataModel::Objects::CParamInfo UnitAxis()
{
    return DataModel::Objects::CParamInfo(DataModel::Objects::EParamType::Real, "axis", nullptr, nullptr, nullptr, 0, 1,
                                          0);
}

void BM_SkinCurveGraph_1000PointsRedrawn(benchmark::State& state)
{
    DataModel::Objects::CCaptureCurve curve(new CRipple(), true);
    curve.GetInfoObject().SetXInfo(UnitAxis());
    curve.GetInfoObject().SetYInfo(UnitAxis());
    // Built on the address of curve, so it is declared later and destroyed earlier.
    DataModel::GUIWidgets::CGUICurveViewer graph(&curve);
    // As many positions as the reference has points, which puts them 1/999 apart on both sides.
    graph.GetViewer().GetXConfig().SetPositionsCount(kPoints);
    DataModel::GUIWidgets::CCurveGraphics& drawer = graph.GetCurveGraphics();
    drawer.SetSize(Core::C2DSize(kWidth, kHeight));
    drawer.SetAntiAlias(true);
    drawer.SetAntiAliasMode(6);
    Graphics::CDIBBitmap target(drawer.GetSize(), 32);
    for (auto _ : state)
    {
        // A new surface per pass on the same bitmap, matching the new cairo context per pass in
        // the reference.
        std::unique_ptr<Graphics::IDrawSurface> surface(target.CreateDrawSurface());
        graph.GetGraphics().Draw(*surface);
    }
}
BENCHMARK(BM_SkinCurveGraph_1000PointsRedrawn)->Unit(benchmark::kMicrosecond);

void BM_Ref_CairoPathThroughThe1000Points(benchmark::State& state)
{
    // The heights are computed ahead of the loop, so the reference times only the cairo work and
    // not the evaluation of the curve.
    std::vector<double> ys(kPoints);
    for (int i = 0; i < kPoints; ++i)
        ys[i] = Ripple(i / double(kPoints - 1)) * (kHeight - 1);
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    for (auto _ : state)
    {
        cairo_t* cr = cairo_create(target);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 1.0);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
        // Turns y upwards and moves points to pixel centres. The last translation applies to a
        // point first: (0, 0) becomes (0.5, 0.5), is mirrored, and lands at (0.5, 199.5), the
        // centre of the bottom left pixel. Changing the order of these calls would shift the
        // curve.
        cairo_translate(cr, 0, kHeight);
        cairo_scale(cr, 1, -1);
        cairo_translate(cr, 0.5, 0.5);
        cairo_move_to(cr, 0, ys[0]);
        for (int i = 1; i < kPoints; ++i)
            cairo_line_to(cr, i * kStep, ys[i]);
        cairo_stroke(cr);
        cairo_destroy(cr);
    }
    // The image is shared by the passes and released once, after the last context on it is gone.
    cairo_surface_destroy(target);
}
BENCHMARK(BM_Ref_CairoPathThroughThe1000Points)->Unit(benchmark::kMicrosecond);

// Initialised before main, so the pair is registered by the time benchmarks run. Both names must
// match the registered functions.
const bool gCurvePointsRatio =
    VelmorBench::AddRatio("skin curve graph of 1,000 points redrawn / one cairo path through the same points",
                          "BM_SkinCurveGraph_1000PointsRedrawn", "BM_Ref_CairoPathThroughThe1000Points");

} // namespace
