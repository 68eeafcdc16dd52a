/*
 * Runs the toolkit's GUI loop inside a host's loop, as an editor embedded in a plug-in host does.
 * CFakeHostRunLoop polls the registered descriptors and calls their handlers, and
 * CHostRunLoopDriver registers the GUI loop's descriptors there. X events, posted work and timers
 * thus reach windows and widgets only while RunUntil turns or a test calls the GUI loop itself.
 * The tests remove the backend's descriptor from the loop before the backend goes, and check
 * afterwards that the host has no registration left.
 */
#include "X11TestDisplay.h"

#include "Common/Velmor/GUI/LightWidgetTestSupport.h"
#include "Velmor/GUI/CHostRunLoopDriver.h"
#include "Platform/X11/CX11Connection.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/CWindow.h"
#include "Velmor/GUI/IMouseTarget.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/Graphics/DrawingHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <poll.h>
#include <thread>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace Velmor::Platform::X11
{
namespace
{

using GUI::CHostRunLoopDriver;
using GUI::IHostDescriptorHandler;
using GUI::IHostRunLoop;
using GUI::IHostTimerHandler;
using GUI::Private::CGUIRunLoop;
using GUI::TestWidgets::CColorWidget;
using GUI::TestWidgets::Join;
using namespace Testing;

/** A host's run loop as a VST3 host on Linux offers it: descriptor and timer handlers called on
    the one thread that runs it, registration refused for a null handler, a descriptor taken or a
    zero period, unregistration by handler answering whether it found one. */
class CFakeHostRunLoop final : public IHostRunLoop
{
public:
    bool RegisterDescriptor(IHostDescriptorHandler* handler, int descriptor) override
    {
        // A descriptor belongs to one handler at a time: a second registration is refused, never
        // put in place of the first.
        if (handler == nullptr || descriptor < 0 || mDescriptors.count(descriptor) != 0)
            return false;
        mDescriptors[descriptor] = handler;
        return true;
    }
    bool UnregisterDescriptor(IHostDescriptorHandler* handler) override
    {
        bool found = false;
        // One handler may hold several descriptors, as the driver does, so the search goes on
        // after a match and removes them all. erase returns the next entry, which keeps the walk
        // valid.
        for (auto entry = mDescriptors.begin(); entry != mDescriptors.end();)
            if (entry->second == handler)
            {
                entry = mDescriptors.erase(entry);
                found = true;
            }
            else
                ++entry;
        return found;
    }
    bool RegisterTimer(IHostTimerHandler* handler, int periodMs) override
    {
        if (handler == nullptr || periodMs <= 0)
            return false;
        // The handler is the key, so registering it again replaces its period and starts the wait
        // afresh.
        mTimers[handler] = STimer{periodMs, Now() + periodMs};
        return true;
    }
    bool UnregisterTimer(IHostTimerHandler* handler) override { return mTimers.erase(handler) != 0; }

    /** Runs the loop until done answers true or the time is up; answers done's last answer. */
    bool RunUntil(const std::function<bool()>& done, int timeoutMs = 1500)
    {
        EXPECT_EQ(std::this_thread::get_id(), mThread) << "the host's loop runs on its own thread only";
        const std::int64_t end = Now() + timeoutMs;
        // done is asked before anything is polled, so a condition that already holds returns
        // without calling a handler. It is asked once a pass, and a pass may call several
        // handlers.
        while (!done())
        {
            const std::int64_t now = Now();
            if (now >= end)
                return false;
            std::int64_t wait = end - now;
            // Sleeps no longer than to the next timer. One that is already late gives a wait of 0,
            // since a negative timeout would make poll block without end. With 1500 ms left and a
            // timer due in 30, the wait is 30.
            for (const auto& timer : mTimers)
                wait = std::min(wait, std::max<std::int64_t>(0, timer.second.due - now));
            // Built anew each pass, because handlers register and unregister descriptors while
            // they are called.
            std::vector<pollfd> fds;
            for (const auto& entry : mDescriptors)
                fds.push_back(pollfd{entry.first, POLLIN, 0});
            if (poll(fds.data(), fds.size(), static_cast<int>(wait)) > 0)
                for (const pollfd& fd : fds)
                {
                    // A handler may have unregistered another meanwhile.
                    auto found = mDescriptors.find(fd.fd);
                    if ((fd.revents & POLLIN) != 0 && found != mDescriptors.end())
                    {
                        ++descriptorCalls;
                        found->second->OnDescriptorReadable(fd.fd);
                    }
                }
            // Due timers are gathered first and called afterwards: a handler that unregisters a
            // timer would otherwise change the map under the loop. The count check below then
            // skips one that an earlier handler removed.
            std::vector<IHostTimerHandler*> due;
            for (auto& timer : mTimers)
                if (timer.second.due <= Now())
                {
                    // The next time counts from now and not from the missed one, so a late loop
                    // calls a timer once instead of catching up in a burst.
                    timer.second.due = Now() + timer.second.period;
                    due.push_back(timer.first);
                }
            for (IHostTimerHandler* handler : due)
                if (mTimers.count(handler) != 0)
                {
                    ++timerCalls;
                    handler->OnHostTimer();
                }
        }
        return true;
    }

    int GetDescriptorCount() const { return static_cast<int>(mDescriptors.size()); }
    int GetTimerCount() const { return static_cast<int>(mTimers.size()); }
    bool HasDescriptor(int descriptor) const { return mDescriptors.count(descriptor) != 0; }
    int timerCalls = 0;
    int descriptorCalls = 0;

private:
    struct STimer
    {
        int period;
        std::int64_t due;
    };
    static std::int64_t Now()
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    // The thread that constructs the loop is the one allowed to run it. RunUntil compares against
    // this.
    std::thread::id mThread = std::this_thread::get_id();
    std::map<int, IHostDescriptorHandler*> mDescriptors;
    std::map<IHostTimerHandler*, STimer> mTimers;
};

TEST(HostRunLoopDriverTest, FollowsTheLoopsDescriptorsAndLeavesNothingBehind)
{
    CGUIRunLoop loop;
    CFakeHostRunLoop host;
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    {
        // The inner block ends the driver's life before the host's registrations are counted.
        // Nothing detaches it by hand, so the zeros at the end depend on its destruction.
        CHostRunLoopDriver driver(loop, host);
        ASSERT_TRUE(driver.Attach());
        EXPECT_EQ(host.GetTimerCount(), 0) << "no periodic timer: the GUI loop's timers wake it through a descriptor";
        EXPECT_TRUE(host.HasDescriptor(loop.GetWakeDescriptor()));
        EXPECT_TRUE(host.HasDescriptor(driver.GetTimerDescriptor()));

        // With nothing posted and no timer, the host never calls us.
        EXPECT_FALSE(host.RunUntil([] { return false; }, 150));
        EXPECT_EQ(host.descriptorCalls, 0);

        // A descriptor added by a handler is registered after that handler's call.
        int reads = 0;
        int posts = 0;
        // Carries a lambda into the loop as a posted item. The loop takes ownership with the move
        // below, while the lambda refers to locals of this test, which must live until it has run.
        struct CItem final : GUI::Private::CRunLoopItem
        {
            std::function<void()> run;
            void Run() override { run(); }
        };
        auto item = std::make_unique<CItem>();
        item->run = [&] {
            ++posts;
            // The callback has to read the byte: poll reports a descriptor for as long as data
            // waits in it, so an unread byte would call the handler on every pass.
            loop.AddDescriptor(pipeFds[0], [&] {
                char byte = 0;
                reads += static_cast<int>(read(pipeFds[0], &byte, 1));
            });
        };
        loop.Post(std::move(item));
        // Waits for both, because the item runs first and the host learns of the new descriptor
        // only afterwards.
        EXPECT_TRUE(host.RunUntil([&] { return posts == 1 && host.HasDescriptor(pipeFds[0]); }));
        ASSERT_EQ(write(pipeFds[1], "x", 1), 1);
        EXPECT_TRUE(host.RunUntil([&] { return reads == 1; }));

        // A timer of the GUI loop, added outside any call of the host's (as from a host's call
        // into the editor), runs at its period, neither early nor much later.
        int ticks = 0;
        std::vector<std::chrono::steady_clock::time_point> times;
        CFunctionCommand tick([&] {
            ++ticks;
            times.push_back(std::chrono::steady_clock::now());
        });
        const auto added = std::chrono::steady_clock::now();
        const int timer = loop.AddTimer(30, &tick);
        EXPECT_TRUE(host.RunUntil([&] { return ticks >= 3; }));
        loop.RemoveTimer(timer);
        // One wake gives one tick and done is asked after each pass, so the run stops at exactly
        // three.
        ASSERT_EQ(times.size(), 3u);
        // A millisecond less than the period leaves room for rounding in the timer's clock. Three
        // periods make 90 ms, and the upper bound grants a busy machine 200 more.
        EXPECT_GE(times[0] - added, std::chrono::milliseconds(29));
        EXPECT_GE(times[2] - times[1], std::chrono::milliseconds(29));
        EXPECT_LT(times[2] - added, std::chrono::milliseconds(90 + 200)) << "woken for its time, not left waiting";

        // Stopped, it wakes nothing any more.
        const int callsBefore = host.descriptorCalls;
        EXPECT_FALSE(host.RunUntil([] { return false; }, 100));
        EXPECT_EQ(host.descriptorCalls, callsBefore);
        // Three wakes for three ticks: the timer's descriptor becomes readable once per period,
        // and no more after the removal.
        EXPECT_EQ(driver.GetTimerWakeCount(), 3);

        loop.RemoveDescriptor(pipeFds[0]);
        // The removal happens outside any call of the host's, so the driver is run by hand to
        // bring the host's registrations in line with the loop.
        driver.Run();
        EXPECT_FALSE(host.HasDescriptor(pipeFds[0]));
    }
    EXPECT_EQ(host.GetDescriptorCount(), 0);
    EXPECT_EQ(host.GetTimerCount(), 0);
    close(pipeFds[0]);
    close(pipeFds[1]);
}

TEST(HostRunLoopDriverTest, EmbeddedWindowInsideAPlainParentRunsOnTheHostsLoop)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    // The host: its own connection and a plain parent window.
    xcb_connection_t* hostConnection = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(hostConnection), 0);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(hostConnection)).data;
    const xcb_window_t parent = xcb_generate_id(hostConnection);
    const std::uint32_t background = 0x808080;
    xcb_create_window(hostConnection, XCB_COPY_FROM_PARENT, parent, screen->root, 0, 0, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &background);
    xcb_map_window(hostConnection, parent);
    Sync(hostConnection);

    CGUIRunLoop loop;
    CFakeHostRunLoop host;
    {
        CX11Backend backend;
        std::vector<std::string> log;
        // The widgets write into log. It is declared before the adapter and so outlives it.
        auto* root = new CColorWidget("root", &log, {0, 0, 200, 100}, 20, 20, 30, false);
        auto* a = new CColorWidget("A", &log, {10, 10, 50, 40}, 200, 60, 40);
        root->AddChild(*a, true, nullptr);
        GUI::CLightWidgetAdapter adapter(backend, root, true);
        ASSERT_TRUE(adapter.Create({10, 10}, parent));
        const auto window = static_cast<xcb_window_t>(adapter.GetWindow());
        // The callback refers to the backend, so this descriptor has to leave the loop before the
        // block ends. It is added before Attach, and the driver must hand the host what the loop
        // already watches.
        loop.AddDescriptor(backend.GetDescriptor(), [&] { backend.DispatchEvents(); });

        CHostRunLoopDriver driver(loop, host);
        ASSERT_TRUE(driver.Attach());
        EXPECT_TRUE(host.HasDescriptor(backend.GetDescriptor()));

        // A child of the host's window, announcing the embedding protocol, mapped.
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(hostConnection, xcb_query_tree(hostConnection, window), nullptr);
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->parent, parent);
        std::free(tree);
        // The first word is the protocol's version, 0, and the second its flags, where bit 0 says
        // that the window wants to be mapped.
        EXPECT_EQ(ReadProperty32(hostConnection, window, InternAtom(hostConnection, "_XEMBED_INFO")),
                  (std::vector<std::uint32_t>{0, 1}));
        // No window manager deals with a child of the host's window, so it announces no close
        // protocol.
        EXPECT_TRUE(ReadProperty32(hostConnection, window, InternAtom(hostConnection, "WM_PROTOCOLS")).empty());
        ASSERT_TRUE(adapter.Redraw());
        // The drawing went out on the backend's connection and is read back on the host's, so the
        // server must have carried it out first.
        Sync(backend.GetConnection());
        const std::vector<std::uint32_t> pixels = ReadWindowPixels(hostConnection, parent, 300, 200);
        ASSERT_EQ(pixels.size(), 300u * 200u);
        EXPECT_EQ(pixels[5 * 300 + 5], 0x808080u);           // the host's own
        // The window sits at (10, 10) in the parent and A at (10, 10) in the window, so A begins
        // at (20, 20) on the parent and covers (25, 25). Its colour 200, 60, 40 is C8, 3C, 28 in
        // hexadecimal.
        EXPECT_EQ(pixels[25 * 300 + 25], 0xC83C28u);         // A, at (10, 10) in the embedded window
        EXPECT_EQ(pixels[15 * 300 + 15], 0x14141Eu);         // our root

        // Real clicks arrive through the host's loop alone.
        FakeMotion(hostConnection, 1000, 1000);
        // The parent lies at the screen's origin and the window 10 further in, so this is (15, 20)
        // for the toolkit, inside A.
        FakeMotion(hostConnection, 10 + 15, 10 + 20);
        FakeButton(hostConnection, true, 1);
        FakeButton(hostConnection, false, 1);
        EXPECT_TRUE(host.RunUntil([&] { return Join(log).find("A.lclick") != std::string::npos; }));
        EXPECT_EQ(Join(log), "A.enter A.hover A.focus A.ldown A.lup A.lclick");

        // Keys the host hands over from its own key calls reach the focus.
        log.clear();
        EXPECT_TRUE(backend.HandleHostKey(window, true, u'x', 0, 0));
        EXPECT_TRUE(backend.HandleHostKey(window, false, u'x', 0, 0));
        EXPECT_EQ(Join(log), "A.key0 A.keyup");

        // A modal window opened from one of the host's calls returns at once (a loop of its own
        // would fail: the driver marks the loop); the host's loop runs on while it is up, and its
        // close comes back on it.
        EXPECT_TRUE(loop.IsDrivenFromOutside());
        GUI::CWindow dialog(backend);
        dialog.SetSize({120, 60});
        bool opened = false;
        bool closed = false;
        // The timer may fire again before its removal, so the flag keeps the dialog from being
        // opened twice.
        CFunctionCommand open([&] {
            if (opened)
                return;
            opened = true;
            EXPECT_TRUE(dialog.DoModalAsync(window, [&] { closed = true; }));
        });
        const int opener = loop.AddTimer(1, &open);
        EXPECT_TRUE(host.RunUntil([&] { return opened; }));
        loop.RemoveTimer(opener);
        EXPECT_TRUE(dialog.IsModalShown());
        int ticksWhileUp = 0;
        CFunctionCommand whileUp([&] { ++ticksWhileUp; });
        const int upTimer = loop.AddTimer(5, &whileUp);
        // Two ticks while the dialog is up prove that no inner loop blocks the host's.
        EXPECT_TRUE(host.RunUntil([&] { return ticksWhileUp >= 2; }));
        loop.RemoveTimer(upTimer);
        EXPECT_FALSE(closed);
        dialog.EndModal();
        // EndModal alone does not count as closed here: the callback may come in a later turn of
        // the host's loop, so the test waits for it.
        EXPECT_TRUE(host.RunUntil([&] { return closed; }));
        dialog.Destroy();

        loop.RemoveDescriptor(backend.GetDescriptor());
    }
    EXPECT_EQ(host.GetDescriptorCount(), 0);
    EXPECT_EQ(host.GetTimerCount(), 0);
    xcb_destroy_window(hostConnection, parent);
    xcb_disconnect(hostConnection);
}

/** A level knob of 0 to 30 dB drawn as a bar rising from its bottom: dragging up by a pixel
    turns it up by half a decibel. */
class CLevelKnob final : public GUI::CLightWidget, public GUI::IMouseTarget
{
public:
    static constexpr std::uint32_t kFace = 0x282C34;
    static constexpr std::uint32_t kLevel = 0xF08C28;

    CLevelKnob(Core::C2DRectangle rect, double db) : decibels(db), mDrawer(*this)
    {
        // The drawer gets its size before the graphics are connected, so the connection starts out
        // with the final rectangle.
        mDrawer.SetSize(rect.GetSize());
        SetPosition(rect.GetOrigin());
        ConnectGraphics();
        mUserMouse.SetTarget(this);
    }
    // Disconnected in the destructor's body, while mDrawer still exists: members are destroyed
    // only after it.
    ~CLevelKnob() override { DisconnectGraphics(); }
    Graphics::I2DGraphics& GetGraphics() override { return mDrawer; }
    GUI::CMouseTarget& GetUserMouseTarget() override { return mUserMouse; }
    /** The height of the bar at the level. */
    int GetBarHeight(double db) const { return static_cast<int>(GetSize().height * db / 30.0); }

    void OnLeftButtonDown(GUI::IMouseEvent& e) override
    {
        mPressY = e.GetPosition().y;
        mPressLevel = decibels;
        mPressed = true;
    }
    void OnLeftButtonUp(GUI::IMouseEvent&) override { mPressed = false; }
    bool OnMouseMove(GUI::IMouseEvent& e) override
    {
        if (!mPressed)
            return false;
        // Reckoned from the press and not from the last move, so no rounding adds up and a pointer
        // that overshoots an end must come back before the level moves. y falls upwards: pressed
        // at 80 with 3 dB and moved to 38, the level is 3 + 42 × 0.5 = 24.
        decibels = std::clamp(mPressLevel + (mPressY - e.GetPosition().y) * 0.5, 0.0, 30.0);
        InvalidateAll();
        return true;
    }
    void OnLeftClick(GUI::IMouseEvent&) override {}
    void OnLeftDoubleClick(GUI::IMouseEvent&) override {}
    void OnRightButtonDown(GUI::IMouseEvent&) override {}
    void OnRightButtonUp(GUI::IMouseEvent&) override {}
    void OnRightClick(GUI::IMouseEvent&) override {}
    void OnRightDoubleClick(GUI::IMouseEvent&) override {}
    void OnMouseEnter(GUI::IMouseEvent&) override {}
    void OnMouseHover(GUI::IMouseEvent&) override {}
    void OnMouseTrack(GUI::IMouseEvent&) override {}
    void OnMouseLeave(GUI::IEvent&) override {}
    void OnMouseWheel(GUI::IMouseWheelEvent&) override {}

    double decibels;

private:
    class CDrawer final : public Graphics::C2DGraphicsBase
    {
    public:
        explicit CDrawer(CLevelKnob& knob) : mKnob(knob) {}
        void Draw(Graphics::IDrawSurface& surface) override
        {
            // Takes the colour apart into its three bytes, highest first: 0x282C34 gives 40, 44
            // and 52.
            Graphics::SelectSourceColor(surface, kFace >> 16, (kFace >> 8) & 0xFF, kFace & 0xFF, 1.0);
            Graphics::FillRectangle(surface, Core::C2DRectangle(0, 0, mSize.width, mSize.height));
            const int bar = mKnob.GetBarHeight(mKnob.decibels);
            Graphics::SelectSourceColor(surface, kLevel >> 16, (kLevel >> 8) & 0xFF, kLevel & 0xFF, 1.0);
            // y runs downwards, so a bar rising from the bottom starts at the height less the bar:
            // 90 - 72 = 18 at 24 dB.
            Graphics::FillRectangle(surface, Core::C2DRectangle(0, mSize.height - bar, mSize.width, bar));
        }
        bool HitTest(const Core::C2DPoint&) override { return true; }
        bool IsTransparent() override { return false; }

    private:
        CLevelKnob& mKnob;
    };
    CDrawer mDrawer;
    GUI::CMouseTarget mUserMouse;
    int mPressY = 0;
    double mPressLevel = 0.0;
    bool mPressed = false;
};

/** A host's plain window of its own grey, on its own connection. */
struct CHostWindow
{
    static constexpr std::uint32_t kGrey = 0x808080;
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 220;

    CHostWindow()
    {
        connection = xcb_connect(nullptr, nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, kWidth, kHeight, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &kGrey);
        xcb_map_window(connection, window);
        // The window must exist on the server before the backend, on a connection of its own,
        // creates a child in it.
        Sync(connection);
    }
    ~CHostWindow()
    {
        xcb_destroy_window(connection, window);
        xcb_disconnect(connection);
    }
    /** The host window's pixel, our window's among them. */
    std::uint32_t PixelAt(int x, int y)
    {
        // Fetches the whole window for a single pixel, so it shows the state at the moment of the
        // call and can be asked again and again in RunUntil. x and y must lie within 320 × 220, as
        // the index is not checked.
        return ReadWindowPixels(connection, window, kWidth, kHeight)[static_cast<std::size_t>(y * kWidth + x)];
    }

    xcb_connection_t* connection;
    xcb_window_t window;
};

TEST(HostRunLoopDriverTest, AnEmbeddedWindowPaintsFromTheHostsLoopAlone)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    CHostWindow hostWindow;
    xcb_connection_t* hostConnection = hostWindow.connection;
    CGUIRunLoop loop;
    CFakeHostRunLoop host;
    {
        CX11Backend backend;
        auto* root = new CColorWidget("root", nullptr, {0, 0, 200, 120}, 20, 20, 30, false);
        auto* knob = new CLevelKnob({40, 20, 40, 90}, 3.0);
        root->AddChild(*knob, true, nullptr);
        GUI::CLightWidgetAdapter adapter(backend, root, true);
        loop.AddDescriptor(backend.GetDescriptor(), [&] { backend.DispatchEvents(); });
        CHostRunLoopDriver driver(loop, host);
        // Attached before the window exists, so the map and exposure events can reach the backend
        // through the host's loop alone.
        ASSERT_TRUE(driver.Attach());
        // Nobody calls Redraw: what shows comes from the host's loop.
        ASSERT_TRUE(adapter.Create({10, 10}, hostWindow.window));

        // The knob at (50, 30) on the host's window; its bar's top at 24 dB, below it at 3 dB.
        const int knobX = 10 + 40 + 20;
        // The knob ends at y 120 on the host's window. A bar of 72 begins at 48, and 2 further
        // down, at 50, lies surely inside it. At 3 dB the bar begins only at 111, so the same
        // pixel shows the face.
        const int barTopAt24 = 10 + 20 + 90 - knob->GetBarHeight(24.0) + 2;
        EXPECT_TRUE(host.RunUntil([&] { return hostWindow.PixelAt(15, 15) == 0x14141Eu; })) << "mapped and painted";
        EXPECT_EQ(hostWindow.PixelAt(knobX, 10 + 20 + 90 - 2), CLevelKnob::kLevel);
        EXPECT_EQ(hostWindow.PixelAt(knobX, barTopAt24), CLevelKnob::kFace);
        EXPECT_EQ(hostWindow.PixelAt(5, 5), CHostWindow::kGrey) << "the host's own";

        // A drag from 3 to 24 dB: 42 pixels up.
        FakeMotion(hostConnection, 1000, 1000);
        FakeMotion(hostConnection, knobX, 10 + 20 + 80);
        FakeButton(hostConnection, true, 1);
        // The press was at 80 in the knob. The moves give 8, 18 and 24 dB, and the last one
        // decides.
        for (const int y : {70, 50, 38})
            FakeMotion(hostConnection, knobX, 10 + 20 + y);
        FakeButton(hostConnection, false, 1);
        EXPECT_TRUE(host.RunUntil([&] { return hostWindow.PixelAt(knobX, barTopAt24) == CLevelKnob::kLevel; }))
            << "the knob at " << knob->decibels << " dB";
        // Exact equality holds because the steps are halves, which a double stores without
        // rounding.
        EXPECT_EQ(knob->decibels, 24.0);

        // Grown, the new area shows our root, not the host's grey.
        root->SetSize({260, 180});
        // (250, 170) in our window lies outside its former 200 × 120 and inside the new 260 × 180,
        // so only a repaint of the grown part can colour it.
        EXPECT_TRUE(host.RunUntil([&] { return hostWindow.PixelAt(10 + 250, 10 + 170) == 0x14141Eu; }));
        const std::string shot = WriteScreenshot(hostConnection, hostWindow.window, CHostWindow::kWidth,
                                                 CHostWindow::kHeight, "embedded-host-loop");
        EXPECT_FALSE(shot.empty());

        loop.RemoveDescriptor(backend.GetDescriptor());
    }
    EXPECT_EQ(host.GetDescriptorCount(), 0);
}

/** A widget of one colour counting its draws. */
class CCountedFill final : public GUI::CWidget
{
public:
    explicit CCountedFill(std::uint32_t color) : mColor(color) {}
    void OnDraw(Graphics::IDrawSurface& surface) override
    {
        ++draws;
        Graphics::SelectSourceColor(surface, mColor >> 16, (mColor >> 8) & 0xFF, mColor & 0xFF, 1.0);
        Graphics::FillRectangle(surface, GetBounds());
    }
    int draws = 0;

private:
    std::uint32_t mColor;
};

TEST(HostRunLoopDriverTest, AnEmbeddedToolkitWindowRedrawsOnceATurnAndWhenItGrows)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    CHostWindow hostWindow;
    CGUIRunLoop loop;
    CFakeHostRunLoop host;
    {
        CX11Backend backend;
        GUI::CWindow window(backend);
        window.SetSize({120, 80});
        window.SetPosition({10, 10});
        // Size, position and visibility are set before Create. The window has to keep them and
        // apply them once it exists on the server.
        window.Show(true);
        CCountedFill content(0x3C78B4);
        content.SetSize({120, 80});
        content.CreateAsWindowContent(window);
        loop.AddDescriptor(backend.GetDescriptor(), [&] { backend.DispatchEvents(); });
        CHostRunLoopDriver driver(loop, host);
        ASSERT_TRUE(driver.Attach());
        // Created only after Attach, so the first paint has to come from the host's loop.
        ASSERT_TRUE(window.Create(hostWindow.window));
        EXPECT_TRUE(host.RunUntil([&] { return hostWindow.PixelAt(10 + 110, 10 + 70) == 0x3C78B4u; }));

        // Invalidations gather until the loop's turn: one redraw for all of them.
        content.draws = 0;
        content.Invalidate({0, 0, 10, 10});
        content.Invalidate({50, 50, 10, 10});
        content.InvalidateAll();
        EXPECT_EQ(content.draws, 0);
        // Turns the GUI loop directly, without the host, so that exactly one turn lies between the
        // counts. The second turn below finds nothing pending and draws nothing.
        loop.RunPending();
        EXPECT_EQ(content.draws, 1);
        loop.RunPending();
        EXPECT_EQ(content.draws, 1);

        // What SetSize adds is painted too.
        window.SetSize({200, 150});
        EXPECT_TRUE(host.RunUntil([&] { return hostWindow.PixelAt(10 + 190, 10 + 140) == 0x3C78B4u; }))
            << "the host's grey shows where the window grew";

        window.Destroy();
        loop.RemoveDescriptor(backend.GetDescriptor());
    }
    EXPECT_EQ(host.GetDescriptorCount(), 0);
}

} // namespace
} // namespace Velmor::Platform::X11
