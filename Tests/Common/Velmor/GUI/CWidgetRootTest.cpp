/*
 * Drives widgets and windows on a headless backend and checks what they report and where they end
 * up: change events, creation and destruction, window content, focus, hover, sibling order,
 * cursors and deferred redraws. Mouse, focus and resize input is built as backend records and sent
 * through the backend, so it takes the way from window to widget. Results are read back from event
 * counts, back buffer pixels and the backend's own window records. Where a run loop is involved,
 * time and queued work move on when the test calls Pass. Commands that listen to events are taken
 * off their providers before they are destroyed.
 */
#include "Velmor/GUI/CWidget.h"

#include "BackBufferTestSupport.h"
#include "LightWidgetTestSupport.h"
#include "PlainWidgetTestSupport.h"

#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/CWindow.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/Core/Commands/TArgCommand.h"
#include "Velmor/Graphics/Drawing/IDrawPath.h"
#include "Velmor/Graphics/Drawing/IDrawPatternSelect.h"

#include "Support/SchedulingFakes.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace Velmor::GUI
{
namespace
{

using Platform::HeadlessGUI::CHeadlessBackend;
using Velmor::Testing::CFunctionCommand;

/** Counts every event a widget fires, by name. */
class CRootEventLog
{
public:
    // Counting starts here, so whatever the widget did earlier leaves no trace in the log. A test
    // that needs a certain starting state sets it up before it attaches the log.
    explicit CRootEventLog(CWidget& widget) : mWidget(widget)
    {
        Listen("created", widget.GetCreatedEvent());
        Listen("destroyed", widget.GetDestroyedEvent());
        Listen("size", widget.GetSizeChangedEvent());
        Listen("position", widget.GetPositionChangedEvent());
        Listen("show", widget.GetShowChangedEvent());
        Listen("enable", widget.GetEnableChangedEvent());
        Listen("opacity", widget.GetOpacityChangedEvent());
        Listen("focus", widget.GetFocusChangedEvent());
        Listen("over", widget.GetMouseOverChangedEvent());
    }
    // A log is declared after its widget and so dies before it. Without the purge the providers
    // would keep commands whose lambdas point at a dead log.
    ~CRootEventLog()
    {
        for (auto& [provider, command] : mCommands)
            provider->PurgeListener(command.get());
    }
    // Returns what fired since the last call and starts over. The names come in the map's
    // alphabetical order, not in the order of firing, and a count above 1 is appended: two focus
    // changes and one size change read "focusx2 size".
    std::string Take()
    {
        std::string text;
        for (const auto& [name, count] : mCounts)
            text += (text.empty() ? "" : " ") + name + (count > 1 ? "x" + std::to_string(count) : "");
        mCounts.clear();
        return text;
    }

private:
    void Listen(const std::string& name, Core::CEventProvider& provider)
    {
        // Each command is allocated on its own so that the address given to the provider stays
        // valid when the vector grows. The lambda keeps this, so a log has to stay where it was
        // built.
        mCommands.emplace_back(&provider, std::make_unique<CFunctionCommand>([this, name] { ++mCounts[name]; }));
        provider.AddListener(*mCommands.back().second);
    }
    CWidget& mWidget;
    std::map<std::string, int> mCounts;
    std::vector<std::pair<Core::CEventProvider*, std::unique_ptr<CFunctionCommand>>> mCommands;
};

// Setters have to compare the corrected value with the current one, not the raw argument, before
// they fire. The table covers both outcomes for values that need correcting.
TEST(WidgetRootTest, EventsFireOnlyForChanges)
{
    struct CCase
    {
        const char* name;
        std::function<void(CWidget&)> act;
        const char* expected;
    };
    // Each act starts from the frame {10, 20, 30, 40} and full opacity. A width of -5 becomes 0,
    // which differs from 30, so size fires; an opacity of 1.5 becomes 1, which the widget already
    // has, so nothing does. NaN compares false with every number, so a clamp made of plain
    // comparisons could let it through.
    const std::vector<CCase> cases = {
        {"the same position", [](CWidget& w) { w.SetPosition({10, 20}); }, ""},
        {"a new size", [](CWidget& w) { w.SetSize({31, 40}); }, "size"},
        {"a negative size is none", [](CWidget& w) { w.SetSize({-5, 40}); }, "size"},
        {"a new frame", [](CWidget& w) { w.SetFrame({0, 0, 1, 1}); }, "position size"},
        {"hiding twice", [](CWidget& w) { w.Show(false); w.Show(false); }, "show"},
        {"disabling twice", [](CWidget& w) { w.SetEnabled(false); w.SetEnabled(false); }, "enable"},
        {"opacity above 1 is 1, unchanged", [](CWidget& w) { w.SetOpacity(1.5); }, ""},
        {"opacity halved", [](CWidget& w) { w.SetOpacity(0.5); }, "opacity"},
        {"NaN opacity is 0", [](CWidget& w) { w.SetOpacity(std::nan("")); }, "opacity"},
    };
    for (const CCase& test : cases)
    {
        CWidget widget;
        widget.SetFrame({10, 20, 30, 40});
        // Attached after SetFrame, or the position and size events of the setup would be counted
        // with those of the act.
        CRootEventLog log(widget);
        test.act(widget);
        EXPECT_EQ(log.Take(), test.expected) << test.name;
        // The event shows that something changed but not to what, so the two corrected values are
        // checked by themselves.
        if (std::string(test.name) == "NaN opacity is 0")
        {
            EXPECT_EQ(widget.GetOpacity(), 0.0);
        }
        if (std::string(test.name) == "a negative size is none")
        {
            EXPECT_EQ(widget.GetSize(), Core::C2DSize(0, 40));
        }
    }
}

// Counts the creation hooks and can refuse to be created.
class CRootCreatableWidget : public CWidget
{
public:
    bool OnCreate() override
    {
        ++creates;
        return accept;
    }
    void OnDestroy() override { ++destroys; }
    // Returned from OnCreate. When false, CreateInWidget fails and the widget is taken out of its
    // parent again.
    bool accept = true;
    int creates = 0;
    int destroys = 0;
};

// A backend with a hand-driven clock and the run loop that reads it. The backend is declared first
// because the loop is built from its clock and must be gone before it.
struct CRootLoopFixture
{
    CHeadlessBackend backend;
    Private::CGUIRunLoop loop{&backend.GetClock()};
    // Moves the clock first, so that timers falling due within these milliseconds are seen by the
    // same run. With 0 it runs what is already pending without letting time pass.
    void Pass(int ms = 0)
    {
        backend.GetManualClock().Advance(ms);
        loop.RunPending();
    }
};

// Follows one widget through refused posts, creation, destruction and creation again, then through
// moves the tree has to reject. The steps build on each other: the run counts are running totals.
TEST(WidgetRootTest, CreationBindsInvokerAndTimersToTheThread)
{
    CRootLoopFixture f;
    CWidget parent;
    CRootCreatableWidget widget;
    CRootEventLog log(widget);

    bool destroyed = false;
    // On the heap because the true given to Post offers ownership. As the post fails, ownership
    // stays here and the test has to delete the command itself; the flag shows that Post did not.
    auto* refused = new CFunctionCommand({}, &destroyed);
    EXPECT_FALSE(widget.GetThreadInvoker().Post(refused, true));
    EXPECT_FALSE(destroyed) << "a post before the widget is created fails and leaves the command to the caller";
    delete refused;
    CFunctionCommand tick;
    // The start is remembered although there is nothing to run it yet. The 50 ms that follow would
    // be five intervals, yet they give no run now and none to catch up on later.
    widget.GetTimerProvider().StartTimer(10, &tick);
    f.Pass(50);
    EXPECT_EQ(tick.runs, 0) << "kept unscheduled until created";

    ASSERT_TRUE(widget.CreateInWidget(parent));
    EXPECT_EQ(log.Take(), "created");
    EXPECT_TRUE(widget.IsCreated());
    EXPECT_EQ(widget.GetParent(), &parent);
    CFunctionCommand posted;
    // With false the command stays the caller's, which it must, as it lives on the stack. The same
    // command may be queued more than once.
    EXPECT_TRUE(widget.GetThreadInvoker().Post(&posted, false));
    EXPECT_TRUE(widget.GetThreadInvoker().Post(&posted, false));
    // One interval of 10 ms since creation gives exactly one tick, so the time before creation was
    // not counted.
    f.Pass(10);
    EXPECT_EQ(posted.runs, 2) << "two posts run twice";
    EXPECT_EQ(tick.runs, 1);

    // Left in the queue on purpose: Destroy comes before the loop gets a chance to run it, and the
    // count has to stay at 2.
    widget.GetThreadInvoker().Post(&posted, false);
    widget.Destroy();
    EXPECT_EQ(log.Take(), "destroyed");
    EXPECT_EQ(widget.destroys, 1);
    EXPECT_EQ(widget.GetParent(), nullptr) << "destroying takes the widget out of its parent";
    f.Pass(100);
    EXPECT_EQ(posted.runs, 2) << "a destroyed widget drops what was pending";
    EXPECT_EQ(tick.runs, 1) << "timers stop with the widget";

    // StartTimer is not called a second time. The registration survived Destroy, and one further
    // interval takes the count from 1 to 2.
    ASSERT_TRUE(widget.CreateInWidget(parent));
    f.Pass(10);
    EXPECT_EQ(tick.runs, 2) << "and resume when it is created again";
    // tick is declared after widget and so is destroyed before it; the timer must let go of it
    // first.
    widget.GetTimerProvider().StopTimer(&tick, false);
    // Throws away the event of the second creation, so that the next Take covers the move to the
    // other parent alone.
    log.Take();

    CWidget other;
    // The widget is still created in parent at this point. The expected text is in alphabetical
    // order and does not itself show which event came first.
    ASSERT_TRUE(widget.CreateInWidget(other));
    EXPECT_EQ(log.Take(), "created destroyed") << "creating again first destroys";
    EXPECT_TRUE(parent.GetChildren().empty());
    // other is the widget's parent now, so this call asks for a loop. It is refused and leaves
    // other without a parent.
    widget.AddChild(other);
    EXPECT_EQ(other.GetParent(), nullptr) << "an ancestor put below its child would make the tree a cycle";
    EXPECT_FALSE(widget.CreateInWidget(widget)) << "not inside itself";

    // A refusal is noticed after the widget has been linked and announced, so it has to be undone
    // in full: both events fire, and the parent keeps no child.
    CRootCreatableWidget refusing;
    refusing.accept = false;
    CRootEventLog refusals(refusing);
    EXPECT_FALSE(refusing.CreateInWidget(parent));
    EXPECT_EQ(refusals.Take(), "created destroyed") << "the created event fires before the refusal undoes it";
    EXPECT_FALSE(refusing.IsCreated());
    EXPECT_TRUE(parent.GetChildren().empty());
}

// Unlike an explicit Destroy, which drops queued posts, the end of the widget's life runs them.
// Each post counts, so a command queued twice runs twice.
TEST(WidgetRootTest, PendingCommandsRunOnceWhenTheWidgetEnds)
{
    CRootLoopFixture f;
    CWidget parent;
    CFunctionCommand posted;
    {
        CWidget widget;
        ASSERT_TRUE(widget.CreateInWidget(parent));
        widget.GetThreadInvoker().Post(&posted, false);
        widget.GetThreadInvoker().Post(&posted, false);
    }
    // Both runs happened during destruction, before the loop was asked for anything. The pass
    // after it shows that the loop holds no second copy of them.
    EXPECT_EQ(posted.runs, 2);
    f.Pass();
    EXPECT_EQ(posted.runs, 2);
}

using TestSupport::MouseInput;
using TestSupport::PixelAt;

// A content widget and its window are tied together in size and lifetime, whichever of them
// changes or goes first. The test walks through creation, drawing, input, resizing, destruction
// and replacement on the same window.
TEST(WidgetRootTest, WindowContent)
{
    CRootLoopFixture f;
    CWindow window(f.backend);
    TestWidgets::CPlainWidget content(0xff2050a0);
    TestWidgets::CPlainWidget child(0xffe0c020);
    // The origin (15, 25) is there to be discarded: becoming the content moves the widget to (0,
    // 0), while its size of 120 by 80 is kept for the window.
    content.SetFrame({15, 25, 120, 80});
    child.SetFrame({10, 10, 20, 20});
    CRootEventLog log(content);

    // Succeeds without a native window. The call records the link, and the content is created
    // later, when the window is.
    EXPECT_TRUE(content.CreateAsWindowContent(window));
    EXPECT_FALSE(content.IsCreated()) << "not before the window exists";
    EXPECT_EQ(content.GetPosition(), Core::C2DPoint(0, 0));
    EXPECT_EQ(window.GetSize(), Core::C2DSize(0, 0)) << "a window answers no size before it exists";
    ASSERT_TRUE(window.Create());
    EXPECT_EQ(window.GetSize(), Core::C2DSize(120, 80)) << "the window takes the content's size";
    EXPECT_TRUE(content.IsCreated());
    // The position event belongs to the move to (0, 0). No size event is fired, as the window took
    // its size from the content and not the other way round.
    EXPECT_EQ(log.Take(), "created position");
    ASSERT_TRUE(child.CreateInWidget(content));

    ASSERT_NE(window.GetContentView(), nullptr);
    ASSERT_TRUE(window.GetContentView()->Redraw());
    cairo_surface_t* buffer = f.backend.GetBackBuffer(window.GetNativeHandle());
    // (5, 5) lies outside the child's frame {10, 10, 20, 20} and shows the content's colour; (15,
    // 15) lies inside it and shows the child's.
    EXPECT_EQ(PixelAt(buffer, 5, 5), 0xff2050a0u);
    EXPECT_EQ(PixelAt(buffer, 15, 15), 0xffe0c020u);

    // The child begins at (10, 10) in the content, so a press at (12, 14) arrives there as (2, 4).
    f.backend.Send(MouseInput(window.GetNativeHandle(), Private::EBackendInput::kButtonDown, 12, 14, Private::kBackendButtonLeft));
    EXPECT_EQ(child.presses, std::vector<Core::C2DPoint>{Core::C2DPoint(2, 4)}) << "the window's input reaches its content";

    // Acts as the windowing system reporting a new window size, the direction opposite to the
    // SetSize call below.
    Private::SBackendInput resize;
    resize.kind = Private::EBackendInput::kFrameChanged;
    resize.window = window.GetNativeHandle();
    resize.rect = {0, 0, 300, 200};
    f.backend.Send(resize);
    EXPECT_EQ(content.GetSize(), Core::C2DSize(300, 200)) << "the content follows the window";
    content.SetSize({150, 90});
    EXPECT_EQ(window.GetSize(), Core::C2DSize(150, 90)) << "and the window the content";
    // Asks the backend as well, to show that the native window was resized and not just the size
    // kept in CWindow.
    EXPECT_EQ(f.backend.GetWindowFrame(window.GetNativeHandle()).width, 150);
    log.Take();

    // Destroying the window destroys the content's created state but keeps the link, so the next
    // Create brings the same content back.
    window.Destroy();
    EXPECT_EQ(log.Take(), "destroyed");
    EXPECT_FALSE(content.IsCreated());
    ASSERT_TRUE(window.Create());
    EXPECT_TRUE(content.IsCreated()) << "made again with the window";
    {
        TestWidgets::CPlainWidget brief(0xff000000);
        // Takes the place of a content that is created at this moment; the old one has to be
        // destroyed as part of the exchange.
        brief.CreateAsWindowContent(window);
        EXPECT_FALSE(content.IsCreated()) << "a new content replaces the old";
        EXPECT_EQ(window.GetContent(), &brief);
    }
    // brief died in the scope above while it was the content, so the window must have dropped its
    // pointer and its content view.
    EXPECT_EQ(window.GetContent(), nullptr) << "a content deleted first is forgotten";
    EXPECT_EQ(window.GetContentView(), nullptr);
}

// Checks focus and hover both through the widget's state and through the events it sends to
// listeners outside it.
TEST(WidgetRootTest, GivingUpTheFocusAndHover)
{
    CHeadlessBackend backend;
    CWidget root;
    TestWidgets::CPlainWidget widget(0xff000000);
    root.SetFrame({0, 0, 100, 100});
    widget.SetFrame({10, 10, 50, 50});
    widget.SetCanTakeFocus(true);
    root.AddChild(widget);
    CWidgetWindow window(backend, root);
    ASSERT_TRUE(window.Create({0, 0}));
    CRootEventLog log(widget);

    widget.SetFocus(true);
    EXPECT_EQ(window.GetFirstResponder(), &widget);
    widget.SetFocus(false);
    EXPECT_EQ(window.GetFirstResponder(), nullptr) << "giving the focus up leaves no first responder";
    EXPECT_FALSE(widget.HasFocus());
    // One event for gaining the focus and one for losing it.
    EXPECT_EQ(log.Take(), "focusx2");

    std::vector<std::string> heard;
    struct CHeard
    {
        std::vector<std::string>& log;
        void Hover(const Core::C2DPoint& p) { log.push_back("hover@" + std::to_string(p.x) + "," + std::to_string(p.y)); }
        void Button(const IMouseEvent& e) { log.push_back(std::string("button") + (e.IsButtonDown(0) ? "+" : "-")); }
        void Wheel(const IMouseWheelEvent&) { log.push_back("wheel"); }
    } listener{heard};
    // The commands keep a pointer to listener, and the widget outlives them all, hence the purges
    // at the end of the test.
    Core::TArgCommand<CHeard, const Core::C2DPoint&> onHover(&listener, &CHeard::Hover);
    Core::TArgCommand<CHeard, const IMouseEvent&> onButton(&listener, &CHeard::Button);
    Core::TArgCommand<CHeard, const IMouseWheelEvent&> onWheel(&listener, &CHeard::Wheel);
    widget.GetMouseHoverEvent().AddListener(onHover);
    widget.GetMouseButtonEvent().AddListener(onButton);
    widget.GetMouseWheelEvent().AddListener(onWheel);

    // The widget begins at (10, 10), so (20, 20) is heard as (10, 10). The record is kept to be
    // sent again with another x.
    Private::SBackendInput move = MouseInput(window.GetWindow(), Private::EBackendInput::kMotion, 20, 20);
    backend.Send(move);
    EXPECT_TRUE(widget.IsMouseOver());
    backend.Send(MouseInput(window.GetWindow(), Private::EBackendInput::kButtonDown, 20, 21, Private::kBackendButtonLeft));
    backend.Send(MouseInput(window.GetWindow(), Private::EBackendInput::kButtonUp, 20, 21));
    backend.Send(MouseInput(window.GetWindow(), Private::EBackendInput::kWheel, 20, 21));
    // x = 80 is past the widget's right edge at 60 but still inside the root, so the mouse leaves
    // the widget without leaving the window. No second hover is heard.
    move.x = 80;
    backend.Send(move);
    EXPECT_FALSE(widget.IsMouseOver());
    EXPECT_EQ(log.Take(), "overx2");
    EXPECT_EQ(widget.presses.size(), 1u);
    const std::vector<std::string> expected = {"hover@10,10", "button+", "button-", "wheel"};
    EXPECT_EQ(heard, expected) << "the listeners hear the widget's mouse after its handlers, in its coordinates";
    widget.GetMouseHoverEvent().PurgeListener(&onHover);
    widget.GetMouseButtonEvent().PurgeListener(&onButton);
    widget.GetMouseWheelEvent().PurgeListener(&onWheel);
}

/** Runs a function when left or when its focus changes. */
class CRootCallbackWidget : public CWidget, public CMouseTarget
{
public:
    // Without a mouse target of its own the widget would not be told that the mouse left.
    IMouseTarget* GetMouseTarget() override { return this; }
    void OnMouseLeave(IEvent&) override
    {
        // Nothing may follow this call, since the callback may have deleted the widget. The same
        // holds for onFocus below.
        if (onLeave)
            onLeave();
    }
    void OnFocusChanged(bool focus) override
    {
        if (onFocus)
            onFocus(focus);
    }
    std::function<void()> onLeave;
    std::function<void(bool)> onFocus;
};

// A widget's own handler may delete it in the middle of the operation that called the handler.
// Hiding, disabling, removing, destroying and focus changes all have to finish without touching
// the widget again.
TEST(WidgetRootTest, HandlersMayDeleteTheWidgetTheyAreToldAbout)
{
    struct CScene
    {
        CScene()
        {
            root.SetFrame({0, 0, 100, 100});
            widget->SetFrame({10, 10, 50, 50});
            widget->SetCanTakeFocus(true);
            other.SetFrame({70, 70, 20, 20});
            other.SetCanTakeFocus(true);
            widget->CreateInWidget(root);
            root.AddChild(other);
            window.Create({0, 0});
            // Puts the mouse over the widget at {10, 10, 50, 50}, so that each operation that ends
            // the hover calls onLeave.
            Private::SBackendInput move = MouseInput(window.GetWindow(), Private::EBackendInput::kMotion, 20, 20);
            backend.Send(move);
        }
        CHeadlessBackend backend;
        CWidget root;
        std::unique_ptr<CRootCallbackWidget> widget = std::make_unique<CRootCallbackWidget>();
        CRootCallbackWidget other;
        // Declared last, so the window goes first and the backend and root it was given are still
        // there.
        CWidgetWindow window{backend, root};
    };
    struct CCase
    {
        const char* name;
        std::function<void(CScene&)> act;
    };
    const std::vector<CCase> cases = {
        {"hiding it", [](CScene& s) { s.widget->onLeave = [&s] { s.widget.reset(); }; s.widget->Show(false); }},
        {"disabling it", [](CScene& s) { s.widget->onLeave = [&s] { s.widget.reset(); }; s.widget->SetEnabled(false); }},
        {"taking it out", [](CScene& s) { s.widget->onLeave = [&s] { s.widget.reset(); }; s.root.RemoveChild(*s.widget); }},
        {"destroying it", [](CScene& s) { s.widget->onLeave = [&s] { s.widget.reset(); }; s.widget->Destroy(); }},
        {"its focus going elsewhere",
         [](CScene& s) {
             s.widget->Focus();
             // Set after Focus so that it does not hear the gain. It fires when the focus moves to
             // other, and deletes the widget that is resigning.
             s.widget->onFocus = [&s](bool focus) {
                 if (!focus)
                     s.widget.reset();
             };
             s.other.Focus();
         }},
        {"the focus coming to a widget the old first responder deletes",
         [](CScene& s) {
             s.other.Focus();
             // Here the target of the move is the one that dies. The old first responder resigns
             // before the new one is set, so the widget is gone by the time its turn comes and
             // Focus has to fail.
             s.other.onFocus = [&s](bool focus) {
                 if (!focus)
                     s.widget.reset();
             };
             EXPECT_FALSE(s.widget->Focus());
         }},
    };
    // The handler asks for the focus back while the widget is losing it. Were that granted, the
    // first responder would be a widget that is hidden or no longer in the window.
    for (const char* how : {"taking it out", "hiding it"})
    {
        CScene s;
        s.widget->Focus();
        s.widget->onFocus = [&s](bool focus) {
            if (!focus)
                s.widget->Focus();
        };
        if (std::string(how) == "taking it out")
            s.root.RemoveChild(*s.widget);
        else
            s.widget->Show(false);
        EXPECT_EQ(s.window.GetFirstResponder(), nullptr) << "a handler focusing it again while " << how;
    }
    for (const CCase& test : cases)
    {
        CScene s;
        test.act(s);
        EXPECT_EQ(s.widget, nullptr) << test.name;
        EXPECT_EQ(s.window.GetHovered(), nullptr) << test.name;
        EXPECT_TRUE(s.window.GetFirstResponder() == nullptr || s.window.GetFirstResponder() == &s.other) << test.name;
        // Walks the tree once more, so that a leftover link to the deleted widget would be
        // followed here.
        s.window.Redraw();
    }
}

// Order among siblings runs from back to front, so the last child is the topmost.
TEST(WidgetRootTest, PlacesAmongSiblingsAndInsideLightWidgets)
{
    CWidget parent;
    CWidget a, b, c;
    for (CWidget* w : {&a, &b, &c})
        parent.AddChild(*w);
    auto order = [&] {
        std::string text;
        for (CWidget* w : parent.GetChildren())
            text += w == &a ? "a" : w == &b ? "b" : "c";
        return text;
    };
    struct CCase
    {
        const char* name;
        std::function<void()> act;
        const char* expected;
    };
    // The cases share the three widgets, so each starts from the order the one before it left:
    // "bac" with c placed below b gives "cba". A widget that has no common parent changes nothing.
    const std::vector<CCase> cases = {
        {"to the front", [&] { a.BringToFront(); }, "bca"},
        {"to the back", [&] { a.SendToBack(); }, "abc"},
        {"above a sibling", [&] { a.PlaceAbove(b); }, "bac"},
        {"below a sibling", [&] { c.PlaceBelow(b); }, "cba"},
        {"next to no sibling: nothing", [&] { CWidget stranger; a.PlaceAbove(stranger); }, "cba"},
    };
    for (const CCase& test : cases)
    {
        test.act();
        EXPECT_EQ(order(), test.expected) << test.name;
    }
    a.SetPosition({5, 6});
    a.Move({10, -2});
    EXPECT_EQ(a.GetPosition(), Core::C2DPoint(15, 4));

    // A light root at (0, 0) in a host, its child L at (100, 40).
    CHeadlessBackend backend;
    CWidget root;
    root.SetFrame({0, 0, 300, 200});
    auto* lightRoot = new TestWidgets::CColorWidget("root", nullptr, {0, 0, 300, 200});
    auto* light = new TestWidgets::CColorWidget("L", nullptr, {100, 40, 80, 60});
    lightRoot->AddChild(*light, true, nullptr);
    CLightWidgetAdapter host(backend, lightRoot, true);
    host.SetFrame({0, 0, 300, 200});
    root.AddChild(host);
    CWidgetWindow window(backend, root);
    window.Create({0, 0});
    CWidget field;
    field.SetFrame({10, 10, 30, 12});
    // The frame {10, 10, 30, 12} is read in the light widget's coordinates. The field itself
    // becomes a child of the host, so its frame is stored as (100 + 10, 40 + 10) = (110, 50),
    // while GetPosition subtracts the light widget's place again.
    ASSERT_TRUE(field.CreateInLightWidget(*light));
    EXPECT_EQ(field.GetParent(), &host) << "in the light widget's host";
    EXPECT_EQ(field.GetFrame().GetOrigin(), Core::C2DPoint(110, 50)) << "placed from the light widget";
    EXPECT_EQ(field.GetPosition(), Core::C2DPoint(10, 10)) << "and answering its place in it";
    TestWidgets::CColorWidget orphan("O", nullptr, {0, 0, 5, 5});
    EXPECT_FALSE(field.CreateInLightWidget(orphan)) << "a light widget without a host widget";
}

TEST(WidgetRootTest, TheWindowShowsTheCursorOfTheWidgetUnderTheMouse)
{
    CHeadlessBackend backend;
    CWidget root;
    root.SetFrame({0, 0, 100, 100});
    CWidget hand;
    hand.SetFrame({10, 10, 30, 30});
    root.AddChild(hand);
    std::unique_ptr<CCursor> cursor(CCursor::CreateSystemCursor(5));
    ASSERT_NE(cursor, nullptr);
    hand.SetCursor(cursor.get());
    // Deleted before the cursor is first shown, so the widget must have kept a copy instead of
    // this pointer.
    cursor.reset();
    CWidgetWindow window(backend, root);
    ASSERT_TRUE(window.Create({0, 0}));
    Private::SBackendInput move = MouseInput(window.GetWindow(), Private::EBackendInput::kMotion, 20, 20);
    backend.Send(move);
    EXPECT_EQ(backend.FindWindow(window.GetWindow())->cursor, 5) << "its own copy, over the widget";
    move.x = 80;
    backend.Send(move);
    EXPECT_EQ(backend.FindWindow(window.GetWindow())->cursor, 0) << "the arrow over one without";
}

// A window keeps its state and fires its events before a native window exists; focus is the
// exception, as it waits for the backend's report.
TEST(WidgetRootTest, WindowRootStateAndEvents)
{
    CRootLoopFixture f;
    CWindow window(f.backend);
    std::map<std::string, int> fired;
    std::vector<std::unique_ptr<CFunctionCommand>> commands;
    // Fills fired on demand, so an event that never fired has no entry. The comparison below
    // thereby also shows that focus has stayed silent.
    auto listen = [&](const char* name, Core::CEventProvider& provider) {
        commands.push_back(std::make_unique<CFunctionCommand>([&fired, name] { ++fired[name]; }));
        provider.AddListener(*commands.back());
    };
    listen("show", window.GetShowEvent());
    listen("opacity", window.GetOpacityEvent());
    listen("enable", window.GetEnableEvent());
    listen("focus", window.GetFocusEvent());

    window.Show(true);
    window.Show(false);
    window.Show(false);
    // Clamped to 1, the opacity the window starts with, so the one opacity event comes from 0.25.
    window.SetOpacity(1.5);
    window.SetOpacity(0.25);
    window.SetOpacity(0.25);
    window.SetEnabled(false);
    window.SetEnabled(false);
    EXPECT_EQ(fired, (std::map<std::string, int>{{"enable", 1}, {"opacity", 1}, {"show", 2}})) << "changes only";
    EXPECT_EQ(window.GetOpacity(), 0.25);

    window.SetSize({300, 200});
    EXPECT_EQ(window.GetSize(), Core::C2DSize(0, 0));
    ASSERT_TRUE(window.Create());
    EXPECT_EQ(window.GetSize(), Core::C2DSize(300, 200)) << "the kept size made the window";
    window.BringToFront();
    EXPECT_EQ(f.backend.GetFocusedWindow(), window.GetNativeHandle());
    EXPECT_EQ(f.backend.FindWindow(window.GetNativeHandle())->raises, 1);
    Private::SBackendInput focus;
    focus.window = window.GetNativeHandle();
    focus.kind = Private::EBackendInput::kFocusIn;
    f.backend.Send(focus);
    EXPECT_TRUE(window.HasFocus());
    // A request to the backend. HasFocus goes on answering true until the backend reports
    // kFocusOut.
    window.SetFocus(false);
    EXPECT_TRUE(window.HasFocus()) << "giving the focus up is the backend's to report";
    focus.kind = Private::EBackendInput::kFocusOut;
    f.backend.Send(focus);
    EXPECT_FALSE(window.HasFocus());
    EXPECT_EQ(fired["focus"], 2);
    // The list does not say which command belongs to which provider, so each is purged from all
    // four. window outlives the commands, so it must not keep them.
    for (auto& command : commands)
        for (Core::CEventProvider* provider : {&window.GetShowEvent(), &window.GetOpacityEvent(), &window.GetEnableEvent(), &window.GetFocusEvent()})
            provider->PurgeListener(command.get());
}

// With deferred updates on, invalidating queues a redraw on the run loop instead of waiting for a
// call to Redraw. SetDeferredUpdate returns the previous setting.
TEST(WidgetRootTest, DeferredUpdatesRedrawOnceOnTheRunLoop)
{
    CRootLoopFixture f;
    CWidget root;
    root.SetFrame({0, 0, 100, 100});
    CWidget child;
    child.SetFrame({10, 10, 20, 20});
    root.AddChild(child);
    CWidgetWindow window(f.backend, root);
    ASSERT_TRUE(window.Create({0, 0}));
    // Counts presented rectangles, not redraws: a single redraw adds one entry for each dirty
    // rectangle.
    auto presented = [&] { return f.backend.FindWindow(window.GetWindow())->presented.size(); };
    EXPECT_FALSE(window.SetDeferredUpdate(true));
    f.Pass();
    EXPECT_EQ(presented(), 1u) << "what was dirty already";
    child.InvalidateAll();
    // Lies within the area of the line before, so it adds nothing. The root's {60, 60, 10, 10} is
    // apart from it, which makes two rectangles and takes the count from 1 to 3.
    child.Invalidate({0, 0, 5, 5});
    root.Invalidate({60, 60, 10, 10});
    EXPECT_EQ(presented(), 1u) << "nothing before the loop runs";
    f.Pass();
    EXPECT_EQ(presented(), 3u) << "one redraw of both dirty rectangles";
    f.Pass();
    EXPECT_EQ(presented(), 3u);
    EXPECT_TRUE(window.SetDeferredUpdate(false));
    child.InvalidateAll();
    f.Pass();
    EXPECT_EQ(presented(), 3u) << "off: redraws wait for Redraw";
    // Switched on while the child is still dirty and destroyed before the loop runs, so the loop
    // must not reach for the window afterwards.
    window.SetDeferredUpdate(true);
    window.Destroy();
    f.Pass(); // the pending update went with the window
}

} // namespace
} // namespace Velmor::GUI
