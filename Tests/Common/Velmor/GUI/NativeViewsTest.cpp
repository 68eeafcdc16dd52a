/*
 * Checks helper functions that treat a native window as a view and use the widget bound to it, if
 * there is one, before they ask the backend. The scene therefore mixes windows with and without
 * widgets, and the tests make the two disagree to see which one counts. Covered are positions,
 * visibility and a change of parent.
 */
#include "Velmor/GUI/NativeViews.h"

#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/GUI/CWidgetAdapter.h"
#include "Velmor/GUI/CWidgetWindow.h"

#include <gtest/gtest.h>

namespace Velmor::GUI
{
namespace
{

using Platform::HeadlessGUI::CHeadlessBackend;

/** A widget window at (100, 50) with root R; in it X (no widget) at (10, 20) and Y, which has an
    adapter; a top-level T (no widget, hidden) at (300, 300); a second widget window with root R2. */
struct CViewScene
{
    // The roots get their sizes before their windows are created. X and Y are made the same way,
    // and only the adapter on Y binds it to a widget.
    CViewScene()
    {
        root.SetFrame({0, 0, 200, 100});
        root2.SetFrame({0, 0, 50, 50});
        window.Create({100, 50});
        window2.Create({0, 0});
        x = Make({10, 20, 40, 30}, window.GetWindow(), true);
        y = Make({60, 5, 10, 10}, window.GetWindow(), true);
        t = Make({300, 300, 50, 50}, 0, false);
        yAdapter = std::make_unique<CWidgetAdapter>(backend, y);
    }
    // A parent of 0 makes a top-level window; otherwise the frame is relative to the parent.
    Private::BackendWindow Make(Private::SBackendRect frame, Private::BackendWindow parent, bool shown)
    {
        Private::SBackendWindowParams params;
        params.parent = parent;
        params.frame = frame;
        const Private::BackendWindow made = backend.CreateWindow(params);
        backend.ShowWindow(made, shown);
        return made;
    }
    CHeadlessBackend backend;
    CWidget root;
    CWidget root2;
    // Declared after the backend and the roots it refers to, so that it is destroyed before them.
    CWidgetWindow window{backend, root};
    CWidgetWindow window2{backend, root2};
    Private::BackendWindow x = 0;
    Private::BackendWindow y = 0;
    Private::BackendWindow t = 0;
    std::unique_ptr<CWidgetAdapter> yAdapter;
};

TEST(NativeViewsTest, PositionsPreferTheBoundWidget)
{
    CViewScene s;
    struct SCase
    {
        const char* name;
        Private::BackendWindow view;
        Core::C2DPoint screenOfCorner; // where the view's (0, 0) lies on the screen
        Core::C2DPoint position;
    };
    // X lies at (10, 20) in a window at (100, 50), so its corner is at (110, 70) on the screen. An
    // unknown window counts as lying at (0, 0), which leaves points unchanged.
    const SCase cases[] = {
        {"window without widget, in another", s.x, {110, 70}, {10, 20}},
        {"top-level without widget", s.t, {300, 300}, {300, 300}},
        {"window whose root is bound: the root's position", s.window.GetWindow(), {100, 50}, {0, 0}},
        {"unknown window", 9999, {0, 0}, {0, 0}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Core::C2DPoint point(5, 7);
        // The point is converted in place: for X, (5, 7) becomes (115, 77), and the call after it
        // must bring back (5, 7).
        GUIUtils::NativeViewToScreenPosition(s.backend, c.view, point);
        EXPECT_EQ(point, Core::C2DPoint(c.screenOfCorner.x + 5, c.screenOfCorner.y + 7));
        GUIUtils::ScreenToNativeViewPosition(s.backend, c.view, point);
        EXPECT_EQ(point, Core::C2DPoint(5, 7)) << "the conversions undo each other";
        EXPECT_EQ(GUIUtils::GetNativeViewPosition(s.backend, c.view), c.position);
    }
}

TEST(NativeViewsTest, VisibilityPrefersTheBoundWidget)
{
    CViewScene s;
    EXPECT_TRUE(GUIUtils::IsNativeViewVisible(s.backend, s.x));
    EXPECT_FALSE(GUIUtils::IsNativeViewVisible(s.backend, s.t));
    EXPECT_FALSE(GUIUtils::IsNativeViewVisible(s.backend, 0));
    s.backend.ShowWindow(s.x, false);
    EXPECT_FALSE(GUIUtils::IsNativeViewVisible(s.backend, s.x));

    const Private::BackendWindow w = s.window.GetWindow();
    // Hides the window but not the root, then does the reverse below, so each check can pass only
    // if the root's flag decides.
    s.backend.ShowWindow(w, false);
    EXPECT_TRUE(GUIUtils::IsNativeViewVisible(s.backend, w)) << "the root's shown flag, not the window's";
    s.root.Show(false);
    s.backend.ShowWindow(w, true);
    EXPECT_FALSE(GUIUtils::IsNativeViewVisible(s.backend, w));
}

TEST(NativeViewsTest, ReparentingGoesThroughWidgetsElseTheBackend)
{
    CViewScene s;
    // Both bound: the widgets are joined, the windows stay.
    EXPECT_TRUE(GUIUtils::SetNativeViewParent(s.backend, s.y, s.window2.GetWindow()));
    EXPECT_EQ(s.yAdapter->GetParent(), &s.root2);
    // Y's widget now belongs to the second root, while its native window still sits in the first
    // window.
    EXPECT_EQ(s.backend.GetParentWindow(s.y), s.window.GetWindow());
    // Y is already under the second root, so putting that root under Y would close a circle.
    EXPECT_FALSE(GUIUtils::SetNativeViewParent(s.backend, s.window2.GetWindow(), s.y)) << "no cycle of widgets";

    // Otherwise the backend moves the window, keeping its origin in the new parent.
    EXPECT_TRUE(GUIUtils::SetNativeViewParent(s.backend, s.x, s.t));
    EXPECT_EQ(s.backend.GetParentWindow(s.x), s.t);
    Core::C2DPoint corner(0, 0);
    GUIUtils::NativeViewToScreenPosition(s.backend, s.x, corner);
    // X keeps its (10, 20), now counted from T at (300, 300).
    EXPECT_EQ(corner, Core::C2DPoint(310, 320));

    struct SCase
    {
        const char* name;
        Private::BackendWindow view;
        Private::BackendWindow parent;
    };
    // X lies in T by now, which makes the last case a circle of windows. Each refusal must leave
    // the parents as they were, as the checks after the loop confirm.
    const SCase refused[] = {
        {"no view", 0, s.t},
        {"no parent", s.x, 0},
        {"unknown parent", s.x, 9999},
        {"into itself", s.x, s.x},
        {"into a window inside it", s.t, s.x},
    };
    for (const SCase& c : refused)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(GUIUtils::SetNativeViewParent(s.backend, c.view, c.parent));
    }
    EXPECT_EQ(s.backend.GetParentWindow(s.x), s.t) << "nothing moved";
    EXPECT_EQ(s.backend.GetParentWindow(s.t), 0u);
}

} // namespace
} // namespace Velmor::GUI
