/*
 * Drives a tree of light widgets through a headless backend and checks what the widgets log, who
 * holds hover, capture and focus, and how drags, timers and drawing come out. Most tests build the
 * same small tree, send it backend inputs that the host turns into widget calls, and compare the
 * joined log with an expected string. Widgets of a tree write to one shared log, so such a string
 * fixes the order of calls between widgets as well as the calls themselves. Later tests place the
 * host in another window and carry drags between hosts, to plain widgets and from another
 * application.
 */
#include "LightWidgetTestSupport.h"

#include "BackBufferTestSupport.h"
#include "PlainWidgetTestSupport.h"
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/System/Timers/ITimerProvider.h"
#include "Velmor/GUI/Private/ClipboardFormats.h"
#include "Velmor/System/Clipboard/CMemoryClipboard.h"

#include "Support/SchedulingFakes.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace Velmor::GUI
{
namespace
{

using Platform::HeadlessGUI::CHeadlessBackend;
using Private::EBackendInput;
using Private::SBackendInput;
using TestWidgets::CColorWidget;
using TestWidgets::Join;

/** A 200 × 100 root that takes no mouse itself, with A (10, 10, 50, 40) and B (100, 10, 50, 40);
    B holds C (0, 0, 20, 20). Input is handed to the host as the backend reports it. */
struct CHostTree
{
    // The tree is complete before the host gets it, and the host has its window before the
    // constructor returns, so a test can send input at once. In window coordinates A covers x 10
    // to 59 and y 10 to 49, B starts at (100, 10), and C fills B's top left corner up to (119,
    // 29).
    CHostTree()
    {
        // The trailing false is what keeps the root out of the mouse: a point on bare root, such
        // as (5, 5), counts as an empty spot in the tests below.
        root = new CColorWidget("root", &log, {0, 0, 200, 100}, 20, 20, 30, false);
        a = new CColorWidget("A", &log, {10, 10, 50, 40}, 200, 60, 40);
        b = new CColorWidget("B", &log, {100, 10, 50, 40}, 40, 160, 90);
        c = new CColorWidget("C", &log, {0, 0, 20, 20}, 230, 220, 60);
        root->AddChild(*a, true, nullptr);
        root->AddChild(*b, true, nullptr);
        b->AddChild(*c, true, nullptr);
        host = std::make_unique<CLightWidgetAdapter>(backend, root, true);
        host->Create({0, 0});
    }

    // Coordinates are those of the host's window, not of a widget. The button is the one that
    // changed, with -1 for none, while the mask tells which are held at that moment; the two are
    // passed separately and nothing here keeps them consistent.
    void Send(EBackendInput kind, int x, int y, int button = -1, std::uint32_t buttons = 0)
    {
        SBackendInput input;
        input.kind = kind;
        input.window = host->GetWindow();
        input.x = x;
        input.y = y;
        input.button = button;
        input.buttons = buttons;
        // The time moves on before it is stamped, so the first input carries 2000 and the next
        // 3000. At this pace a press and the one after its release are 2000 ms apart, which the
        // tests rely on to get single clicks.
        input.timeMs = (time += step);
        backend.Send(input);
    }
    // Down and Up leave the mask of held buttons at 0, even when a test still holds another
    // button. Whatever the host knows about held buttons across these calls must come from the
    // presses and releases themselves.
    void Down(int x, int y, int button = 0) { Send(EBackendInput::kButtonDown, x, y, button); }
    void Up(int x, int y, int button = 0) { Send(EBackendInput::kButtonUp, x, y, button); }
    void MoveTo(int x, int y, std::uint32_t buttons = 0) { Send(EBackendInput::kMotion, x, y, -1, buttons); }
    // A key carries no position and no time, and it does not advance the clock of the mouse
    // inputs. Where it ends up depends on the focus alone.
    void Key(int key, std::u32string characters)
    {
        SBackendInput input;
        input.kind = EBackendInput::kKeyDown;
        input.window = host->GetWindow();
        input.key = key;
        input.characters = std::move(characters);
        backend.Send(input);
    }

    // Declared first so that it is destroyed last: the widgets hold a pointer to it and may still
    // write while the host is torn down. The backend likewise precedes the host, which was built
    // on it and must go before it.
    std::vector<std::string> log;
    CHeadlessBackend backend;
    CColorWidget* root;
    CColorWidget* a;
    CColorWidget* b;
    CColorWidget* c;
    std::unique_ptr<CLightWidgetAdapter> host;
    std::int64_t time = 1000;
    std::int64_t step = 1000;
};

TEST(LightWidgetHostTest, RoutingSequences)
{
    struct CCase
    {
        const char* name;
        std::function<void(CHostTree&)> act;
        // The whole log joined by spaces, so a surplus call fails a case just as a lacking one
        // does.
        const char* expected;
    };
    const std::vector<CCase> cases = {
        {"a click in the child's coordinates",
         [](CHostTree& t) {
             // Makes A append the point it was given. A starts at (10, 10), so the window's (15,
             // 20) must arrive as 5,10.
             t.a->withPositions = true;
             t.Down(15, 20);
             t.Up(15, 20);
         },
         "A.focus A.ldown@5,10 A.lup@5,10 A.lclick@5,10"},
        {"the left and top edges belong to the child", [](CHostTree& t) { t.Down(100, 10); t.Up(100, 10); },
         "C.focus C.ldown C.lup C.lclick"},
        {"the right and bottom edges do not", [](CHostTree& t) { t.Down(120, 30); t.Up(120, 30); },
         "B.focus B.ldown B.lup B.lclick"},
        {"press on A, drag out, release over B",
         [](CHostTree& t) {
             // The press captures A, so the moves at (120, 30) and (125, 30) still go to A
             // although B lies there, and B logs nothing. A is told that the mouse left it, yet it
             // also gets the release and even the click, since capture and not the position
             // decides the receiver.
             t.MoveTo(15, 15);
             t.Down(15, 15);
             t.MoveTo(30, 30, Private::kBackendButtonLeft);
             t.MoveTo(120, 30, Private::kBackendButtonLeft);
             t.MoveTo(125, 30, Private::kBackendButtonLeft);
             t.Up(125, 30);
         },
         "A.enter A.hover A.focus A.ldown A.hover A.move A.leave A.hover A.move A.hover A.move A.lup A.lclick"},
        {"moving from A to B", [](CHostTree& t) { t.MoveTo(15, 15); t.MoveTo(20, 15); t.MoveTo(140, 40); t.MoveTo(5, 5); },
         "A.enter A.hover A.hover A.leave B.enter B.leave"},
        {"a non-focusable widget passes the focus to the focusable one below",
         [](CHostTree& t) {
             // C still receives the press, but the focus climbs to its parent B. The order differs
             // from the other cases too: C.ldown is logged before B.focus, whereas a widget that
             // takes the focus itself logs the focus first.
             t.c->SetAcceptFocus(false);
             t.Down(105, 15);
         },
         "C.ldown B.focus"},
        {"a double click",
         [](CHostTree& t) {
             // Inputs now come at 1100, 1200, 1300 and 1400, which puts the two presses 200 ms
             // apart. The second press then logs no ldown of its own, and the second release ends
             // in ldouble where a slow one would end in lclick.
             t.step = 100;
             t.Down(15, 15);
             t.Up(15, 15);
             t.Down(15, 15);
             t.Up(15, 15);
         },
         "A.focus A.ldown A.lup A.lclick A.lup A.ldouble"},
        {"keys go to the focus; Return nobody takes also as character 10",
         [](CHostTree& t) {
             // The click is there only to give A the focus. Key 9 is logged because A handles keys
             // at that point; once it stops doing so, the Return that follows leaves no trace in
             // the log, so the expected string ends with key9.
             t.Down(15, 15);
             t.Key(9, U"");
             t.a->handlesKeys = false;
             t.Key(1, U"\r");
         },
         "A.focus A.ldown A.key9"},
        {"the wheel goes to the focus", [](CHostTree& t) { t.Down(15, 15); t.Send(EBackendInput::kWheel, 150, 90); },
         "A.focus A.ldown A.wheel"},
    };
    for (const CCase& test : cases)
    {
        // Each case gets its own tree, because focus, capture, the clock and switches such as
        // handlesKeys would otherwise carry over into the next one.
        CHostTree tree;
        test.act(tree);
        EXPECT_EQ(Join(tree.log), test.expected) << test.name;
    }
}

// Three separate scopes: a press on an empty spot ends the capture, the capture lasts until the
// last held button is up, and leaving the window with a button held does not end it.
TEST(LightWidgetHostTest, CaptureRules)
{
    {
        CHostTree tree;
        tree.Down(15, 15);
        EXPECT_EQ(tree.host->GetInputManager().GetCapture(), tree.a);
        // A second button pressed on bare root while the first is still down. The capture goes,
        // but the focus stays with A, so the two must not be cleared together.
        tree.Down(5, 5, 1); // an empty spot
        EXPECT_EQ(tree.host->GetInputManager().GetCapture(), nullptr);
        EXPECT_EQ(tree.host->GetInputManager().GetFocus(), tree.a) << "an empty spot moves no focus";
    }
    {
        CHostTree tree;
        tree.Down(15, 15, 0);
        tree.Down(15, 15, 1);
        // This release reports a mask of 0 although button 1 was never let go. The capture has to
        // survive it, and it ends only with the release of button 1 two lines on.
        tree.Up(15, 15, 0);
        EXPECT_EQ(tree.host->GetInputManager().GetCapture(), tree.a) << "the right button is still held";
        tree.Up(15, 15, 1);
        EXPECT_EQ(tree.host->GetInputManager().GetCapture(), nullptr);
    }
    {
        CHostTree tree;
        tree.Down(15, 15);
        // The point (300, 15) lies outside the 200 wide root. The mask says the left button is
        // held, which is how a drag beyond the window's edge looks to the host.
        tree.Send(EBackendInput::kLeave, 300, 15, -1, Private::kBackendButtonLeft);
        EXPECT_EQ(tree.host->GetInputManager().GetCapture(), tree.a) << "leaving with a button held";
    }
}

TEST(LightWidgetHostTest, KeyNobodyTakesGoesToTheDefaultAndReturnAlsoAsCharacter)
{
    CHostTree tree;
    tree.Down(15, 15);
    tree.a->handlesKeys = false;
    tree.Key(1, U"\r");
    // One key press counts once here, even though a Return can be offered to the focused widget in
    // two forms.
    EXPECT_EQ(tree.host->GetDefaultProcCount(), 1);
    tree.a->handlesKeys = true;
    tree.log.clear();
    tree.Key(1, U"\r");
    // With A taking keys, the single Return reaches it twice: first as key 1, then again as key 0.
    // The default count below stays at 1, because a key that was used is not passed on.
    EXPECT_EQ(Join(tree.log), "A.key1 A.key0");
    EXPECT_EQ(tree.host->GetDefaultProcCount(), 1);
}

// The steps run in order on one tree and each builds on the state the last one left, so they can't
// be reordered or run alone. They pin the precedence of the states: disabled beats hover, and
// hover beats focus.
TEST(LightWidgetHostTest, StateFollowsEnabledHoverAndFocus)
{
    CHostTree tree;
    struct
    {
        const char* name;
        std::function<void(CHostTree&)> act;
        EWidgetState expected;
    } const steps[] = {
        {"start", [](CHostTree&) {}, kWidgetStateNormal},
        {"hovered", [](CHostTree& t) { t.MoveTo(15, 15); }, kWidgetStateHover},
        {"pressed: hover wins over focus", [](CHostTree& t) { t.Down(15, 15); t.Up(15, 15); }, kWidgetStateHover},
        {"left with the focus", [](CHostTree& t) { t.MoveTo(5, 5); }, kWidgetStateFocus},
        {"disabled", [](CHostTree& t) { t.a->SetEnabled(false); }, kWidgetStateDisabled},
        {"disabled and hovered", [](CHostTree& t) { t.MoveTo(15, 15); }, kWidgetStateDisabled},
        {"enabled again: focus", [](CHostTree& t) { t.a->SetEnabled(true); }, kWidgetStateFocus},
        {"focus given up", [](CHostTree& t) { t.a->SetFocus(false); }, kWidgetStateNormal},
    };
    // Two results are easy to miss. A keeps the focus while it is disabled, so enabling it again
    // gives the focus state at once. It does not turn to hover then, although the mouse has come
    // back to (15, 15) in the meantime: the move onto the disabled widget did not count as
    // hovering.
    for (const auto& step : steps)
    {
        step.act(tree);
        EXPECT_EQ(tree.a->GetState(), step.expected) << step.name;
    }
}

// The light focus inside the tree and the keyboard focus of the host are two things kept in step.
// Were only the light one dropped, the host would go on receiving keys that no widget in it wants.
TEST(LightWidgetHostTest, GivingUpTheLightFocusGivesUpTheViewFocus)
{
    CHostTree tree;
    tree.Down(15, 15);
    ASSERT_TRUE(tree.host->HasFocus());
    tree.a->SetFocus(false);
    EXPECT_FALSE(tree.host->HasFocus());
    EXPECT_EQ(tree.host->GetInputManager().GetFocus(), nullptr);
    // Keys then go to the platform again.
    tree.Key(9, U"\t");
    EXPECT_EQ(tree.host->GetDefaultProcCount(), 1);
}

TEST(LightWidgetHostTest, ACoveringViewLeavesTheHoveredLightWidget)
{
    CHostTree tree;
    tree.MoveTo(15, 15);
    ASSERT_EQ(tree.a->GetState(), kWidgetStateHover);
    // No kind is set, since this input is handed straight to the host and does not pass through
    // the backend. Its point (16, 15) is still inside A, so A is left because something covers it
    // and not because the mouse moved off it.
    SBackendInput input;
    input.window = tree.host->GetWindow();
    input.x = 16;
    input.y = 15;
    tree.log.clear();
    tree.host->CoveredByOtherView(input);
    EXPECT_EQ(Join(tree.log), "A.hover A.leave");
    EXPECT_EQ(tree.a->GetState(), kWidgetStateNormal);
    EXPECT_EQ(tree.host->GetHovered(), nullptr);
}

TEST(LightWidgetHostTest, ClearContentDropsFocusAndHoverAndChildren)
{
    CHostTree tree;
    tree.MoveTo(15, 15);
    tree.Down(15, 15);
    tree.log.clear();
    tree.host->ClearContent();
    // Only the loss of focus is reported to A. The hover is dropped without a leave call, which
    // would have shown up in this log.
    EXPECT_EQ(Join(tree.log), "A.unfocus");
    EXPECT_EQ(tree.host->GetHovered(), nullptr);
    EXPECT_EQ(tree.host->GetInputManager().GetFocus(), nullptr);
    EXPECT_EQ(tree.host->GetInputManager().GetCapture(), nullptr);
    EXPECT_EQ(tree.root->GetChildCount(), 0);
    EXPECT_FALSE(tree.host->HasFocus());
}

// C is hovered, focused and captured at once when its parent is deleted, so the host holds it in
// three places. Each of them has to be cleared, although the delete names B and not C.
TEST(LightWidgetHostTest, RemovedWidgetsAreForgottenByTheHost)
{
    CHostTree tree;
    tree.MoveTo(105, 15);
    tree.Down(105, 15);
    ASSERT_EQ(tree.host->GetInputManager().GetCapture(), tree.c);
    delete tree.b; // owned by the root, taken away with C inside it
    EXPECT_EQ(tree.root->GetChildCount(), 1);
    EXPECT_EQ(tree.host->GetInputManager().GetCapture(), nullptr);
    EXPECT_EQ(tree.host->GetInputManager().GetFocus(), nullptr);
    EXPECT_EQ(tree.host->GetHovered(), nullptr);
    // Nothing is expected of these two inputs except that they don't reach the deleted C. They
    // continue the drag as the backend would, with the button still reported as held.
    tree.MoveTo(106, 16, Private::kBackendButtonLeft);
    tree.Up(106, 16);
}

TEST(LightWidgetHostTest, TheOwnWindowsFocusAndEntryReachTheTree)
{
    CHostTree tree;
    tree.Down(15, 15);
    tree.Up(15, 15);
    tree.log.clear();
    tree.Send(EBackendInput::kFocusOut, 0, 0);
    EXPECT_FALSE(tree.host->HasFocus());
    EXPECT_EQ(tree.host->GetOwnWidgetWindow()->GetFirstResponder(), nullptr);
    EXPECT_EQ(Join(tree.log), "A.unfocus") << "the light focus goes with the window's";
    EXPECT_EQ(tree.host->GetInputManager().GetFocus(), nullptr);

    // Getting the window's focus back makes the host first responder again. What becomes of A's
    // light focus is not checked, only that the host is ready for keys.
    tree.Send(EBackendInput::kFocusIn, 0, 0);
    EXPECT_TRUE(tree.host->HasFocus());
    EXPECT_EQ(tree.host->GetOwnWidgetWindow()->GetFirstResponder(), tree.host.get());
    EXPECT_EQ(tree.backend.GetFocusedWindow(), tree.host->GetWindow());

    tree.log.clear();
    tree.Send(EBackendInput::kEnter, 120, 30);
    EXPECT_EQ(Join(tree.log), "B.enter") << "the mouse entering the window enters the widget under it";
}

// Covers a host created inside a foreign window. The light focus moves with a click as usual, but
// the real keyboard focus moves to the editor's window only when the widget clicked has typing
// set, and goes back when the light focus passes to one that has not.
TEST(LightWidgetHostTest, InsideAHostsWindowTheKeyboardStaysTheHostsUnlessATextFieldWantsIt)
{
    // The host's window, another application's, focused, holds the editor.
    CHostTree tree;
    // The constructor already made a window of the host's own. It is taken down first, so that the
    // same widgets can be put under a parent window.
    tree.host->Destroy();
    CHeadlessBackend& backend = tree.backend;
    const Private::BackendWindow hostWindow = 0xF00D;
    ASSERT_TRUE(tree.host->Create({0, 0}, hostWindow));
    const Private::BackendWindow editor = tree.host->GetWindow();
    backend.FocusForeignWindow(hostWindow);
    CWindowRouter& router = backend.GetRouter();

    struct CCase
    {
        const char* what;
        bool aTypes;
        bool bTypes;
        Private::BackendWindow focusAfterA; // 0: the editor's window
        Private::BackendWindow focusAfterB;
    };
    const CCase cases[] = {
        {"knobs leave the keyboard to the host", false, false, hostWindow, hostWindow},
        {"a text field takes it and a knob clicked next gives it back", true, false, 0, hostWindow},
        {"from one text field to another it stays", true, true, 0, 0},
    };
    for (const CCase& c : cases)
    {
        // B and C share one setting, so the outcome does not depend on which of the two a click
        // near B's corner hits. The click used, (120, 30), lies just past C and goes to B.
        tree.a->typing = c.aTypes;
        tree.b->typing = c.bTypes;
        tree.c->typing = c.bTypes;
        tree.Down(15, 15);
        tree.Up(15, 15);
        EXPECT_EQ(backend.GetFocusedWindow(), c.focusAfterA != 0 ? c.focusAfterA : editor) << c.what;
        // A has the light focus in each row, including the one where the keyboard stays with the
        // foreign window. The two kinds of focus are meant to part here.
        EXPECT_TRUE(tree.a->HasFocus()) << c.what;
        tree.Down(120, 30);
        tree.Up(120, 30);
        EXPECT_EQ(backend.GetFocusedWindow(), c.focusAfterB != 0 ? c.focusAfterB : editor) << c.what;
        // No light focus left: nothing wants the keyboard.
        tree.host->GetInputManager().SetFocus(nullptr);
        // An assertion that stops the test, because the next row starts from this state: its first
        // expectation means nothing unless the keyboard is back with the foreign window.
        ASSERT_EQ(backend.GetFocusedWindow(), hostWindow) << c.what;
    }

    // Keys the host hands over: those the focus uses are ours, the rest the host's.
    tree.Down(15, 15);
    tree.Up(15, 15);
    // The router's counter is compared with this value, since earlier steps may have raised it. A
    // key the focused widget uses leaves it alone, and each unused one adds exactly 1, whether the
    // widget declined it or there was no focus at all.
    const std::uint64_t unused = router.GetUnusedKeyCount();
    tree.a->handlesKeys = true;
    tree.Key(Keys::kVirtualKeyArrowUp, U"");
    EXPECT_EQ(router.GetUnusedKeyCount(), unused) << "the focused widget used it";
    tree.a->handlesKeys = false;
    tree.Key(Keys::kVirtualKeySpace, U" ");
    EXPECT_EQ(router.GetUnusedKeyCount(), unused + 1) << "Space is nothing to a knob";
    tree.host->GetInputManager().SetFocus(nullptr);
    tree.Key(Keys::kVirtualKeySpace, U" ");
    EXPECT_EQ(router.GetUnusedKeyCount(), unused + 2) << "nothing focused uses nothing";

    // An editor in a window of its own still takes the keyboard with a click.
    tree.host->Destroy();
    ASSERT_TRUE(tree.host->Create({0, 0}));
    backend.FocusForeignWindow(hostWindow);
    tree.Down(15, 15);
    tree.Up(15, 15);
    EXPECT_EQ(backend.GetFocusedWindow(), tree.host->GetWindow());
}

// A host that remembers the widget found under a point must drop it when the input is over. Both
// inputs use (15, 15), so a remembered result would look valid by its coordinates and send the
// press to A.
TEST(LightWidgetHostTest, AHitFoundForOneInputIsNotTakenForTheNext)
{
    CHostTree tree;
    // The wheel goes to the focus: the hit found for its point is left unused.
    tree.Send(EBackendInput::kWheel, 15, 15);
    // A now starts at (60, 55), which leaves (15, 15) on bare root. The wheel logged nothing
    // either, as no widget had the focus, so the whole log stays empty.
    tree.a->SetPosition({60, 55});
    tree.Down(15, 15);
    tree.Up(15, 15);
    EXPECT_EQ(Join(tree.log), "") << "A moved away before the press";
    EXPECT_EQ(tree.host->GetInputManager().GetCapture(), nullptr);
}

TEST(LightWidgetHostTest, ANativeWidgetInAHostWithItsOwnWindowIsDrawnAndFed)
{
    CHostTree tree;
    // Declared after the tree and therefore destroyed before it, while A, the light widget it is
    // placed in, still exists.
    TestWidgets::CPlainWidget field(0xff2050a0);
    field.SetFrame({5, 5, 20, 10});
    ASSERT_TRUE(field.CreateInLightWidget(*tree.a));
    ASSERT_TRUE(tree.host->Redraw());
    cairo_surface_t* buffer = tree.backend.GetBackBuffer(tree.host->GetWindow());
    // The field's own (5, 5) and A's (10, 10) add up, so it covers x 15 to 34 and y 15 to 24 in
    // the window. The pixel (20, 20) is inside and (12, 12) is still A, whose 200, 60, 40 reads as
    // c8, 3c, 28 in hexadecimal.
    EXPECT_EQ(TestSupport::PixelAt(buffer, 20, 20), 0xff2050a0u) << "the field at (5, 5) in A at (10, 10)";
    EXPECT_EQ(TestSupport::PixelAt(buffer, 12, 12), 0xffc83c28u) << "A around it";

    tree.Down(20, 20);
    tree.Up(20, 20);
    EXPECT_EQ(field.presses, std::vector<Core::C2DPoint>{Core::C2DPoint(5, 5)}) << "in the field's coordinates";
    EXPECT_EQ(Join(tree.log), "") << "the field lies above the light widgets";
    // The point (40, 40) is past the field but within A, so the press falls through to the light
    // widget as if no field were there.
    tree.Down(40, 40);
    EXPECT_EQ(Join(tree.log), "A.focus A.ldown");
    tree.Up(40, 40);
}

// A host with its own window is the only widget the tree sees: what the tree posts and times (a
// skin's model refresh, its change notices) must run on the window's loop, and a refused post must
// leave the command to its caller, who destroys it.
TEST(LightWidgetHostTest, AHostWithItsOwnWindowRunsWhatItsTreePostsAndTimesOnTheWindowsLoop)
{
    CHeadlessBackend backend;
    Private::CGUIRunLoop loop(&backend.GetClock());
    auto host = std::make_unique<CLightWidgetAdapter>(backend, new CColorWidget("root", nullptr, {0, 0, 50, 50}, 1, 2, 3),
                                                      true);
    Testing::CFunctionCommand tick;
    // Started while the host has no window, and so no loop to run on. The host must keep the
    // request and begin serving it once Create succeeds.
    host->GetTimerProvider().StartTimer(50, &tick);
    ASSERT_TRUE(host->Create({0, 0}));
    // This reference is used through the second Create and after Destroy, so the invoker has to
    // stay valid across windows and only change its answers.
    System::IThreadInvoker& invoker = host->GetThreadInvoker();
    EXPECT_TRUE(invoker.IsCurrentThread());
    Testing::CFunctionCommand posted;
    ASSERT_TRUE(invoker.Post(&posted, false));
    backend.GetManualClock().Advance(50);
    // Moving the clock alone runs nothing: timers that are due and posted commands are executed
    // here, on the calling thread.
    loop.RunPending();
    EXPECT_EQ(posted.runs, 1);
    EXPECT_EQ(tick.runs, 1) << "a timer started before the window runs once it is made";

    // Create is called again without a Destroy in between. The timer must neither be lost nor
    // doubled, so another 50 ms bring the count to 2.
    ASSERT_TRUE(host->Create({10, 10})) << "made again";
    EXPECT_TRUE(invoker.IsCurrentThread());
    backend.GetManualClock().Advance(50);
    loop.RunPending();
    EXPECT_EQ(tick.runs, 2) << "the timer goes on in the new window";

    host->Destroy();
    EXPECT_FALSE(invoker.IsCurrentThread());
    backend.GetManualClock().Advance(100);
    loop.RunPending();
    EXPECT_EQ(tick.runs, 2) << "no timer runs without the window";
    bool destroyed = false;
    auto* refused = new Testing::CFunctionCommand({}, &destroyed);
    EXPECT_FALSE(invoker.Post(refused, true));
    EXPECT_FALSE(destroyed) << "a refused command stays the caller's";
    delete refused;
    // The host still knows the timer although nothing runs it now. The tick command is destroyed
    // before the host, being declared after it, so it has to be withdrawn here or the host would
    // keep a pointer to a dead object.
    host->GetTimerProvider().StopTimer(&tick, false);
}

TEST(LightWidgetHostTest, DropTypeRegistrationsCount)
{
    CHostTree tree;
    tree.host->RegisterDropType("public.file-url", true);
    tree.host->RegisterDropType("public.file-url", true);
    tree.host->RegisterDropType("public.file-url", false);
    EXPECT_EQ(tree.host->GetDropTypeCount("public.file-url"), 1);
    tree.host->RegisterDropType("public.file-url", false);
    EXPECT_EQ(tree.host->GetDropTypeCount("public.file-url"), 0);
    // One removal more than there were registrations. The count must stay at 0, because a count of
    // -1 would swallow the next registration.
    tree.host->RegisterDropType("public.file-url", false);
    EXPECT_EQ(tree.host->GetDropTypeCount("public.file-url"), 0);
}

} // namespace
} // namespace Velmor::GUI

namespace Velmor::GUI
{
namespace
{

/** A drop target that counts its calls; freed with its widget. */
class CCountingTarget : public CDragDropTargetBase
{
public:
    std::vector<std::string> GetSupportedTypes() override { return {"public.file-url"}; }
    // The comma operator counts the call and then yields copy, whatever operations were offered. A
    // changed count therefore proves that the host reached this target.
    std::int32_t OnDragEnter(System::IClipboard&, IMouseEvent&, std::int32_t) override { return ++calls, DragDropOperation::kCopy; }
    std::int32_t OnDragOver(System::IClipboard&, IMouseEvent&, std::int32_t) override { return ++calls, DragDropOperation::kCopy; }
    void OnDragLeave() override { ++calls; }
    int calls = 0;
};

class CDropWidget : public CColorWidget
{
public:
    // The target is a member, fully built before the constructor's body registers it. The
    // destructor takes it out again before members are destroyed, so the widget never lists a dead
    // target.
    CDropWidget(const char* name, Core::C2DRectangle rect) : CColorWidget(name, nullptr, rect) { AddDropTarget(target); }
    ~CDropWidget() override { RemoveDropTarget(target); }
    CCountingTarget target;
};

TEST(LightWidgetHostTest, DropLookupForgetsWidgetsThatLeaveDuringADrag)
{
    CHostTree tree;
    auto* dropZone = new CDropWidget("zone", {10, 10, 50, 40});
    tree.a->AddChild(*dropZone, true, nullptr);
    // Adding the widget to the tree was enough to register its type with the host. No test code
    // calls RegisterDropType here.
    EXPECT_EQ(tree.host->GetDropTypeCount("public.file-url"), 1);
    EXPECT_EQ(tree.host->GetDropTarget().GetSupportedTypes(), std::vector<std::string>{"public.file-url"});

    System::CMemoryClipboard data;
    SBackendInput input;
    input.x = 25;
    input.y = 25;
    // The zone lies at (10, 10) in A, so it starts at (20, 20) in the window and the point (25,
    // 25) hits it. The calls go directly to the host's drop target, without a drag session.
    Private::CBackendMouseEvent event(input, Core::C2DPoint(25, 25), 0);
    IDragDropTarget& target = tree.host->GetDropTarget();
    EXPECT_EQ(target.OnDragEnter(data, event, DragDropOperation::kCopy), DragDropOperation::kCopy);
    EXPECT_EQ(target.OnDragOver(data, event, DragDropOperation::kCopy), DragDropOperation::kCopy);
    EXPECT_EQ(dropZone->target.calls, 2);

    delete dropZone; // a handler rebuilt the tree during the drag
    EXPECT_EQ(tree.host->GetDropTypeCount("public.file-url"), 0);
    // The host found the zone in the earlier calls and must not use that result now. It has to
    // answer none, without touching the deleted widget.
    EXPECT_EQ(target.OnDragOver(data, event, DragDropOperation::kCopy), DragDropOperation::kNone);
    EXPECT_FALSE(target.AcceptsDropAt(Core::C2DPoint(25, 25)));
    target.OnDragLeave();

    // A target taken from a widget that stays: the next move does not reach it either.
    auto* second = new CDropWidget("second", {10, 10, 50, 40});
    tree.a->AddChild(*second, true, nullptr);
    EXPECT_EQ(target.OnDragEnter(data, event, DragDropOperation::kCopy), DragDropOperation::kCopy);
    second->RemoveDropTarget(second->target);
    // Read after the removal, because taking away a target during a drag may itself call it. Only
    // calls made by the next move would then show as a difference.
    const int calls = second->target.calls;
    EXPECT_EQ(target.OnDragOver(data, event, DragDropOperation::kCopy), DragDropOperation::kNone);
    EXPECT_EQ(second->target.calls, calls);
    // Restores the registration, so that the widget's destructor finds the target in place as the
    // constructor left it.
    second->AddDropTarget(second->target);
}

} // namespace
} // namespace Velmor::GUI

namespace Velmor::GUI
{
namespace
{

/** Goes away when the mouse leaves it, as a pop-up's handler may. */
class CVanishingWidget : public CColorWidget
{
public:
    CVanishingWidget(std::vector<std::string>* log, Core::C2DRectangle rect) : CColorWidget("V", log, rect) {}
    // The object is gone when this returns, so the caller must not use the widget afterwards, not
    // even to finish handling the same mouse move.
    void OnMouseLeave(IEvent&) override { delete this; }
};

TEST(LightWidgetHostTest, AHandlerMayDestroyItsWidgetWhileTheRouterWorksWithIt)
{
    // With a button held, the widget is destroyed while it has the capture, so the move being
    // handled has lost its receiver. Without one, the router has to go on from the dead widget and
    // enter B.
    for (bool captured : {true, false})
    {
        CHostTree tree;
        auto* vanishing = new CVanishingWidget(&tree.log, {10, 60, 30, 30});
        tree.root->AddChild(*vanishing, true, nullptr);
        tree.MoveTo(20, 70);
        if (captured)
            tree.Down(20, 70);
        tree.MoveTo(120, 30, captured ? std::uint32_t(Private::kBackendButtonLeft) : 0u);
        // A and B are left. In the captured run B is not hovered although the mouse is over it,
        // while in the other run B is entered by the very move that destroyed the widget.
        EXPECT_EQ(tree.root->GetChildCount(), 2);
        EXPECT_EQ(tree.host->GetHovered(), captured ? nullptr : tree.b);
        EXPECT_EQ(tree.host->GetInputManager().GetCapture(), nullptr);
        if (captured)
            tree.Up(120, 30);
    }
}

} // namespace
} // namespace Velmor::GUI


namespace Velmor::GUI
{
namespace
{

class CPresetProvider : public IClipboardDataProvider
{
public:
    std::vector<std::string> GetSupportedTypes() override { return {Private::GetTextClipboardFormat()}; }
    // The requested type is ignored, as text is the only one offered. The fixed word lets a
    // receiver's content prove that the data came from here.
    bool SaveDataForType(System::IClipboard& clipboard, const char*) override { return Private::SetClipboardText(clipboard, "Crunch"); }
};

class CPresetReceiver : public IClipboardDataReceiver
{
public:
    std::vector<std::string> GetSupportedTypes() override { return {Private::GetTextClipboardFormat()}; }
    bool CanLoadData(System::IClipboard& clipboard) override { return Private::ClipboardHasText(clipboard); }
    bool LoadData(System::IClipboard& clipboard) override { return Private::GetClipboardText(clipboard, received); }
    std::string received;
};

/** A widget that leaves drags to its drag sources. */
class CDraggableWidget : public CColorWidget
{
public:
    CDraggableWidget(std::vector<std::string>* log, Core::C2DRectangle rect) : CColorWidget("D", log, rect)
    {
        source.AddDataProvider(provider);
        source.SetAllowedOperations(DragDropOperation::kCopy | DragDropOperation::kMove);
        // The command stands for deleting the dragged original. It is run after a move and not
        // after a copy, so its run count tells the tests which of the two took place.
        source.AddMoveCommand(removeOriginal);
        AddDragSource(source);
    }
    ~CDraggableWidget() override { RemoveDragSource(source); }
    // Reports the move as not handled. A widget that took the move itself would keep the drag
    // source from seeing it, and no drag could start.
    bool OnMouseMove(IMouseEvent&) override { return false; }
    CPresetProvider provider;
    CDragDropSourceBase source;
    Velmor::Testing::CFunctionCommand removeOriginal;
};

class CDropZoneWidget : public CColorWidget
{
public:
    CDropZoneWidget(std::vector<std::string>* log, Core::C2DRectangle rect) : CColorWidget("Z", log, rect)
    {
        target.AddReceiver(receiver, DragDropOperation::kCopy | DragDropOperation::kMove);
        AddDropTarget(target);
    }
    ~CDropZoneWidget() override { RemoveDropTarget(target); }
    // Declared before the target that refers to it, so it is destroyed after the target.
    CPresetReceiver receiver;
    CDragDropTargetBase target;
};

TEST(LightWidgetHostTest, DragsGoFromASourceInOneHostToATargetInAnother)
{
    for (bool alt : {false, true})
    {
        // Declared ahead of both trees, so it outlives the hosts that are given a pointer to it.
        Private::CDragSession session;
        CHostTree from;
        CHostTree to;
        auto* draggable = new CDraggableWidget(&from.log, {10, 60, 30, 30});
        from.root->AddChild(*draggable, true, nullptr);
        auto* zone = new CDropZoneWidget(&to.log, {10, 60, 30, 30});
        to.root->AddChild(*zone, true, nullptr);
        from.host->SetDragSession(&session);
        to.host->SetDragSession(&session);

        from.Down(20, 70);
        // One pixel each way is too little to start a drag. The next move, 10 and 5 pixels from
        // the press, is beyond the limit.
        from.MoveTo(21, 71, Private::kBackendButtonLeft);
        EXPECT_FALSE(session.IsActive()) << "within 2 pixels";
        from.MoveTo(30, 75, Private::kBackendButtonLeft);
        ASSERT_TRUE(session.IsActive());
        EXPECT_TRUE(draggable->source.IsDragging());
        EXPECT_EQ(from.host->GetInputManager().GetCapture(), nullptr) << "the drag has the mouse";

        // Built by hand, since the tree's helper can't set modifiers. It goes to the second tree's
        // own backend, so the shared session is the only link between the two hosts.
        SBackendInput over;
        over.kind = EBackendInput::kMotion;
        over.window = to.host->GetWindow();
        over.x = 20;
        over.y = 70;
        over.buttons = Private::kBackendButtonLeft;
        over.modifiers = alt ? std::uint32_t(Private::kBackendModifierAlt) : 0u;
        to.backend.Send(over);
        EXPECT_TRUE(zone->target.IsDraggingOver());
        // A copy of the last move, so Alt is still reported at the drop. With Alt the drag copies
        // and the original stays, without it the drag moves and the removal runs once.
        SBackendInput release = over;
        release.kind = EBackendInput::kButtonUp;
        release.button = 0;
        release.buttons = 0;
        to.backend.Send(release);

        EXPECT_FALSE(session.IsActive());
        EXPECT_EQ(zone->receiver.received, "Crunch");
        EXPECT_EQ(draggable->removeOriginal.runs, alt ? 0 : 1) << "a move removes the original, a copy does not";
        EXPECT_FALSE(draggable->source.IsDragging());
        from.host->SetDragSession(nullptr);
        to.host->SetDragSession(nullptr);
    }
}

// A skin's host is made without a shared session outside tests: things still drag within it.
TEST(LightWidgetHostTest, AHostWithoutASharedSessionDragsWithinItself)
{
    CHostTree tree;
    auto* draggable = new CDraggableWidget(&tree.log, {10, 60, 30, 30});
    tree.root->AddChild(*draggable, true, nullptr);
    // The zone at (100, 60) lies clear of B, which ends at y 50. The point (110, 70) is therefore
    // in the zone alone.
    auto* zone = new CDropZoneWidget(&tree.log, {100, 60, 30, 30});
    tree.root->AddChild(*zone, true, nullptr);
    tree.Down(20, 70);
    tree.MoveTo(30, 75, Private::kBackendButtonLeft);
    EXPECT_TRUE(draggable->source.IsDragging());
    tree.MoveTo(110, 70, Private::kBackendButtonLeft);
    EXPECT_TRUE(zone->target.IsDraggingOver());
    tree.Up(110, 70);
    EXPECT_EQ(zone->receiver.received, "Crunch");
    EXPECT_FALSE(draggable->source.IsDragging());
}

TEST(LightWidgetHostTest, DragsLeaveAHostWithItsOwnWindowForANativeWidget)
{
    // A plain widget takes drops through its own drop target, in a widget window beside the host.
    Private::CDragSession session;
    CHostTree from;
    auto* draggable = new CDraggableWidget(&from.log, {10, 60, 30, 30});
    from.root->AddChild(*draggable, true, nullptr);
    from.host->SetDragSession(&session);
    CWidget root;
    root.SetFrame({0, 0, 100, 100});
    CWidget zone;
    zone.SetFrame({20, 20, 50, 50});
    root.AddChild(zone);
    CPresetReceiver receiver;
    CDragDropTargetBase target;
    // The source allows copy and move, this receiver only copy. Copy is all they share, so the
    // original stays even though Alt is not held.
    target.AddReceiver(receiver, DragDropOperation::kCopy);
    ASSERT_TRUE(zone.AddDropTarget(target));
    CWidgetWindow window(from.backend, root);
    ASSERT_TRUE(window.Create({300, 0}));
    window.SetDragSession(&session);

    from.Down(20, 70);
    from.MoveTo(30, 75, Private::kBackendButtonLeft);
    ASSERT_TRUE(session.IsActive());
    SBackendInput over = TestSupport::MouseInput(window.GetWindow(), EBackendInput::kMotion, 40, 40, Private::kBackendButtonLeft);
    from.backend.Send(over);
    EXPECT_TRUE(target.IsDraggingOver());
    SBackendInput release = over;
    release.kind = EBackendInput::kButtonUp;
    release.button = 0;
    release.buttons = 0;
    from.backend.Send(release);
    EXPECT_FALSE(session.IsActive());
    EXPECT_EQ(receiver.received, "Crunch");
    EXPECT_EQ(draggable->removeOriginal.runs, 0) << "the target only copies: the original stays";
    EXPECT_TRUE(zone.RemoveDropTarget(target));
    // The second removal finds nothing and says so, which makes a repeated removal harmless.
    EXPECT_FALSE(zone.RemoveDropTarget(target));
    window.SetDragSession(nullptr);
    from.host->SetDragSession(nullptr);
}

TEST(LightWidgetHostTest, DragsBetweenHostsInOneWidgetWindow)
{
    // Two hosts side by side in a widget window: a source in the left, a drop zone in the right.
    std::vector<std::string> log;
    CHeadlessBackend backend;
    CWidget root;
    root.SetFrame({0, 0, 400, 200});
    // Each host has its frame 20 pixels down in the window, so window and host points differ. The
    // source's window point (20, 90) is (20, 70) in the left host, and (220, 90) is the same (20,
    // 70) in the host at x 200.
    auto makeHost = [&](CLightWidget* content, int x) {
        auto* lightRoot = new CColorWidget("root", nullptr, {0, 0, 150, 150}, 20, 20, 30, false);
        lightRoot->AddChild(*content, true, nullptr);
        auto host = std::make_unique<CLightWidgetAdapter>(backend, lightRoot, true);
        host->SetFrame({x, 20, 150, 150});
        root.AddChild(*host);
        return host;
    };
    auto* draggable = new CDraggableWidget(&log, {10, 60, 30, 30});
    auto* zone = new CDropZoneWidget(&log, {10, 60, 30, 30});
    auto from = makeHost(draggable, 0);
    auto to = makeHost(zone, 200);
    CWidgetWindow window(backend, root);
    ASSERT_TRUE(window.Create({0, 0}));
    Private::CDragSession session;
    window.SetDragSession(&session);

    SBackendInput input = TestSupport::MouseInput(window.GetWindow(), EBackendInput::kButtonDown, 20, 90, Private::kBackendButtonLeft);
    input.timeMs = 1000;
    backend.Send(input);
    input.kind = EBackendInput::kMotion;
    input.x = 30;
    input.y = 95;
    backend.Send(input);
    ASSERT_TRUE(session.IsActive()) << "a left drag from the source starts the session";
    EXPECT_EQ(from->GetInputManager().GetCapture(), nullptr) << "the drag has the mouse";
    input.x = 220;
    input.y = 90;
    backend.Send(input);
    EXPECT_TRUE(zone->target.IsDraggingOver()) << "over the zone, in the other host";
    input.kind = EBackendInput::kButtonUp;
    input.button = 0;
    input.buttons = 0;
    backend.Send(input);
    EXPECT_FALSE(session.IsActive());
    EXPECT_EQ(zone->receiver.received, "Crunch");
    EXPECT_EQ(draggable->removeOriginal.runs, 1) << "moved";

    // A host that goes while a drag is over it is no longer reached.
    input.kind = EBackendInput::kButtonDown;
    input.x = 20;
    input.y = 90;
    input.buttons = Private::kBackendButtonLeft;
    // Four seconds after the first press, so that this one is not taken for the second half of a
    // double click.
    input.timeMs = 5000;
    backend.Send(input);
    input.kind = EBackendInput::kMotion;
    input.x = 30;
    backend.Send(input);
    input.x = 220;
    backend.Send(input);
    ASSERT_TRUE(session.IsActive());
    // The right host goes while the drag is over its zone. The session stays active, as the source
    // still lives, and the next move at (225, 90) must not reach the dead target.
    to.reset();
    input.x = 225;
    backend.Send(input);
    from.reset();
    // Destroying the source ends the session at once. The release sent afterwards then finds
    // neither a drag nor a host, and must simply pass.
    EXPECT_FALSE(session.IsActive()) << "the source went with its host";
    input.kind = EBackendInput::kButtonUp;
    input.button = 0;
    input.buttons = 0;
    backend.Send(input);
    window.SetDragSession(nullptr);
}

TEST(LightWidgetHostTest, AHostInAWidgetWindowIsDrawnFedAndFocusedThroughIt)
{
    std::vector<std::string> log;
    CHeadlessBackend backend;
    CWidget root;
    root.SetFrame({0, 0, 300, 200});
    CWidget other;
    other.SetFrame({250, 150, 20, 20});
    other.SetCanTakeFocus(true);
    auto* lightRoot = new CColorWidget("root", &log, {0, 0, 120, 80}, 20, 20, 30, false);
    auto* knob = new CColorWidget("K", &log, {10, 10, 30, 20}, 200, 60, 40);
    lightRoot->AddChild(*knob, true, nullptr);
    CLightWidgetAdapter host(backend, lightRoot, true);
    host.SetFrame({40, 50, 120, 80});
    root.AddChild(host);
    root.AddChild(other);
    CWidgetWindow window(backend, root);
    ASSERT_TRUE(window.Create({0, 0}));
    ASSERT_TRUE(window.Redraw());

    cairo_surface_t* buffer = backend.GetBackBuffer(window.GetWindow());
    auto pixel = [buffer](int x, int y) { return TestSupport::PixelAt(buffer, x, y); };
    // The host's (40, 50) and the knob's (10, 10) add up to (50, 60), the first pixel of the knob.
    // At (45, 55) only the light root shows, and its 20, 20, 30 reads as 14, 14, 1e.
    EXPECT_EQ(pixel(50, 60), 0xffc83c28u) << "the knob at the host's place in the window";
    EXPECT_EQ(pixel(45, 55), 0xff14141eu) << "the light root around it";

    knob->Invalidate(Core::C2DRectangle(0, 0, 5, 5));
    EXPECT_EQ(window.GetDirtyRectangles(), std::vector<Core::C2DRectangle>{Core::C2DRectangle(50, 60, 5, 5)})
        << "a light widget's redraw request dirties its place in the window";
    window.Redraw();

    knob->withPositions = true;
    SBackendInput input;
    input.window = window.GetWindow();
    input.timeMs = 1000;
    input.kind = EBackendInput::kMotion;
    // Two offsets are taken off on the way in: (55, 65) becomes (15, 15) in the host and (5, 5) in
    // the knob, the position the log shows.
    input.x = 55;
    input.y = 65;
    backend.Send(input);
    input.kind = EBackendInput::kButtonDown;
    input.button = 0;
    input.buttons = Private::kBackendButtonLeft;
    backend.Send(input);
    input.kind = EBackendInput::kButtonUp;
    input.buttons = 0;
    backend.Send(input);
    EXPECT_EQ(Join(log), "K.enter@5,5 K.hover K.focus K.ldown@5,5 K.lup@5,5 K.lclick@5,5");
    EXPECT_EQ(window.GetFirstResponder(), &host) << "the light focus takes the window's first responder";
    EXPECT_TRUE(host.HasFocus());
    log.clear();

    input.kind = EBackendInput::kKeyDown;
    input.key = 12;
    backend.Send(input);
    EXPECT_EQ(Join(log), "K.key12");
    log.clear();

    // The host has no window of its own here, so the first responder of the surrounding window
    // decides who gets keys. Losing that place must also take the light focus from the knob.
    other.Focus();
    EXPECT_FALSE(host.HasFocus()) << "another first responder takes the keyboard from the host";
    EXPECT_EQ(Join(log), "K.unfocus");
    log.clear();
    knob->SetFocus(true);
    EXPECT_EQ(window.GetFirstResponder(), &host);
    knob->SetFocus(false);
    // The first responder becomes null and does not fall back to the widget that had it before.
    EXPECT_EQ(window.GetFirstResponder(), nullptr) << "giving up the light focus gives up the first responder";
}

// Another application's drag: the backend tells the kinds offered while moving, the data at the
// drop; the host's tree answers through its drop targets.
TEST(LightWidgetHostTest, DragsFromAnotherApplicationReachTheTreesDropTargets)
{
    using Private::EBackendDrag;
    struct SCase
    {
        const char* name;
        bool text; // the kinds offered hold text
        int x;
        int y;
        bool modal; // a menu or message box is open
        // The answer expected both while moving and at the drop, with 0 for a refusal. The same
        // value decides whether the zone must count as dragged over.
        std::int32_t over;
        std::string received;
    };
    const SCase cases[] = {
        {"text over the zone", true, 110, 70, false, DragDropOperation::kCopy, "Dropped"},
        {"no text over the zone", false, 110, 70, false, 0, ""},
        {"text beside the zone", true, 20, 20, false, 0, ""},
        {"text over the zone under a modal scope", true, 110, 70, true, 0, ""},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        CHostTree tree;
        auto* zone = new CDropZoneWidget(&tree.log, {100, 60, 30, 30});
        tree.root->AddChild(*zone, true, nullptr);
        CWindowRouter& router = tree.backend.GetRouter();
        struct SModalSink final : Private::IBackendInputSink
        {
            void OnBackendInput(const Private::SBackendInput&) override {}
        } modalSink; // stands for an open menu's
        // The scope exists only in the modal row, and it lasts to the end of the pass, so both the
        // move and the drop happen under it. Declared after the sink, it is destroyed before it.
        std::optional<CWindowRouter::CModalScope> modal;
        if (test.modal)
            modal.emplace(router, modalSink);
        System::CMemoryClipboard offer;
        // The data is empty on purpose: while the drag moves, the answer has to come from the kind
        // offered alone. The real content appears only in the second clipboard, at the drop.
        offer.SetData("", 0, test.text ? Private::GetTextClipboardFormat() : "public.png");
        EXPECT_EQ(router.RouteDrag(tree.host->GetWindow(), EBackendDrag::kOver, test.x, test.y, offer,
                                   DragDropOperation::kCopy),
                  test.over);
        EXPECT_EQ(zone->target.IsDraggingOver(), test.over != 0);

        System::CMemoryClipboard dropped;
        if (test.text)
            Private::SetClipboardText(dropped, "Dropped");
        else
            dropped.SetData("x", 1, "public.png");
        EXPECT_EQ(router.RouteDrag(tree.host->GetWindow(), EBackendDrag::kDrop, test.x, test.y, dropped,
                                   DragDropOperation::kCopy),
                  test.over);
        EXPECT_EQ(zone->receiver.received, test.received);
        // Holds in all rows, because an accepted drop must end the hover over the zone just as a
        // refused one leaves it unset.
        EXPECT_FALSE(zone->target.IsDraggingOver());
    }
}

TEST(LightWidgetHostTest, AnotherApplicationsDragLeavingLeavesTheTarget)
{
    using Private::EBackendDrag;
    CHostTree tree;
    auto* zone = new CDropZoneWidget(&tree.log, {100, 60, 30, 30});
    tree.root->AddChild(*zone, true, nullptr);
    System::CMemoryClipboard offer;
    offer.SetData("", 0, Private::GetTextClipboardFormat());
    CWindowRouter& router = tree.backend.GetRouter();
    EXPECT_NE(router.RouteDrag(tree.host->GetWindow(), EBackendDrag::kOver, 110, 70, offer, DragDropOperation::kCopy),
              0);
    EXPECT_TRUE(zone->target.IsDraggingOver());
    // Leaving carries no useful point or operation, so the zone to be left must be the one
    // remembered from the earlier move.
    EXPECT_EQ(router.RouteDrag(tree.host->GetWindow(), EBackendDrag::kLeave, 0, 0, offer, 0), 0);
    EXPECT_FALSE(zone->target.IsDraggingOver());
    // The window going away during a drag leaves the target too.
    EXPECT_NE(router.RouteDrag(tree.host->GetWindow(), EBackendDrag::kOver, 110, 70, offer, DragDropOperation::kCopy),
              0);
    tree.host->Destroy();
    EXPECT_FALSE(zone->target.IsDraggingOver());
    // Neither way of leaving may count as a drop, so nothing has been loaded.
    EXPECT_TRUE(zone->receiver.received.empty());
}

} // namespace
} // namespace Velmor::GUI
