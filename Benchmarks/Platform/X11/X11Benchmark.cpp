/*
 * Measures two X11 paths against cheaper references: presenting a window's back buffer against
 * sending the same pixels with xcb_put_image, and passing 1 MiB of text between two X clipboards
 * against a clipboard in memory. The window benchmarks share a fixture that shows and fills a
 * window before timing starts, and they end an iteration with a round trip to the server. main
 * secures a display first, since the fixtures and clipboards connect while the benchmarks run,
 * then runs them and reports the registered ratios.
 */
#include "Support/OwnDisplay.h"
#include "Support/RatioReporter.h"

#include "Platform/X11/CX11Backend.h"
#include "Platform/X11/CX11Clipboard.h"
#include "Velmor/GUI/Private/ClipboardFormats.h"
#include "Velmor/System/Clipboard/CMemoryClipboard.h"
#include "Velmor/System/Clipboard/IClipboardData.h"

#include <benchmark/benchmark.h>

#include <cairo.h>
#include <cstdlib>
#include <memory>
#include <string>
#include <xcb/xcb.h>

namespace
{

using namespace Velmor;
using VelmorBench::AddRatio;

constexpr int kWidth = 1000;
constexpr int kHeight = 700;

// Requests are merely queued or sent when their calls return; waiting for a reply puts the
// server's processing of them inside the measured time.
void Sync(xcb_connection_t* c)
{
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

/** A shown 1000 × 700 window whose back buffer holds a gradient. */
struct CShownWindow
{
    CShownWindow()
    {
        GUI::Private::SBackendWindowParams params;
        params.frame = {0, 0, kWidth, kHeight};
        window = backend.CreateWindow(params);
        backend.ShowWindow(window, true);
        cairo_surface_t* buffer = backend.GetBackBuffer(window);
        cairo_t* cr = cairo_create(buffer);
        cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, kWidth, kHeight);
        cairo_pattern_add_color_stop_rgb(gradient, 0, 0.1, 0.2, 0.3);
        cairo_pattern_add_color_stop_rgb(gradient, 1, 0.9, 0.6, 0.2);
        cairo_set_source(cr, gradient);
        cairo_paint(cr);
        // The context holds its own reference to the gradient, so this one can go first. The
        // buffer is not destroyed here: it was obtained from the backend, not created.
        cairo_pattern_destroy(gradient);
        cairo_destroy(cr);
        // Completes cairo's pending drawing, so that the pixels can be read straight from memory,
        // as the xcb_put_image benchmark does.
        cairo_surface_flush(buffer);
        Sync(backend.GetConnection());
    }
    Platform::X11::CX11Backend backend;
    GUI::Private::BackendWindow window = 0;
};

void BM_Present_1000x700(benchmark::State& state)
{
    CShownWindow shown;
    const GUI::Private::SBackendRect all{0, 0, kWidth, kHeight};
    for (auto _ : state)
    {
        shown.backend.Present(shown.window, &all, 1);
        Sync(shown.backend.GetConnection());
    }
}
BENCHMARK(BM_Present_1000x700)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Ref_PutImage_1000x700(benchmark::State& state)
{
    CShownWindow shown;
    xcb_connection_t* c = shown.backend.GetConnection();
    const auto window = static_cast<xcb_window_t>(shown.window);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, window, 0, nullptr);
    cairo_surface_t* buffer = shown.backend.GetBackBuffer(shown.window);
    // Direct access to the pixels needs the back buffer to be a cairo image surface.
    const std::uint8_t* pixels = cairo_image_surface_get_data(buffer);
    const int stride = cairo_image_surface_get_stride(buffer);
    const xcb_setup_t* setup = xcb_get_setup(c);
    // The server rejects a Z-format image whose depth differs from the window's; the root depth of
    // the first screen is used for it.
    const std::uint8_t depth = xcb_setup_roots_iterator(setup).data->root_depth;
    // Rows in bands that fit one request.
    const int rowsPerRequest = std::max(1, static_cast<int>((xcb_get_maximum_request_length(c) * 4 - 64) / stride));
    for (auto _ : state)
    {
        // The request limit counts units of 4 bytes, and 64 bytes are kept back for the header.
        // With a limit of 65535 units and a stride of 4000, a band holds 262076 / 4000 = 65 rows,
        // so 700 rows take ten full bands and one of 50.
        for (int y = 0; y < kHeight; y += rowsPerRequest)
        {
            const int rows = std::min(rowsPerRequest, kHeight - y);
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, kWidth, static_cast<std::uint16_t>(rows), 0,
                          static_cast<std::int16_t>(y), 0, depth, static_cast<std::uint32_t>(rows * stride),
                          pixels + static_cast<std::size_t>(y) * stride);
        }
        Sync(c);
    }
    xcb_free_gc(c, gc);
}
BENCHMARK(BM_Ref_PutImage_1000x700)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string OneMiB()
{
    std::string text;
    // Numbered lines make the text differ along its length, so a missing or misplaced piece shows
    // in the comparison. The loop may overshoot 1048576 bytes; the resize cuts the last line to
    // fit.
    for (int i = 0; text.size() < (1u << 20); ++i)
        text += "line " + std::to_string(i) + "\n";
    text.resize(1u << 20);
    return text;
}

void BM_Clipboard_1MiB_RoundTrip(benchmark::State& state)
{
    const std::string text = OneMiB();
    // Two objects, so the text set on one has to reach the other through the X server.
    Platform::X11::CX11Clipboard copying;
    Platform::X11::CX11Clipboard pasting;
    std::string pasted;
    for (auto _ : state)
    {
        GUI::Private::SetClipboardText(copying, text.c_str());
        GUI::Private::GetClipboardText(pasting, pasted);
        benchmark::DoNotOptimize(pasted.data());
    }
    // Checked after the loop to keep the comparison out of the timing; it covers the text of the
    // last iteration.
    if (pasted != text)
        state.SkipWithError("the text did not arrive whole");
}
BENCHMARK(BM_Clipboard_1MiB_RoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Ref_MemoryClipboard_1MiB(benchmark::State& state)
{
    const std::string text = OneMiB();
    // The same two helper functions run here, so their own cost is on both sides of the ratio.
    System::CMemoryClipboard clipboard;
    std::string pasted;
    for (auto _ : state)
    {
        GUI::Private::SetClipboardText(clipboard, text.c_str());
        GUI::Private::GetClipboardText(clipboard, pasted);
        benchmark::DoNotOptimize(pasted.data());
    }
}
BENCHMARK(BM_Ref_MemoryClipboard_1MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool gRatios =
    AddRatio("present 1000 x 700 through cairo-xcb / xcb_put_image", "BM_Present_1000x700", "BM_Ref_PutImage_1000x700") &&
    AddRatio("1 MiB clipboard round trip through X / memory clipboard", "BM_Clipboard_1MiB_RoundTrip",
             "BM_Ref_MemoryClipboard_1MiB");

} // namespace

int main(int argc, char** argv)
{
    // Without a display, a virtual one of our own for the run.
    const VelmorBench::COwnDisplay display;
    if (display.Failed())
        return 1;
    // The display object lives until main returns, so it outlasts the benchmarks that connect to
    // it.
    return VelmorBench::RunWithRatios(argc, argv);
}
