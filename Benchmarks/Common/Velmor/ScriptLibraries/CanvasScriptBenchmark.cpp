/*
 * Compares drawing 100 line segments from a compiled script with making the same drawing calls
 * directly in C++. Both sides draw on an SCanvas of the same size and stroke the whole path once
 * per pass. The script finds its target through the current draw surface, so that slot must be set
 * before Execute and put back afterwards. Compiling happens once, ahead of the timed loop.
 */
#include "Support/RatioReporter.h"
#include "Velmor/AngelScriptEngine/CASEngine.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/Drawing/CurrentDrawSurface.h"
#include "Velmor/Graphics/Drawing/IDrawPath.h"
#include "Velmor/Graphics/Drawing/IDrawPatternSelect.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"
#include "Velmor/ScriptLibraries/ScriptLibraries.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

using namespace Velmor;

namespace
{

// The script text spells out its own 100, so both numbers must change together or the item counts
// and the ratio stop matching.
constexpr int kSegments = 100;

/** A 200 × 100 bitmap and a surface on it. */
struct SCanvas
{
    Graphics::CDIBBitmap bitmap{Core::C2DSize(200, 100), 32};
    // Declared after the bitmap because it is created from it; members are destroyed in reverse,
    // so the surface goes first.
    std::unique_ptr<Graphics::IDrawSurface> surface{bitmap.CreateDrawSurface()};
};

// What a canvas's draw does around its script: the surface current while the script draws 100
// segments through the context it gets, then the slot as it was.
void BM_CanvasScriptSegments(benchmark::State& state)
{
    ScriptLibraries::InstallScriptLibraries();
    AngelScriptEngine::CASEngine engine;
    // The library is registered before the script that uses its names is compiled. A failure
    // aborts, since no timing would mean anything.
    if (!engine.Initialize(nullptr) || !engine.RegisterLibrary("Vm::Graphics"))
        std::abort();
    const std::unique_ptr<AngelScriptEngine::CASEngine::CASScript> script(engine.CompileScript(
        "Vm::Graphics::Context@ c = Vm::Graphics::GetCurrentContext(); c.source.SetRGB(1, 0, 0);"
        "Vm::Graphics::DrawPath@ p = c.path; p.Clear();"
        "for (int i = 0; i < 100; ++i) { p.MoveTo(2 * i, 0); p.LineTo(2 * i + 1, 100); }"
        "c.StrokePath();",
        nullptr, nullptr, 0));
    if (script == nullptr)
        std::abort();
    SCanvas canvas;
    for (auto _ : state)
    {
        Graphics::IDrawSurface* previous = Graphics::SetCurrentDrawSurface(canvas.surface.get());
        benchmark::DoNotOptimize(script->Execute(nullptr));
        Graphics::SetCurrentDrawSurface(previous);
    }
    state.SetItemsProcessed(state.iterations() * kSegments);
}
BENCHMARK(BM_CanvasScriptSegments);

// The same segments drawn in C++ through the drawing interfaces.
void BM_CppSegments(benchmark::State& state)
{
    SCanvas canvas;
    Graphics::IDrawSurface& surface = *canvas.surface;
    for (auto _ : state)
    {
        surface.GetSource().SetRGB(1, 0, 0);
        Graphics::IDrawPath& path = surface.GetPath();
        path.Clear();
        for (int i = 0; i < kSegments; ++i)
        {
            // Segment i runs from (2i, 0) to (2i + 1, 100); the last one, from 198 to 199, still
            // fits the width of 200.
            path.MoveTo(2 * i, 0);
            path.LineTo(2 * i + 1, 100);
        }
        surface.StrokePath();
    }
    state.SetItemsProcessed(state.iterations() * kSegments);
}
BENCHMARK(BM_CppSegments);

const bool kRatios =
    VelmorBench::AddRatio("100 segments drawn by a canvas script / in C++", "BM_CanvasScriptSegments", "BM_CppSegments");

} // namespace

int main(int argc, char** argv)
{
    return VelmorBench::RunWithRatios(argc, argv);
}
