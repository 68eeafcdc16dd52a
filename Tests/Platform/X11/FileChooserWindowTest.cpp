/*
 * Runs the file chooser as a user would, with key presses and clicks sent through the X server
 * from a second connection. A modal dialog does not return until it is closed, so a timer on the
 * run loop is started first and sends the input from inside the modal call. The open and save
 * dialogs are given no chooser; they find the one installed with SetFileChooser, which the tests
 * remove again at the end. A case passes if the dialog returns the expected path and leaves no
 * window behind.
 */
#include "X11TestDisplay.h"

#include "Velmor/Views/Dialogs/CFileChooserWindow.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"

#include "Support/CTemporaryFolder.h"
#include "Support/HomeFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace Velmor::Platform::X11
{
namespace
{

using namespace Testing;
using GUI::Dialogs::CFileChooserWindow;
using GUI::Dialogs::SFileRequest;

// Sends the keys of a case in one go as soon as the chooser has the focus, and covers opening,
// entering a folder, saving and cancelling.
TEST(X11FileChooserTest, ChoosesWithRealKeys)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    Velmor::Testing::CTemporaryFolder folder;
    folder.MakeFolder("Sub");
    // The text file does not match the filter of the open dialog below, and the file in Sub can be
    // reached only by entering that folder.
    for (const char* name : {"a.preset", "b.preset", "c.txt", "Sub/d.preset"})
        std::ofstream(folder / name) << "x";
    GUI::Private::CGUIRunLoop loop;
    CX11Backend backend;
    ASSERT_TRUE(backend.Connect());
    CFileChooserWindow chooser(backend);
    GUI::Dialogs::SetFileChooser(&chooser);
    // Input sent from here comes to the backend through the server, as it would from a real
    // keyboard.
    xcb_connection_t* user = xcb_connect(nullptr, nullptr);
    const auto key = [&](std::uint32_t keysym) { TypeKey(user, keysym); };
    struct CCase
    {
        const char* name;
        SFileRequest::EKind kind;
        std::vector<std::uint32_t> keys;
        bool answered;
        std::string path;
    };
    // The first Down lands on the folder Sub and the second on a.preset. Return on a folder enters
    // it, so the second case goes on with Down and Return inside Sub. When saving, the name starts
    // as "y": Backspace removes it, x is typed, and the default extension makes it "x.preset".
    // After Escape the path stays empty.
    const std::vector<CCase> cases = {
        {"down twice skips the folder to the first file", SFileRequest::EKind::kOpen,
         {XKB_KEY_Down, XKB_KEY_Down, XKB_KEY_Return}, true, folder / "a.preset"},
        {"into the folder and its file", SFileRequest::EKind::kOpen,
         {XKB_KEY_Down, XKB_KEY_Return, XKB_KEY_Down, XKB_KEY_Return}, true, folder / "Sub/d.preset"},
        {"a typed name saves with the default extension", SFileRequest::EKind::kSave,
         {XKB_KEY_BackSpace, XKB_KEY_x, XKB_KEY_Return}, true, folder / "x.preset"},
        {"escape cancels", SFileRequest::EKind::kOpen, {XKB_KEY_Escape}, false, ""},
    };
    for (const CCase& test : cases)
    {
        // The timer keeps firing while the dialog is open; the flag makes sure that the keys are
        // sent once. It also shows afterwards that the chooser did get the focus.
        bool acted = false;
        CFunctionCommand step([&] {
            // Zero means that none of the backend's windows has the focus yet. Keys sent now would
            // miss the chooser, so the step waits for the next tick.
            const xcb_window_t focused = GetOwnFocusedWindow(backend, user);
            if (acted || focused == 0)
                return;
            acted = true;
            // Only the first case fits: it opens, is answered and has exactly three keys. Adding
            // another such case would write the picture again.
            if (test.kind == SFileRequest::EKind::kOpen && test.answered && test.keys.size() == 3)
                WriteScreenshot(user, focused, CFileChooserWindow::kWidth, CFileChooserWindow::kHeight, "file-chooser");
            for (std::uint32_t keysym : test.keys)
                key(keysym);
        });
        // Started before DoModal, because nothing after that call runs until the dialog has
        // closed.
        const int timer = loop.AddTimer(20, &step);
        std::string path;
        bool answered = false;
        if (test.kind == SFileRequest::EKind::kSave)
        {
            GUI::Dialogs::CFileSaveDialog dialog;
            dialog.SetInitialDirectory(folder.Path().c_str());
            dialog.SetInitialFile("y");
            dialog.SetDefaultExtension("preset");
            answered = dialog.DoModal(0, path);
        }
        else
        {
            GUI::Dialogs::CFileOpenDialog dialog;
            dialog.SetInitialDirectory(folder.Path().c_str());
            dialog.SetFileTypes("Presets", "*.preset");
            answered = dialog.DoModal(0, path);
        }
        // The step is a local that refers to other locals of this turn, so the timer must not
        // outlive it.
        loop.RemoveTimer(timer);
        EXPECT_TRUE(acted) << test.name;
        EXPECT_EQ(answered, test.answered) << test.name;
        EXPECT_EQ(path, test.path) << test.name;
        // The chooser must have closed its window, whether it was answered or cancelled.
        EXPECT_EQ(backend.GetWindowCount(), 0) << test.name;
    }
    // The chooser is a local, so the global setting is cleared before it goes away.
    GUI::Dialogs::SetFileChooser(nullptr);
    xcb_disconnect(user);
}

// What a user does with the mouse and the keyboard's shortcuts, through the server: the prefilled
// name selected and replaced, the parent row, a place, a double click on a file.
TEST(X11FileChooserTest, SelectsTheNameAndMovesWithTheMouse)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    Velmor::Testing::CTemporaryFolder folder;
    folder.MakeFolder("Sub");
    for (const char* name : {"a.preset", "b.preset", "Sub/d.preset"})
        std::ofstream(folder / name) << "x";
    // Makes the test folder the home folder while the test runs, so the home place leads to known
    // files.
    const Velmor::Testing::CHomeFolderScope home(folder.Path());
    // These places come after the home place: row 0 is home and row 1 is Sub Presets, as the cases
    // below use them.
    GUI::Dialogs::SetFileChooserPlaces({{"Sub Presets", folder / "Sub"}});
    GUI::Private::CGUIRunLoop loop;
    CX11Backend backend;
    ASSERT_TRUE(backend.Connect());
    CFileChooserWindow chooser(backend);
    GUI::Dialogs::SetFileChooser(&chooser);
    xcb_connection_t* user = xcb_connect(nullptr, nullptr);
    // Filled in by the step when the chooser gets the focus; the click helper refers to it and has
    // to run after that.
    xcb_window_t window = 0;
    const auto key = [&](std::uint32_t keysym) { TypeKey(user, keysym); };
    // Holds the modifier down around one key and lets go again, since a modifier left down would
    // change the keys typed after it.
    const auto held = [&](std::uint32_t modifier, std::uint32_t keysym) {
        FakeKey(user, true, FindKeycode(user, modifier));
        TypeKey(user, keysym);
        FakeKey(user, false, FindKeycode(user, modifier));
    };
    // For the plain letters used here, the keysym has the same number as the character, so the
    // cast is enough.
    const auto type = [&](const std::string& text) {
        for (char c : text)
            key(c == ' ' ? XKB_KEY_space : static_cast<std::uint32_t>(c));
    };
    // Window coordinates; every click of one call comes within the double-click time.
    const auto click = [&](int x, int y, int times) {
        xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
            user, xcb_translate_coordinates(user, window, xcb_setup_roots_iterator(xcb_get_setup(user)).data->root,
                                            static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)),
            nullptr);
        // On failure this leaves only the lambda; the calling step carries on.
        ASSERT_NE(at, nullptr);
        FakeMotion(user, at->dst_x, at->dst_y);
        std::free(at);
        for (int i = 0; i < times; ++i)
        {
            FakeButton(user, true, 1);
            FakeButton(user, false, 1);
        }
    };
    // Rows of the list and of the places, from the top (each 22 pixels from y 41).
    const auto listRow = [&](int row, int times) { click(300, 41 + 22 * row + 11, times); };
    // The places lie at the left, hence x 60, and the list further right at 300. The added 11 aims
    // at the middle of a row: row 1 gives y 41 + 22 + 11 = 74.
    const auto placeRow = [&](int row, int times) { click(60, 41 + 22 * row + 11, times); };
    // A fixed height inside the name field. The x picks the word: 80 falls on "Closed" in the
    // prefilled name, so a double click there and typing "open" give "open Back 4x12".
    const auto nameAt = [&](int x, int times) { click(x, 343, times); };
    struct CCase
    {
        const char* name;
        SFileRequest::EKind kind;
        std::vector<std::function<void()>> steps; // one a turn of the loop
        const char* screenshot;                   // after the first step, or null
        std::string path;
    };
    // The list of the test folder has the parent in row 0, Sub in row 1, a.preset in row 2 and
    // b.preset in row 3; inside Sub, d.preset is row 1. The steps of a case run on separate ticks,
    // so the chooser can react to one before the next arrives.
    const std::vector<CCase> cases = {
        {"Ctrl+A selects the prefilled name, typing replaces it", SFileRequest::EKind::kSave,
         {[&] { held(XKB_KEY_Control_L, XKB_KEY_a); }, [&] {
             type("my crunch");
             key(XKB_KEY_Return);
         }},
         "file-chooser-name-selected", folder / "my crunch.preset"},
        {"Home, then Shift+End selects it", SFileRequest::EKind::kSave,
         {[&] {
              key(XKB_KEY_Home);
              held(XKB_KEY_Shift_L, XKB_KEY_End);
          },
          [&] {
              type("x");
              key(XKB_KEY_Return);
          }},
         nullptr, folder / "x.preset"},
        {"a double click selects the word", SFileRequest::EKind::kSave,
         {[&] { nameAt(80, 2); }, [&] {
              type("open");
              key(XKB_KEY_Return);
          }}, nullptr,
         folder / "open Back 4x12.preset"},
        {"a triple click selects all", SFileRequest::EKind::kSave,
         {[&] { nameAt(120, 3); }, [&] {
              type("z");
              key(XKB_KEY_Return);
          }}, nullptr, folder / "z.preset"},
        {"a double click on a file opens it", SFileRequest::EKind::kOpen, {[&] { listRow(2, 2); }}, nullptr,
         folder / "a.preset"},
        {"a place, then a double click on its file", SFileRequest::EKind::kOpen,
         {[&] { placeRow(1, 1); }, [&] { listRow(1, 2); }}, "file-chooser-places", folder / "Sub/d.preset"},
        {"the parent row, then the home place", SFileRequest::EKind::kOpen,
         {[&] { listRow(0, 1); }, [&] { placeRow(0, 1); }, [&] { listRow(3, 2); }}, nullptr, folder / "b.preset"},
    };
    for (const CCase& test : cases)
    {
        std::size_t next = 0;
        window = 0;
        // Looks for the window until it has the focus and then does one step a tick. With two
        // steps, next 0 runs the first, next 1 takes the picture and runs the second, and next 2
        // runs nothing; from 3 on it returns at once.
        CFunctionCommand step([&] {
            if (window == 0)
                window = GetOwnFocusedWindow(backend, user);
            if (window == 0 || next > test.steps.size())
                return;
            // Taken one tick after the first step, which gives the chooser time to redraw, and
            // before the second step changes it. It works for a case with a single step too,
            // because next may go one past the last step.
            if (next == 1 && test.screenshot != nullptr)
                WriteScreenshot(user, window, CFileChooserWindow::kWidth, CFileChooserWindow::kHeight, test.screenshot);
            if (next < test.steps.size())
                test.steps[next]();
            ++next;
        });
        const int timer = loop.AddTimer(40, &step);
        std::string path;
        bool answered = false;
        if (test.kind == SFileRequest::EKind::kSave)
        {
            GUI::Dialogs::CFileSaveDialog dialog;
            dialog.SetInitialDirectory(folder.Path().c_str());
            // Three words, so that selecting one word and selecting the whole name give different
            // results.
            dialog.SetInitialFile("Closed Back 4x12");
            dialog.SetDefaultExtension("preset");
            answered = dialog.DoModal(0, path);
        }
        else
        {
            GUI::Dialogs::CFileOpenDialog dialog;
            dialog.SetInitialDirectory(folder.Path().c_str());
            dialog.SetFileTypes("Presets", "*.preset");
            answered = dialog.DoModal(0, path);
        }
        // The step and the variables it refers to end with this turn, so the timer is removed
        // first.
        loop.RemoveTimer(timer);
        EXPECT_TRUE(answered) << test.name;
        EXPECT_EQ(path, test.path) << test.name;
        EXPECT_EQ(backend.GetWindowCount(), 0) << test.name;
    }
    // Places and chooser are global settings, so both are reset to keep them from reaching later
    // tests.
    GUI::Dialogs::SetFileChooserPlaces({});
    GUI::Dialogs::SetFileChooser(nullptr);
    xcb_disconnect(user);
}

} // namespace
} // namespace Velmor::Platform::X11
