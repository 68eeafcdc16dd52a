/*
 * Checks tab selection and page layout, and the scrolling, clamping and content ownership of a
 * scrollable pane. Layout rules are tested on bare widgets; clicks, keys and the wheel go through
 * CSingleWidgetWindow, which makes one widget the content of a headless window. CScrolledDocument
 * supplies a document larger than its pane, so expected positions follow from the two sizes. Keys
 * are sent after the widget has been given the focus.
 */
#include "Velmor/Views/Widgets/CScrollablePane.h"
#include "Velmor/Views/Widgets/CTabWidget.h"

#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/GUI/CWindow.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/Views/Widgets/ControlPainter.h"

#include "Common/Velmor/GUI/WindowInputTestSupport.h"

#include <gtest/gtest.h>

namespace Velmor::GUI::Widgets
{
namespace
{

/** A window whose content is the one widget under test, driven by backend input. */
struct CSingleWidgetWindow
{
    // The widget stays the caller's and has to outlive this window, so the tests declare it first.
    explicit CSingleWidgetWindow(GUI::CWidget& widget)
    {
        widget.CreateAsWindowContent(window);
        EXPECT_TRUE(window.Create());
    }
    void Send(Private::EBackendInput kind, Core::C2DPoint at, std::uint32_t buttons = 0, int key = 38,
              double wheel = 0.0)
    {
        input.Send(kind, at, buttons, key, wheel);
    }
    void Click(Core::C2DPoint at) { input.Click(at); }
    void Key(int key) { input.Key(key); }

    // Each member is built from those above it: the loop from the backend's clock, the window from
    // the backend, the driver from both backend and window.
    Platform::HeadlessGUI::CHeadlessBackend backend;
    Private::CGUIRunLoop loop{&backend.GetClock()};
    GUI::CWindow window{backend};
    GUI::TestWidgets::CWindowInputDriver input{backend, window};
};

// Lets a click land inside a tab whatever its width turns out to be.
Core::C2DPoint Centre(const Core::C2DRectangle& rect)
{
    return {rect.GetX() + rect.GetWidth() / 2, rect.GetY() + rect.GetHeight() / 2};
}

TEST(TabWidgetTest, TabsPagesAndSelection)
{
    CTabWidget tabs;
    EXPECT_EQ(tabs.GetSize(), Core::C2DSize(200, 200));
    EXPECT_EQ(tabs.GetSelectedTab(), -1);
    GUI::CWidget amp;
    GUI::CWidget cabinet;
    GUI::CWidget effects;
    tabs.AddTab(amp, "Amp");
    EXPECT_EQ(tabs.GetSelectedTab(), 0) << "the first tab is selected";
    tabs.AddTab(cabinet, "Cabinet");
    tabs.AddTab(effects, "Effects");
    EXPECT_EQ(tabs.GetSelectedTab(), 0);
    EXPECT_TRUE(amp.IsShown());
    EXPECT_FALSE(cabinet.IsShown());
    EXPECT_EQ(amp.GetParent(), &tabs);
    // Adding a tab makes the widget the page's parent and fits the selected page into the area
    // below the tab row.
    EXPECT_EQ(amp.GetFrame(), tabs.GetPageRect());
    EXPECT_EQ(tabs.GetPageRect().GetY(), ControlPainter::kTabHeight);

    tabs.SelectTab(2);
    EXPECT_EQ(tabs.GetSelectedTab(), 2);
    EXPECT_TRUE(effects.IsShown());
    EXPECT_FALSE(amp.IsShown());
    // An index without a tab is only stored.
    tabs.SelectTab(3);
    EXPECT_EQ(tabs.GetSelectedTab(), 2);
    EXPECT_TRUE(effects.IsShown());
    // The selected page follows the view's size.
    tabs.SetSize({300, 120});
    EXPECT_EQ(effects.GetFrame(), tabs.GetPageRect());
    // The page is 2 narrower than the view, 300 - 2 = 298, and its height loses the tab row and 1
    // more.
    EXPECT_EQ(effects.GetSize(), Core::C2DSize(298, 120 - ControlPainter::kTabHeight - 1));

    // Pages are only detached, not deleted; they are local variables of this test.
    tabs.RemoveAllTabs();
    EXPECT_EQ(tabs.GetTabCount(), 0);
    EXPECT_EQ(amp.GetParent(), nullptr);
    EXPECT_EQ(tabs.GetSelectedTab(), 3) << "no item selected: the stored index";
    // Index 3, stored earlier, does not carry over: the first tab added to the emptied widget is
    // selected as 0.
    tabs.AddTab(cabinet, "Cabinet");
    EXPECT_EQ(tabs.GetSelectedTab(), 0);
}

TEST(TabWidgetTest, AClickOnATabOrTheArrowsSelect)
{
    CTabWidget tabs;
    GUI::CWidget a;
    GUI::CWidget b;
    CSingleWidgetWindow w(tabs);
    tabs.AddTab(a, "Amp");
    tabs.AddTab(b, "Cabinet");
    const Core::C2DRectangle second = tabs.GetTabRect(1);
    EXPECT_GT(second.GetX(), tabs.GetTabRect(0).GetX() + tabs.GetTabRect(0).GetWidth());
    w.Click(Centre(second));
    EXPECT_EQ(tabs.GetSelectedTab(), 1);
    // Below the tabs, on the page: nothing changes.
    w.Click({5, 150});
    EXPECT_EQ(tabs.GetSelectedTab(), 1);
    ASSERT_TRUE(tabs.Focus());
    w.Key(Keys::kVirtualKeyArrowLeft);
    EXPECT_EQ(tabs.GetSelectedTab(), 0);
    // The selection stops at the first tab and does not wrap round to the last.
    w.Key(Keys::kVirtualKeyArrowLeft);
    EXPECT_EQ(tabs.GetSelectedTab(), 0);
    w.Key(Keys::kVirtualKeyArrowRight);
    EXPECT_EQ(tabs.GetSelectedTab(), 1);
}

/** A document of 400 × 600 in a pane of 200 × 150 with a vertical scroller. */
struct CScrolledDocument
{
    CScrolledDocument()
    {
        pane.SetSize({200, 150});
        document->SetSize({400, 600});
        // With true the pane takes ownership, so nothing here deletes the document.
        pane.SetContent(document, true);
        pane.SetHasVerticalScroller(true);
    }
    CScrollablePane pane;
    GUI::CWidget* document = new GUI::CWidget();
};

TEST(ScrollablePaneTest, BarsAndTheDocumentsPlace)
{
    CScrolledDocument s;
    EXPECT_TRUE(s.pane.IsVerticalBarShown());
    EXPECT_FALSE(s.pane.IsHorizontalBarShown()) << "no horizontal scroller asked for";
    EXPECT_EQ(s.pane.GetClipRect(), Core::C2DRectangle(0, 0, 200 - ControlPainter::kScrollBarWidth, 150));
    s.pane.ScrollTo({0, 100});
    // The document moves against the scroll position: scrolling down by 100 puts it at -100.
    EXPECT_EQ(s.document->GetPosition(), Core::C2DPoint(0, -100));
    // Kept inside the document (across too: a scroller is only the bar).
    s.pane.ScrollTo({5000, 5000});
    // The furthest position is document size less visible size: 600 - 150 = 450 down, and 400 -
    // 186 across, where 186 is the pane's 200 without the vertical bar. The literal 186 has to
    // change along with kScrollBarWidth.
    EXPECT_EQ(s.pane.GetScrollPosition(), Core::C2DPoint(400 - 186, 450));
    s.pane.ScrollTo({0, -7});
    EXPECT_EQ(s.pane.GetScrollPosition(), Core::C2DPoint(0, 0));
    // Both scrollers: the bar across takes room, and the view fits back when the document shrinks.
    s.pane.SetHasHorizontalScroller(true);
    EXPECT_TRUE(s.pane.IsHorizontalBarShown());
    EXPECT_EQ(s.pane.GetClipRect().GetHeight(), 150 - ControlPainter::kScrollBarWidth);
    // Scrolling to the far end first gives the shrinking document a position to correct. At 100 ×
    // 100 it fits into 200 × 150, so the position returns to 0 and both bars go, with no further
    // ScrollTo.
    s.pane.ScrollTo({1000, 1000});
    s.document->SetSize({100, 100});
    EXPECT_EQ(s.pane.GetScrollPosition(), Core::C2DPoint(0, 0));
    EXPECT_FALSE(s.pane.IsVerticalBarShown());
    EXPECT_FALSE(s.pane.IsHorizontalBarShown());
}

TEST(ScrollablePaneTest, WheelKeysTrackAndThumb)
{
    CScrolledDocument s;
    CSingleWidgetWindow w(s.pane);
    // The window's content takes the window's size: keep the pane's.
    s.pane.SetSize({200, 150});
    // The distance of one wheel step as long as no line height has been set.
    const int line = CScrollablePane::kWheelLines * CScrollablePane::kMinLine;
    w.Send(Private::EBackendInput::kMotion, {50, 50});
    w.Send(Private::EBackendInput::kWheel, {50, 50}, 0, 38, -1.0);
    EXPECT_EQ(s.pane.GetScrollPosition(), Core::C2DPoint(0, line)) << "a step down";
    // With lines of 20 a wheel step covers 60, so two steps down add 120 and one step up takes 60
    // back.
    s.pane.SetVerticalLineScroll(20);
    w.Send(Private::EBackendInput::kWheel, {50, 50}, 0, 38, -2.0);
    EXPECT_EQ(s.pane.GetScrollPosition(), Core::C2DPoint(0, line + 120));
    w.Send(Private::EBackendInput::kWheel, {50, 50}, 0, 38, 1.0);
    EXPECT_EQ(s.pane.GetScrollPosition(), Core::C2DPoint(0, line + 60));
    s.pane.ScrollTo({0, 0});

    ASSERT_TRUE(s.pane.Focus());
    w.Key(Keys::kVirtualKeyArrowDown);
    EXPECT_EQ(s.pane.GetScrollPosition().y, 20);
    w.Key(Keys::kVirtualKeyPgDn);
    // A page is the visible height: 20 + 150 = 170.
    EXPECT_EQ(s.pane.GetScrollPosition().y, 170);

    // A press on the track below the thumb pages down; dragging the thumb to the end shows the end.
    s.pane.ScrollTo({0, 0});
    const int barX = 200 - ControlPainter::kScrollBarWidth / 2;
    w.Click({barX, 140});
    EXPECT_EQ(s.pane.GetScrollPosition().y, 150);
    s.pane.ScrollTo({0, 0});
    // The drag needs the whole sequence: a press on the thumb near the top, a motion with the
    // button still held, then the release. It ends at the largest position, 600 - 150 = 450.
    w.Send(Private::EBackendInput::kMotion, {barX, 5});
    w.Send(Private::EBackendInput::kButtonDown, {barX, 5}, 1);
    w.Send(Private::EBackendInput::kMotion, {barX, 145}, 1);
    w.Send(Private::EBackendInput::kButtonUp, {barX, 145});
    EXPECT_EQ(s.pane.GetScrollPosition().y, 450);
}

TEST(ScrollablePaneTest, OnlyOwnedContentIsReleased)
{
    bool firstGone = false;
    // Reports its own destruction through a flag that belongs to the test, so the flag can be read
    // after the widget is gone.
    struct CTracked final : GUI::CWidget
    {
        explicit CTracked(bool& gone) : mGone(gone) {}
        ~CTracked() override { mGone = true; }
        bool& mGone;
    };
    CScrollablePane pane;
    pane.SetContent(new CTracked(firstGone), true);
    bool secondGone = false;
    CTracked second(secondGone);
    // Replacing the content deletes the first widget, which the pane owned. The second is a local
    // variable, so it is passed with false; the pane deleting it would destroy it twice.
    pane.SetContent(&second, false);
    EXPECT_TRUE(firstGone);
    EXPECT_EQ(second.GetParent() != nullptr, true);
    // Taking the content out clears its parent without deleting it. second is declared after pane
    // and is destroyed first, by then already detached.
    pane.SetContent(nullptr, false);
    EXPECT_FALSE(secondGone);
    EXPECT_EQ(second.GetParent(), nullptr);
}

} // namespace
} // namespace Velmor::GUI::Widgets
