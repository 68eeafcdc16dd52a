// The product's editor through its bundle, opened as a host opens it: a host window on the X
// display, the view embedded in it, the host's UI loop lent to it, and what the editor draws seen
// from the host through the X server's damage reports. Each beside a reference in the same run:
// - opening (createView to the first paint) beside the skin builder loading the bundle's skin
//   into a widget on the headless display and painting it once, no plug-in around it;
// - an open editor with nothing changing, the UI thread's CPU over ten seconds of the host's
//   loop, beside the same loop without an editor and beside that loop waking every 10 ms for
//   nothing (the editor's loop runs its timers that often); paints counted;
// - a second of the editor's refresh while the host moves every parameter through the controller
//   at each refresh tick, beside rendering a second of audio at 48 kHz through the bundle;
// - an open editor while a steady tone or white noise plays, both analyzers on beside both off,
//   at zoom 1 and at zoom 2 (set through the state, as a restored project sets it).
// Without $DISPLAY the program starts a virtual X server of its own.
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Platform/VST3/IEditController.h"
#include "Platform/VST3/IPlugFrame.h"
#include "Platform/VST3/IPlugView.h"
#include "Platform/VST3Hosting/HostObjects.h"
#include "Support/BundleHost.h"
#include "Support/HostRunLoop.h"
#include "Support/InTurns.h"
#include "Support/InlineScheduling.h"
#include "Support/OwnDisplay.h"
#include "Support/RatioReporter.h"
#include "Support/SchedulingFakes.h"
#include "Velmor/AppEngine/SkinUI/CGUISkinWidget.h"
#include "Velmor/DataModel/Objects/CAction.h"
#include "Velmor/DataModel/Objects/CCaptureParam.h"
#include "Velmor/DataModel/Objects/CCaptureString.h"
#include "Velmor/DataModel/Objects/CParamInfo.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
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
void WritePicture(const std::vector<std::uint32_t>& pixels, int width, int height, const char* name)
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

const std::string& SkinPath()
{
    static const std::string path = KORDRAX_BUNDLE "/Contents/Resources/Kordrax data/Skins/default.xml";
    return path;
}

double Since(Clock::time_point from)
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
        const std::vector<std::uint32_t> pixels = ReadPixels(window, found->second.first, 1, found->second.second / 2);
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
    }

    std::int64_t paints = 0;
    std::int64_t damageReports = 0;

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

SHost& Host()
{
    static SHost host;
    return host;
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
    /** Runs the host's loop until what the editor drew shows in the host's window; false past
        the bound. Drawing alone is not enough: an editor may draw into its window before the
        window shows. */
    bool WaitForPaint()
    {
        CHostDisplay& display = mHost.display;
        std::int64_t checked = display.paints;
        return mHost.loop.RunUntil(Clock::now() + kPaintBound, [this, &display, &checked] {
            display.Drain();
            if (display.paints == checked)
                return false;
            checked = display.paints;
            return display.ShowsOtherThanHost(mWindow);
        });
    }
    /** Open and WaitForPaint; the counts start again from the first paint. */
    bool OpenAndShow()
    {
        mHost.display.ResetCounts();
        const bool shown = Open() && WaitForPaint();
        mHost.loop.RunFor(kSettle);
        return shown;
    }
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
    void Picture(const char* name)
    {
        if (std::getenv("VELMOR_EDITOR_BENCH_PNG_DIR") != nullptr)
            WritePicture(mHost.display.ReadPixels(mWindow, Width(), Height()), Width(), Height(), name);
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
SHost* HostOrSkip(benchmark::State& state)
{
    SHost& host = Host();
    const std::string error = host.Error();
    if (error.empty())
        return &host;
    state.SkipWithError(error.c_str());
    return nullptr;
}

// ---- opening ----

void BM_Editor_OpenToFirstPaint(benchmark::State& state)
{
    SHost* host = HostOrSkip(state);
    if (host == nullptr)
        return;
    double first = -1.0;
    double total = 0.0;
    int width = 0;
    int height = 0;
    for (auto _ : state)
    {
        // A new instance each time: a host opens the editor of an instance that never showed it.
        CEditorSession session(*host);
        if (!session.IsReady())
        {
            state.SkipWithError("no instance");
            break;
        }
        host->display.ResetCounts();
        const Clock::time_point start = Clock::now();
        if (!session.Open() || !session.WaitForPaint())
        {
            state.SkipWithError("the editor did not open or paint");
            break;
        }
        const double seconds = Since(start);
        state.SetIterationTime(seconds);
        total += seconds;
        if (first < 0.0)
        {
            first = seconds;
            session.Picture("editor-first-paint.png");
        }
        width = session.Width();
        height = session.Height();
    }
    if (first >= 0.0)
    {
        state.counters["first_ms"] = first * 1e3;
        state.counters["mean_ms"] = total * 1e3 / static_cast<double>(state.iterations());
        state.counters["width"] = width;
        state.counters["height"] = height;
    }
}
BENCHMARK(BM_Editor_OpenToFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

/** Calls back with every id of a set that is no other's prefix: the objects a skin names. */
class CLeafIds final : public Velmor::Core::TIArgCommand<const char*>
{
public:
    void Execute(const char* id) override { ids.emplace_back(id); }
    std::vector<std::string> Leaves() const
    {
        std::vector<std::string> leaves;
        for (const std::string& id : ids)
            if (std::none_of(ids.begin(), ids.end(), [&id](const std::string& other) {
                    return other.size() > id.size() && other.compare(0, id.size(), id) == 0 &&
                           (other[id.size()] == '.' || other[id.size()] == '[');
                }))
                leaves.push_back(id);
        return leaves;
    }
    std::vector<std::string> ids;
};

/** The bundle's skin in the skin widget on the headless display, without the plug-in: what the
    skin names is stood in for by plain objects (parameters for dotted ids, the preset's name as a
    string, actions for the rest). */
struct SBareSkin
{
    SBareSkin() : widget(backend, nullptr, &invoker, &timer) { widget.SetShowLoadingReport(false); }
    ~SBareSkin()
    {
        widget.DestroyView();
        widget.UnloadSkin();
    }
    bool LoadAndPaint()
    {
        Velmor::AppEngine::ISkinModelExposure* required = widget.PreParseSkin(SkinPath().c_str());
        if (required == nullptr)
            return false;
        CLeafIds named;
        required->EnumerateObjectIds(named, nullptr, nullptr);
        Velmor::AppEngine::ISkinModel& model = widget.GetSkinData().GetSkinModel();
        namespace Objects = Velmor::DataModel::Objects;
        for (const std::string& id : named.Leaves())
        {
            if (id == "current_preset.name")
                (void)model.AddConstString(id.c_str(), new Objects::CCaptureString(), nullptr, true);
            else if (id.find('.') != std::string::npos)
            {
                auto* param = new Objects::CCaptureParam();
                param->GetInfoObject().CopyFrom(
                    Objects::CParamInfo(Objects::EParamType::Real, id.c_str(), "", "", nullptr, 0.0, 1.0, 0.5));
                (void)model.AddCaptureParam(id.c_str(), param, nullptr, true);
            }
            else
                (void)model.AddAction(id.c_str(), new Objects::CAction(), nullptr, true);
        }
        return widget.LoadSkin(SkinPath().c_str(), 1.0) && widget.CreateView({0, 0}) &&
               static_cast<Velmor::GUI::CLightWidgetAdapter&>(*widget.GetWidget()).Redraw();
    }

    Velmor::Platform::HeadlessGUI::CHeadlessBackend backend;
    Velmor::Testing::CManualTimerProvider timer;
    CInlineInvoker invoker;
    Velmor::AppEngine::CGUISkinWidget widget;
};

void BM_Ref_SkinAlone_LoadToFirstPaint(benchmark::State& state)
{
    double first = -1.0;
    for (auto _ : state)
    {
        SBareSkin skin;
        const Clock::time_point start = Clock::now();
        if (!skin.LoadAndPaint())
        {
            skin.widget.SetShowLoadingReport(true);
            skin.widget.UnloadSkin();
            (void)skin.widget.PreParseSkin(SkinPath().c_str());
            (void)skin.widget.LoadSkin(SkinPath().c_str(), 1.0);
            for (const auto& box : skin.backend.GetShownMessageBoxes())
                fprintf(stderr, "DEBUG %s\n%s\n", box.title.c_str(), box.text.c_str());
            state.SkipWithError("the skin did not load or paint");
            break;
        }
        const double seconds = Since(start);
        state.SetIterationTime(seconds);
        if (first < 0.0)
            first = seconds;
    }
    if (first >= 0.0)
        state.counters["first_ms"] = first * 1e3;
}
BENCHMARK(BM_Ref_SkinAlone_LoadToFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

// ---- idle ----

/** The UI thread's and the process's CPU over one window of the host's loop, with the paints and
    the plug-in's wake-ups in it, as counters. */
void MeasureIdle(benchmark::State& state, SHost& host, std::chrono::seconds window)
{
    for (auto _ : state)
    {
        host.display.ResetCounts();
        host.loop.counts = {};
        const double thread = CPUSeconds(CLOCK_THREAD_CPUTIME_ID);
        const double process = CPUSeconds(CLOCK_PROCESS_CPUTIME_ID);
        host.loop.RunFor(window);
        const double threadCPU = CPUSeconds(CLOCK_THREAD_CPUTIME_ID) - thread;
        const double processCPU = CPUSeconds(CLOCK_PROCESS_CPUTIME_ID) - process;
        host.display.Sync();
        host.display.Drain();
        state.SetIterationTime(threadCPU);
        const double seconds = std::chrono::duration<double>(window).count();
        state.counters["window_s"] = seconds;
        state.counters["ui_cpu_pct"] = 100.0 * threadCPU / seconds;
        state.counters["process_cpu_pct"] = 100.0 * processCPU / seconds;
        state.counters["paints"] = static_cast<double>(host.display.paints);
        state.counters["damage"] = static_cast<double>(host.display.damageReports);
        state.counters["timer_calls"] = static_cast<double>(host.loop.counts.plugTimers);
        state.counters["fd_calls"] = static_cast<double>(host.loop.counts.plugDescriptors);
    }
}

void BM_Editor_Idle(benchmark::State& state)
{
    SHost* host = HostOrSkip(state);
    if (host == nullptr)
        return;
    CEditorSession session(*host);
    if (!session.IsReady() || !session.OpenAndShow())
    {
        state.SkipWithError("the editor did not open or paint");
        return;
    }
    MeasureIdle(state, *host, kIdleWindow);
    session.Picture("editor-idle.png");
}
BENCHMARK(BM_Editor_Idle)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

/** Arg: 0 for the loop with nothing in it, 1 with an empty host tick every 10 ms in it (the
    wake-ups alone of a loop that runs a timer as often as the editor's). */
void BM_Ref_Loop_Idle_NoEditor(benchmark::State& state)
{
    SHost* host = HostOrSkip(state);
    if (host == nullptr)
        return;
    CEditorSession session(*host);
    if (!session.IsReady())
    {
        state.SkipWithError("no instance");
        return;
    }
    if (state.range(0) != 0)
        host->loop.SetOwnTick(std::chrono::milliseconds(10), [] {});
    MeasureIdle(state, *host, kIdleWindow);
    host->loop.SetOwnTick({}, {});
}
BENCHMARK(BM_Ref_Loop_Idle_NoEditor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// ---- automation ----

/** The parameters a host offers to automate: not the outputs, nor the MIDI mapping's. */
std::vector<VST3::ParamID> AutomatableIds(VST3::IEditController& controller)
{
    std::vector<VST3::ParamID> ids;
    for (VST3::int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        VST3::ParameterInfo info{};
        if (controller.getParameterInfo(i, info) == VST3::kResultOk &&
            (info.flags & VST3::ParameterInfo::kCanAutomate) != 0)
            ids.push_back(info.id);
    }
    return ids;
}

/** Arg: the host's refresh rate in Hz. Every tick, every parameter gets a new value through the
    controller, as a host plays automation back to an open editor. */
void BM_Editor_AutomatedSecond(benchmark::State& state)
{
    SHost* host = HostOrSkip(state);
    if (host == nullptr)
        return;
    CEditorSession session(*host);
    if (!session.IsReady() || !session.OpenAndShow())
    {
        state.SkipWithError("the editor did not open or paint");
        return;
    }
    VST3::IEditController& controller = *session.controller;
    const std::vector<VST3::ParamID> ids = AutomatableIds(controller);
    int tick = 0;
    host->loop.SetOwnTick(std::chrono::milliseconds(1000 / state.range(0)), [&] {
        ++tick;
        for (std::size_t i = 0; i < ids.size(); ++i)
            (void)controller.setParamNormalized(ids[i], 0.5 + 0.45 * std::sin(0.3 * tick + static_cast<double>(i)));
    });
    // The first ticks of a changing editor, before the seconds measured.
    host->loop.RunFor(std::chrono::milliseconds(250));
    MeasureIdle(state, *host, std::chrono::seconds(1));
    host->loop.SetOwnTick({}, {});
    session.Picture(state.range(0) == 30 ? "editor-automated-30.png" : "editor-automated-60.png");
    state.counters["params"] = static_cast<double>(ids.size());
    state.counters["ticks"] = static_cast<double>(host->loop.counts.hostTicks);
}
BENCHMARK(BM_Editor_AutomatedSecond)
    ->Arg(30)
    ->Arg(60)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

void BM_Ref_Bundle_RenderSecond(benchmark::State& state)
{
    SHost* host = HostOrSkip(state);
    if (host == nullptr)
        return;
    VST3::IComponent* component = host->module->Create();
    if (component == nullptr)
    {
        state.SkipWithError("no instance");
        return;
    }
    {
        CHostedPlug plug(component, kAudioBlock, kRate);
        if (!plug.IsReady())
            state.SkipWithError("the plug-in did not start");
        for (int i = 0; plug.IsReady() && i < 16; ++i)
            (void)plug.Process();
        for (auto _ : state)
        {
            const double start = CPUSeconds(CLOCK_THREAD_CPUTIME_ID);
            for (int i = 0; i < kBlocksPerSecond; ++i)
                benchmark::DoNotOptimize(plug.Process());
            state.SetIterationTime(CPUSeconds(CLOCK_THREAD_CPUTIME_ID) - start);
        }
    }
    SModule::Destroy(component);
    state.counters["block"] = kAudioBlock;
}
BENCHMARK(BM_Ref_Bundle_RenderSecond)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// ---- playing, with the analyzers ----

/** The id of the parameter the controller titles so; 0 and false when none is. */
bool FindParamId(VST3::IEditController& controller, const char* title, VST3::ParamID& id)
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
bool SetZoomThroughState(VST3::IComponent& component, double zoom)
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

/** Args: 1 with both sections' "Analysis" on, 0 with both off; the editor's zoom in tenths; the
    signal, 0 a steady tone (the same block again and again: a spectrum that settles), 1 white
    noise (a spectrum that moves at every frame). The editor open while a thread of the host's
    plays the signal at 48 kHz through the same instance in real time; the UI thread's CPU over ten
    seconds of the host's loop: the analyzers' spectra and every curve the editor draws are the
    difference between on and off at each zoom and signal. */
void BM_Editor_Playing(benchmark::State& state)
{
    SHost* host = HostOrSkip(state);
    if (host == nullptr)
        return;
    CEditorSession session(*host);
    VST3::ParamID ids[2]{};
    if (!session.IsReady() || !FindParamId(*session.controller, "Pre Analysis", ids[0]) ||
        !FindParamId(*session.controller, "Post Analysis", ids[1]))
    {
        state.SkipWithError("no instance, or no analysis parameters");
        return;
    }
    const double zoom = static_cast<double>(state.range(1)) / 10.0;
    if (!SetZoomThroughState(*session.Component(), zoom))
    {
        state.SkipWithError("the zoom could not be set through the state");
        return;
    }
    const double on = state.range(0) != 0 ? 1.0 : 0.0;
    for (const VST3::ParamID id : ids)
        (void)session.controller->setParamNormalized(id, on);
    CHostedPlug plug(session.Component(), kAudioBlock, kRate);
    if (!plug.IsReady() || !session.OpenAndShow())
    {
        state.SkipWithError("the plug-in did not start, or the editor did not open");
        return;
    }
    plug.inputChanges.Prepare({ids[0], ids[1]}, 4);
    const bool noise = state.range(2) != 0;
    std::atomic<bool> playing{true};
    std::thread audio([&] {
        std::uint32_t seed = 1;
        // Each block at its time: a second of audio takes a second, as in a host.
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kAudioBlock / kRate));
        auto next = Clock::now();
        for (int block = 0; playing.load(std::memory_order_relaxed); ++block)
        {
            plug.inputChanges.Clear();
            VST3::int32 index = 0;
            for (const VST3::ParamID id : ids)
                if (VST3::IParamValueQueue* queue = plug.inputChanges.addParameterData(id, index))
                    (void)queue->addPoint(0, on, index);
            if (float* input = plug.Input(); noise && input != nullptr)
                for (int k = 0; k < kAudioBlock; ++k)
                {
                    seed = seed * 1664525u + 1013904223u;
                    input[k] = 0.25f * (static_cast<float>(seed >> 8) * 0x1p-23f - 1.0f);
                }
            (void)plug.Process();
            next += period;
            std::this_thread::sleep_until(next);
        }
    });
    host->loop.RunFor(std::chrono::seconds(1)); // the spectra fill before the seconds measured
    MeasureIdle(state, *host, kIdleWindow);
    playing = false;
    audio.join();
    const std::string picture = std::string(on != 0.0 ? "editor-playing-analysis" : "editor-playing") +
                                (noise ? "-noise" : "") + "-zoom" + std::to_string(state.range(1)) + ".png";
    session.Picture(picture.c_str());
    state.counters["zoom"] = zoom;
    state.counters["width"] = session.Width();
}
BENCHMARK(BM_Editor_Playing)
    ->ArgsProduct({{1, 0}, {10, 20}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

const bool gRatios =
    AddRatio("editor createView to first paint / skin alone load + paint", "BM_Editor_OpenToFirstPaint",
             "BM_Ref_SkinAlone_LoadToFirstPaint") &&
    AddRatio("idle editor, UI CPU over 10 s / same loop without editor", "BM_Editor_Idle",
             "BM_Ref_Loop_Idle_NoEditor/0") &&
    AddRatio("idle editor, UI CPU over 10 s / loop with an empty 10 ms tick", "BM_Editor_Idle",
             "BM_Ref_Loop_Idle_NoEditor/1") &&
    AddRatio("editor, 1 s of 30 Hz automation of all params / 1 s audio", "BM_Editor_AutomatedSecond/30",
             "BM_Ref_Bundle_RenderSecond") &&
    AddRatio("editor, 1 s of 60 Hz automation of all params / 1 s audio", "BM_Editor_AutomatedSecond/60",
             "BM_Ref_Bundle_RenderSecond") &&
    AddRatio("editor playing a tone at zoom 1, UI CPU over 10 s: analyzers on / off", "BM_Editor_Playing/1/10/0",
             "BM_Editor_Playing/0/10/0") &&
    AddRatio("editor playing a tone at zoom 2, UI CPU over 10 s: analyzers on / off", "BM_Editor_Playing/1/20/0",
             "BM_Editor_Playing/0/20/0") &&
    AddRatio("editor playing noise at zoom 1, UI CPU over 10 s: analyzers on / off", "BM_Editor_Playing/1/10/1",
             "BM_Editor_Playing/0/10/1") &&
    AddRatio("editor playing noise at zoom 2, UI CPU over 10 s: analyzers on / off", "BM_Editor_Playing/1/20/1",
             "BM_Editor_Playing/0/20/1");

} // namespace

int main(int argc, char** argv)
{
    const COwnDisplay display;
    if (display.Failed())
        return 1;
    return RunWithRatios(argc, argv);
}
