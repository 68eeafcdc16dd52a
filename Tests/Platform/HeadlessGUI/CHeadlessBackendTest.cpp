/*
 * Exercises a window backend that needs no display: windows are records with cairo image buffers,
 * time comes from a clock set by hand, and input and message box answers are supplied by the test.
 * Injected input waits in a queue until events are dispatched, and then reaches a sink through the
 * router. Drawing goes straight into a window's back buffer, which can be presented or written to
 * a PNG file. The last test covers choosing a monitor for a point.
 */
#include "Platform/HeadlessGUI/CHeadlessBackend.h"

#include "Common/Velmor/GUI/BackBufferTestSupport.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/GUI/Private/Screenshots.h"

#include "Support/CTemporaryFolder.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <vector>

namespace Velmor::GUI::Private
{
namespace
{

using Platform::HeadlessGUI::CHeadlessBackend;

// Keeps a copy of each input in order of arrival, so a test can check the sequence after
// dispatching.
class CInputLog : public IBackendInputSink
{
public:
    void OnBackendInput(const SBackendInput& input) override { inputs.push_back(input); }
    std::vector<SBackendInput> inputs;
};

using TestSupport::PixelAt;

TEST(HeadlessBackendTest, WindowsKeepTheirGeometryAndBackBuffers)
{
    CHeadlessBackend backend;
    SBackendWindowParams params;
    params.frame = {50, 60, 320, 200};
    params.title = "Editor";
    const BackendWindow window = backend.CreateWindow(params);
    ASSERT_NE(window, 0u);
    cairo_surface_t* buffer = backend.GetBackBuffer(window);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(cairo_image_surface_get_format(buffer), CAIRO_FORMAT_ARGB32);
    EXPECT_EQ(cairo_image_surface_get_width(buffer), 320);
    EXPECT_EQ(cairo_image_surface_get_height(buffer), 200);

    backend.SetWindowFrame(window, {0, 0, 640, 100});
    // Fetched again because the buffer follows the window's size; the pointer from before the
    // resize is not used any more.
    buffer = backend.GetBackBuffer(window);
    EXPECT_EQ(cairo_image_surface_get_width(buffer), 640);
    EXPECT_EQ(cairo_image_surface_get_height(buffer), 100);
    EXPECT_EQ(backend.GetWindowFrame(window).width, 640);

    // Sizes beyond the bitmap bound, or empty, give no back buffer but keep the window.
    backend.SetWindowFrame(window, {0, 0, 20000, 10});
    EXPECT_EQ(backend.GetBackBuffer(window), nullptr);
    backend.SetWindowFrame(window, {0, 0, 0, 10});
    EXPECT_EQ(backend.GetBackBuffer(window), nullptr);
    EXPECT_TRUE(backend.IsWindow(window));

    SBackendWindowParams childParams;
    childParams.parent = window;
    childParams.frame = {1, 2, 3, 4};
    const BackendWindow child = backend.CreateWindow(childParams);
    ASSERT_NE(child, 0u);
    // No window has this handle, so creation must fail with 0 and add nothing to the count checked
    // below.
    childParams.parent = 999;
    EXPECT_EQ(backend.CreateWindow(childParams), 0u);
    // Destroying a parent takes its child along, which is why the count drops to zero after one
    // call.
    backend.DestroyWindow(window);
    EXPECT_FALSE(backend.IsWindow(window));
    EXPECT_FALSE(backend.IsWindow(child));
    EXPECT_EQ(backend.GetWindowCount(), 0);
}

TEST(HeadlessBackendTest, InjectedInputArrivesInOrderWithTheClockAndNotForDestroyedWindows)
{
    CHeadlessBackend backend;
    CInputLog log;
    // While this scope lives, the router hands input to the log. It is declared after the log and
    // so ends before it.
    GUI::CWindowRouter::CModalScope logging(backend.GetRouter(), log);
    SBackendWindowParams params;
    params.frame = {0, 0, 10, 10};
    const BackendWindow first = backend.CreateWindow(params);
    const BackendWindow second = backend.CreateWindow(params);
    backend.GetManualClock().Set(5000);
    SBackendInput input;
    input.window = first;
    input.kind = EBackendInput::kButtonDown;
    backend.Inject(input);
    input.window = second;
    backend.Inject(input);
    // Inputs are stamped when injected, not when dispatched: the first must still read 5000
    // although the clock stands at 5030 by the time it is delivered.
    backend.GetManualClock().Advance(30);
    input.window = first;
    input.kind = EBackendInput::kButtonUp;
    backend.Inject(input);
    backend.DestroyWindow(second);
    // Three inputs were injected; destroying the second window removed its one from the queue
    // before dispatch.
    EXPECT_EQ(backend.GetQueuedInputCount(), 2);
    backend.DispatchEvents();
    ASSERT_EQ(log.inputs.size(), 2u);
    EXPECT_EQ(log.inputs[0].kind, EBackendInput::kButtonDown);
    EXPECT_EQ(log.inputs[0].timeMs, 5000);
    EXPECT_EQ(log.inputs[1].timeMs, 5030);
}

TEST(HeadlessBackendTest, MessageBoxesAnswerFromTheScriptAndAreRecorded)
{
    CHeadlessBackend backend;
    SBackendMessageBox box;
    box.kind = 3;
    box.title = "Preset";
    box.text = "Overwrite?";
    box.buttons = {"Yes", "No"};
    // Answers are used up in the order given, one per box. An answer is a button index, so 1 means
    // "No", while 7 is outside the two buttons.
    backend.ScriptMessageBoxAnswer(1);
    backend.ScriptMessageBoxAnswer(7);
    EXPECT_EQ(backend.ShowMessageBox(box), 1);
    EXPECT_EQ(backend.ShowMessageBox(box), -1); // not a button: closed
    EXPECT_EQ(backend.ShowMessageBox(box), -1); // nothing scripted: closed
    // Without any buttons listed, an answer of 0 is still accepted rather than treated as closed.
    box.buttons.clear();
    backend.ScriptMessageBoxAnswer(0);
    EXPECT_EQ(backend.ShowMessageBox(box), 0);
    // Every box shown is recorded, including the two that ended as closed.
    ASSERT_EQ(backend.GetShownMessageBoxes().size(), 4u);
    EXPECT_EQ(backend.GetShownMessageBoxes()[0].title, "Preset");
    EXPECT_EQ(backend.GetShownMessageBoxes()[0].kind, 3);
}

TEST(HeadlessBackendTest, DrawnBackBufferPresentsAndWritesToPNG)
{
    CHeadlessBackend backend;
    SBackendWindowParams params;
    params.frame = {0, 0, 120, 80};
    const BackendWindow window = backend.CreateWindow(params);
    cairo_surface_t* buffer = backend.GetBackBuffer(window);
    cairo_t* cr = cairo_create(buffer);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.12);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.9, 0.5, 0.1);
    cairo_arc(cr, 60, 40, 25, 0, 6.283185307179586);
    cairo_fill(cr);
    cairo_destroy(cr);
    // The box around the circle: centre (60, 40) less the radius 25 gives (35, 15), and the
    // diameter gives 50 by 50.
    const SBackendRect dirty{35, 15, 50, 50};
    backend.Present(window, &dirty, 1);
    ASSERT_EQ(backend.FindWindow(window)->presented.size(), 1u);
    EXPECT_EQ(backend.FindWindow(window)->presented[0].width, 50);
    // The circle's centre, as alpha, red, green, blue: full alpha, then 0.9, 0.5 and 0.1 as E6, 80
    // and 19. The pixel at (2, 2) lies outside the circle and keeps the background.
    EXPECT_EQ(PixelAt(buffer, 60, 40), 0xFFE68019u);
    EXPECT_EQ(PixelAt(buffer, 2, 2), 0xFF19191Eu);

    Testing::CTemporaryFolder folder;
    const std::string path = folder / "window.png";
    ASSERT_TRUE(WriteBackBufferToPNGFile(backend, window, path.c_str()));
    cairo_surface_t* read = cairo_image_surface_create_from_png(path.c_str());
    // Cairo reports a failed read through the status of the surface it returns, not through a null
    // pointer, so this has to be checked before reading pixels.
    ASSERT_EQ(cairo_surface_status(read), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(read), 120);
    EXPECT_EQ(PixelAt(read, 60, 40), 0xFFE68019u);
    cairo_surface_destroy(read);
    // An unknown window handle must be reported as a failure.
    EXPECT_FALSE(WriteBackBufferToPNGFile(backend, 12345, path.c_str()));
}

TEST(HeadlessBackendTest, RunLoopReadsTheBackendClock)
{
    CHeadlessBackend backend;
    CGUIRunLoop loop(&backend.GetClock());
    // Set after the loop was built: the loop holds a pointer to the clock and reads it on each
    // call, so it sees the new time.
    backend.GetManualClock().Set(42);
    EXPECT_EQ(loop.GetNowMs(), 42);
}

TEST(HeadlessBackendTest, TheMonitorOfAPointIsTheOneHoldingItOrTheNearest)
{
    // A 1920 x 1080 monitor with a shorter one on its right, and a disabled (empty) one.
    const SBackendRect screen{0, 0, 3200, 1080};
    // The right monitor covers columns 1920 to 3199 and rows 0 to 1023, leaving a strip of the
    // screen below it that belongs to no monitor. The empty one shares its origin with the left,
    // so picking it by mistake shows in the width and height.
    const std::vector<SBackendRect> monitors = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}, {0, 0, 0, 0}};
    CHeadlessBackend backend;
    backend.SetScreenBounds(screen);
    EXPECT_EQ(backend.GetMonitorBounds(2500, 100).width, screen.width) << "none set: the screen is one";
    backend.SetMonitors(monitors);
    struct
    {
        const char* name;
        std::int32_t x, y;
        // Index into `monitors` of the one expected.
        std::size_t monitor;
    } const cases[] = {
        {"inside the left", 100, 100, 0},
        {"last column of the left", 1919, 500, 0},
        {"first column of the right", 1920, 500, 1},
        {"below the shorter right: the right, nearest", 2500, 1050, 1},
        {"bottom right pixel of the left, beside the shorter right", 1919, 1079, 0},
        {"left of every monitor", -50, 300, 0},
        {"far right", 5000, 10, 1},
    };
    // For (2500, 1050) the right monitor's last row is 27 pixels away and the left's last column
    // 581, so the right is nearest. Points off the screen, such as x = -50 or x = 5000, are
    // resolved in the same way.
    for (const auto& c : cases)
    {
        const SBackendRect at = backend.GetMonitorBounds(c.x, c.y);
        const SBackendRect& expected = monitors[c.monitor];
        EXPECT_EQ(at.x, expected.x) << c.name;
        EXPECT_EQ(at.y, expected.y) << c.name;
        EXPECT_EQ(at.width, expected.width) << c.name;
        EXPECT_EQ(at.height, expected.height) << c.name;
    }
    // Replaces the earlier list. With no usable monitor left, the answer is the screen bounds, as
    // it was before any were set.
    backend.SetMonitors({{0, 0, 0, 0}});
    EXPECT_EQ(backend.GetMonitorBounds(100, 100).width, screen.width) << "only empty monitors: the screen";
}

} // namespace
} // namespace Velmor::GUI::Private
