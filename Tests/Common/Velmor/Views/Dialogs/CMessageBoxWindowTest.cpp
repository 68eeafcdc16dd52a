/*
 * Checks the message box that the library draws itself, on a backend without a display. The first
 * tests cover line breaking and the presenter that is registered by linking alone. The modal test
 * queues a step, lets the box run its own loop, and has that step send input to the box from
 * inside it. The last test covers boxes shown without blocking, which belong to a backend and must
 * go when it goes.
 */
#include "Velmor/Views/Dialogs/CMessageBoxWindow.h"

#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velmor::GUI::Dialogs
{
namespace
{

using Platform::HeadlessGUI::CHeadlessBackend;
using Private::EBackendInput;
using Private::SBackendInput;

TEST(MessageBoxWindowTest, TextBreaksIntoLines)
{
    // The limit counts characters: "one two" fills exactly 7, so "three" starts a new line and the
    // space between them is dropped.
    EXPECT_EQ(CMessageBoxWindow::BreakLines("one two three", 7), (std::vector<std::string>{"one two", "three"}));
    EXPECT_EQ(CMessageBoxWindow::BreakLines("a\n\nb", 10), (std::vector<std::string>{"a", "", "b"}));
    // Each character here takes two bytes. A limit of 2 gives lines of two and one characters;
    // counting bytes would give three lines.
    EXPECT_EQ(CMessageBoxWindow::BreakLines("\xC3\xA9\xC3\xA9\xC3\xA9", 2),
              (std::vector<std::string>{"\xC3\xA9\xC3\xA9", "\xC3\xA9"}));
    // A word longer than the limit is cut at it, here into 4 and 2 characters.
    EXPECT_EQ(CMessageBoxWindow::BreakLines("abcdef", 4), (std::vector<std::string>{"abcd", "ef"}));
}

TEST(MessageBoxWindowTest, PresentsTheBoxesOfBackendsWithoutTheirOwnWhereverTheDialogsAreLinked)
{
    // Nothing here installs a presenter, and a cast of a null pointer gives null, so this fails
    // both when none is registered and when it is of another type.
    EXPECT_NE(dynamic_cast<CMessageBoxWindowPresenter*>(Private::GetMessageBoxPresenter()), nullptr);
}

/** Runs a step inside the loop the box runs itself. */
void PostBoxStep(Private::CGUIRunLoop& loop, std::function<void()> step)
{
    struct CItem final : Private::CRunLoopItem
    {
        explicit CItem(std::function<void()> step) : step(std::move(step)) {}
        void Run() override { step(); }
        std::function<void()> step;
    };
    // The loop takes ownership of the item. Posting has to come before the box's Run, because that
    // call does not return until the box is answered.
    loop.Post(std::make_unique<CItem>(std::move(step)));
}

/** The drawn box on the backend without a display, the input handed in: the same answers as on
    X11, and the backend as it was afterwards. */
TEST(MessageBoxWindowTest, AnswersClicksKeysAndTheCloseBoxOnTheHeadlessBackend)
{
    Private::CGUIRunLoop loop;
    CHeadlessBackend backend;
    struct CCountingSink final : Private::IBackendInputSink
    {
        void OnBackendInput(const SBackendInput&) override { ++inputs; }
        int inputs = 0;
    } before;
    // Stands for whatever was modal before. A box has to put its own sink on top and take it off
    // again, leaving this one as the current modal without having received any input.
    backend.GetRouter().PushModal(before);
    Private::SBackendMessageBox three;
    three.title = "Save changes?";
    three.text = "The preset has changes.";
    three.buttons = {"Save", "Don't Save", "Cancel"};
    const Private::SBackendMessageBox none; // one "OK"
    // Input goes to the focused window, which is the box itself while a step runs, so no case
    // needs to know a window id.
    const auto send = [&](EBackendInput kind, std::int32_t x = 0, std::int32_t y = 0, int key = 38) {
        SBackendInput input;
        input.kind = kind;
        input.window = backend.GetFocusedWindow();
        input.x = x;
        input.y = y;
        input.button = 0;
        input.key = key;
        backend.Send(input);
    };
    struct CCase
    {
        const char* name;
        // A reference to one of the two boxes above, which therefore have to outlive the table.
        const Private::SBackendMessageBox& box;
        std::function<void(const CMessageBoxWindow&)> act;
        std::int32_t answer;
    };
    // Answers are indexes into the buttons, counted from 0; -1 means that the box was closed
    // without choosing one.
    const std::vector<CCase> cases = {
        {"enter answers the first button", three,
         [&](const CMessageBoxWindow&) { send(EBackendInput::kKeyDown, 0, 0, Keys::kVirtualKeyEnter); }, 0},
        {"escape answers none", three,
         [&](const CMessageBoxWindow&) { send(EBackendInput::kKeyDown, 0, 0, Keys::kVirtualKeyEsc); }, -1},
        {"the close box answers none", three, [&](const CMessageBoxWindow&) { send(EBackendInput::kCloseRequest); },
         -1},
        {"a click on the third button", three,
         [&](const CMessageBoxWindow& shown) {
             // The rectangle comes from the box's own layout, and 5 units in from its corner lies
             // on the button. The release alone is sent, without a press before it.
             const Private::SBackendRect button = shown.GetButtonRect(2);
             send(EBackendInput::kButtonUp, button.x + 5, button.y + 5);
         },
         2},
        {"without buttons one OK answers 0", none,
         [&](const CMessageBoxWindow& shown) {
             const Private::SBackendRect button = shown.GetButtonRect(0);
             send(EBackendInput::kButtonUp, button.x + 5, button.y + 5);
         },
         0},
    };
    for (const CCase& test : cases)
    {
        CMessageBoxWindow box(backend, test.box);
        PostBoxStep(loop, [&] {
            const CHeadlessBackend::CWindow* shown = backend.FindWindow(backend.GetFocusedWindow());
            ASSERT_NE(shown, nullptr) << test.name;
            EXPECT_TRUE(shown->shown) << test.name;
            EXPECT_EQ(shown->params.type, 1) << test.name << ": a dialog";
            EXPECT_EQ(shown->title, test.box.title) << test.name;
            EXPECT_FALSE(shown->presented.empty()) << test.name << ": drawn";
            test.act(box);
        });
        EXPECT_EQ(box.Run(), test.answer) << test.name;
        // The box object still exists at this point, so Run itself must have removed the window
        // and restored the modal sink, not the destructor.
        EXPECT_EQ(backend.GetWindowCount(), 0) << test.name;
        EXPECT_EQ(backend.GetRouter().GetModal(), &before) << test.name << ": the sink before the box is back";
    }
    EXPECT_EQ(before.inputs, 0) << "the box's input went to the box alone";
}

// A backend going takes its boxes with it, unanswered; another backend's box stays up.
TEST(MessageBoxWindowTest, TheBoxesOfABackendThatGoesCloseUnansweredAndOthersStay)
{
    Private::CGUIRunLoop loop;
    CHeadlessBackend going, staying;
    CMessageBoxWindowPresenter presenter;
    std::vector<std::string> answered;
    Private::SBackendMessageBox box;
    box.title = "Error";
    // Two boxes of one backend with another's in between, so that forgetting has to pick by
    // backend and not by position.
    for (CHeadlessBackend* backend : {&going, &staying, &going})
        presenter.ShowAsync(*backend, box, [&answered, backend, &going](std::int32_t) {
            answered.push_back(backend == &going ? "going" : "staying");
        });
    ASSERT_EQ(presenter.GetOpenCount(), 3u);
    EXPECT_EQ(going.GetWindowCount(), 2);
    presenter.Forget(going);
    // Gives queued work a turn, so that an answer delivered late would show up in the list checked
    // below.
    loop.RunPending();
    EXPECT_EQ(going.GetWindowCount(), 0);
    EXPECT_EQ(staying.GetWindowCount(), 1);
    EXPECT_EQ(presenter.GetOpenCount(), 1u);
    EXPECT_TRUE(answered.empty());
    // The count is read without another turn of the loop: the box leaves the presenter's list
    // within Forget.
    presenter.Forget(staying);
    EXPECT_EQ(presenter.GetOpenCount(), 0u);
}

} // namespace
} // namespace Velmor::GUI::Dialogs
