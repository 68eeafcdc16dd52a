#include "EditorCapture.h"
#include "HostEditorFrame.h"

#include "Platform/VST3/IEditController.h"
#include "Platform/VST3/IPlugView.h"

#include <cairo.h>
#include <malloc.h>
#include <xcb/composite.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

using namespace Velmor::Platform::VST3;
using VST3Render::CHostFrame;
using VST3Render::CHostRunLoop;
using VST3Render::NowMs;

// The host window's own colour: a pixel of another colour is the editor's.
constexpr std::uint32_t kHostBackground = 0xFF00FF;
// How long the editor may take to show something: a sanitizer build on a loaded machine took more
// than 10 s to load the editor half and its skin.
constexpr int kPaintTimeoutMs = 30000;
// Beyond the paint's bound, for writing the picture and closing the editor.
constexpr int kFinishMs = 5000;

bool Fail(const std::string& message)
{
    std::fprintf(stderr, "vst3-render: %s\n", message.c_str());
    return false;
}

/** Keeps the window's contents, and its children's, in an off-screen copy the server names on
    request; false when the server cannot. A window can only be read where it lies on the screen,
    and an editor (zoomed, say) may be larger than the screen. */
bool RedirectOffScreen(xcb_connection_t* connection, xcb_window_t window)
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_composite_id);
    if (extension == nullptr || extension->present == 0)
        return false;
    std::free(xcb_composite_query_version_reply(connection, xcb_composite_query_version(connection, 0, 2), nullptr));
    return xcb_request_check(connection, xcb_composite_redirect_window_checked(
                                             connection, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC)) == nullptr;
}

/** The window's pixels as 0xRRGGBB, row by row; empty when they cannot be read. */
std::vector<std::uint32_t> ReadPixels(xcb_connection_t* connection, xcb_window_t window, int width, int height,
                                      bool offScreen)
{
    std::vector<std::uint32_t> pixels;
    xcb_drawable_t source = window;
    if (offScreen)
    {
        source = xcb_generate_id(connection);
        xcb_composite_name_window_pixmap(connection, window, source);
    }
    xcb_get_image_reply_t* image =
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, source, 0, 0,
                                          static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), ~0u),
                            nullptr);
    if (offScreen)
        xcb_free_pixmap(connection, source);
    if (image == nullptr)
        return pixels;
    const int length = xcb_get_image_data_length(image);
    const std::uint8_t* data = xcb_get_image_data(image);
    if (length >= width * height * 4)
    {
        pixels.resize(static_cast<std::size_t>(width) * height);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = (static_cast<std::uint32_t>(data[i * 4 + 2]) << 16) |
                        (static_cast<std::uint32_t>(data[i * 4 + 1]) << 8) | data[i * 4];
    }
    std::free(image);
    return pixels;
}

bool WritePNG(const std::vector<std::uint32_t>& pixels, int width, int height, const std::string& path)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels.data() + static_cast<std::size_t>(y) * width, width,
                    reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride));
    cairo_surface_mark_dirty(surface);
    const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

/** Ends the process when the capture outlives its bound: an editor's modal dialog or a loop of
    its own waits for someone who never comes, and a tool run unattended must end. */
class CWatchdog
{
public:
    explicit CWatchdog(int boundMs)
        : mThread([this, boundMs] {
              std::unique_lock<std::mutex> lock(mMutex);
              if (!mDone.wait_for(lock, std::chrono::milliseconds(boundMs), [this] { return mStopped; }))
              {
                  std::fprintf(stderr, "vst3-render: the editor did not finish within %d s (a dialog waiting "
                                       "for an answer?)\n",
                               boundMs / 1000);
                  std::fflush(stderr);
                  std::_Exit(3);
              }
          })
    {
    }
    ~CWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStopped = true;
        }
        mDone.notify_all();
        mThread.join();
    }

private:
    std::mutex mMutex;
    std::condition_variable mDone;
    bool mStopped = false;
    std::thread mThread;
};

} // namespace

/** The heap in use, after what is free went back to the system. */
long long HeapInUse()
{
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

bool CaptureEditor(IEditController& controller, const std::string& pngPath)
{
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection) != 0)
    {
        xcb_disconnect(connection);
        return Fail("no X display to open the editor on");
    }
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> owned(connection, xcb_disconnect);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    xcb_screen_t* screen = screens.data;
    if (screen == nullptr || screen->root_depth != 24)
        return Fail("the X screen has no 24-bit root window");

    // The editor's opening counts against the paint's bound as well.
    const std::int64_t end = NowMs() + kPaintTimeoutMs;
    const CWatchdog watchdog(kPaintTimeoutMs + kFinishMs);
    // The loop outlives the view, which unregisters from it when released.
    CHostRunLoop loop;
    const long long heapBefore = HeapInUse();
    IPlugView* view = controller.createView("editor");
    if (view == nullptr)
        return Fail("the plug-in has no editor");
    std::unique_ptr<IPlugView, void (*)(IPlugView*)> viewRef(view, [](IPlugView* v) { v->release(); });
    if (view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultOk)
        return Fail("the editor cannot be embedded in an X11 window");
    ViewRect rect;
    if (view->getSize(&rect) != kResultOk || rect.right <= rect.left || rect.bottom <= rect.top)
        return Fail("the editor has no size");

    const xcb_window_t window = xcb_generate_id(connection);
    const std::uint32_t values[] = {kHostBackground};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0,
                      static_cast<std::uint16_t>(rect.right - rect.left),
                      static_cast<std::uint16_t>(rect.bottom - rect.top), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL, values);
    const bool offScreen = RedirectOffScreen(connection, window);
    xcb_map_window(connection, window);
    // A round trip: the plug-in reaches the window on a connection of its own, which may otherwise
    // ask for it before the server has made it.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    CHostFrame frame(connection, window, loop);
    frame.width = rect.right - rect.left;
    frame.height = rect.bottom - rect.top;
    std::printf("editor: %d x %d\n", frame.width, frame.height);

    (void)view->setFrame(&frame);
    if (view->attached(reinterpret_cast<void*>(static_cast<std::uintptr_t>(window)),
                       kPlatformTypeX11EmbedWindowID) != kResultOk)
    {
        (void)view->setFrame(nullptr);
        xcb_destroy_window(connection, window);
        return Fail("the editor did not open");
    }

    // Until the editor drew over the host's colour.
    std::vector<std::uint32_t> pixels;
    bool painted = false;
    while (!painted && NowMs() < end)
    {
        loop.RunOnce(20);
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        pixels = ReadPixels(connection, window, frame.width, frame.height, offScreen);
        painted = std::any_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p != kHostBackground; });
    }
    // A few more turns for what the first paint left dirty.
    for (int i = 0; i < 5; ++i)
        loop.RunOnce(10);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    pixels = ReadPixels(connection, window, frame.width, frame.height, offScreen);
    // Written while the editor is open: the copy of its pixels is ours, not the editor's heap.
    const bool written = painted && !pixels.empty() && WritePNG(pixels, frame.width, frame.height, pngPath);
    std::vector<std::uint32_t>().swap(pixels);

    const long long heapOpen = HeapInUse();
    (void)view->setFrame(nullptr);
    (void)view->removed();
    xcb_destroy_window(connection, window);
    xcb_flush(connection);
    viewRef.reset();
    // What the editor held while open and what its closing left, for the memory benchmarks.
    std::printf("editor heap: %lld before, %lld open, %lld closed\n", heapBefore, heapOpen, HeapInUse());
    if (!painted)
        return Fail("the editor painted nothing");
    if (!written)
        return Fail("cannot write " + pngPath);
    std::printf("editor written to %s\n", pngPath.c_str());
    return true;
}
