/*
 * Times the repaint of a single changed knob against the repaint of a whole panel of 60, at
 * content scales 1 and 2. Both benchmarks build the same panel, whose constructor creates the
 * window and draws it once, so that this cost stays out of the loop. An iteration then invalidates
 * either one knob or the root, redraws through the host and waits for the X server. The pairs
 * registered at the end give the ratio of the two times.
 */
#include "Support/RatioReporter.h"

#include "Platform/X11/CX11Backend.h"
#include "Velmor/GUI/CLightWidget.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/Graphics/Drawing/IDrawPath.h"
#include "Velmor/Graphics/Drawing/IDrawPatternSelect.h"
#include "Velmor/Graphics/Drawing/IDrawSettings.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>
#include <xcb/xcb.h>

namespace
{

using namespace Velmor;
using VelmorBench::AddRatio;

// 10 x 6 squares of 64 make a panel of 640 x 384. The ratio labels below spell out the 60 knobs,
// so they change along with these.
constexpr int kColumns = 10;
constexpr int kRows = 6;
constexpr int kKnobSide = 64;

/** A knob as a plug-in draws it: a shaded disc, a value arc and a pointer, antialiased. */
class CKnobGraphics final : public Graphics::C2DGraphicsBase
{
public:
    void Draw(Graphics::IDrawSurface& surface) override
    {
        // For a side of 64, c is 32 and r is 26. The value arc at r + 2 = 28 is 4 wide and so
        // reaches 30, which leaves 2 units to the edge of the square.
        const double c = mSize.width / 2.0;
        const double r = c - 6.0;
        Graphics::IDrawPath& path = surface.GetPath();
        path.Clear();
        path.Arc(c, c, r, 0.0, 2.0 * M_PI);
        surface.GetSource().SetRGBA(0.18, 0.19, 0.22, 1.0);
        surface.FillPath();
        surface.GetSettings().SetLineWidth(4.0);
        path.Clear();
        // The sweep is three quarters of a turn: value 0 ends at 0.75 pi, the initial 0.3 at 1.2
        // pi and 1 at 2.25 pi.
        const double start = 0.75 * M_PI;
        const double end = start + value * 1.5 * M_PI;
        path.Arc(c, c, r + 2.0, start, end);
        surface.GetSource().SetRGBA(0.95, 0.55, 0.15, 1.0);
        surface.StrokePath();
        path.Clear();
        path.MoveTo(c, c);
        path.LineTo(c + std::cos(end) * (r - 4.0), c + std::sin(end) * (r - 4.0));
        surface.GetSource().SetRGBA(0.9, 0.9, 0.9, 1.0);
        surface.StrokePath();
        path.Clear();
    }
    bool HitTest(const Core::C2DPoint&) override { return true; }
    bool IsTransparent() override { return true; }
    double value = 0.3;
};

/** A panel's background of one grey. */
class CPanelGraphics final : public Graphics::C2DGraphicsBase
{
public:
    void Draw(Graphics::IDrawSurface& surface) override
    {
        Graphics::IDrawPath& path = surface.GetPath();
        path.Clear();
        path.Rectangle(0, 0, mSize.width, mSize.height);
        surface.GetSource().SetRGBA(0.3, 0.31, 0.33, 1.0);
        surface.FillPath();
        path.Clear();
    }
    bool HitTest(const Core::C2DPoint&) override { return false; }
    bool IsTransparent() override { return false; }
};

template <class TGraphics>
class CDrawn final : public GUI::CLightWidget
{
public:
    CDrawn(Core::C2DRectangle rect)
    {
        graphics.SetSize(rect.GetSize());
        SetPosition(rect.GetOrigin());
        ConnectGraphics();
    }
    // Disconnects here because the graphics member is destroyed before the base class's destructor
    // runs.
    ~CDrawn() override { DisconnectGraphics(); }
    Graphics::I2DGraphics& GetGraphics() override { return graphics; }
    TGraphics graphics;
};

// The server handles one connection's requests in order, so the reply to this small query shows
// that the drawing sent before it has been processed.
void Sync(xcb_connection_t* c)
{
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

/** A shown panel of knobs at the content scale of the benchmark's argument. */
struct CKnobPanel
{
    explicit CKnobPanel(double scale)
    {
        backend.SetContentScale(scale);
        auto* root = new CDrawn<CPanelGraphics>({0, 0, kColumns * kKnobSide, kRows * kKnobSide});
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column)
            {
                auto* knob = new CDrawn<CKnobGraphics>({column * kKnobSide, row * kKnobSide, kKnobSide, kKnobSide});
                root->AddChild(*knob, true, nullptr);
                knobs.push_back(knob);
            }
        this->root = root;
        host = std::make_unique<GUI::CLightWidgetAdapter>(backend, root, true);
        host->Create({0, 0});
        host->Redraw();
        Sync(backend.GetConnection());
    }
    void RedrawAndWait()
    {
        host->Redraw();
        Sync(backend.GetConnection());
    }
    // Members are destroyed in reverse order: the host goes before the backend it was built on.
    Platform::X11::CX11Backend backend;
    GUI::CLightWidget* root = nullptr;
    std::vector<CDrawn<CKnobGraphics>*> knobs;
    std::unique_ptr<GUI::CLightWidgetAdapter> host;
};

void BM_Redraw_OneKnob(benchmark::State& state)
{
    CKnobPanel panel(static_cast<double>(state.range(0)));
    // Knobs are stored row by row, so index 13 is row 1, column 3.
    CDrawn<CKnobGraphics>& knob = *panel.knobs[kColumns + 3];
    for (auto _ : state)
    {
        // The value climbs by 0.01 and falls back to 0.1 once past 0.9, so the arc and pointer
        // differ on each redraw.
        knob.graphics.value = knob.graphics.value > 0.9 ? 0.1 : knob.graphics.value + 0.01;
        knob.InvalidateAll();
        panel.RedrawAndWait();
    }
}
// Wall-clock time, because the server's share of the work is not in this process's CPU time.
BENCHMARK(BM_Redraw_OneKnob)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Ref_Redraw_Full(benchmark::State& state)
{
    CKnobPanel panel(static_cast<double>(state.range(0)));
    for (auto _ : state)
    {
        panel.root->InvalidateAll();
        panel.RedrawAndWait();
    }
}
BENCHMARK(BM_Ref_Redraw_Full)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool gRatios =
    AddRatio("one knob's redraw / full redraw of 60 knobs, scale 1", "BM_Redraw_OneKnob/1", "BM_Ref_Redraw_Full/1") &&
    AddRatio("one knob's redraw / full redraw of 60 knobs, scale 2", "BM_Redraw_OneKnob/2", "BM_Ref_Redraw_Full/2");

} // namespace
