/*
 * Drives CWindow on a headless backend through creation, closing, blocking and asynchronous modal
 * display, keys passed up from an inner view, and commands posted to a window that goes away.
 * Input enters as backend input structs given to Send, and results are read from the window, the
 * backend's window records and counters. Each case builds a backend first, then a run loop on that
 * backend's clock, then its windows, so nothing carries over between cases. Results that arrive on
 * a later turn need RunPending before they are checked.
 */
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/GUI/CWindow.h"

#include "LightWidgetTestSupport.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"

#include "Support/SchedulingFakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace Velmor::GUI
{
namespace
{

using Velmor::Testing::CFunctionCommand;

// Member order matters: the loop takes the backend's clock and the window takes the backend, so
// the backend is built first and destroyed last.
struct CWindowFixture
{
    CWindowFixture()
    {
        window.GetUserCloseEvent().AddListener(userClose);
        window.GetDestroyedEvent().AddListener(destroyed);
    }
    // The commands are declared after the window and so die before it. They must be off its events
    // by then, or the window would keep pointers to dead listeners.
    ~CWindowFixture()
    {
        window.GetUserCloseEvent().PurgeListener(&userClose);
        window.GetDestroyedEvent().PurgeListener(&destroyed);
    }
    // The native handle is read on each call, so the window must already be created for the input
    // to reach it.
    Private::SBackendInput Input(Private::EBackendInput kind, int key = 38)
    {
        Private::SBackendInput input;
        input.kind = kind;
        input.window = window.GetNativeHandle();
        input.key = key;
        return input;
    }
    Platform::HeadlessGUI::CHeadlessBackend backend;
    Private::CGUIRunLoop loop{&backend.GetClock()};
    CWindow window{backend};
    CFunctionCommand userClose;
    CFunctionCommand destroyed;
};

TEST(WindowTest, GeometryIsKeptBeforeCreation)
{
    CWindowFixture f;
    f.window.SetTitle("Kordrax");
    f.window.SetPosition({30, 40});
    f.window.SetSize({640, 480});
    f.window.Show(true);
    // Title, position, size and visibility were all set with no native window present. Create has
    // to apply them, which the backend's record shows.
    ASSERT_TRUE(f.window.Create());
    const auto* record = f.backend.FindWindow(f.window.GetNativeHandle());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->frame.x, 30);
    EXPECT_EQ(record->frame.y, 40);
    EXPECT_EQ(record->frame.width, 640);
    EXPECT_EQ(record->title, "Kordrax");
    EXPECT_TRUE(record->shown);
    // Once the native window exists, a new size goes straight through to it: the width drops from
    // 640 to 320.
    f.window.SetSize({320, 200});
    EXPECT_EQ(f.backend.GetWindowFrame(f.window.GetNativeHandle()).width, 320);
}

TEST(WindowTest, CloseProtocol)
{
    struct
    {
        const char* name;
        bool hideOnClose;
        bool closeOnEscape;
        Private::EBackendInput kind;
        int key;
        bool created;
        bool shown;
        // Only a close request that really closes the window counts as a user close. Hiding
        // instead, or closing by Escape, leaves this at 0.
        int userCloses;
    } const cases[] = {
        {"user close", false, false, Private::EBackendInput::kCloseRequest, 38, false, false, 1},
        {"hide on close", true, false, Private::EBackendInput::kCloseRequest, 38, true, false, 0},
        {"Escape with close on Escape", false, true, Private::EBackendInput::kKeyDown, Keys::kVirtualKeyEsc, false, false, 0},
        {"Escape without", false, false, Private::EBackendInput::kKeyDown, Keys::kVirtualKeyEsc, true, true, 0},
    };
    for (const auto& c : cases)
    {
        CWindowFixture f;
        f.window.SetHideOnClose(c.hideOnClose);
        f.window.SetCloseOnEscape(c.closeOnEscape);
        f.window.Show(true);
        ASSERT_TRUE(f.window.Create());
        // Kept before the input is sent, because the window may be destroyed by it and the backend
        // must still be asked about the old handle.
        const auto native = f.window.GetNativeHandle();
        f.backend.Send(f.Input(c.kind, c.key));
        EXPECT_EQ(f.window.IsCreated(), c.created) << c.name;
        EXPECT_EQ(f.backend.IsWindow(native), c.created) << c.name;
        EXPECT_EQ(f.backend.IsWindowShown(native), c.shown) << c.name;
        EXPECT_EQ(f.userClose.runs, c.userCloses) << c.name;
        EXPECT_EQ(f.destroyed.runs, c.created ? 0 : 1) << c.name;
    }
}

// Way 0 ends the loop with EndModal, way 1 with a close request that destroys the window, and way
// 2 with a close request that only hides it. So the window is gone afterwards in way 1 alone.
TEST(WindowTest, ModalLoopsEndByEndModalAndByClose)
{
    for (int way = 0; way < 3; ++way)
    {
        CWindowFixture f;
        f.window.SetHideOnClose(way == 2);
        ASSERT_TRUE(f.window.Create());
        int ticks = 0;
        CFunctionCommand tick([&] { ++ticks; });
        f.window.GetTimerProvider().StartTimer(10, &tick);
        // Steps posted to the window run inside its modal loop: time passes, then the loop ends.
        int steps = 0;
        // The command posts itself again until its fifth run, moving the clock by 10 each time,
        // and that run ends the loop. Posting with false leaves ownership here, so the same local
        // object can be queued repeatedly.
        CFunctionCommand step([&] {
            f.backend.GetManualClock().Advance(10);
            if (++steps < 5)
                f.window.GetThreadInvoker().Post(&step, false);
            else if (way == 0)
                f.window.EndModal();
            else
                f.backend.Send(f.Input(Private::EBackendInput::kCloseRequest));
        });
        // Posted before DoModal, which does not return until the loop ends; with nothing queued,
        // no step would ever end it.
        ASSERT_TRUE(f.window.GetThreadInvoker().Post(&step, false));
        f.window.DoModal();
        EXPECT_FALSE(f.window.IsInModalLoop());
        EXPECT_EQ(steps, 5);
        // Five steps move the clock by 50 against a timer interval of 10. The last step ends the
        // loop right after its advance, so the fifth tick is not required.
        EXPECT_GE(ticks, 4) << "timers fire inside the modal loop";
        EXPECT_EQ(f.window.IsCreated(), way != 1);
        // The timer holds a pointer to the local tick, which dies before the fixture's window
        // does.
        f.window.GetTimerProvider().StopTimer(&tick, false);
    }
}

// Keeps the kinds in order of arrival, so a test can compare exactly what got through and not just
// how much.
class CCountingSink final : public Private::IBackendInputSink
{
public:
    void OnBackendInput(const Private::SBackendInput& input) override { kinds.push_back(input.kind); }
    std::vector<Private::EBackendInput> kinds;
};

TEST(WindowTest, AModalWindowShownWithoutALoopReturnsAtOnceTakesTheInputAndReportsItsCloseLater)
{
    struct CCase
    {
        const char* name;
        // Takes the owning pointer by reference so that a case can delete the window itself, not
        // only close it.
        std::function<void(std::unique_ptr<CWindow>&, Platform::HeadlessGUI::CHeadlessBackend&)> close;
        bool reported;
    };
    const auto send = [](Platform::HeadlessGUI::CHeadlessBackend& backend, Private::BackendWindow window,
                         Private::EBackendInput kind, int key = 0) {
        Private::SBackendInput input;
        input.kind = kind;
        input.window = window;
        input.key = key;
        backend.Send(input);
    };
    const std::vector<CCase> cases = {
        {"EndModal", [](std::unique_ptr<CWindow>& w, auto&) { w->EndModal(); }, true},
        {"the close box",
         [&](std::unique_ptr<CWindow>& w, auto& backend) {
             send(backend, w->GetNativeHandle(), Private::EBackendInput::kCloseRequest);
         },
         true},
        {"Escape",
         [&](std::unique_ptr<CWindow>& w, auto& backend) {
             send(backend, w->GetNativeHandle(), Private::EBackendInput::kKeyDown, Keys::kVirtualKeyEsc);
         },
         true},
        {"destroyed", [](std::unique_ptr<CWindow>& w, auto&) { w->Destroy(); }, true},
        {"deleted first", [](std::unique_ptr<CWindow>& w, auto&) { w.reset(); }, false},
    };
    for (const CCase& test : cases)
    {
        Platform::HeadlessGUI::CHeadlessBackend backend;
        Private::CGUIRunLoop loop{&backend.GetClock()};
        loop.SetDrivenFromOutside(true); // a loop of the window's own would fail
        Private::SBackendWindowParams params;
        params.frame = {100, 100, 600, 400};
        const Private::BackendWindow editor = backend.CreateWindow(params);
        CCountingSink editorInput;
        backend.GetRouter().Join(editor, editorInput);
        auto dialog = std::make_unique<CWindow>(backend);
        dialog->SetSize({200, 100});
        dialog->SetCloseOnEscape(true);
        int closes = 0;
        ASSERT_TRUE(dialog->DoModalAsync(editor, [&] { ++closes; })) << test.name;
        EXPECT_TRUE(dialog->IsVisible()) << test.name;
        // The editor's centre is 100 + 600 / 2 = 400 across and 100 + 400 / 2 = 300 down. Taking
        // off half the 200 by 100 dialog gives 300 and 250.
        EXPECT_EQ(dialog->GetPosition(), Core::C2DPoint(300, 250)) << test.name << ": centred on the editor's window";
        EXPECT_EQ(backend.FindWindow(dialog->GetNativeHandle())->params.owner, editor) << test.name;
        // The refused call must not keep its callback either: with both held, the count below
        // would reach 2 instead of 1.
        EXPECT_FALSE(dialog->DoModalAsync(editor, [&] { ++closes; })) << test.name << ": up already";

        // Our other windows draw, but hear no user input while it is up.
        send(backend, editor, Private::EBackendInput::kButtonDown);
        send(backend, editor, Private::EBackendInput::kExpose);
        EXPECT_EQ(editorInput.kinds, std::vector<Private::EBackendInput>{Private::EBackendInput::kExpose}) << test.name;
        // A view made in the dialog as in another application's window (the about box's skin,
        // whose OK button is in it) is the dialog's own.
        Private::SBackendWindowParams inside;
        inside.frame = {0, 0, 200, 100};
        inside.foreignParent = dialog->GetNativeHandle();
        const Private::BackendWindow view = backend.CreateWindow(inside);
        CCountingSink viewInput;
        backend.GetRouter().Join(view, viewInput);
        send(backend, view, Private::EBackendInput::kButtonDown);
        EXPECT_EQ(viewInput.kinds, std::vector<Private::EBackendInput>{Private::EBackendInput::kButtonDown}) << test.name;
        backend.GetRouter().Leave(view, viewInput);
        backend.DestroyWindow(view);

        test.close(dialog, backend);
        // Closing only queues the report, so the caller's callback never runs inside the call that
        // closed the window. Deleting the window first drops the report altogether.
        EXPECT_EQ(closes, 0) << test.name << ": reported on the loop's next turn";
        loop.RunPending();
        EXPECT_EQ(closes, test.reported ? 1 : 0) << test.name;
        EXPECT_TRUE(dialog == nullptr || !dialog->IsModalShown()) << test.name;
        EXPECT_EQ(backend.GetRouter().GetModal(), nullptr) << test.name;
        send(backend, editor, Private::EBackendInput::kButtonDown);
        // One entry is the expose from before and the other is this button press; the press sent
        // while the dialog was up was never delivered.
        EXPECT_EQ(editorInput.kinds.size(), 2u) << test.name << ": the editor hears the user again";
        // The callback refers to closes, which is declared after dialog and would die first, so
        // the dialog is ended here while the counter still exists.
        dialog.reset();
        backend.GetRouter().Leave(editor, editorInput);
        loop.SetDrivenFromOutside(false);
    }
}

// Escape is sent to the inner view, whose widget leaves it unused. It then passes to the dialog,
// which closes on it and reports through the callback.
TEST(WindowTest, KeysAViewInsideTheWindowLeavesUnusedReachTheWindow)
{
    // The about box: its skin is a view made in it; the pointer over the skin sends the keys there.
    Platform::HeadlessGUI::CHeadlessBackend backend;
    Private::CGUIRunLoop loop{&backend.GetClock()};
    CWindow dialog(backend);
    dialog.SetSize({200, 100});
    dialog.SetCloseOnEscape(true);
    int closes = 0;
    ASSERT_TRUE(dialog.DoModalAsync(0, [&] { ++closes; }));
    std::vector<std::string> log;
    CLightWidgetAdapter view(backend, new TestWidgets::CColorWidget("root", &log, {0, 0, 200, 100}, 20, 20, 30, false),
                             true);
    // The dialog's handle serves as the parent, so this must follow DoModalAsync, which creates
    // the native window.
    ASSERT_TRUE(view.Create({0, 0}, dialog.GetNativeHandle()));
    Private::SBackendInput key;
    key.kind = Private::EBackendInput::kKeyDown;
    key.window = view.GetWindow();
    key.key = Keys::kVirtualKeyEsc;
    // Taken as a baseline, so that the later comparison shows this one key was not added to the
    // unused ones.
    const std::uint64_t unused = backend.GetRouter().GetUnusedKeyCount();
    backend.Send(key);
    loop.RunPending();
    EXPECT_FALSE(dialog.IsCreated()) << "Escape closed the window";
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(backend.GetRouter().GetUnusedKeyCount(), unused) << "the window used it: no host's key";
    view.Destroy();
}

TEST(WindowTest, PendingCommandsAreDroppedWithTheWindowAndPostsFailAfterwards)
{
    CWindowFixture f;
    ASSERT_TRUE(f.window.Create());
    bool destroyed = false;
    // Passing true hands the command over to the invoker. Its flag is set when it is deleted, so
    // the test can see that Destroy frees it without the loop taking a turn.
    ASSERT_TRUE(f.window.GetThreadInvoker().Post(new CFunctionCommand({}, &destroyed), true));
    f.window.Destroy();
    EXPECT_TRUE(destroyed);
    CFunctionCommand later;
    // A refused post leaves the command unqueued, so turning the loop afterwards must not run it.
    EXPECT_FALSE(f.window.GetThreadInvoker().Post(&later, false));
    f.loop.RunPending();
    EXPECT_EQ(later.runs, 0);
}

} // namespace
} // namespace Velmor::GUI
