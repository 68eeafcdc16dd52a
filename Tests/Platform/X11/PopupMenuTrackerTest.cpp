/*
 * Drives popup menus on a real X server with keys and clicks sent from a second connection.
 * PopupAndRun returns only with the menu's answer, so a timer command does the user's part: it
 * waits until the tracker has a window, then acts or measures. The tests cover the answers, the
 * menu's place and width, the tooltip of a shortened item, and two editors that share one
 * connection. Each test sets its local tracker through a static call and takes it back before it
 * ends.
 */
#include "X11TestDisplay.h"

#include "Common/Velmor/GUI/LightWidgetTestSupport.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/Views/Widgets/CPopupMenuTracker.h"
#include "Velmor/Views/Widgets/ControlPainter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace Velmor::Platform::X11
{
namespace
{

using namespace Testing;
using GUI::Widgets::CPopupMenuTracker;

// The answer is the index of the chosen item, or -1 when the menu itself had no choice made in it.
// A choice in the submenu also answers -1 here and is reported to the submenu's own listener,
// which is why that one is counted separately.
TEST(X11MenuTrackerTest, PopUpMenusAnswerRealKeysAndClicks)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    GUI::Private::CGUIRunLoop loop;
    CX11Backend backend;
    ASSERT_TRUE(backend.Connect());
    CPopupMenuTracker tracker(backend);
    GUI::CMenuBase::SetTracker(&tracker);
    // Real input comes from another client, as from the user.
    xcb_connection_t* user = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(user), 0);
    // Parks the pointer far from the menus, which open at (100, 80), so that it doesn't mark an
    // item by lying over it.
    FakeMotion(user, 1000, 900);

    int two = 0;
    GUI::CPopupMenu menu;
    menu.AddTextItem("Cut", "");
    menu.AddTextItem("Copy", "");
    menu.AddSeparator();
    auto* recent = new GUI::CMenu("Recent");
    recent->AddTextItem("One", "");
    recent->AddTextItem("Two", "");
    CFunctionCommand countTwo([&two] { ++two; });
    recent->GetItemSelectedEvent().AddListener(countTwo);
    menu.AddSubMenu(recent, true);

    const auto key = [&](std::uint32_t keysym) { TypeKey(user, keysym); };
    struct CCase
    {
        const char* name;
        std::function<void()> act;
        std::int32_t answer;
        std::function<void()> then; // once a submenu's window shows, when set
    };
    const std::vector<CCase> cases = {
        {"down, down, return", [&] { key(XKB_KEY_Down); key(XKB_KEY_Down); key(XKB_KEY_Return); }, 1, nullptr},
        {"escape", [&] { key(XKB_KEY_Escape); }, -1, nullptr},
        {"a click on the first item",
         [&] {
             // The menu opens at (100, 80). The point is 20 pixels in from its left edge and 10
             // pixels into the first item, which starts 4 below the top.
             FakeMotion(user, 100 + 20, 80 + 4 + 10);
             FakeButton(user, true, 1);
             FakeButton(user, false, 1);
         },
         0, nullptr},
        {"a click outside", [&] { FakeMotion(user, 900, 700); FakeButton(user, true, 1); FakeButton(user, false, 1); }, -1,
         nullptr},
        {"into the submenu, its second item",
         [&] {
             // With nothing marked, Up goes to the last entry, which is the submenu, and Right
             // opens it. In the next case the first Escape closes the submenu and the second the
             // menu.
             key(XKB_KEY_Up);
             key(XKB_KEY_Right);
         },
         -1, [&] { key(XKB_KEY_Down); key(XKB_KEY_Return); }},
        {"into the submenu and back out", [&] { key(XKB_KEY_Up); key(XKB_KEY_Right); }, -1,
         [&] { key(XKB_KEY_Escape); key(XKB_KEY_Escape); }},
    };
    for (const CCase& test : cases)
    {
        int mostWindows = 0;
        bool acted = false;
        bool followed = false;
        // Act once the menu is up, and again once its submenu shows.
        CFunctionCommand step([&] {
            // Sampled on each tick, because after the call returns the windows are gone and their
            // greatest number could no longer be read.
            mostWindows = std::max(mostWindows, static_cast<int>(tracker.GetWindows().size()));
            if (!acted && !tracker.GetWindows().empty())
            {
                // Set before acting, so that the following ticks go on to wait for the submenu and
                // don't send the first input again.
                acted = true;
                test.act();
            }
            else if (acted && !followed && test.then && tracker.GetWindows().size() == 2)
            {
                followed = true;
                test.then();
            }
        });
        const int timer = loop.AddTimer(20, &step);
        EXPECT_EQ(PopupAndRun(loop, backend, menu, 0, 100, 80), test.answer) << test.name;
        loop.RemoveTimer(timer);
        EXPECT_TRUE(acted) << test.name;
        // A case with a second part must have had the menu and its submenu up together; the others
        // must never have opened a second window.
        EXPECT_EQ(mostWindows, test.then ? 2 : 1) << test.name;
        EXPECT_TRUE(tracker.GetWindows().empty()) << test.name;
    }
    EXPECT_EQ(two, 1); // the submenu's own choice
    GUI::CMenuBase::SetTracker(nullptr);
    xcb_disconnect(user);
}

// The owner lies at (100, 50) and the menu is asked for at (20, 30) of it, so its window must show
// at (120, 80). The frame is read while the menu is up, then Escape ends it.
TEST(X11MenuTrackerTest, APointOfTheOwnerWindowIsTakenToTheScreen)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    GUI::Private::CGUIRunLoop loop;
    CX11Backend backend;
    CPopupMenuTracker tracker(backend);
    GUI::CMenuBase::SetTracker(&tracker);
    GUI::Private::SBackendWindowParams params;
    params.frame = {100, 50, 200, 100};
    const BackendWindow owner = backend.CreateWindow(params);
    ASSERT_NE(owner, 0u);
    backend.ShowWindow(owner, true);
    xcb_connection_t* user = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(user), 0);
    GUI::CPopupMenu menu;
    menu.AddTextItem("Cut", "");
    SBackendRect shown;
    bool looked = false;
    CFunctionCommand look([&] {
        if (!looked && !tracker.GetWindows().empty())
        {
            looked = true;
            shown = backend.GetWindowFrame(tracker.GetWindows().front());
            TypeKey(user, XKB_KEY_Escape);
        }
    });
    const int timer = loop.AddTimer(20, &look);
    EXPECT_EQ(PopupAndRun(loop, backend, menu, owner, 20, 30), -1);
    loop.RemoveTimer(timer);
    EXPECT_EQ(shown.x, 120);
    EXPECT_EQ(shown.y, 80);
    GUI::CMenuBase::SetTracker(nullptr);
    xcb_disconnect(user);
}

// On the server: a menu with a long preset name is as wide as that name; one wider than the
// screen fills its width, elided, and the pointer on the item shows it whole.
TEST(X11MenuTrackerTest, ALongItemWidensTheMenuAndAnElidedOneShowsItsTitle)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    GUI::Private::CGUIRunLoop loop;
    CX11Backend backend;
    ASSERT_TRUE(backend.Connect());
    CPopupMenuTracker tracker(backend);
    GUI::CMenuBase::SetTracker(&tracker);
    xcb_connection_t* user = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(user), 0);
    const SBackendRect monitor = backend.GetMonitorBounds(10, 10);
    std::string huge = "Lo-fi and Bitcrush/";
    // The start has 19 characters and each round adds 24, so 16 rounds reach 403, and the ending
    // makes 413. The distinct ending lets the comparison with the tooltip show that the tail isn't
    // cut off.
    while (huge.size() < 400)
        huge += "A Very Long Preset Name ";
    huge += "At The End";
    struct CCase
    {
        const char* name;
        std::string item;
        bool elided;
        const char* screenshot;
    };
    const CCase cases[] = {
        {"a long preset name", "Closed Back 4x12 My Crunch (Tight Low End, Scooped Mids)", false, "menu-wide"},
        {"wider than the screen", huge, true, "menu-elided"},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        GUI::CPopupMenu menu;
        menu.AddTextItem("Load...", "");
        menu.AddTextItem(c.item.c_str(), "");
        SBackendRect shown;
        int step = 0;
        std::string tooltip;
        CFunctionCommand look([&] {
            if (tracker.GetWindows().empty())
                return;
            // One step per tick: the first notes the menu's frame and moves the pointer, the
            // second reads the result. The tick between them gives the loop time to handle the
            // motion and show the tooltip.
            if (step == 0)
            {
                shown = backend.GetWindowFrame(tracker.GetWindows().front());
                // The middle of the second item: 4 above the first one, 22 for "Load...", then
                // half of the next 22.
                FakeMotion(user, shown.x + 60, shown.y + 4 + 22 + 11);
            }
            else if (step == 1)
            {
                tooltip = tracker.GetTooltipText();
                const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(user)).data->root;
                // Taken before Escape, while the menu and a tooltip are still on the screen. The
                // height is cut to the monitor, as an image can't reach past the root window.
                WriteScreenshot(user, root, monitor.width, std::min(monitor.height, shown.y + 120), c.screenshot);
                TypeKey(user, XKB_KEY_Escape);
            }
            ++step;
        });
        const int timer = loop.AddTimer(60, &look);
        EXPECT_EQ(PopupAndRun(loop, backend, menu, 0, 0, 100), -1);
        loop.RemoveTimer(timer);
        // Asked of the painter, so the expected width comes from measuring this menu and not from
        // a number fixed in the test.
        const int needed = GUI::Widgets::ControlPainter::GetMenuWidth(menu, 0, 1 << 20);
        EXPECT_EQ(shown.width, c.elided ? monitor.width : needed);
        EXPECT_GT(shown.width, CPopupMenuTracker::kMenuWidth);
        EXPECT_EQ(tooltip, c.elided ? c.item : "");
        EXPECT_EQ(backend.GetWindowCount(), 0);
    }
    GUI::CMenuBase::SetTracker(nullptr);
    xcb_disconnect(user);
}

/** An editor as a plug-in instance shows it: a light-widget host in a window of its own, its one
    widget filling it. */
struct CEditor
{
    CEditor(CX11Backend& backend, const char* name)
    {
        auto* root = new GUI::TestWidgets::CColorWidget(name, &log, {0, 0, 100, 80}, 40, 160, 90);
        host = std::make_unique<GUI::CLightWidgetAdapter>(backend, root, true);
    }
    // Looks for a part of an entry, so "key" matches an entry about a key whatever else the entry
    // says.
    bool Heard(const char* what) const
    {
        for (const std::string& entry : log)
            if (entry.find(what) != std::string::npos)
                return true;
        return false;
    }
    // The widget is given this vector's address, so a CEditor must stay where it was built.
    // Declared before host, the log also outlives the adapter.
    std::vector<std::string> log;
    std::unique_ptr<GUI::CLightWidgetAdapter> host;
};

// Both editors hang on one backend, so events have to be sorted by window. The same clicks run
// before and after a menu of the first editor, to show that the menu's hold on keyboard and mouse
// ends with it.
TEST(X11MenuTrackerTest, TwoEditorsOnOneConnectionHearOnlyTheirOwnInputAlsoAroundTheMenuOfOne)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    GUI::Private::CGUIRunLoop loop;
    CX11Backend backend;
    ASSERT_TRUE(backend.Connect());
    CPopupMenuTracker tracker(backend);
    GUI::CMenuBase::SetTracker(&tracker);
    xcb_connection_t* user = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(user), 0);
    FakeMotion(user, 1000, 900);
    CEditor first(backend, "first");
    CEditor second(backend, "second");
    ASSERT_TRUE(first.host->Create({0, 0}));
    ASSERT_TRUE(second.host->Create({300, 0}));
    ASSERT_TRUE(PumpUntil(backend, [&] {
        return IsViewable(user, static_cast<xcb_window_t>(first.host->GetWindow())) &&
               IsViewable(user, static_cast<xcb_window_t>(second.host->GetWindow()));
    }));

    // A click in each editor reaches that editor alone (the screen and its windows' coordinates
    // differ by the second's 300); at another x each time, so that no two clicks pair up.
    const auto clickEach = [&](const char* when, int x) {
        struct CClick
        {
            CEditor& editor;
            CEditor& other;
            int x;
        };
        // The second editor starts at x 300, so the same inner point x 20 is 320 on the screen.
        for (const CClick& click : {CClick{first, second, x}, CClick{second, first, 300 + x}})
        {
            FakeMotion(user, click.x, 30);
            // Lets the pointer's arrival be handled before the logs are cleared, so that they hold
            // what the click itself causes.
            PumpUntil(backend, [] { return false; }, 30);
            first.log.clear();
            second.log.clear();
            FakeButton(user, true, 1);
            FakeButton(user, false, 1);
            EXPECT_TRUE(PumpUntil(backend, [&] { return click.editor.Heard("lclick"); })) << when;
            EXPECT_FALSE(click.other.Heard("ldown") || click.other.Heard("lup")) << when;
        }
        FakeMotion(user, 1000, 900);
        PumpUntil(backend, [] { return false; }, 30);
    };
    clickEach("before the menu", 20);

    // Keys a host hands over from its own key calls reach the editor of that window alone; those
    // for a window nobody shows go back to the host.
    first.log.clear();
    second.log.clear();
    EXPECT_TRUE(backend.HandleHostKey(second.host->GetWindow(), true, u'x', 0, 0));
    EXPECT_TRUE(second.Heard("key") && !first.Heard("key"));
    GUI::Private::SBackendWindowParams params;
    params.frame = {600, 0, 40, 40};
    const BackendWindow bare = backend.CreateWindow(params);
    ASSERT_NE(bare, 0u);
    // This window was made directly on the backend, with no editor behind it, so nothing can use
    // the key.
    EXPECT_FALSE(backend.HandleHostKey(bare, true, u'x', 0, 0));
    backend.DestroyWindow(bare);

    // The first editor's menu has the keyboard and the mouse while it runs; neither editor hears
    // the keys chosen with, nor the pointer moved over the second one.
    GUI::CPopupMenu menu;
    menu.AddTextItem("Cut", "");
    menu.AddTextItem("Copy", "");
    bool acted = false;
    CFunctionCommand act([&] {
        if (acted || tracker.GetWindows().empty())
            return;
        acted = true;
        first.log.clear();
        second.log.clear();
        // Lies over the second editor, which covers x 300 to 400 and y 0 to 80, so a hover would
        // be logged if the menu let the motion through.
        FakeMotion(user, 340, 30);
        TypeKey(user, XKB_KEY_Down);
        TypeKey(user, XKB_KEY_Down);
        TypeKey(user, XKB_KEY_Return);
    });
    const int timer = loop.AddTimer(20, &act);
    EXPECT_EQ(PopupAndRun(loop, backend, menu, first.host->GetWindow(), 10, 10), 1);
    loop.RemoveTimer(timer);
    EXPECT_TRUE(acted);
    // The logs were cleared when the menu was already up, so they show what got through during the
    // menu. The two Downs and Return must have gone to the menu alone, which answered 1.
    EXPECT_FALSE(first.Heard("key") || second.Heard("key"));
    EXPECT_FALSE(first.Heard("hover") || second.Heard("hover"));
    FakeMotion(user, 1000, 900);
    PumpUntil(backend, [] { return false; }, 30);

    clickEach("after the menu", 70);
    GUI::CMenuBase::SetTracker(nullptr);
    xcb_disconnect(user);
}

} // namespace
} // namespace Velmor::Platform::X11
