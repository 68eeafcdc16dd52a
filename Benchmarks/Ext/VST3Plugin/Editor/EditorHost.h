#pragma once
// The host's side of the product's editor benchmarks: its X connection with the damage reports of
// what the editor draws, its UI loop, the bundle's module, and an instance whose editor it opens
// as a host does.
#include "Platform/VST3/IEditController.h"
#include "Platform/VST3/IPlugFrame.h"
#include "Platform/VST3/IPlugView.h"
#include "Platform/VST3Hosting/HostObjects.h"
#include "Support/BundleHost.h"
#include "Support/HostRunLoop.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace VelmorEditorBench
{

using namespace VelmorBench;
namespace VST3 = Velmor::Platform::VST3;
using Clock = std::chrono::steady_clock;

constexpr double kRate = 48000.0;
constexpr int kAudioBlock = 128;
constexpr int kBlocksPerSecond = 375; // 375 x 128 = 48000
// How long the editor may take to show something before the opening counts as failed.
constexpr auto kPaintBound = std::chrono::seconds(10);
constexpr auto kIdleWindow = std::chrono::seconds(10);
// Left to the editor after its first paint, before anything is measured: what an opening leaves
// to do (a second paint, deferred work) is not the idle editor's.
constexpr auto kSettle = std::chrono::seconds(1);
constexpr std::uint32_t kHostBackground = 0xFF00FF;

/** Writes the host window as the display shows it to $VELMOR_EDITOR_BENCH_PNG_DIR/name, when
    that is set: to look at what a benchmark measured. */
inline void WritePicture(const std::vector<std::uint32_t>& pixels, int width, int height, const char* name)
{
    const char* folder = std::getenv("VELMOR_EDITOR_BENCH_PNG_DIR");
    if (folder == nullptr || pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width), width,
                    reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride)));
    cairo_surface_mark_dirty(surface);
    (void)cairo_surface_write_to_png(surface, (std::string(folder) + "/" + name).c_str());
    cairo_surface_destroy(surface);
}

inline const std::string& SkinPath()
{
    static const std::string path = KORDRAX_BUNDLE "/Contents/Resources/Kordrax data/Skins/default.xml";
    return path;
}

inline double Since(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// ---- the host's side of the display ----

/** The host's own X connection: its windows and the damage reports of what is drawn in them. */
class CHostDisplay
{
public:
    CHostDisplay()
    {
        int screenNumber = 0;
        mConnection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(mConnection) != 0)
        {
            mError = "no X display";
            return;
        }
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(mConnection));
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
            xcb_screen_next(&screens);
        mScreen = screens.data;
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(mConnection, &xcb_damage_id);
        if (mScreen == nullptr || damage == nullptr || damage->present == 0)
        {
            mError = "the X server has no DAMAGE extension";
            return;
        }
        mDamageNotify = static_cast<std::uint8_t>(damage->first_event + XCB_DAMAGE_NOTIFY);
        std::free(xcb_damage_query_version_reply(
            mConnection, xcb_damage_query_version(mConnection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
            nullptr));
    }
    ~CHostDisplay()
    {
        if (mConnection != nullptr)
            xcb_disconnect(mConnection);
    }
    CHostDisplay(const CHostDisplay&) = delete;
    CHostDisplay& operator=(const CHostDisplay&) = delete;

    const std::string& Error() const { return mError; }
    int ScreenWidth() const { return mScreen != nullptr ? mScreen->width_in_pixels : 0; }
    int ScreenHeight() const { return mScreen != nullptr ? mScreen->height_in_pixels : 0; }
    int Descriptor() const { return xcb_get_file_descriptor(mConnection); }
    xcb_connection_t* Connection() const { return mConnection; }

    /** A shown top-level window of the host's colour, as a host makes for an editor; the windows
        made inside it are the editor's, and their drawing is reported from when they are mapped. */
    xcb_window_t CreateWindow(int width, int height)
    {
        const xcb_window_t window = xcb_generate_id(mConnection);
        const std::uint32_t values[] = {kHostBackground, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
        xcb_create_window(mConnection, XCB_COPY_FROM_PARENT, window, mScreen->root, 0, 0,
                          static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, mScreen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                          values);
        xcb_map_window(mConnection, window);
        mHostWindows[window] = {width, height};
        Sync();
        return window;
    }
    void Resize(xcb_window_t window, int width, int height)
    {
        const std::uint32_t size[] = {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
        xcb_configure_window(mConnection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        xcb_flush(mConnection);
        mHostWindows[window] = {width, height};
    }
    void DestroyWindow(xcb_window_t window)
    {
        Untrack();
        mHostWindows.erase(window);
        xcb_destroy_window(mConnection, window);
        Sync();
        Drain();
    }

    /** Reports drawing into every window inside the host's window from now on. The host's own
        window is left out: the server paints its background when it grows. */
    void TrackInside(xcb_window_t window)
    {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(mConnection, xcb_query_tree(mConnection, window), nullptr);
        if (tree == nullptr)
            return;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        const std::vector<xcb_window_t> inside(children, children + xcb_query_tree_children_length(tree));
        std::free(tree);
        for (const xcb_window_t child : inside)
        {
            if (mTracked.insert(child).second)
            {
                const xcb_damage_damage_t damage = xcb_generate_id(mConnection);
                xcb_damage_create(mConnection, damage, child, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
                mDamages.push_back(damage);
            }
            TrackInside(child);
        }
    }
    void Untrack()
    {
        for (const xcb_damage_damage_t damage : mDamages)
            xcb_damage_destroy(mConnection, damage);
        mDamages.clear();
        mTracked.clear();
    }

    /** Reads every event the host's connection holds; a read that brought drawing is one paint. */
    void Drain()
    {
        bool drawn = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(mConnection))
        {
            const std::uint8_t type = event->response_type & 0x7F;
            if (type == mDamageNotify)
            {
                const auto* notify = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
                if (mTracked.count(notify->drawable) != 0)
                {
                    drawn = true;
                    ++damageReports;
                    damagedPixels += std::int64_t{notify->area.width} * notify->area.height;
                }
            }
            else if (type == XCB_MAP_NOTIFY || type == XCB_REPARENT_NOTIFY)
            {
                // A window the editor put into the host's (its view comes from a window of its
                // own made before the host's existed, or is made later).
                const xcb_window_t parent = type == XCB_MAP_NOTIFY
                                                ? reinterpret_cast<const xcb_map_notify_event_t*>(event)->event
                                                : reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->event;
                if (mHostWindows.count(parent) != 0)
                    mLater.insert(parent);
            }
            std::free(event);
        }
        for (const xcb_window_t parent : mLater)
        {
            const std::size_t before = mTracked.size();
            TrackInside(parent);
            // What was drawn before its window was tracked is seen on the screen only.
            if (mTracked.size() != before && ShowsOtherThanHost(parent))
                drawn = true;
        }
        mLater.clear();
        if (drawn)
            ++paints;
    }
    /** Whether a pixel of a host window's middle row is not the host's colour: what the editor
        drew shows there. One row: the check runs inside the time measured. */
    bool ShowsOtherThanHost(xcb_window_t window)
    {
        const auto found = mHostWindows.find(window);
        if (found == mHostWindows.end())
            return false;
        // A window larger than the screen (an editor at zoom 2) is read where the screen shows it.
        const int width = std::min<int>(found->second.first, mScreen->width_in_pixels);
        const int row = std::min<int>(found->second.second, mScreen->height_in_pixels) / 2;
        const std::vector<std::uint32_t> pixels = ReadPixels(window, width, 1, row);
        return std::any_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p != kHostBackground; });
    }
    /** The window's pixels as 0xRRGGBB, row by row, the windows inside it included; empty when
        they cannot be read. */
    std::vector<std::uint32_t> ReadPixels(xcb_window_t window, int width, int height, int top = 0)
    {
        std::vector<std::uint32_t> pixels;
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            mConnection,
            xcb_get_image(mConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, static_cast<std::int16_t>(top),
                          static_cast<std::uint16_t>(width),
                          static_cast<std::uint16_t>(height), ~0u),
            nullptr);
        if (image == nullptr)
            return pixels;
        const std::uint8_t* data = xcb_get_image_data(image);
        if (xcb_get_image_data_length(image) >= width * height * 4)
        {
            pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
            for (std::size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = (static_cast<std::uint32_t>(data[i * 4 + 2]) << 16) |
                            (static_cast<std::uint32_t>(data[i * 4 + 1]) << 8) | data[i * 4];
        }
        std::free(image);
        return pixels;
    }
    void Sync() { std::free(xcb_get_input_focus_reply(mConnection, xcb_get_input_focus(mConnection), nullptr)); }
    void ResetCounts()
    {
        Sync();
        Drain();
        paints = 0;
        damageReports = 0;
        damagedPixels = 0;
    }

    std::int64_t paints = 0;
    std::int64_t damageReports = 0;
    /** The pixels the damage reports covered: what the editor sent the server to show. */
    std::int64_t damagedPixels = 0;

private:
    xcb_connection_t* mConnection = nullptr;
    xcb_screen_t* mScreen = nullptr;
    std::uint8_t mDamageNotify = 0;
    std::string mError;
    std::set<xcb_window_t> mTracked;
    std::vector<xcb_damage_damage_t> mDamages;
    std::set<xcb_window_t> mLater;
    /** The host's windows with their sizes. */
    std::map<xcb_window_t, std::pair<int, int>> mHostWindows;
};

/** The display, the UI loop and the module: one of each for the whole run, as in a host. */
struct SHost
{
    SHost()
    {
        if (!display.Error().empty())
            return;
        loop.WatchOwnDescriptor(display.Descriptor(), [this] { display.Drain(); });
        module = SharedModule();
    }
    /** Empty when everything is there. */
    std::string Error() const
    {
        if (!display.Error().empty())
            return display.Error();
        return module == nullptr ? "the bundle did not load" : "";
    }

    CHostDisplay display;
    CHostRunLoop loop;
    SModule* module = nullptr;
};

inline SHost& Host()
{
    static SHost host;
    return host;
}

/** Runs the host's loop until what an editor drew shows in the host's window; false past the
    bound. Drawing alone is not enough: an editor may draw into its window before the window
    shows. */
inline bool WaitForEditorPaint(SHost& host, xcb_window_t window)
{
    CHostDisplay& display = host.display;
    std::int64_t checked = display.paints;
    return host.loop.RunUntil(Clock::now() + kPaintBound, [window, &display, &checked] {
        display.Drain();
        if (display.paints == checked)
            return false;
        checked = display.paints;
        return display.ShowsOtherThanHost(window);
    });
}

/** The editor's Open, then its WaitForPaint, with the counts started again before the opening;
    the loop then runs on for the settling time. */
template <class TEditor>
bool OpenAndShowEditor(SHost& host, TEditor& editor)
{
    host.display.ResetCounts();
    const bool shown = editor.Open() && editor.WaitForPaint();
    host.loop.RunFor(kSettle);
    return shown;
}

/** The frame around the view: follows the size it asks for and lends the host's loop. */
class CHostFrame final : public VST3::IPlugFrame
{
public:
    CHostFrame(SHost& host, xcb_window_t window) : mHost(host), mWindow(window) {}

    VST3::tresult queryInterface(const VST3::TUID iid, void** obj) override
    {
        if (VST3::IsSameId(iid, VST3::FUnknown::iid) || VST3::IsSameId(iid, VST3::IPlugFrame::iid))
        {
            *obj = static_cast<VST3::IPlugFrame*>(this);
            return VST3::kResultOk;
        }
        if (VST3::IsSameId(iid, VST3::IRunLoop::iid))
            return mHost.loop.queryInterface(iid, obj);
        *obj = nullptr;
        return VST3::kNoInterface;
    }
    VST3::uint32 addRef() override { return 1; }
    VST3::uint32 release() override { return 1; }
    VST3::tresult resizeView(VST3::IPlugView* view, VST3::ViewRect* rect) override
    {
        if (view == nullptr || rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top)
            return VST3::kInvalidArgument;
        width = rect->right - rect->left;
        height = rect->bottom - rect->top;
        mHost.display.Resize(mWindow, width, height);
        (void)view->onSize(rect);
        return VST3::kResultOk;
    }

    int width = 0;
    int height = 0;

private:
    SHost& mHost;
    xcb_window_t mWindow;
};

/** One instance of the product with its controller, and its editor once opened in a window of
    the host. */
class CEditorSession
{
public:
    explicit CEditorSession(SHost& host) : mHost(host)
    {
        mComponent = host.module->Create();
        if (mComponent == nullptr)
            return;
        void* obj = nullptr;
        if (mComponent->queryInterface(VST3::IEditController::iid.data(), &obj) == VST3::kResultOk && obj != nullptr)
        {
            controller = static_cast<VST3::IEditController*>(obj);
            (void)controller->setComponentHandler(&mHandler);
        }
        mWindow = host.display.CreateWindow(400, 300);
        mFrame = std::make_unique<CHostFrame>(host, mWindow);
    }
    ~CEditorSession()
    {
        Close();
        if (mWindow != 0)
            mHost.display.DestroyWindow(mWindow);
        if (controller != nullptr)
        {
            (void)controller->setComponentHandler(nullptr);
            controller->release();
        }
        SModule::Destroy(mComponent);
    }
    CEditorSession(const CEditorSession&) = delete;
    CEditorSession& operator=(const CEditorSession&) = delete;

    bool IsReady() const { return controller != nullptr; }

    /** createView, the size, the frame and the embedding, as a host opens an editor; false when
        any step failed. */
    bool Open()
    {
        view = controller->createView("editor");
        if (view == nullptr || view->isPlatformTypeSupported(VST3::kPlatformTypeX11EmbedWindowID) != VST3::kResultOk)
            return false;
        VST3::ViewRect rect;
        if (view->getSize(&rect) != VST3::kResultOk || rect.right <= rect.left || rect.bottom <= rect.top)
            return false;
        mFrame->width = rect.right - rect.left;
        mFrame->height = rect.bottom - rect.top;
        mHost.display.Resize(mWindow, mFrame->width, mFrame->height);
        (void)view->setFrame(mFrame.get());
        if (view->attached(reinterpret_cast<void*>(static_cast<std::uintptr_t>(mWindow)),
                           VST3::kPlatformTypeX11EmbedWindowID) != VST3::kResultOk)
            return false;
        mHost.display.TrackInside(mWindow);
        return true;
    }
    /** Runs the host's loop until what the editor drew shows; false past the bound. */
    bool WaitForPaint() { return WaitForEditorPaint(mHost, mWindow); }
    /** Open and WaitForPaint; the counts start again from the first paint. */
    bool OpenAndShow() { return OpenAndShowEditor(mHost, *this); }
    void Close()
    {
        if (view == nullptr)
            return;
        (void)view->setFrame(nullptr);
        (void)view->removed();
        view->release();
        view = nullptr;
        mHost.display.Untrack();
    }
    /** What the screen shows of the host's window (all of it unless it is larger). */
    void Picture(const char* name)
    {
        if (std::getenv("VELMOR_EDITOR_BENCH_PNG_DIR") == nullptr)
            return;
        const int width = std::min(Width(), mHost.display.ScreenWidth());
        const int height = std::min(Height(), mHost.display.ScreenHeight());
        WritePicture(mHost.display.ReadPixels(mWindow, width, height), width, height, name);
    }
    int Width() const { return mFrame->width; }
    int Height() const { return mFrame->height; }
    VST3::IComponent* Component() const { return mComponent; }

    VST3::IEditController* controller = nullptr;
    VST3::IPlugView* view = nullptr;

private:
    SHost& mHost;
    VST3::IComponent* mComponent = nullptr;
    Velmor::Platform::VST3Hosting::CComponentHandler mHandler;
    xcb_window_t mWindow = 0;
    std::unique_ptr<CHostFrame> mFrame;
};

/** Skips the benchmark and answers null when the host is not there. */
inline SHost* HostOrSkip(benchmark::State& state)
{
    SHost& host = Host();
    const std::string error = host.Error();
    if (error.empty())
        return &host;
    state.SkipWithError(error.c_str());
    return nullptr;
}

/** The id of the parameter the controller titles so; 0 and false when none is. */
inline bool FindParamId(VST3::IEditController& controller, const char* title, VST3::ParamID& id)
{
    for (VST3::int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        VST3::ParameterInfo info{};
        if (controller.getParameterInfo(i, info) != VST3::kResultOk)
            continue;
        std::string text;
        for (const VST3::char16 c : info.title)
        {
            if (c == 0)
                break;
            text += static_cast<char>(c);
        }
        if (text == title)
        {
            id = info.id;
            return true;
        }
    }
    return false;
}

/** Sets the editor's zoom as a restored project does: through the instance's state, whose GUI
    part holds "skinZoom". False when the state has no zoom or is refused. */
inline bool SetZoomThroughState(VST3::IComponent& component, double zoom)
{
    Velmor::Platform::VST3Hosting::CMemoryStream saved;
    if (component.getState(&saved) != VST3::kResultOk || saved.GetBytes().size() <= sizeof(VST3::int32))
        return false;
    // A 32-bit length, then the text and its zero byte.
    std::string text(saved.GetBytes().begin() + sizeof(VST3::int32), saved.GetBytes().end());
    text.resize(std::strlen(text.c_str()));
    const std::string key = "skinZoom=\"";
    const std::size_t at = text.find(key);
    const std::size_t end = at == std::string::npos ? at : text.find('"', at + key.size());
    if (end == std::string::npos)
        return false;
    text.replace(at + key.size(), end - at - key.size(), std::to_string(zoom));
    const auto length = static_cast<VST3::int32>(text.size() + 1);
    std::vector<char> bytes(sizeof(length));
    std::memcpy(bytes.data(), &length, sizeof(length));
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back('\0');
    Velmor::Platform::VST3Hosting::CMemoryStream edited(std::move(bytes));
    return component.setState(&edited) == VST3::kResultOk;
}

/** The process id of the X server the benchmarks draw on, when the program started its own;
    0 when it is not known. */
inline int& ServerPid()
{
    static int pid = 0;
    return pid;
}

/** The CPU seconds the X server has used so far (user and system, from /proc); -1 when its
    process is not known. */
inline double ServerCPUSeconds()
{
    if (ServerPid() <= 0)
        return -1.0;
    std::ifstream file("/proc/" + std::to_string(ServerPid()) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The fields after the command's closing parenthesis: state is the third, utime the 14th.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1.0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14)
            user = std::stoull(field);
        else if (i == 15)
            system = std::stoull(field);
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

/** The load average over the last minute, from /proc; -1 when unknown. */
inline double LoadAverage()
{
    double load = -1.0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

} // namespace VelmorEditorBench
