/*
 * Shows pop-up menus on a real X display and answers them with input faked by a second client,
 * named user. Popup returns only once its menu is closed, so the acting is done from a 20-tick
 * timer that the run loop fires while the menu is up. The timer's command looks at the tracker's
 * window list to tell when a menu shows, sends keys or clicks, and records what can't be seen
 * after closing. Both tests share the static tracker of CMenuBase, set at the start and cleared at
 * the end.
 */
#include "X11TestDisplay.h"

#include "Velmor/Core/ICommand.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/GUI/Widgets/CPopupMenuTracker.h"

#include <gtest/gtest.h>

#include <functional>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace Velmor::Platform::X11
{
namespace
{

using namespace Testing;
using GUI::Widgets::CPopupMenuTracker;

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
    // Parks the pointer far from (100, 80), where the menus open, so that no item lies under it.
    FakeMotion(user, 1000, 900);

    int two = 0;
    GUI::CPopupMenu menu;
    menu.AddTextItem("Cut", "");
    menu.AddTextItem("Copy", "");
    menu.AddSeparator();
    auto* recent = new GUI::CMenu("Recent");
    recent->AddTextItem("One", "");
    recent->AddTextItem("Two", "");
    // A choice made in the submenu reaches this listener, while Popup itself still answers -1.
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
    // Answers are zero-based item indices, or -1 when the top menu has none to give. The first
    // Down lands on item 0 and the second on item 1, so Return answers 1.
    const std::vector<CCase> cases = {
        {"down, down, return", [&] { key(XKB_KEY_Down); key(XKB_KEY_Down); key(XKB_KEY_Return); }, 1, nullptr},
        {"escape", [&] { key(XKB_KEY_Escape); }, -1, nullptr},
        {"a click on the first item",
         [&] {
             FakeMotion(user, 100 + 20, 80 + 4 + 10);
             FakeButton(user, true, 1);
             FakeButton(user, false, 1);
         },
         0, nullptr},
        {"a click outside", [&] { FakeMotion(user, 900, 700); FakeButton(user, true, 1); FakeButton(user, false, 1); }, -1,
         nullptr},
        {"into the submenu, its second item",
         [&] {
             // Up with nothing selected goes to the last entry, the submenu, and Right opens it.
             // Keys meant for the submenu wait in then, since its window has to be up first.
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
        // These two flags let each set of input go out once, although the timer keeps firing while
        // the menu is up.
        bool acted = false;
        bool followed = false;
        // Act once the menu is up, and again once its submenu shows.
        CFunctionCommand step([&] {
            mostWindows = std::max(mostWindows, static_cast<int>(tracker.GetWindows().size()));
            if (!acted && !tracker.GetWindows().empty())
            {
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
        EXPECT_EQ(menu.Popup(0, 100, 80), test.answer) << test.name;
        // The timer holds a pointer to step, which ends with this pass of the loop.
        loop.RemoveTimer(timer);
        EXPECT_TRUE(acted) << test.name;
        EXPECT_EQ(mostWindows, test.then ? 2 : 1) << test.name;
        EXPECT_TRUE(tracker.GetWindows().empty()) << test.name;
    }
    EXPECT_EQ(two, 1); // the submenu's own choice
    // The tracker is a local, so the static pointer must be cleared before it goes.
    GUI::CMenuBase::SetTracker(nullptr);
    xcb_disconnect(user);
}

TEST(X11MenuTrackerTest, APointOfTheOwnerWindowIsTakenToTheScreen)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    GUI::Private::CGUIRunLoop loop;
    CX11Backend backend;
    CPopupMenuTracker tracker(backend);
    GUI::CMenuBase::SetTracker(&tracker);
    GUI::Private::SBackendWindowParams params;
    // The point (20, 30) in a window at (100, 50) should open the menu at (120, 80).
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
            // The frame is read while the menu is up, as its window is gone once Popup returns;
            // the Escape that follows is what lets Popup return.
            shown = backend.GetWindowFrame(tracker.GetWindows().front());
            TypeKey(user, XKB_KEY_Escape);
        }
    });
    const int timer = loop.AddTimer(20, &look);
    EXPECT_EQ(menu.Popup(owner, 20, 30), -1);
    loop.RemoveTimer(timer);
    EXPECT_EQ(shown.x, 120);
    EXPECT_EQ(shown.y, 80);
    GUI::CMenuBase::SetTracker(nullptr);
    xcb_disconnect(user);
}

} // namespace
} // namespace Velmor::Platform::X11
