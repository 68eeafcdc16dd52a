/*
 * Tests when a tooltip appears, what text it shows, where it is placed and what takes it away, for
 * widgets, light widgets and whole windows. Mouse and key input goes through a headless backend
 * whose clock is moved by hand; the run loop must then run its pending work before a due tooltip
 * can appear. The tests find the result by looking up the tooltip's window in the backend, where
 * its title is the text. Some scenes show tooltips through a widget window, others through a
 * light-widget host that has its own window.
 */
#include "Velmor/Views/LightWidgets/CTooltip.h"

#include "Common/Velmor/GUI/BackBufferTestSupport.h"
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Velmor::GUI::Widgets
{
namespace
{

using Platform::HeadlessGUI::CHeadlessBackend;
using Private::EBackendInput;

// A coloured light widget whose size lives in its drawer and whose origin is set by SetPosition(),
// so a test can resize it later through Drawer().
class CTipLightWidget : public CLightWidget
{
public:
    explicit CTipLightWidget(Core::C2DRectangle rect) : mDrawer(90, 90, 90, true)
    {
        mDrawer.SetSize(rect.GetSize());
        SetPosition(rect.GetOrigin());
        ConnectGraphics();
    }
    ~CTipLightWidget() override { DisconnectGraphics(); }
    Graphics::I2DGraphics& GetGraphics() override { return mDrawer; }
    Graphics::CColorDrawer& Drawer() { return mDrawer; }

private:
    Graphics::CColorDrawer mDrawer;
};

/** A 300 × 200 root with a native widget W (10, 10, 80, 40) and a light-widget host H
    (100, 10, 150, 100) holding the light widget L (20, 30, 40, 20). */
struct CTipScene
{
    CTipScene()
    {
        root.SetFrame({0, 0, 300, 200});
        widget.SetFrame({10, 10, 80, 40});
        root.AddChild(widget);
        auto* lightRoot = new CTipLightWidget({0, 0, 150, 100});
        light = new CTipLightWidget({20, 30, 40, 20});
        lightRoot->AddChild(*light, true, nullptr);
        host = std::make_unique<CLightWidgetAdapter>(backend, lightRoot, true);
        host->SetFrame({100, 10, 150, 100});
        root.AddChild(*host);
        // Created last, once the whole tree is in place. The root fills the window from (0, 0), so
        // window coordinates are also root coordinates.
        window.Create({400, 300});
    }
    void Input(EBackendInput kind, int x, int y)
    {
        // Only a button press carries the left button; motion and release are sent with 0.
        backend.Send(TestSupport::MouseInput(window.GetWindow(), kind, x, y,
                                               kind == EBackendInput::kButtonDown ? std::uint32_t{Private::kBackendButtonLeft} : 0u));
    }
    /** Rests the mouse at the point past the delay; answers the tooltip shown, "" for none. */
    std::string RestAt(int x, int y)
    {
        Input(EBackendInput::kMotion, x, y);
        backend.GetManualClock().Advance(CWidgetWindow::kTooltipDelayMs);
        // Advancing the clock is not enough: the tooltip's timer is handled when the loop runs.
        loop.RunPending();
        const auto* record = backend.FindWindow(window.GetTooltipWindow());
        return record != nullptr && record->shown ? record->title : "";
    }
    CHeadlessBackend backend;
    Private::CGUIRunLoop loop{&backend.GetClock()};
    CWidget root;
    CWidget widget;
    CTipLightWidget* light = nullptr;
    std::unique_ptr<CLightWidgetAdapter> host;
    // Declared after the backend and the widgets it refers to, so it is destroyed before them.
    CWidgetWindow window{backend, root};
};

TEST(TooltipTest, ShowsAfterRestingWithTheTextOfThatMoment)
{
    CTipScene s;
    CTooltip tip;
    tip.SetText("Drive");
    ASSERT_TRUE(tip.Create(s.widget));

    s.Input(EBackendInput::kMotion, 20, 20);
    // One millisecond short of the delay, to pin down the lower limit.
    s.backend.GetManualClock().Advance(CWidgetWindow::kTooltipDelayMs - 1);
    s.loop.RunPending();
    EXPECT_EQ(s.window.GetTooltipWindow(), 0u) << "not before the delay";
    EXPECT_EQ(s.RestAt(20, 20), "Drive");
    const auto* record = s.backend.FindWindow(s.window.GetTooltipWindow());
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->params.decorated);
    // The window stands at (400, 300) and the pointer at (20, 20) in it. The tooltip keeps the
    // pointer's x, 400 + 20, and sits 20 pixels below it: 300 + 20 + 20 = 340.
    EXPECT_EQ(record->frame.x, 420) << "below the pointer, on the screen";
    EXPECT_EQ(record->frame.y, 340);

    tip.SetText("Drive (dB)");
    EXPECT_EQ(s.RestAt(22, 20), "Drive") << "a showing tooltip keeps its text while the mouse stays";
    s.Input(EBackendInput::kButtonDown, 22, 20);
    EXPECT_EQ(s.window.GetTooltipWindow(), 0u) << "a press hides it";
    s.Input(EBackendInput::kButtonUp, 22, 20);
    EXPECT_EQ(s.RestAt(25, 20), "Drive (dB)") << "shown again, with the new text";
    // This point lies on the root, outside W and below the host, which ends at y = 110.
    EXPECT_EQ(s.RestAt(200, 150), "") << "moving onto a widget without one hides it";
    EXPECT_EQ(s.backend.GetWindowCount(), 1) << "the tooltip's window is gone";

    tip.Destroy();
    EXPECT_EQ(s.RestAt(20, 20), "") << "detached";
}

TEST(TooltipTest, TypingCancelsATooltipWaitingForTheMouseToRest)
{
    CTipScene s;
    CTooltip tip;
    tip.SetText("Drive");
    ASSERT_TRUE(tip.Create(s.widget));
    s.Input(EBackendInput::kMotion, 20, 20);
    s.backend.GetManualClock().Advance(CWidgetWindow::kTooltipDelayMs - 1);
    Private::SBackendInput key;
    key.kind = EBackendInput::kKeyDown;
    key.window = s.window.GetWindow();
    key.key = 38;
    s.backend.Send(key);
    // Together with the time before the key this is well past the delay, so a wait that was still
    // running would show the tooltip here.
    s.backend.GetManualClock().Advance(CWidgetWindow::kTooltipDelayMs);
    s.loop.RunPending();
    EXPECT_EQ(s.window.GetTooltipWindow(), 0u);
    EXPECT_EQ(s.RestAt(21, 20), "Drive") << "until the mouse rests again";
}

// The tooltip stays attached to its widget while the window is destroyed and created again. The
// rest that began in the old window must not complete in the new one, although the full delay
// passes.
TEST(TooltipTest, AWindowMadeAgainShowsNoTooltipForARestInTheOldOne)
{
    CTipScene s;
    CTooltip tip;
    tip.SetText("Drive");
    ASSERT_TRUE(tip.Create(s.widget));
    s.Input(EBackendInput::kMotion, 20, 20);
    s.window.Destroy();
    ASSERT_TRUE(s.window.Create({400, 300}));
    s.backend.GetManualClock().Advance(CWidgetWindow::kTooltipDelayMs);
    s.loop.RunPending();
    EXPECT_EQ(s.window.GetTooltipWindow(), 0u);
}

TEST(TooltipTest, ALightWidgetsTooltipCoversItsCurrentPlace)
{
    CTipScene s;
    CTooltip tip;
    tip.SetText("Tone");
    ASSERT_TRUE(tip.Create(*s.light));
    // In window coordinates L covers x from 120 to 160 and y from 40 to 60. The point (125, 45) is
    // therefore (5, 5) within L, while x = 165 lies 5 pixels past its right edge.
    EXPECT_EQ(s.RestAt(125, 45), "Tone") << "inside L at (20, 30) in the host at (100, 10)";
    EXPECT_EQ(s.RestAt(165, 45), "") << "beside it, still in the host";

    s.light->Drawer().SetSize({0, 20});
    EXPECT_EQ(s.RestAt(121, 45), "") << "a light widget of no size has none";
    // L now reaches x = 180 in the window, so the point that was beside it before is inside. The
    // tooltip is not attached again: the area is taken from L's current size.
    s.light->Drawer().SetSize({60, 20});
    EXPECT_EQ(s.RestAt(165, 45), "Tone") << "until it grows, then where it grew";
    s.light->Show(false);
    EXPECT_EQ(s.RestAt(125, 45), "") << "a hidden light widget has none";

    CTipLightWidget orphan({0, 0, 10, 10});
    EXPECT_FALSE(tip.Create(orphan)) << "a light widget without a host widget";
    // The failed Create() also ended the earlier attachment to L.
    EXPECT_FALSE(tip.IsAttached());
}

TEST(TooltipTest, AttachingToWindowsAndWidgetsThatGo)
{
    CHeadlessBackend backend;
    Private::CGUIRunLoop loop(&backend.GetClock());
    CWindow window(backend);
    CTooltip tip;
    tip.SetText("Level");
    EXPECT_FALSE(tip.Create(window)) << "a window without content";
    {
        // Lives only in this block, so its destructor runs while the tooltip is still attached to
        // it.
        CWidget content;
        content.SetFrame({0, 0, 50, 50});
        content.CreateAsWindowContent(window);
        EXPECT_TRUE(tip.Create(window));
        EXPECT_TRUE(tip.IsAttached());
    }
    EXPECT_FALSE(tip.IsAttached()) << "the widget went: the tooltip let it go";
}

TEST(TooltipTest, AHostWithAWindowOfItsOwnShowsTheTooltipsOfItsTree)
{
    CHeadlessBackend backend;
    Private::CGUIRunLoop loop{&backend.GetClock()};
    auto* lightRoot = new CTipLightWidget({0, 0, 150, 100});
    auto* light = new CTipLightWidget({20, 30, 40, 20});
    lightRoot->AddChild(*light, true, nullptr);
    // No widget window takes part here: the host has its own window and answers GetTooltipWindow()
    // itself.
    CLightWidgetAdapter host(backend, lightRoot, true);
    ASSERT_TRUE(host.Create({50, 60}));
    CTooltip tip;
    tip.SetText("Tone");
    ASSERT_TRUE(tip.Create(*light));

    auto send = [&](EBackendInput kind, int x, int y) {
        Private::SBackendInput input = TestSupport::MouseInput(host.GetWindow(), kind, x, y,
                                                               kind == EBackendInput::kButtonDown ? std::uint32_t{Private::kBackendButtonLeft} : 0u);
        backend.Send(input);
    };
    // Does the same as CTipScene::RestAt(), but with points in the host's coordinates, where L
    // covers x from 20 to 60 and y from 30 to 50.
    auto restAt = [&](int x, int y) -> std::string {
        send(EBackendInput::kMotion, x, y);
        backend.GetManualClock().Advance(Private::CTooltipPopup::kDelayMs);
        loop.RunPending();
        const auto* record = backend.FindWindow(host.GetTooltipWindow());
        return record != nullptr && record->shown ? record->title : "";
    };
    send(EBackendInput::kMotion, 25, 35);
    backend.GetManualClock().Advance(Private::CTooltipPopup::kDelayMs - 1);
    loop.RunPending();
    EXPECT_EQ(host.GetTooltipWindow(), 0u) << "not before the delay";
    EXPECT_EQ(restAt(25, 35), "Tone");
    const auto* record = backend.FindWindow(host.GetTooltipWindow());
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->params.decorated);
    // The host at (50, 60) plus the pointer at (25, 35) gives x = 75, and 60 + 35 + 20 gives y =
    // 115.
    EXPECT_EQ(record->frame.x, 75) << "below the pointer, on the screen";
    EXPECT_EQ(record->frame.y, 115);
    send(EBackendInput::kMotion, 30, 35);
    EXPECT_NE(host.GetTooltipWindow(), 0u) << "stays while the mouse stays on the light widget";
    send(EBackendInput::kMotion, 100, 35);
    EXPECT_EQ(host.GetTooltipWindow(), 0u) << "moving off it hides it";
    EXPECT_EQ(restAt(100, 35), "") << "nothing to show beside it";
    EXPECT_EQ(restAt(25, 35), "Tone");
    send(EBackendInput::kButtonDown, 25, 35);
    EXPECT_EQ(host.GetTooltipWindow(), 0u) << "a press hides it";
    send(EBackendInput::kButtonUp, 25, 35);
    EXPECT_EQ(restAt(26, 35), "Tone");
    // The tooltip is still showing at this point, so a count of 0 means that both windows were
    // closed.
    host.Destroy();
    EXPECT_EQ(backend.GetWindowCount(), 0) << "the tooltip's window goes with the host's";
}

TEST(TooltipTest, ShowsBelowThePointerOnTheScreenAsAPopupInsideTheScreen)
{
    // The light widget L (20, 30, 40, 20) in a 150 × 100 host: embedded in a host's window that
    // lies elsewhere on a 1920 × 1080 screen, only the display knows where the pointer is. With
    // two monitors, a shorter 1280 × 1024 one on the right, the tooltip stays on the pointer's.
    constexpr std::uintptr_t kHostWindow = 0x7000;
    struct SCase
    {
        const char* name;
        Core::C2DPoint hostAt;
        std::uintptr_t foreignParent;
        Core::C2DPoint foreignOrigin;
        Core::C2DPoint restAt;
        bool below;            // else above the pointer, at the screen's bottom edge
        bool keepsX;           // else shifted left to end at the screen's right edge
        bool twoMonitors = false;
    };
    // The flags follow from the pointer's place on the screen. Near the bottom edge it is at y =
    // 1010 + 45 = 1055, and 20 below that leaves 5 pixels of 1080. At the right edge it is at x =
    // 1860 + 25 = 1885, with 35 pixels left. On the shorter monitor it is at y = 995, which leaves
    // 9 pixels of 1024 though 65 of the full 1080. In the last case x = 1925 is already on the
    // right monitor, so nothing is shifted.
    const SCase cases[] = {
        {"a window of its own", {50, 60}, 0, {}, {25, 35}, true, true},
        {"embedded, the host's window elsewhere", {10, 20}, kHostWindow, {1290, 214}, {25, 35}, true, true},
        {"embedded near the bottom edge", {0, 0}, kHostWindow, {800, 1010}, {25, 45}, false, true},
        {"embedded at the right edge", {0, 0}, kHostWindow, {1860, 300}, {25, 35}, true, false},
        {"two monitors, at the left one's inner edge", {0, 0}, kHostWindow, {1860, 300}, {25, 35}, true, false, true},
        {"two monitors, at the bottom of the shorter one", {0, 0}, kHostWindow, {2500, 960}, {25, 35}, false, true, true},
        {"two monitors, just inside the right one", {0, 0}, kHostWindow, {1900, 300}, {25, 35}, true, true, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CHeadlessBackend backend;
        // For a window of its own the case gives the origin (0, 0) and no foreign parent, so this
        // has no part in its position.
        backend.SetForeignOrigin(kHostWindow, c.foreignOrigin.x, c.foreignOrigin.y);
        const Private::SBackendRect left{0, 0, 1920, 1080};
        const Private::SBackendRect right{1920, 0, 1280, 1024};
        if (c.twoMonitors)
        {
            // The bounds span both monitors, 1920 + 1280 wide and as tall as the taller one. The
            // strip below y = 1024 on the right is inside these bounds but on neither monitor.
            backend.SetScreenBounds({0, 0, 3200, 1080});
            backend.SetMonitors({left, right});
        }
        Private::CGUIRunLoop loop{&backend.GetClock()};
        auto* lightRoot = new CTipLightWidget({0, 0, 150, 100});
        auto* light = new CTipLightWidget({20, 30, 40, 20});
        lightRoot->AddChild(*light, true, nullptr);
        CLightWidgetAdapter host(backend, lightRoot, true);
        ASSERT_TRUE(host.Create(c.hostAt, c.foreignParent));
        CTooltip tip;
        tip.SetText("Drive: 5.5");
        ASSERT_TRUE(tip.Create(*light));
        backend.Send(TestSupport::MouseInput(host.GetWindow(), EBackendInput::kMotion, c.restAt.x, c.restAt.y, 0u));
        backend.GetManualClock().Advance(Private::CTooltipPopup::kDelayMs);
        loop.RunPending();
        const auto* record = backend.FindWindow(host.GetTooltipWindow());
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(record->shown);
        EXPECT_EQ(record->params.type, 3) << "a pop-up: no frame, never focused";
        // Even when the host is embedded, the tooltip is not placed inside the foreign window, and
        // its frame is in screen coordinates.
        EXPECT_EQ(record->params.foreignParent, 0u);
        EXPECT_NE(backend.GetFocusedWindow(), host.GetTooltipWindow());
        // Three offsets add up to the screen position: the foreign window's origin, the host's
        // place in it and the pointer's place in the host. In the second case x is 1290 + 10 + 25
        // = 1325.
        const int pointerX = c.foreignOrigin.x + c.hostAt.x + c.restAt.x;
        const int pointerY = c.foreignOrigin.y + c.hostAt.y + c.restAt.y;
        // The pointer picks the monitor, not the host's origin. With a single screen the pointer
        // is left of 1920 in all cases, so this gives the full 1920 × 1080 area.
        const Private::SBackendRect& monitor = pointerX < right.x ? left : right;
        if (c.keepsX)
        {
            EXPECT_EQ(record->frame.x, pointerX);
        }
        else
        {
            // The shifted tooltip ends exactly at the edge of the pointer's monitor, whatever
            // width its text needs.
            EXPECT_EQ(record->frame.x + record->frame.width, monitor.x + monitor.width);
        }
        if (c.below)
        {
            EXPECT_EQ(record->frame.y, pointerY + 20);
        }
        else
        {
            EXPECT_LT(record->frame.y + record->frame.height, pointerY) << "above the pointer";
        }
        // Checked in all cases, with or without a shift: the tooltip must not pass the bottom or
        // the left edge of the pointer's monitor.
        EXPECT_LE(record->frame.y + record->frame.height, monitor.y + monitor.height);
        EXPECT_GE(record->frame.x, monitor.x);
    }
}

} // namespace
} // namespace Velmor::GUI::Widgets
