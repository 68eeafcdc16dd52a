/*
 * Drives the X11 backend against a real display server and compares what the server holds with
 * what the toolkit drew. Pixels are read back from the window and set against a back buffer, the
 * headless backend's or its own. Input is faked on the server and travels through the backend to
 * the widgets' log or to a recording sink. Since xcb queues requests and the server answers later,
 * the tests synchronise before they read and pump events until an expected state appears. Content
 * scales run through many of them: sizes are in toolkit pixels, while the server works in device
 * pixels.
 */
#include "X11TestDisplay.h"

#include "Common/Velmor/GUI/LightWidgetTestSupport.h"
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Platform/X11/CX11Connection.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/CWidgetWindow.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/Graphics/DrawingHelpers.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <cstring>
#include <vector>
#include <xcb/randr.h>
#include <xcb/xcbext.h>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace Velmor::Platform::X11
{
namespace
{

using GUI::Private::EBackendInput;
using GUI::Private::SBackendWindowParams;
using GUI::TestWidgets::CColorWidget;
using GUI::TestWidgets::Join;
using namespace Testing;

/** Records what the backend hands on. */
class CSink : public GUI::Private::IBackendInputSink
{
public:
    void OnBackendInput(const SBackendInput& input) override
    {
        inputs.push_back(input);
    }
    std::vector<SBackendInput> inputs;
};

/** The tree of the toolkit's routing tables: a 200 × 100 root without mouse, A (10, 10, 50, 40)
    and B (100, 10, 50, 40) holding C (0, 0, 20, 20). */
struct CTree
{
    explicit CTree(GUI::Private::IGUIBackend& backend)
    {
        root = new CColorWidget("root", &log, {0, 0, 200, 100}, 20, 20, 30, false);
        a = new CColorWidget("A", &log, {10, 10, 50, 40}, 200, 60, 40);
        b = new CColorWidget("B", &log, {100, 10, 50, 40}, 40, 160, 90);
        auto* c = new CColorWidget("C", &log, {0, 0, 20, 20}, 230, 220, 60);
        root->AddChild(*a, true, nullptr);
        root->AddChild(*b, true, nullptr);
        // C is a child of B, so its position counts from B: it covers (100, 10) to (120, 30) of
        // the root.
        b->AddChild(*c, true, nullptr);
        host = std::make_unique<GUI::CLightWidgetAdapter>(backend, root, true);
    }
    // Declared before the adapter, since members are destroyed in reverse and the widgets write
    // here.
    std::vector<std::string> log;
    CColorWidget* root;
    CColorWidget* a;
    CColorWidget* b;
    std::unique_ptr<GUI::CLightWidgetAdapter> host;
};


TEST(X11BackendTest, WindowPixelsEqualTheHeadlessBackBuffer)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    HeadlessGUI::CHeadlessBackend headless;
    CX11Backend backend;
    // The same tree is drawn twice, into memory and onto the display, so a difference comes from
    // the backends and not from the scene.
    CTree memory(headless);
    CTree shown(backend);
    ASSERT_TRUE(memory.host->Create({0, 0}));
    ASSERT_TRUE(shown.host->Create({30, 40}));
    const auto window = static_cast<xcb_window_t>(shown.host->GetWindow());
    // The server maps a window in its own time. What is drawn before it is viewable would be lost,
    // so the comparison waits.
    ASSERT_TRUE(PumpUntil(backend, [&] { return IsViewable(backend.GetConnection(), window); }));
    ASSERT_TRUE(memory.host->Redraw());
    ASSERT_TRUE(shown.host->Redraw());
    Sync(backend.GetConnection());

    cairo_surface_t* buffer = headless.GetBackBuffer(memory.host->GetWindow());
    // cairo asks for a flush before an image's memory is read directly, so that pending drawing
    // has landed.
    cairo_surface_flush(buffer);
    const int stride = cairo_image_surface_get_stride(buffer);
    const unsigned char* data = cairo_image_surface_get_data(buffer);
    const std::vector<std::uint32_t> pixels = ReadWindowPixels(backend.GetConnection(), window, 200, 100);
    ASSERT_EQ(pixels.size(), 200u * 100u);
    int differing = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
        {
            // Rows are a stride apart, which may be more than four bytes a pixel. The mask drops
            // the top byte, which carries no colour.
            const std::uint32_t expected = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF;
            differing += pixels[static_cast<std::size_t>(y * 200 + x)] != expected ? 1 : 0;
        }
    EXPECT_EQ(differing, 0);
    // A pixel of C, to be sure both are not just empty.
    EXPECT_EQ(pixels[15 * 200 + 105], 0xE6DC3Cu);
}

/** The window's size on the display. */
std::pair<int, int> DeviceSize(xcb_connection_t* c, xcb_window_t window)
{
    // Waits for the server's answer, and with it for earlier requests on this connection. The
    // caller owns the reply and frees it. A window the server doesn't know gives (0, 0).
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    const std::pair<int, int> size = geometry != nullptr ? std::pair<int, int>(geometry->width, geometry->height)
                                                         : std::pair<int, int>(0, 0);
    std::free(geometry);
    return size;
}

TEST(X11BackendTest, AContentScaleDrawsAndReadsInDevicePixels)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    HeadlessGUI::CHeadlessBackend headless;
    CX11Backend backend;
    // Connected by hand, because the pointer is to be parked before any window exists.
    ASSERT_TRUE(backend.Connect());
    xcb_connection_t* c = backend.GetConnection();
    FakeMotion(c, 1000, 1000);
    backend.SetContentScale(2.0);
    CTree memory(headless);
    CTree shown(backend);
    CSink sink;
    // While this scope lives, the router hands inputs to the sink, so the widgets don't see the
    // motion below.
    GUI::CWindowRouter::CModalScope logging(backend.GetRouter(), sink);
    ASSERT_TRUE(memory.host->Create({0, 0}));
    ASSERT_TRUE(shown.host->Create({0, 0}));
    const auto window = static_cast<xcb_window_t>(shown.host->GetWindow());
    ASSERT_TRUE(PumpUntil(backend, [&] { return IsViewable(c, window); }));
    EXPECT_EQ(DeviceSize(c, window), std::make_pair(400, 200));
    EXPECT_EQ(backend.GetWindowFrame(shown.host->GetWindow()).width, 200) << "the toolkit's pixels stay";
    ASSERT_TRUE(memory.host->Redraw());
    ASSERT_TRUE(shown.host->Redraw());
    Sync(c);

    // Every toolkit pixel is two by two pixels on the display.
    cairo_surface_t* buffer = headless.GetBackBuffer(memory.host->GetWindow());
    cairo_surface_flush(buffer);
    const int stride = cairo_image_surface_get_stride(buffer);
    const unsigned char* data = cairo_image_surface_get_data(buffer);
    const std::vector<std::uint32_t> pixels = ReadWindowPixels(c, window, 400, 200);
    ASSERT_EQ(pixels.size(), 400u * 200u);
    int differing = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x)
        {
            const std::uint32_t expected =
                *reinterpret_cast<const std::uint32_t*>(data + (y / 2) * stride + (x / 2) * 4) & 0xFFFFFF;
            differing += pixels[static_cast<std::size_t>(y * 400 + x)] != expected ? 1 : 0;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(pixels[30 * 400 + 210], 0xE6DC3Cu) << "C, at (105, 15) of the toolkit";

    // The pointer at (251, 31) on the display is at (125, 15) for the toolkit.
    FakeMotion(c, 251, 31);
    ASSERT_TRUE(PumpUntil(backend, [&] {
        return !sink.inputs.empty() && sink.inputs.back().kind == EBackendInput::kMotion;
    }));
    EXPECT_EQ(sink.inputs.back().x, 125);
    EXPECT_EQ(sink.inputs.back().y, 15);
    // Moved away again, so that the shrinking window doesn't end up under the pointer.
    FakeMotion(c, 1000, 1000);

    // Back to 1: the window shrinks on the display and keeps its size for the toolkit.
    backend.SetContentScale(1.0);
    Sync(c);
    EXPECT_EQ(DeviceSize(c, window), std::make_pair(200, 100));
    EXPECT_EQ(cairo_image_surface_get_width(backend.GetBackBuffer(shown.host->GetWindow())), 200);
}

TEST(X11BackendTest, ContentScalesAreKeptWhereSomethingCanBeDrawn)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    struct CCase
    {
        double scale;
        double kept;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Positive finite scales are held between 0.25 and 8. A value that is no scale, such as zero,
    // a negative, NaN or an infinity, becomes 1 and not the nearest end. NaN fails every
    // comparison, so clamping alone would not catch it.
    const std::vector<CCase> cases = {
        {1e-9, 0.25}, {0.1, 0.25}, {0.25, 0.25}, {1.5, 1.5}, {8.0, 8.0}, {9.0, 8.0}, {1e6, 8.0},
        // No scale at all: the toolkit's own pixels.
        {0.0, 1.0}, {-2.0, 1.0}, {std::nan(""), 1.0}, {inf, 1.0}, {-inf, 1.0},
    };
    for (const CCase& test : cases)
    {
        CX11Backend backend;
        backend.SetContentScale(test.scale);
        EXPECT_EQ(backend.GetContentScale(), test.kept) << test.scale;
    }

    // The smallest scale still gives a window something to draw into.
    CX11Backend backend;
    backend.SetContentScale(1e-9);
    SBackendWindowParams params;
    params.frame = {0, 0, 200, 100};
    const BackendWindow window = backend.CreateWindow(params);
    ASSERT_NE(window, 0u);
    cairo_surface_t* buffer = backend.GetBackBuffer(window);
    ASSERT_NE(buffer, nullptr);
    // 200 × 100 at the kept 0.25 are 50 × 25. At the scale asked for, both sides would round to
    // nothing.
    EXPECT_EQ(cairo_image_surface_get_width(buffer), 50);
    EXPECT_EQ(cairo_image_surface_get_height(buffer), 25);
    backend.DestroyWindow(window);
}

TEST(X11BackendTest, BackBuffersStayWithinTheBitmapBoundInBytes)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    struct CCase
    {
        const char* name;
        double scale;
        std::int32_t width;
        std::int32_t height;
        int bufferWidth; // 0: no back buffer
        int bufferHeight;
    };
    // A pixel takes 4 bytes, so 8192 × 8192 are exactly 256 MiB and one more row goes over. 4000 ×
    // 3000 at scale 8 are 32000 × 24000 device pixels, about 3 billion bytes, so the scale has to
    // enter the reckoning. For 100000 × 100000 the product no longer fits 32 bits and must be
    // formed in a wider type.
    const std::vector<CCase> cases = {
        {"100000 x 100000, each side at the bound", 1.0, 100000, 100000, 0, 0},
        {"4000 x 3000 at scale 8", 8.0, 4000, 3000, 0, 0},
        {"one row above 256 MiB", 1.0, 8192, 8193, 0, 0},
        {"400 x 300 at scale 2", 2.0, 400, 300, 800, 600},
    };
    for (const CCase& test : cases)
    {
        CX11Backend backend;
        backend.SetContentScale(test.scale);
        SBackendWindowParams params;
        params.frame = {0, 0, test.width, test.height};
        const BackendWindow window = backend.CreateWindow(params);
        // A window too large for a buffer is still created: the bound concerns the bitmap, not the
        // window.
        ASSERT_NE(window, 0u) << test.name;
        cairo_surface_t* buffer = backend.GetBackBuffer(window);
        if (test.bufferWidth == 0)
        {
            EXPECT_EQ(buffer, nullptr) << test.name;
            // The window stays usable without one; it shows nothing of ours.
            const GUI::Private::SBackendRect all{0, 0, test.width, test.height};
            backend.Present(window, &all, 1);
            backend.ShowWindow(window, true);
            Sync(backend.GetConnection());
            EXPECT_TRUE(backend.IsWindow(window)) << test.name;
            // Smaller again, it has one.
            backend.SetWindowFrame(window, {0, 0, 300, 200});
            buffer = backend.GetBackBuffer(window);
            ASSERT_NE(buffer, nullptr) << test.name;
            // At scale 8 the smaller frame gives a width of 2400, and 2400 × 1600 pixels are about
            // 15 MB, well within the bound.
            EXPECT_EQ(cairo_image_surface_get_width(buffer), static_cast<int>(std::lround(300 * test.scale)))
                << test.name;
        }
        else
        {
            ASSERT_NE(buffer, nullptr) << test.name;
            EXPECT_EQ(cairo_image_surface_get_width(buffer), test.bufferWidth) << test.name;
            EXPECT_EQ(cairo_image_surface_get_height(buffer), test.bufferHeight) << test.name;
        }
        backend.DestroyWindow(window);
    }
}

/** One colour that may change, counting its draws. */
class CCountedColor final : public GUI::CLightWidget
{
public:
    CCountedColor(Core::C2DRectangle rect, std::uint8_t r, std::uint8_t g, std::uint8_t b) : mDrawer(*this)
    {
        SetColor(r, g, b);
        mDrawer.SetSize(rect.GetSize());
        SetPosition(rect.GetOrigin());
        ConnectGraphics();
    }
    ~CCountedColor() override { DisconnectGraphics(); }
    Graphics::I2DGraphics& GetGraphics() override { return mDrawer; }
    // Stores the colour only. The caller invalidates the widget, or the next redraw leaves the old
    // colour in place.
    void SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b)
    {
        mColor[0] = r;
        mColor[1] = g;
        mColor[2] = b;
    }
    int draws = 0;

private:
    class CDrawer final : public Graphics::C2DGraphicsBase
    {
    public:
        explicit CDrawer(CCountedColor& owner) : mOwner(owner) {}
        void Draw(Graphics::IDrawSurface& surface) override
        {
            // Counts in the owner, where the tests set it back to 0 before the redraw they want to
            // measure.
            ++mOwner.draws;
            Graphics::SelectSourceColor(surface, mOwner.mColor[0], mOwner.mColor[1], mOwner.mColor[2], 1.0);
            Graphics::FillRectangle(surface, Core::C2DRectangle(0, 0, mSize.width, mSize.height));
        }
        bool HitTest(const Core::C2DPoint&) override { return true; }
        // Draw fills the whole rectangle with full opacity, so nothing beneath it can show
        // through.
        bool IsTransparent() override { return false; }

    private:
        CCountedColor& mOwner;
    };
    CDrawer mDrawer;
    std::uint8_t mColor[3] = {};
};

/** The back buffer's pixels as 0xRRGGBB, row by row. */
std::vector<std::uint32_t> BackBufferPixels(cairo_surface_t* buffer)
{
    cairo_surface_flush(buffer);
    const int width = cairo_image_surface_get_width(buffer);
    const int height = cairo_image_surface_get_height(buffer);
    const int stride = cairo_image_surface_get_stride(buffer);
    const unsigned char* data = cairo_image_surface_get_data(buffer);
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(*reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF);
    return pixels;
}

TEST(X11BackendTest, ADirtyRedrawTouchesTheDirtyAreaAloneAtEveryScale)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    // A sits off the device pixel grid of fractional scales.
    for (const double scale : {1.0, 1.5, 2.0, 2.5})
    {
        CX11Backend backend;
        backend.SetContentScale(scale);
        auto* root = new CCountedColor({0, 0, 60, 40}, 20, 20, 30);
        // At scale 1.5, A runs from 4.5 to 15 in device pixels and at 2.5 from 7.5 to 25, so its
        // first column and row cover half a pixel and mix with the root.
        auto* a = new CCountedColor({3, 3, 7, 7}, 200, 60, 40);
        auto* b = new CCountedColor({20, 3, 7, 7}, 40, 160, 90);
        auto* c = new CCountedColor({3, 20, 30, 10}, 230, 220, 60);
        for (CCountedColor* child : {a, b, c})
            root->AddChild(*child, true, nullptr);
        GUI::CLightWidgetAdapter host(backend, root, true);
        ASSERT_TRUE(host.Create({0, 0}));
        const auto window = static_cast<xcb_window_t>(host.GetWindow());
        ASSERT_TRUE(PumpUntil(backend, [&] { return IsViewable(backend.GetConnection(), window); }));
        ASSERT_TRUE(host.Redraw());
        cairo_surface_t* buffer = backend.GetBackBuffer(host.GetWindow());
        ASSERT_NE(buffer, nullptr);
        const int width = cairo_image_surface_get_width(buffer);
        // A copy and not a view, because the next redraw paints into the same buffer.
        const std::vector<std::uint32_t> before = BackBufferPixels(buffer);

        // The first full redraw drew all four, so the counts start again for the redraw to be
        // judged.
        for (CCountedColor* widget : {root, a, b, c})
            widget->draws = 0;
        a->SetColor(90, 200, 250);
        a->InvalidateAll();
        ASSERT_TRUE(host.Redraw());
        EXPECT_EQ(a->draws, 1) << scale;
        EXPECT_EQ(b->draws + c->draws, 0) << scale << ": only what lies in the dirty area is drawn";
        const std::vector<std::uint32_t> dirty = BackBufferPixels(buffer);

        // The dirty area in whole device pixels; nothing outside changed.
        const int left = static_cast<int>(std::floor(3 * scale));
        const int right = static_cast<int>(std::ceil(10 * scale));
        int outside = 0;
        for (std::size_t i = 0; i < dirty.size(); ++i)
        {
            const int x = static_cast<int>(i) % width;
            const int y = static_cast<int>(i) / width;
            const bool inside = x >= left && x < right && y >= left && y < right;
            outside += !inside && dirty[i] != before[i] ? 1 : 0;
        }
        EXPECT_EQ(outside, 0) << scale;

        // Inside, the same pixels as a redraw of everything: no edge is left half old.
        root->InvalidateAll();
        ASSERT_TRUE(host.Redraw());
        const std::vector<std::uint32_t> full = BackBufferPixels(buffer);
        int differing = 0;
        for (std::size_t i = 0; i < full.size(); ++i)
            differing += full[i] != dirty[i] ? 1 : 0;
        EXPECT_EQ(differing, 0) << scale;

        // The display shows what the back buffer holds after dirty presents alone.
        b->SetColor(250, 250, 250);
        b->InvalidateAll();
        ASSERT_TRUE(host.Redraw());
        Sync(backend.GetConnection());
        // Read from the server and not from the buffer: this also catches a present that sends too
        // small a part.
        const std::vector<std::uint32_t> shown =
            ReadWindowPixels(backend.GetConnection(), window, width, cairo_image_surface_get_height(buffer));
        EXPECT_EQ(shown, BackBufferPixels(buffer)) << scale;

        // Two areas far apart changing together are two areas: what lies between them (c, below
        // both) is neither drawn nor sent, and the display still shows the back buffer.
        for (CCountedColor* widget : {root, a, b, c})
            widget->draws = 0;
        a->SetColor(10, 90, 30);
        b->SetColor(120, 30, 200);
        a->InvalidateAll();
        b->InvalidateAll();
        ASSERT_NE(host.GetOwnWidgetWindow(), nullptr);
        // Asked before the redraw, which uses the areas up. One box around both would reach from
        // (3, 3) to (27, 10); a count of 2 shows that they were not merged.
        EXPECT_EQ(host.GetOwnWidgetWindow()->GetDirtyRectangles().size(), 2u) << scale;
        ASSERT_TRUE(host.Redraw());
        EXPECT_EQ(a->draws, 1) << scale;
        EXPECT_EQ(b->draws, 1) << scale;
        EXPECT_EQ(c->draws, 0) << scale;
        Sync(backend.GetConnection());
        EXPECT_EQ(ReadWindowPixels(backend.GetConnection(), window, width, cairo_image_surface_get_height(buffer)),
                  BackBufferPixels(buffer))
            << scale;
    }
}

TEST(X11BackendTest, AnExposureRepaintsWhatTheServerLost)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    for (const double scale : {1.0, 2.0})
    {
        CX11Backend backend;
        backend.SetContentScale(scale);
        auto* root = new CCountedColor({0, 0, 60, 40}, 20, 20, 30);
        auto* a = new CCountedColor({3, 3, 7, 7}, 200, 60, 40);
        root->AddChild(*a, true, nullptr);
        GUI::CLightWidgetAdapter host(backend, root, true);
        ASSERT_TRUE(host.Create({0, 0}));
        xcb_connection_t* connection = backend.GetConnection();
        const auto window = static_cast<xcb_window_t>(host.GetWindow());
        ASSERT_TRUE(PumpUntil(backend, [&] { return IsViewable(connection, window); }));
        (void)PumpUntil(backend, [] { return false; }, 100); // the first exposures
        (void)host.Redraw();
        // The buffer is kept across the damage below, which happens on the server alone. The
        // backend can therefore repair the window from what it still holds or from a new drawing.
        cairo_surface_t* buffer = backend.GetBackBuffer(host.GetWindow());
        ASSERT_NE(buffer, nullptr);
        const int width = cairo_image_surface_get_width(buffer);
        const int height = cairo_image_surface_get_height(buffer);
        Sync(connection);
        ASSERT_EQ(ReadWindowPixels(connection, window, width, height), BackBufferPixels(buffer)) << scale;

        // Something else drew over the window; the server then asks for it again, as after an
        // overlapping window went away.
        const xcb_gcontext_t gc = xcb_generate_id(connection);
        const std::uint32_t white = 0xFFFFFF;
        xcb_create_gc(connection, gc, window, XCB_GC_FOREGROUND, &white);
        // The upper half, in device pixels. A lies wholly in it, at y 3 to 10 of 40, so its pixels
        // are among those lost.
        const xcb_rectangle_t scribble{0, 0, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height / 2)};
        xcb_poly_fill_rectangle(connection, window, gc, 1, &scribble);
        xcb_free_gc(connection, gc);
        Sync(connection);
        // Makes sure that the scribble arrived. Otherwise the equality at the end would hold
        // without any repair.
        ASSERT_NE(ReadWindowPixels(connection, window, width, height), BackBufferPixels(buffer)) << scale;
        // The 1 asks for exposure events, and a width and height of 0 mean as far as the window's
        // edge, so the whole window is reported. The request must be flushed, since no reply is
        // awaited that would send it.
        xcb_clear_area(connection, 1, window, 0, 0, 0, 0);
        xcb_flush(connection);
        ASSERT_TRUE(PumpUntil(backend, [&] { return host.GetDirtyRectangle().GetWidth() > 0; })) << scale;
        // The exposure comes in device pixels, 120 × 80 at scale 2, and the dirty area must be
        // back in the toolkit's 60 × 40.
        EXPECT_EQ(host.GetDirtyRectangle(), Core::C2DRectangle(0, 0, 60, 40)) << scale;
        a->draws = 0;
        ASSERT_TRUE(host.Redraw());
        EXPECT_EQ(a->draws, 1) << scale;
        Sync(connection);
        EXPECT_EQ(ReadWindowPixels(connection, window, width, height), BackBufferPixels(buffer)) << scale;
    }
}

TEST(X11BackendTest, RealInputReplaysTheRoutingTables)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    struct CCase
    {
        const char* name;
        std::function<void(xcb_connection_t*)> act;
        const char* expected;
    };
    // The window sits at (0, 0), so root and window coordinates agree.
    const std::vector<CCase> cases = {
        {"a click",
         [](xcb_connection_t* c) {
             FakeMotion(c, 15, 20);
             FakeButton(c, true, 1);
             FakeButton(c, false, 1);
         },
         "A.enter A.hover A.focus A.ldown A.lup A.lclick"},
        {"press on A, drag out, release over B",
         [](xcb_connection_t* c) {
             FakeMotion(c, 15, 15);
             FakeButton(c, true, 1);
             FakeMotion(c, 30, 30);
             FakeMotion(c, 120, 30);
             FakeMotion(c, 125, 30);
             FakeButton(c, false, 1);
         },
         "A.enter A.hover A.focus A.ldown A.hover A.move A.leave A.hover A.move A.hover A.move A.lup A.lclick"},
        {"a double click with the right button",
         [](xcb_connection_t* c) {
             FakeMotion(c, 140, 40);
             for (int i = 0; i < 2; ++i)
             {
                 FakeButton(c, true, 3);
                 FakeButton(c, false, 3);
             }
         },
         "B.enter B.hover B.focus B.rdown B.rup B.rclick B.rup B.rdouble"},
        {"a key after a click goes to the focus",
         [](xcb_connection_t* c) {
             FakeMotion(c, 15, 20);
             FakeButton(c, true, 1);
             FakeButton(c, false, 1);
             // Looked up by symbol, because which key carries the letter depends on the server's
             // keyboard map.
             const std::uint8_t a = FindKeycode(c, XKB_KEY_a);
             FakeKey(c, true, a);
             FakeKey(c, false, a);
         },
         "A.enter A.hover A.focus A.ldown A.lup A.lclick A.key0 A.keyup"},
    };
    for (const CCase& test : cases)
    {
        // A fresh backend for each case, so that neither focus nor a click of the case before can
        // turn a click into a double click.
        CX11Backend backend;
        ASSERT_TRUE(backend.Connect());
        xcb_connection_t* c = backend.GetConnection();
        FakeMotion(c, 1000, 1000);
        CTree tree(backend);
        ASSERT_TRUE(tree.host->Create({0, 0}));
        const auto window = static_cast<xcb_window_t>(tree.host->GetWindow());
        ASSERT_TRUE(PumpUntil(backend, [&] { return IsViewable(c, window); }));
        backend.FocusWindow(window);
        // Runs the full 30 ms, as its condition is never true, so that events from mapping and
        // focusing are in the log before it is cleared.
        PumpUntil(backend, [] { return false; }, 30);
        tree.log.clear();
        test.act(c);
        // Waits for the length and not for the text: a wrong log of the same length then fails at
        // once in the comparison, without running into the timeout.
        PumpUntil(backend, [&] { return Join(tree.log).size() >= std::string(test.expected).size(); });
        EXPECT_EQ(Join(tree.log), test.expected) << test.name;
        FakeMotion(c, 1000, 1000);
    }
}

TEST(X11BackendTest, HintsAndTheCloseProtocol)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    CX11Backend backend;
    CSink sink;
    GUI::CWindowRouter::CModalScope logging(backend.GetRouter(), sink);
    SBackendWindowParams ownerParams;
    ownerParams.frame = {10, 10, 300, 200};
    ownerParams.title = "Owner";
    const BackendWindow owner = backend.CreateWindow(ownerParams);
    // Made first, because the dialog names it as its owner and the server needs its number for the
    // transient hint.
    ASSERT_NE(owner, 0u);
    SBackendWindowParams params;
    params.frame = {20, 30, 120, 80};
    params.title = "Réglages";
    params.owner = owner;
    params.type = 1;
    params.styleMask = 1 | 2 | 4; // titled, closable, miniaturizable; not resizable
    params.onTop = true;
    params.opacity = 0.5;
    const BackendWindow dialog = backend.CreateWindow(params);
    ASSERT_NE(dialog, 0u);

    xcb_connection_t* c = backend.GetConnection();
    const auto xid = static_cast<xcb_window_t>(dialog);
    const auto atom = [c](const char* name) { return InternAtom(c, name); };
    EXPECT_EQ(ReadPropertyText(c, xid, atom("_NET_WM_NAME")), "Réglages");
    EXPECT_EQ(ReadProperty32(c, xid, atom("WM_PROTOCOLS")), std::vector<std::uint32_t>{atom("WM_DELETE_WINDOW")});
    EXPECT_EQ(ReadProperty32(c, xid, XCB_ATOM_WM_TRANSIENT_FOR), std::vector<std::uint32_t>{static_cast<std::uint32_t>(owner)});
    EXPECT_EQ(ReadProperty32(c, xid, atom("_NET_WM_WINDOW_TYPE")),
              std::vector<std::uint32_t>{atom("_NET_WM_WINDOW_TYPE_DIALOG")});
    EXPECT_EQ(ReadProperty32(c, xid, atom("_NET_WM_STATE")), std::vector<std::uint32_t>{atom("_NET_WM_STATE_ABOVE")});
    // Opacity is a share of the largest 32-bit number: half of 0xFFFFFFFF is 2147483647.5, cut to
    // 0x7FFFFFFF.
    EXPECT_EQ(ReadProperty32(c, xid, atom("_NET_WM_WINDOW_OPACITY")), std::vector<std::uint32_t>{0x7FFFFFFFu});
    // Functions: move, close, minimize; decorations: border, title, menu, minimize.
    EXPECT_EQ(ReadProperty32(c, xid, atom("_MOTIF_WM_HINTS")), (std::vector<std::uint32_t>{3, 4 | 32 | 8, 2 | 8 | 16 | 32, 0, 0}));
    // Without the resizable bit the size is fixed by min and max hints (flags, x, y, w, h, min w, min h, max w, max h).
    const std::vector<std::uint32_t> sizes = ReadProperty32(c, xid, XCB_ATOM_WM_NORMAL_HINTS);
    ASSERT_GE(sizes.size(), 9u);
    // Minimum and maximum are equal in each direction, which leaves a window manager no other size
    // to choose.
    EXPECT_EQ((std::vector<std::uint32_t>{sizes[5], sizes[6], sizes[7], sizes[8]}),
              (std::vector<std::uint32_t>{120, 80, 120, 80}));

    // The window manager's close request reaches the toolkit; the window stays until it decides.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xid;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    // With an empty event mask the server delivers the event to the client that created the
    // window, which is this same connection.
    xcb_send_event(c, 0, xid, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    EXPECT_TRUE(PumpUntil(backend, [&] {
        // Searches all inputs, since other events may arrive before or after the close request.
        for (const SBackendInput& input : sink.inputs)
            if (input.kind == EBackendInput::kCloseRequest && input.window == dialog)
                return true;
        return false;
    }));
    EXPECT_TRUE(backend.IsWindow(dialog));

    // The connection is the module's one, and goes with the last window.
    backend.DestroyWindow(dialog);
    EXPECT_NE(backend.GetConnection(), nullptr);
    backend.DestroyWindow(owner);
    EXPECT_EQ(backend.GetConnection(), nullptr);
    EXPECT_FALSE(CX11Connection::IsOpen());
}

TEST(X11BackendTest, ReparentingMovesTheWindowOnTheServer)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    CX11Backend backend;
    SBackendWindowParams topParams;
    topParams.frame = {0, 0, 200, 100};
    const BackendWindow a = backend.CreateWindow(topParams);
    const BackendWindow b = backend.CreateWindow(topParams);
    SBackendWindowParams childParams;
    childParams.frame = {5, 6, 20, 20};
    childParams.parent = a;
    const BackendWindow child = backend.CreateWindow(childParams);
    ASSERT_NE(child, 0u);
    xcb_connection_t* c = backend.GetConnection();
    // Asks the server and not the backend's own records. The query goes out behind the reparent
    // request on the same connection, so its answer already reflects the move.
    const auto serverParent = [c](BackendWindow window) {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(c, xcb_query_tree(c, static_cast<xcb_window_t>(window)), nullptr);
        const xcb_window_t parent = tree != nullptr ? tree->parent : 0;
        std::free(tree);
        return static_cast<BackendWindow>(parent);
    };

    EXPECT_TRUE(backend.SetWindowParent(child, b));
    EXPECT_EQ(serverParent(child), b);
    EXPECT_FALSE(backend.SetWindowParent(child, child)) << "not under itself";
    EXPECT_FALSE(backend.SetWindowParent(b, child)) << "not under its own child";
    EXPECT_FALSE(backend.SetWindowParent(child, 0x7FFFFFF)) << "only into our windows";
    // The three refusals must leave the server's tree as it was, with the child still under b.
    EXPECT_EQ(serverParent(child), b);

    backend.DestroyWindow(b);
    backend.DestroyWindow(a);
}

TEST(X11BackendTest, EveryCursorKindHasACursor)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    CX11Backend backend;
    SBackendWindowParams params;
    params.frame = {0, 0, 20, 20};
    const BackendWindow window = backend.CreateWindow(params);
    ASSERT_NE(window, 0u);
    // The window created above keeps the shared connection open, and Acquire joins it here to
    // reach the cursors behind the backend.
    std::shared_ptr<CX11Connection> connection = CX11Connection::Acquire();
    ASSERT_TRUE(connection);
    // Covers kinds 0 to 13. A cursor of 0 would mean that the server was asked for none.
    for (int kind = 0; kind < 14; ++kind)
        EXPECT_NE(connection->GetCursor(kind), 0u) << kind;
    // Unknown kinds are the arrow.
    EXPECT_EQ(connection->GetCursor(99), connection->GetCursor(0));
    EXPECT_EQ(connection->GetCursor(-1), connection->GetCursor(0));
    backend.SetCursor(window, 12);
    // A round trip, so the server has dealt with the cursor change before the connection's state
    // is asked.
    Sync(backend.GetConnection());
    EXPECT_FALSE(connection->HasError());
}

TEST(X11BackendTest, ABrokenConnectionIsNoLongerWatched)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    CX11Backend backend;
    SBackendWindowParams params;
    params.frame = {0, 0, 50, 50};
    const BackendWindow window = backend.CreateWindow(params);
    ASSERT_NE(window, 0u);
    // The server going away, as the connection sees it.
    shutdown(xcb_get_file_descriptor(backend.GetConnection()), SHUT_RDWR);
    // The backend learns of the break by reading, so this call has to come before the descriptor
    // is asked for.
    backend.DispatchEvents();
    pollfd watch{backend.GetDescriptor(), POLLIN, 0};
    // The timeout of 0 only looks and doesn't wait. poll also skips a negative descriptor, so the
    // check holds whether the backend answers none or a quiet one.
    EXPECT_EQ(poll(&watch, 1, 0), 0);
    // Calls on its window stay harmless; new windows wait until the old ones are gone.
    backend.ShowWindow(window, true);
    const SBackendRect all{0, 0, 50, 50};
    backend.Present(window, &all, 1);
    // The old window still holds the broken connection, so no new one can be made on it. Once that
    // window is destroyed, the next creation opens a fresh connection.
    EXPECT_EQ(backend.CreateWindow(params), 0u);
    backend.DestroyWindow(window);
    EXPECT_NE(backend.CreateWindow(params), 0u);
}

/** Monitors defined on the test display for the test's length, deleted again when it ends. */
class CTestMonitors
{
public:
    CTestMonitors() : mConnection(xcb_connect(nullptr, nullptr))
    {
        mRoot = xcb_setup_roots_iterator(xcb_get_setup(mConnection)).data->root;
    }
    ~CTestMonitors()
    {
        // Checked requests wait for the server's answer, so the monitors are gone before the
        // connection closes and the next query cannot see them. A name the server doesn't know
        // gives an error, which is freed like the others.
        for (xcb_atom_t name : mNames)
            std::free(xcb_request_check(mConnection, xcb_randr_delete_monitor_checked(mConnection, mRoot, name)));
        xcb_disconnect(mConnection);
    }
    bool HasMonitors()
    {
        // xcb keeps this reply itself, so it is not freed. The version reply below belongs to the
        // caller.
        const xcb_query_extension_reply_t* randr = xcb_get_extension_data(mConnection, &xcb_randr_id);
        if (randr == nullptr || !randr->present)
            return false;
        xcb_randr_query_version_reply_t* version =
            xcb_randr_query_version_reply(mConnection, xcb_randr_query_version(mConnection, 1, 5), nullptr);
        // Monitors came with RandR 1.5, so a version 1.x needs a minor of at least 5, and a higher
        // major is enough alone.
        const bool has = version != nullptr && (version->major_version > 1 || version->minor_version >= 5);
        std::free(version);
        return has;
    }
    /** Defines a monitor without outputs; false when the server refused it. */
    bool Add(const char* name, const SBackendRect& rect)
    {
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            mConnection, xcb_intern_atom(mConnection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        if (atom == nullptr)
            return false;
        // Noted before the request is sent, so the destructor also tries to delete a monitor whose
        // definition failed.
        mNames.push_back(atom->atom);
        // The request built by hand: the library's own sends a wrong length for a monitor without
        // outputs, and the server drops the connection.
        struct
        {
            // xcb writes both opcodes and the length into this head when it sends the request, so
            // they stay 0 here. Head, window and info make 4 + 4 + 24 = 32 bytes, a multiple of
            // four as the protocol wants.
            std::uint8_t major = 0;
            std::uint8_t minor = 0;
            std::uint16_t length = 0;
            xcb_window_t window = 0;
            xcb_randr_monitor_info_t info{};
        } request;
        request.window = mRoot;
        request.info.name = atom->atom;
        request.info.x = static_cast<std::int16_t>(rect.x);
        request.info.y = static_cast<std::int16_t>(rect.y);
        request.info.width = static_cast<std::uint16_t>(rect.width);
        request.info.height = static_cast<std::uint16_t>(rect.height);
        // Four pixels to the millimetre, about 100 dots per inch.
        request.info.width_in_millimeters = static_cast<std::uint32_t>(rect.width / 4);
        request.info.height_in_millimeters = static_cast<std::uint32_t>(rect.height / 4);
        std::free(atom);
        // xcb_send_request uses the two entries before the one it is given for its own data, so
        // the request goes into the third and the call gets parts + 2.
        iovec parts[3] = {};
        parts[2].iov_base = &request;
        parts[2].iov_len = sizeof request;
        // One part, the extension, the request's number in it, and a 1 for a request without a
        // reply.
        xcb_protocol_request_t protocol{1, &xcb_randr_id, XCB_RANDR_SET_MONITOR, 1};
        const xcb_void_cookie_t cookie{xcb_send_request(mConnection, XCB_REQUEST_CHECKED, parts + 2, &protocol)};
        // Sent as checked, the request has its error returned here instead of in the event queue.
        // A dropped connection gives no error here, which is why the connection's state is asked
        // as well.
        xcb_generic_error_t* error = xcb_request_check(mConnection, cookie);
        std::free(error);
        return error == nullptr && xcb_connection_has_error(mConnection) == 0;
    }

private:
    xcb_connection_t* mConnection;
    xcb_window_t mRoot = 0;
    std::vector<xcb_atom_t> mNames;
};

TEST(X11BackendTest, AnswersTheMonitorHoldingAPoint)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    CX11Backend backend;
    const SBackendRect screen = backend.GetScreenBounds();
    // The points and halves below need room, such as the 100 pixels added inside the right
    // monitor.
    ASSERT_GE(screen.width, 1000);
    ASSERT_GE(screen.height, 800);
    const auto same = [](const SBackendRect& a, const SBackendRect& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    };
    // Without monitors of ours: the one screen, wherever the point is.
    EXPECT_TRUE(same(backend.GetMonitorBounds(10, 10), screen));
    EXPECT_TRUE(same(backend.GetMonitorBounds(screen.width - 1, screen.height - 1), screen));
    {
        // Lives in a block of its own, so the monitors are deleted before the last check asks for
        // the whole screen again.
        CTestMonitors monitors;
        ASSERT_TRUE(monitors.HasMonitors()) << "the virtual server has RandR 1.5";
        const SBackendRect left{0, 0, screen.width / 2, screen.height};
        // The width is what the left half leaves, so an odd screen is covered without a gap: 1001
        // gives 500 and 501. The lower height tells a monitor's own bounds apart from a mere
        // halving of the screen.
        const SBackendRect right{screen.width / 2, 0, screen.width - screen.width / 2, screen.height * 3 / 4};
        ASSERT_TRUE(monitors.Add("VELMOR_TEST_LEFT", left));
        ASSERT_TRUE(monitors.Add("VELMOR_TEST_RIGHT", right));
        struct
        {
            const char* name;
            std::int32_t x, y;
            const SBackendRect* monitor;
        } const cases[] = {
            {"top left", 10, 10, &left},
            {"last column of the left", left.width - 1, screen.height - 1, &left},
            {"first column of the right", right.x, 10, &right},
            {"inside the right", right.x + 100, right.height - 1, &right},
        };
        for (const auto& c : cases)
            EXPECT_TRUE(same(backend.GetMonitorBounds(c.x, c.y), *c.monitor)) << c.name;

        // At twice the scale the monitors are half as large in the toolkit's pixels.
        backend.SetContentScale(2.0);
        // Point and answer are both in toolkit pixels. On a screen of 1280 × 1024 the right
        // monitor is (640, 0, 640, 768), and (321, 1) must give (320, 0, 320, 384). The added 1
        // keeps the point inside when right.x is odd and its half is rounded down.
        const SBackendRect scaled = backend.GetMonitorBounds(right.x / 2 + 1, 1);
        EXPECT_TRUE(same(scaled, {right.x / 2, 0, right.width / 2, right.height / 2}))
            << scaled.x << " " << scaled.width << " x " << scaled.height;
        // Back to 1, because the last check compares with screen, which was taken at that scale.
        backend.SetContentScale(1.0);
    }
    EXPECT_TRUE(same(backend.GetMonitorBounds(screen.width - 1, 10), screen)) << "ours deleted: the screen again";
}

} // namespace
} // namespace Velmor::Platform::X11
