/*
 * Shows message boxes on a real X server and checks how they end. The first test uses the blocking
 * call, so a timer that fires while the box is up sends the keys and clicks, over a second
 * connection that stands for the user. The second leaves a box unanswered in a forked child
 * process and judges the shutdown by that child's exit status.
 */
#include "X11TestDisplay.h"

#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Views/Dialogs/CMessageBoxWindow.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace Velmor::Platform::X11
{
namespace
{

using namespace Testing;
using GUI::Dialogs::CMessageBoxWindow;

TEST(X11MessageBoxTest, AnswersRealClicksAndKeys)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    GUI::Private::CGUIRunLoop loop;
    CX11Backend backend;
    ASSERT_TRUE(backend.Connect());
    xcb_connection_t* user = xcb_connect(nullptr, nullptr);
    GUI::Private::SBackendMessageBox box;
    box.title = "Save changes?";
    box.text = "The preset \"Crunch\" has changes. Save them before another preset is loaded?";
    box.buttons = {"Save", "Don't Save", "Cancel"};
    // Not shown: it is built from the same description just to learn where the second button lies
    // in the box.
    CMessageBoxWindow layout(backend, box);
    const SBackendRect button = layout.GetButtonRect(1);
    const auto key = [&](std::uint32_t keysym) { TypeKey(user, keysym); };
    struct CCase
    {
        const char* name;
        std::function<void(xcb_window_t)> act;
        std::int32_t answer;
    };
    const std::vector<CCase> cases = {
        {"Return answers the default, the first button", [&](xcb_window_t) { key(XKB_KEY_Return); }, 0},
        {"Escape closes without an answer", [&](xcb_window_t) { key(XKB_KEY_Escape); }, -1},
        {"a click on the second button",
         [&](xcb_window_t dialog) {
             // The button's rectangle counts from the dialog, whose place on the screen the test
             // doesn't choose. The server translates a point 10 pixels inside the button to the
             // root.
             xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
                 user,
                 xcb_translate_coordinates(user, dialog, xcb_setup_roots_iterator(xcb_get_setup(user)).data->root,
                                           static_cast<std::int16_t>(button.x + 10), static_cast<std::int16_t>(button.y + 10)),
                 nullptr);
             ASSERT_NE(at, nullptr);
             FakeMotion(user, at->dst_x, at->dst_y);
             std::free(at);
             FakeButton(user, true, 1);
             FakeButton(user, false, 1);
         },
         1},
    };
    for (const CCase& test : cases)
    {
        bool acted = false;
        // Runs on the timer's ticks while ShowMessageBox blocks. Once acted is set, later ticks do
        // nothing, so a box that is slow to close doesn't get the input twice.
        CFunctionCommand step([&] {
            // The box is up once one of our windows has the keyboard focus.
            const xcb_window_t focused = GetOwnFocusedWindow(backend, user);
            if (acted || focused == 0)
                return;
            acted = true;
            test.act(focused);
        });
        const int timer = loop.AddTimer(20, &step);
        EXPECT_EQ(backend.ShowMessageBox(box), test.answer) << test.name;
        loop.RemoveTimer(timer);
        EXPECT_TRUE(acted) << test.name;
        EXPECT_EQ(backend.GetWindowCount(), 0) << test.name;
    }
    xcb_disconnect(user);
}

// A box nobody answered (an error shown by an editor inside a host) goes with its display: the
// process that showed it ends with status 0, not in the presenter's static destructor reaching a
// display and loop that went before it.
TEST(X11MessageBoxTest, ABoxLeftUpGoesWithItsDisplayAndTheProcessEndsCleanly)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    // Forked before this test makes its loop and backend, so the child builds and tears down its
    // own.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        {
            GUI::Private::CGUIRunLoop loop;
            CX11Backend backend;
            // _Exit skips the destructors, so these early ends can't be mixed up with the shutdown
            // under test. Status 3 means no connection, 4 a box that was answered.
            if (!backend.Connect())
                std::_Exit(3);
            GUI::Private::SBackendMessageBox box;
            box.kind = 2;
            box.title = "Error";
            box.text = "The skin could not be loaded.";
            bool answered = false;
            backend.ShowMessageBoxAsync(box, [&answered](std::int32_t) { answered = true; });
            (void)RunLoopUntil(loop, backend, [] { return false; }, 200);
            if (answered)
                std::_Exit(4);
        }
        // The block above has by now destroyed the backend and then the loop, so the static
        // destructors run with both gone.
        std::exit(0); // static destructors run here
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // An exit status exists only when the process ended by itself; after a crash the signal is
    // reported instead.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
} // namespace Velmor::Platform::X11
