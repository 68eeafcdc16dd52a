/*
 * Times mouse moves routed to widgets, redraws of a widget tree, commands posted for the GUI
 * thread and children added to a parent, and pairs them with plainer or differently sized work.
 * The scenes build a 25 by 20 grid on a headless backend before the timed loop, so that setup
 * stays out of the figures. Routed moves enter through OnInput of the host or the window, while
 * the reference works out the target from the coordinates and calls its handler. AddRatio finds
 * benchmarks by their names as strings, so renaming one means changing its ratio too.
 */
#include "Support/RatioReporter.h"

#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/CWidget.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/GUI/Private/CGUIThreadInvoker.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/System/Threads/CMessageLoop.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>
#include <vector>

namespace
{

using namespace Velmor;
using namespace Velmor::GUI;
using VelmorBench::AddRatio;

constexpr int kColumns = 25;
constexpr int kRows = 20; // 500 widgets of 40 × 35 in 1000 × 700
constexpr int kWidth = 40;
constexpr int kHeight = 35;

class CBenchWidget final : public CLightWidget, public CMouseTarget
{
public:
    // The colour follows from the shade: 10 gives (10, 90, 195) and 57 gives (57, 90, 172), since
    // the halving is in integers. BM_Ref_RawCairoFull repeats this formula, so both must change
    // together.
    CBenchWidget(Core::C2DRectangle rect, std::uint8_t shade) : mDrawer(shade, 90, 200 - shade / 2, true)
    {
        mDrawer.SetSize(rect.GetSize());
        SetPosition(rect.GetOrigin());
        ConnectGraphics();
        mUser.SetTarget(this);
    }
    // Disconnects in the destructor's body, while mDrawer still exists; members and bases are
    // destroyed only afterwards.
    ~CBenchWidget() override { DisconnectGraphics(); }
    Graphics::I2DGraphics& GetGraphics() override { return mDrawer; }
    CMouseTarget& GetUserMouseTarget() override { return mUser; }
    void OnMouseHover(IMouseEvent&) override { ++hovers; }
    void OnMouseEnter(IMouseEvent&) override { ++hovers; }
    int hovers = 0;

private:
    Graphics::CColorDrawer mDrawer;
    CMouseTarget mUser;
};

// The light scene. Members are destroyed in reverse order, so the host goes before the backend it
// was built with.
struct CScene
{
    CScene()
    {
        root = new CBenchWidget({0, 0, kColumns * kWidth, kRows * kHeight}, 10);
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column)
            {
                // An inset of 2 in each 40 by 35 cell leaves 36 by 31, with a gap of 4 between
                // neighbours. Row 11, column 17 starts at (682, 387).
                auto* widget = new CBenchWidget({column * kWidth + 2, row * kHeight + 2, kWidth - 4, kHeight - 4},
                                                std::uint8_t((row * kColumns + column) % 200));
                root->AddChild(*widget, true, nullptr);
                widgets.push_back(widget);
            }
        host = std::make_unique<CLightWidgetAdapter>(backend, root, true);
        host->Create({0, 0});
        // The first paint happens here, so the redraw benchmarks don't count it.
        host->Redraw();
    }
    Platform::HeadlessGUI::CHeadlessBackend backend;
    CBenchWidget* root;
    std::vector<CBenchWidget*> widgets;
    std::unique_ptr<CLightWidgetAdapter> host;
};

// Spreads the moves over the grid in a fixed pattern, so that routed and direct runs see the same
// points. As 37 shares no factor with 1000, a run of 1000 moves visits each x once. Move 100 gives
// x = 3700 % 1000 = 700 and y = 5300 % 700 = 400.
Private::SBackendInput MoveAt(CScene& scene, int i)
{
    Private::SBackendInput input;
    input.kind = Private::EBackendInput::kMotion;
    input.window = scene.host->GetWindow();
    input.x = (i * 37) % (kColumns * kWidth);
    input.y = (i * 53) % (kRows * kHeight);
    return input;
}

void BM_Route_1000MouseMoves(benchmark::State& state)
{
    CScene scene;
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
            scene.host->OnInput(MoveAt(scene, i));
}
BENCHMARK(BM_Route_1000MouseMoves)->Unit(benchmark::kMicrosecond);

void BM_Ref_1000DirectHandlerCalls(benchmark::State& state)
{
    CScene scene;
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
        {
            const Private::SBackendInput input = MoveAt(scene, i);
            // Integer division finds the cell without a search: (700, 400) is column 17, row 11,
            // so index 11 * 25 + 17 = 292. A point in the gap between widgets still counts for its
            // cell here, though it lies outside the widget's own rectangle.
            CBenchWidget* target = scene.widgets[(input.y / kHeight) * kColumns + input.x / kWidth];
            Private::CBackendMouseEvent event(input, Core::C2DPoint(input.x, input.y), 0);
            target->OnMouseHover(event);
        }
}
BENCHMARK(BM_Ref_1000DirectHandlerCalls)->Unit(benchmark::kMicrosecond);

/** The same grid of 500 as native widgets, each under a chain of 10 nested ones, in a widget
    window: a move hit-tests down through the chains. */
class CNativeBenchWidget final : public CWidget, public CMouseTarget
{
public:
    IMouseTarget* GetMouseTarget() override { return this; }
    void OnMouseHover(IMouseEvent&) override { ++hovers; }
    void OnMouseEnter(IMouseEvent&) override { ++hovers; }
    int hovers = 0;
};

// The window is declared last because its initializer binds the backend and the root, which must
// exist by then. It is also destroyed first, before the widgets and the root.
struct CNativeScene
{
    static constexpr int kDepth = 10;
    CNativeScene()
    {
        root.SetFrame({0, 0, kColumns * kWidth, kRows * kHeight});
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column)
            {
                CWidget* parent = &root;
                for (int level = 0; level < kDepth; ++level)
                {
                    auto& widget = widgets.emplace_back(std::make_unique<CNativeBenchWidget>());
                    // Only level 0 carries the cell's offset. Deeper frames start at (0, 0) of
                    // their parent, so all ten levels cover the same 36 by 31 area and a move
                    // there has the full chain beneath it.
                    const Core::C2DRectangle frame = level == 0 ? Core::C2DRectangle(column * kWidth + 2, row * kHeight + 2, kWidth - 4, kHeight - 4)
                                                                : Core::C2DRectangle(0, 0, kWidth - 4, kHeight - 4);
                    widget->SetFrame(frame);
                    parent->AddChild(*widget);
                    // The raw pointer stays valid when the vector grows, since only the
                    // unique_ptrs move. The widget reference may not survive the next
                    // emplace_back.
                    parent = widget.get();
                }
                leaves.push_back(static_cast<CNativeBenchWidget*>(parent));
            }
        // Created after the tree is complete, so the timed moves meet a finished tree of 5000
        // widgets below the root.
        window.Create({0, 0});
    }
    Platform::HeadlessGUI::CHeadlessBackend backend;
    CNativeBenchWidget root;
    std::vector<std::unique_ptr<CNativeBenchWidget>> widgets;
    std::vector<CNativeBenchWidget*> leaves;
    CWidgetWindow window{backend, root};
};

void BM_RouteNative_1000MouseMovesDeep(benchmark::State& state)
{
    CNativeScene scene;
    Private::SBackendInput input;
    input.kind = Private::EBackendInput::kMotion;
    input.window = scene.window.GetWindow();
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
        {
            input.x = (i * 37) % (kColumns * kWidth);
            input.y = (i * 53) % (kRows * kHeight);
            scene.window.OnInput(input);
        }
}
BENCHMARK(BM_RouteNative_1000MouseMovesDeep)->Unit(benchmark::kMicrosecond);

void BM_Redraw_Full(benchmark::State& state)
{
    CScene scene;
    for (auto _ : state)
    {
        // Marks the whole root dirty in each turn; the previous Redraw has already dealt with the
        // earlier damage.
        scene.root->InvalidateAll();
        scene.host->Redraw();
    }
}
BENCHMARK(BM_Redraw_Full)->Unit(benchmark::kMicrosecond);

void BM_Redraw_OneKnob(benchmark::State& state)
{
    CScene scene;
    for (auto _ : state)
    {
        // Index 257 is row 10, column 7, a widget of 36 by 31 at (282, 352): 1116 of the scene's
        // 700,000 pixels.
        scene.widgets[257]->InvalidateAll();
        scene.host->Redraw();
    }
}
BENCHMARK(BM_Redraw_OneKnob)->Unit(benchmark::kMicrosecond);

// Paints by hand what the light scene shows: the root's colour, then 500 rectangles with the same
// geometry and shades.
void BM_Ref_RawCairoFull(benchmark::State& state)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kColumns * kWidth, kRows * kHeight);
    for (auto _ : state)
    {
        cairo_t* cr = cairo_create(surface);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        // Back to OVER before the fills; under CLEAR they would erase instead of paint.
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_source_rgb(cr, 10 / 255.0, 90 / 255.0, 195 / 255.0);
        cairo_rectangle(cr, 0, 0, kColumns * kWidth, kRows * kHeight);
        cairo_fill(cr);
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column)
            {
                const int shade = (row * kColumns + column) % 200;
                cairo_set_source_rgb(cr, shade / 255.0, 90 / 255.0, (200 - shade / 2) / 255.0);
                cairo_rectangle(cr, column * kWidth + 2, row * kHeight + 2, kWidth - 4, kHeight - 4);
                cairo_fill(cr);
            }
        cairo_destroy(cr);
        // Finishes any pending drawing within the timed turn.
        cairo_surface_flush(surface);
    }
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_Ref_RawCairoFull)->Unit(benchmark::kMicrosecond);

// Posts one command object 1000 times a turn. It lives on the stack, so the queue must be emptied
// before the function returns.
void BM_Post_GUIInvoker1000(benchmark::State& state)
{
    Private::CGUIRunLoop loop;
    Private::CGUIThreadInvoker invoker;
    invoker.SetRunLoop(&loop);
    int runs = 0;
    struct CCount : Core::ICommand
    {
        int* runs;
        void Execute() override { ++*runs; }
    } command;
    command.runs = &runs;
    for (auto _ : state)
    {
        for (int i = 0; i < 1000; ++i)
            invoker.Post(&command, false);
        // Running the commands is not timed. It also keeps the queue from growing from turn to
        // turn, which would make later posts differ from earlier ones.
        state.PauseTiming();
        loop.RunPending();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Post_GUIInvoker1000)->Unit(benchmark::kMicrosecond);

void BM_Ref_MessageLoopPost1000(benchmark::State& state)
{
    System::CMessageLoop loop; // not started: posts wait in its queue
    struct CNothing : Core::ICommand
    {
        void Execute() override {}
    } command;
    for (auto _ : state)
    {
        for (int i = 0; i < 1000; ++i)
            loop.Post(&command, false);
        state.PauseTiming();
        // Drops the waiting posts untimed, so that each turn starts with an empty queue.
        loop.Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Ref_MessageLoopPost1000)->Unit(benchmark::kMicrosecond);

// A skin places each widget it builds under its light host, one after another: adding stays
// linear in the number of siblings, so ten times the children cost about ten times the time.
void AddChildren(benchmark::State& state, int count)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        // A new parent in each turn, so that adding always starts from no children.
        auto parent = std::make_unique<CBenchWidget>(Core::C2DRectangle(0, 0, 1000, 700), 10);
        std::vector<std::unique_ptr<CBenchWidget>> children;
        children.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            children.push_back(std::make_unique<CBenchWidget>(Core::C2DRectangle(i % 1000, 0, 4, 4), 20));
        state.ResumeTiming();
        for (auto& child : children)
            parent->AddChild(*child, false, nullptr);
        state.PauseTiming();
        // The parent goes first, while the children it was given still exist; the vector then
        // deletes them.
        parent.reset();
        children.clear();
        // The timer must be running again here, because the next turn opens with PauseTiming.
        state.ResumeTiming();
    }
}
void BM_AddChildren_20000(benchmark::State& state) { AddChildren(state, 20000); }
BENCHMARK(BM_AddChildren_20000)->Unit(benchmark::kMillisecond);
void BM_Ref_AddChildren_2000(benchmark::State& state) { AddChildren(state, 2000); }
BENCHMARK(BM_Ref_AddChildren_2000)->Unit(benchmark::kMillisecond);

// Runs as a static initializer, before main. The && chain stops at the first AddRatio that returns
// false, leaving later ratios unregistered. The measured benchmark comes first and its reference
// second.
const bool gRatios = AddRatio("1000 mouse moves routed / direct handler calls", "BM_Route_1000MouseMoves", "BM_Ref_1000DirectHandlerCalls") &&
                     AddRatio("1000 moves through a widget window, 5000 native widgets 10 deep / direct handler calls",
                              "BM_RouteNative_1000MouseMovesDeep", "BM_Ref_1000DirectHandlerCalls") &&
                     AddRatio("full redraw of 500 widgets / raw cairo", "BM_Redraw_Full", "BM_Ref_RawCairoFull") &&
                     AddRatio("one knob's dirty redraw / full redraw", "BM_Redraw_OneKnob", "BM_Redraw_Full") &&
                     AddRatio("GUI invoker Post / message loop Post", "BM_Post_GUIInvoker1000", "BM_Ref_MessageLoopPost1000") &&
                     AddRatio("20,000 children added to one widget / 2,000 (linear 10, quadratic 100)", "BM_AddChildren_20000",
                              "BM_Ref_AddChildren_2000");

} // namespace

int main(int argc, char** argv)
{
    return VelmorBench::RunWithRatios(argc, argv);
}
