/*
 * Runs menus, dialogs and embedded editors on a real X server with a window manager, while the
 * test's loop plays the loop of a host program. SetUp builds the scene: a second X connection owns
 * the host's top-level window, the backend puts its editor inside it, and a repeating timer counts
 * the loop's turns. The tests then open or change something without blocking, send input over the
 * host's connection where a user is needed, and turn the loop until the expected state shows. The
 * helpers outside the fixture read that state from the server itself, not from the backend's own
 * records.
 */
#include "X11TestDisplay.h"

#include "Common/Velmor/GUI/LightWidgetTestSupport.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"

#include "Velmor/GUI/CWindow.h"
#include "Velmor/Views/Dialogs/CFileChooserWindow.h"
#include "Velmor/Views/Dialogs/CMessageBoxWindow.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/Views/Widgets/CPopupMenuTracker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace Velmor::Platform::X11
{
namespace
{

using namespace Testing;

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    // The 0 lets the server create a name it doesn't know yet, so XCB_ATOM_NONE comes back only
    // when the request itself fails.
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : XCB_ATOM_NONE;
    // A reply belongs to the caller. Freeing a null one does nothing, so the failed request needs
    // no branch of its own.
    std::free(reply);
    return atom;
}

/** The window ids a property of type WINDOW holds. */
std::vector<xcb_window_t> WindowsOf(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property)
{
    std::vector<xcb_window_t> windows;
    // The length is counted in units of 32 bits, so up to 1024 ids are read.
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_WINDOW, 0, 1024), nullptr);
    // An absent property has format 0, and one of another type comes with an empty value. Both
    // give an empty list, as a failed request does, so callers can't tell these cases apart.
    if (reply != nullptr && reply->format == 32)
    {
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        // The value's length is in bytes and an id takes four: 12 bytes give 3 windows. The ids
        // lie inside the reply, so they are copied before it is freed.
        windows.assign(ids, ids + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return windows;
}

/** The window's frame on the screen (its client area, without the window manager's frame). */
SBackendRect ScreenFrame(xcb_connection_t* c, xcb_window_t window)
{
    SBackendRect frame{};
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The geometry's own x and y count from the parent, which is the manager's frame once it has
    // reparented the window. The window's point (0, 0) is translated to the root instead.
    xcb_translate_coordinates_reply_t* origin =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
    // Both replies are needed. If either request fails, say because the window is gone, the frame
    // stays all zero.
    if (geometry != nullptr && origin != nullptr)
        frame = SBackendRect{origin->dst_x, origin->dst_y, geometry->width, geometry->height};
    std::free(geometry);
    std::free(origin);
    return frame;
}

/** Menus and dialogs of an editor inside a host, with a window manager (openbox) managing the
    host's window. A top-level window of another client stands for the host's, the editor's window
    lies in it, and the test's loop stands for the host's loop: it is marked as driven from outside,
    so that a loop of the menus' or dialogs' own fails, and a timer of the "host" counts its turns.
    Runs in the fixture that starts a window manager on its own virtual display. */
class HostWithWindowManagerTest : public testing::Test
{
protected:
    // Builds the parts in the order they depend on each other: the window manager has to be there
    // before the host's window is mapped, and that window has to be managed before the editor goes
    // into it. The skip and the ASSERT macros return from here early, and TearDown runs all the
    // same.
    void SetUp() override
    {
        if (std::getenv("VELMOR_WINDOW_MANAGER") == nullptr)
            GTEST_SKIP() << "needs the display with a window manager (ctest's XvfbWM fixture)";
        VELMOR_REQUIRE_TEST_DISPLAY();
        // xcb_connect returns an object even when it fails, so the error is asked for separately,
        // and TearDown disconnects in either case.
        host = xcb_connect(nullptr, nullptr);
        ASSERT_EQ(xcb_connection_has_error(host), 0);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(host)).data;
        // The window manager announces itself on the root window.
        ASSERT_TRUE(RunLoopUntil(loop, backend, [&] {
            return !WindowsOf(host, screen->root, Atom(host, "_NET_SUPPORTING_WM_CHECK")).empty();
        })) << "no window manager runs";
        hostWindow = xcb_generate_id(host);
        // The values must stand in the order of their mask bits, lowest first: the back pixel,
        // then the event mask.
        const std::uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_create_window(host, XCB_COPY_FROM_PARENT, hostWindow, screen->root, 200, 150, 640, 480, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                          values);
        static constexpr char kTitle[] = "Host";
        // The length leaves out the terminating zero: 4 of the array's 5 bytes.
        xcb_change_property(host, XCB_PROP_MODE_REPLACE, hostWindow, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            sizeof kTitle - 1, kTitle);
        ASSERT_TRUE(backend.Connect());
        // A window mapped while the window manager is still starting can be left mapped but
        // unmanaged (it announces itself before it takes over the root's map requests): mapped
        // again until the manager lists it.
        const auto managed = [&] {
            // Being mapped doesn't prove that the window is managed, so the manager's client list
            // must have an entry as well.
            return IsViewable(host, hostWindow) && !WindowsOf(host, screen->root, Atom(host, "_NET_CLIENT_LIST")).empty();
        };
        bool listed = false;
        for (int attempt = 0; attempt < 5 && !listed; ++attempt)
        {
            // Mapping a window that is already mapped does nothing, so it is unmapped first to
            // make the next map a new request. On the first attempt it isn't mapped yet and the
            // unmap has no effect.
            xcb_unmap_window(host, hostWindow);
            xcb_map_window(host, hostWindow);
            xcb_flush(host);
            listed = RunLoopUntil(loop, backend, managed, 2000);
        }
        ASSERT_TRUE(listed) << "the window manager never listed the host's window";
        GUI::Private::SBackendWindowParams params;
        params.frame = {20, 20, 300, 200};
        // The parent belongs to another client, as in a real host. The frame's (20, 20) counts
        // from that parent, so the editor covers x 20 to 320 and y 20 to 220 of the host's window.
        params.foreignParent = hostWindow;
        editor = backend.CreateWindow(params);
        ASSERT_NE(editor, 0u);
        backend.ShowWindow(editor, true);
        ASSERT_TRUE(RunLoopUntil(loop, backend, [&] { return IsViewable(host, static_cast<xcb_window_t>(editor)); }));
        // Read back from the server, because the manager may have placed the window elsewhere than
        // the requested (200, 150). The tests aim their clicks by this frame.
        hostFrame = ScreenFrame(host, hostWindow);
        timer = loop.AddTimer(10, &hostTick);
        loop.SetDrivenFromOutside(true);
    }
    // Also runs after a skipped or failed SetUp, so the handles are compared with their initial
    // values. The editor goes before the host's connection closes: the server then destroys the
    // host's window together with the windows inside it, and the backend would be left to destroy
    // one that no longer exists.
    void TearDown() override
    {
        loop.SetDrivenFromOutside(false);
        if (timer != 0)
            loop.RemoveTimer(timer);
        if (editor != 0)
            backend.DestroyWindow(editor);
        if (host != nullptr)
            xcb_disconnect(host);
    }

    /** The loop runs on for a while: the host's timer must fire meanwhile. */
    void ExpectHostRunsOn(const char* what)
    {
        const int before = ticks;
        // The condition never holds, so the loop runs for its full time instead of stopping early.
        RunLoopUntil(loop, backend, [] { return false; }, 150);
        // With the timer at 10 and a run of 150, about 15 ticks fit in. Asking for 5 leaves room
        // for a slow machine, yet still fails when the loop is blocked.
        EXPECT_GE(ticks - before, 5) << what << ": the host's timer stood still";
    }
    /** A window of ours that is a top level (a dialog), the newest first; 0 when none. */
    xcb_window_t FindOwnTopLevel(const std::vector<xcb_window_t>& besides)
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(host)).data;
        xcb_window_t found = 0;
        // The manager lists its clients in the order they were first mapped, oldest first, so the
        // last match is the newest. The editor doesn't turn up here, since it is a child of the
        // host's window and not a client of the manager.
        for (xcb_window_t client : WindowsOf(host, screen->root, Atom(host, "_NET_CLIENT_LIST")))
            if (backend.IsWindow(client) && std::find(besides.begin(), besides.end(), client) == besides.end())
                found = client;
        return found;
    }

    // Members are destroyed in reverse order, so the backend goes before the loop declared above
    // it.
    GUI::Private::CGUIRunLoop loop;
    CX11Backend backend;
    xcb_connection_t* host = nullptr;
    xcb_window_t hostWindow = 0;
    BackendWindow editor = 0;
    SBackendRect hostFrame{};
    // Counts on through a whole test without a reset, so the tests compare it with a value taken
    // earlier.
    int ticks = 0;
    // The loop is given this command's address, and the command is destroyed before the loop, so
    // TearDown has to remove the timer first.
    CFunctionCommand hostTick{[this] { ++ticks; }};
    int timer = 0;
};

// Opens one menu three times and ends it in three ways. Popup has to return before the loop turns,
// the menu has to stay up while the host's timer runs on, and the answer has to come through the
// callback. One case picks an item, so the listener's count must end at 1.
TEST_F(HostWithWindowManagerTest, AMenuReturnsAtOnceTheHostRunsOnAndEscapeAClickOnTheHostOrAChoiceCloseIt)
{
    GUI::Widgets::CPopupMenuTracker tracker(backend);
    GUI::CMenuBase::SetTracker(&tracker);
    int cuts = 0;
    bool cutAfterClose = false;
    GUI::CPopupMenu menu;
    menu.AddTextItem("Cut", "");
    menu.AddTextItem("Copy", "");
    CFunctionCommand cut([&] {
        ++cuts;
        // Noted from inside the listener, because after the loop returns the windows would be gone
        // whichever came first, the command or the closing.
        cutAfterClose = tracker.GetWindows().empty();
    });
    menu.GetItemSelectedEvent().AddListener(cut);
    struct CCase
    {
        const char* name;
        std::function<void()> act;
        std::int32_t answer;
    };
    // A menu closed without a choice answers -1, otherwise the item's index. One Down marks the
    // first item, so Return then answers 0.
    const std::vector<CCase> cases = {
        {"escape", [&] { TypeKey(host, XKB_KEY_Escape); }, -1},
        {"a click on the host's window",
         [&] {
             // A point 20 pixels in from the lower right corner, (620, 460) in a window of 640 x
             // 480. That is clear of the editor, which ends at (320, 220), and of the small menu
             // opened near its upper left corner.
             FakeMotion(host, hostFrame.x + hostFrame.width - 20, hostFrame.y + hostFrame.height - 20);
             FakeButton(host, true, 1);
             FakeButton(host, false, 1);
         },
         -1},
        {"down, return", [&] { TypeKey(host, XKB_KEY_Down); TypeKey(host, XKB_KEY_Return); }, 0},
    };
    for (const CCase& test : cases)
    {
        // Brings the pointer back to (20, 20) of the editor, so that a case doesn't start where
        // the one before it left the pointer.
        FakeMotion(host, hostFrame.x + 40, hostFrame.y + 40);
        // No case expects -2, so it marks that the callback hasn't run; -1 is already the answer
        // for a menu closed without a choice.
        std::int32_t answer = -2;
        const int before = ticks;
        menu.Popup(editor, 10, 10, [&](std::int32_t index) { answer = index; });
        // The count moves only when the loop runs the timer's command, so an unchanged count shows
        // that Popup didn't turn the loop.
        EXPECT_EQ(ticks, before) << test.name << ": Popup returned at once";
        ASSERT_EQ(tracker.GetWindows().size(), 1u) << test.name;
        ExpectHostRunsOn(test.name);
        EXPECT_EQ(answer, -2) << test.name << ": still up";
        test.act();
        EXPECT_TRUE(RunLoopUntil(loop, backend, [&] { return answer != -2; })) << test.name;
        EXPECT_EQ(answer, test.answer) << test.name;
        EXPECT_TRUE(tracker.GetWindows().empty()) << test.name;
    }
    EXPECT_EQ(cuts, 1);
    EXPECT_TRUE(cutAfterClose) << "the choice ran after the menu closed";
    // The listener and the tracker are locals, so the menu's event and the static tracker pointer
    // must let go of them before the test ends.
    menu.GetItemSelectedEvent().PurgeListener(&cut);
    GUI::CMenuBase::SetTracker(nullptr);
}

// Puts three kinds of dialog through the same life: opened without a turn of the loop, focused, up
// while the host's timer runs on, closed by Escape, and no modal scope left behind. The two opened
// with the editor as owner are also checked for their owner hint, place and stacking; the message
// box is given no owner.
TEST_F(HostWithWindowManagerTest, DialogsOpenTransientForTheHostAboveItAndCloseWithEscapeWhileTheHostRunsOn)
{
    GUI::Dialogs::CMessageBoxWindowPresenter boxes;
    GUI::Dialogs::CFileChooserWindow chooser(backend);
    GUI::CWindow window(backend);
    window.SetTitle("Settings");
    window.SetSize(Core::C2DSize(400, 300));
    window.SetCloseOnEscape(true);
    bool closed = false;
    struct CCase
    {
        const char* name;
        std::function<bool()> open; // returns at once
        bool transient;             // for the host's window, centred on it
    };
    const std::vector<CCase> cases = {
        {"a message box",
         [&] {
             SBackendMessageBox box;
             box.title = "Note";
             box.text = "Something happened.";
             // Nothing is taken from this call, so the case returns true by itself. Whether the
             // box came up shows in the wait for a focused top level below.
             boxes.ShowAsync(backend, box, [&](std::int32_t) { closed = true; });
             return true;
         },
         false},
        {"the file chooser",
         [&] {
             GUI::Dialogs::SFileRequest request;
             chooser.ChooseAsync(editor, request, [&](bool, const std::string&) { closed = true; });
             return chooser.IsOpen();
         },
         true},
        {"a window of ours",
         [&] { return window.DoModalAsync(editor, [&] { closed = true; }); }, true},
    };
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(host)).data;
    for (const CCase& test : cases)
    {
        closed = false;
        const int before = ticks;
        ASSERT_TRUE(test.open()) << test.name;
        EXPECT_EQ(ticks, before) << test.name << ": opened at once";
        xcb_window_t dialog = 0;
        ASSERT_TRUE(RunLoopUntil(loop, backend, [&] {
            // Looked up anew on each turn, since the manager lists the dialog only after handling
            // its map request. The focus is waited for too, or the Escape sent later could go to
            // another window.
            dialog = FindOwnTopLevel({});
            return dialog != 0 && IsViewable(host, dialog) && GetOwnFocusedWindow(backend, host) == dialog;
        })) << test.name << ": shown and focused";
        ExpectHostRunsOn(test.name);
        if (test.transient)
        {
            // The owner passed in was the editor, a child window. The hint must name the top level
            // around it, the window that the manager knows.
            EXPECT_EQ(WindowsOf(host, dialog, XCB_ATOM_WM_TRANSIENT_FOR), std::vector<xcb_window_t>{hostWindow})
                << test.name;
            const SBackendRect frame = ScreenFrame(host, dialog);
            // Compares centres: a host at x 200 and 640 wide has its centre at 520, as has a
            // dialog 400 wide at x 320. The vertical allowance is larger, because the manager's
            // title bar shifts the client area that ScreenFrame measures.
            EXPECT_NEAR(frame.x + frame.width / 2, hostFrame.x + hostFrame.width / 2, 2) << test.name;
            EXPECT_NEAR(frame.y + frame.height / 2, hostFrame.y + hostFrame.height / 2, 30) << test.name;
            const std::vector<xcb_window_t> stacking =
                WindowsOf(host, screen->root, Atom(host, "_NET_CLIENT_LIST_STACKING"));
            const auto hostAt = std::find(stacking.begin(), stacking.end(), hostWindow);
            const auto dialogAt = std::find(stacking.begin(), stacking.end(), dialog);
            // The stacking list runs from bottom to top, so the later entry is the higher window.
            // If the host were missing, hostAt would be the end and the comparison would fail, so
            // both must be listed.
            EXPECT_TRUE(hostAt < dialogAt && dialogAt != stacking.end()) << test.name << ": above the host";
        }
        EXPECT_FALSE(closed) << test.name;
        TypeKey(host, XKB_KEY_Escape);
        EXPECT_TRUE(RunLoopUntil(loop, backend, [&] { return closed; })) << test.name << ": Escape closes it";
        // The callback can run before the manager has dropped the window from its list. Without
        // this wait the next case could take the old dialog for its own.
        EXPECT_TRUE(RunLoopUntil(loop, backend, [&] { return FindOwnTopLevel({}) == 0; })) << test.name;
        EXPECT_EQ(backend.GetRouter().GetModal(), nullptr) << test.name << ": the input scope ended";
    }
}

/** The X keyboard focus, whoever holds it. */
xcb_window_t InputFocus(xcb_connection_t* c)
{
    // The server may also answer with 0 for no focus or 1 for the window under the pointer,
    // neither of which is a real window. A failed request reads as no focus.
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const xcb_window_t focus = reply != nullptr ? reply->focus : XCB_WINDOW_NONE;
    std::free(reply);
    return focus;
}

// Checks each click in two ways: by the focus the server reports and by where a typed key arrives.
// Afterwards keys go in through HandleHostKey, whose result tells the host whether the editor used
// the key.
TEST_F(HostWithWindowManagerTest, AClickOnAKnobLeavesTheKeyboardWithTheHostATextFieldTakesItAndGivesItBack)
{
    // An editor of a knob (10, 10) and a text field (100, 10) at (340, 20) in the host's window, which the user
    // focused with a click on it.
    std::vector<std::string> log;
    auto* root = new GUI::TestWidgets::CColorWidget("root", &log, {0, 0, 200, 100}, 20, 20, 30, false);
    auto* knob = new GUI::TestWidgets::CColorWidget("knob", &log, {10, 10, 60, 40}, 200, 60, 40);
    auto* field = new GUI::TestWidgets::CColorWidget("field", &log, {100, 10, 60, 40}, 40, 160, 90);
    // These two flags make the difference the test is about: the field is a place to type in,
    // while the knob leaves keys alone.
    field->typing = true;
    knob->handlesKeys = false;
    root->AddChild(*knob, true, nullptr);
    root->AddChild(*field, true, nullptr);
    GUI::CLightWidgetAdapter adapter(backend, root, true);
    // At x 340 the adapter's window lies to the right of the fixture's editor, which ends at 320,
    // so the clicks can't land on the wrong one.
    ASSERT_TRUE(adapter.Create({340, 20}, hostWindow));
    const auto view = static_cast<xcb_window_t>(adapter.GetWindow());
    ASSERT_TRUE(RunLoopUntil(loop, backend, [&] { return IsViewable(host, view); }));
    // Takes a point in the host's window. The loop then runs for a fixed time, so that the click
    // and a focus change it causes are dealt with before the next step.
    auto click = [&](int x, int y) {
        FakeMotion(host, hostFrame.x + x, hostFrame.y + y);
        FakeButton(host, true, 1);
        FakeButton(host, false, 1);
        RunLoopUntil(loop, backend, [] { return false; }, 100);
    };
    // Bare host window: the adapter's view ends at (540, 120) and the fixture's editor at (320,
    // 220).
    click(600, 400);
    ASSERT_TRUE(RunLoopUntil(loop, backend, [&] { return InputFocus(host) == hostWindow; })) << "the host has it";

    struct CStep
    {
        const char* what;
        int x; // in the editor
        xcb_window_t focus;
    };
    const CStep steps[] = {
        {"a knob leaves it with the host", 30, hostWindow},
        {"the text field takes it", 120, view},
        {"a knob clicked next gives it back", 30, hostWindow},
    };
    for (const CStep& step : steps)
    {
        // Adds the view's offset (340, 20): the field's 120 becomes 460 in the host's window, and
        // y 30 becomes 50. In the view, x 30 lies in the knob's 10 to 70, x 120 in the field's 100
        // to 160, and y 30 in the 10 to 50 of both.
        click(340 + step.x, 20 + 30);
        EXPECT_TRUE(RunLoopUntil(loop, backend, [&] { return InputFocus(host) == step.focus; })) << step.what;
        // Cleared after the click, so that what is found below comes from the typed key.
        log.clear();
        TypeKey(host, XKB_KEY_a);
        // A fixed time instead of a condition, because in two of the steps the point is that no
        // key arrives.
        RunLoopUntil(loop, backend, [] { return false; }, 100);
        const bool typedIntoField = GUI::TestWidgets::Join(log).find("field.key") != std::string::npos;
        EXPECT_EQ(typedIntoField, step.focus == view) << step.what << ": " << GUI::TestWidgets::Join(log);
        EXPECT_EQ(GUI::TestWidgets::Join(log).find("knob.key"), std::string::npos) << step.what;
    }

    // Keys the host hands over: what the focus uses is ours, the rest the host's.
    click(340 + 120, 20 + 30);
    EXPECT_TRUE(backend.HandleHostKey(view, true, u'x', 0, 0)) << "typed into the field";
    click(340 + 30, 20 + 30);
    EXPECT_FALSE(backend.HandleHostKey(view, true, u' ', 7, 0)) << "Space is the host's";
    EXPECT_EQ(InputFocus(host), hostWindow);
    adapter.Destroy();
}

// The view has a native window of its own inside the dialog, so the dialog's modal scope must let
// clicks on it through, and Escape must still find its way from there to the dialog.
TEST_F(HostWithWindowManagerTest, AClickReachesAViewInsideAModalDialogAndEscapeOverItClosesTheDialog)
{
    // As the about box: a skin's view made in the dialog, with its OK button at (280, 180).
    GUI::CWindow dialog(backend);
    dialog.SetTitle("About");
    dialog.SetSize(Core::C2DSize(360, 234));
    dialog.SetCloseOnEscape(true);
    bool closed = false;
    ASSERT_TRUE(dialog.DoModalAsync(editor, [&] { closed = true; }));
    std::vector<std::string> log;
    auto* root = new GUI::TestWidgets::CColorWidget("root", &log, {0, 0, 360, 234}, 20, 20, 30, false);
    auto* ok = new GUI::TestWidgets::CColorWidget("ok", &log, {280, 180, 64, 22}, 200, 60, 40);
    ok->handlesKeys = false;
    root->AddChild(*ok, true, nullptr);
    GUI::CLightWidgetAdapter view(backend, root, true);
    ASSERT_TRUE(view.Create({0, 0}, dialog.GetNativeHandle()));
    const auto shown = static_cast<xcb_window_t>(dialog.GetNativeHandle());
    ASSERT_TRUE(RunLoopUntil(loop, backend, [&] {
        return IsViewable(host, static_cast<xcb_window_t>(view.GetWindow())) && GetOwnFocusedWindow(backend, host) == shown;
    })) << "shown and focused";
    const SBackendRect frame = ScreenFrame(host, shown);
    // Lies in the OK button, which covers x 280 to 344 and y 180 to 202 of the dialog.
    FakeMotion(host, frame.x + 310, frame.y + 190);
    FakeButton(host, true, 1);
    FakeButton(host, false, 1);
    EXPECT_TRUE(RunLoopUntil(loop, backend, [&] {
        return GUI::TestWidgets::Join(log).find("ok.lclick") != std::string::npos;
    })) << GUI::TestWidgets::Join(log);
    // X hands a key to the window under the pointer when that window lies inside the focused one,
    // so this Escape can arrive at the view and not at the dialog itself.
    TypeKey(host, XKB_KEY_Escape);
    EXPECT_TRUE(RunLoopUntil(loop, backend, [&] { return closed; })) << "Escape with the pointer over the view";
    view.Destroy();
}

TEST_F(HostWithWindowManagerTest, ADialogClosedByACommandItPostedLeavesTheScreenAtOnce)
{
    // As the about box's OK button: the close is posted, and nothing else is sent after it.
    GUI::CWindow dialog(backend);
    dialog.SetTitle("About");
    dialog.SetSize(Core::C2DSize(200, 100));
    ASSERT_TRUE(dialog.DoModalAsync(editor, [] {}));
    const auto shown = static_cast<xcb_window_t>(dialog.GetNativeHandle());
    ASSERT_TRUE(RunLoopUntil(loop, backend, [&] { return IsViewable(host, shown); }));
    CFunctionCommand close([&] { dialog.Destroy(); });
    ASSERT_TRUE(dialog.GetThreadInvoker().Post(&close, false));
    // The loop is left as soon as the dialog counts as destroyed. A destroy request still waiting
    // in the backend's output queue at that moment would stay there, and the window would stay on
    // the screen.
    ASSERT_TRUE(RunLoopUntil(loop, backend, [&] { return !dialog.IsCreated(); }));
    // Only the test's own connection asks now: our loop sends nothing more.
    bool gone = false;
    // The server serves the two connections independently, so the request may take a moment to
    // show. 50 rounds of 10 ms wait for half a second or a little more.
    for (int i = 0; i < 50 && !gone; ++i)
    {
        gone = !IsViewable(host, shown);
        if (!gone)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone) << "the destroy request reached the server";
}

TEST_F(HostWithWindowManagerTest, ADialogTheUserMayNotResizeTakesTheSizeItsContentGivesIt)
{
    // Made small, as a dialog is before its content is laid out, then given the content's size:
    // the window manager holds such a window to the size its hints name.
    GUI::Private::SBackendWindowParams params;
    params.frame = {300, 200, 100, 100};
    params.type = 1;
    params.styleMask = 1 | 2; // titled, closable
    params.owner = hostWindow;
    const BackendWindow dialog = backend.CreateWindow(params);
    ASSERT_NE(dialog, 0u);
    backend.ShowWindow(dialog, true);
    ASSERT_TRUE(RunLoopUntil(loop, backend, [&] { return IsViewable(host, static_cast<xcb_window_t>(dialog)); }));
    // The size hints must change along with the frame. If they still named 100 x 100, the manager
    // would hold the window to that.
    backend.SetWindowFrame(dialog, {300, 200, 718, 570});
    EXPECT_TRUE(RunLoopUntil(loop, backend, [&] {
        // Asked of the server over the host's connection, so a size that exists only in the
        // backend's records doesn't pass.
        const SBackendRect frame = ScreenFrame(host, static_cast<xcb_window_t>(dialog));
        return frame.width == 718 && frame.height == 570;
    })) << "the server shows it at " << ScreenFrame(host, static_cast<xcb_window_t>(dialog)).width << " x "
        << ScreenFrame(host, static_cast<xcb_window_t>(dialog)).height;
    backend.DestroyWindow(dialog);
}

} // namespace
} // namespace Velmor::Platform::X11
