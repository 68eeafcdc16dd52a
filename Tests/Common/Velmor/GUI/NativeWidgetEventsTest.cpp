/*
 * Checks what native widgets and windows tell their handlers and listeners, on a headless backend
 * with a run loop driven by its clock. One widget records its own notifications and hands them on
 * to the default handler, so normal behaviour continues while the order is logged. Other tests
 * send keys and frame changes through the backend, or watch who deletes a window's content. The
 * modal test depends on posted work, which happens only once the run loop is run.
 */
#include "BackBufferTestSupport.h"

#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/GUI/CWidget.h"
#include "Velmor/GUI/CWindow.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"

#include "Support/SchedulingFakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace Velmor::GUI
{
namespace
{

using Platform::HeadlessGUI::CHeadlessBackend;
using Velmor::Testing::CFunctionCommand;

/** Counts the events it hears. */
class CEventCounter final : public Core::TIArgCommand<const IEvent&>
{
public:
    void Execute(const IEvent&) override { ++runs; }
    int runs = 0;
};

/** A widget that hears its own notifications and passes them on to the default handler. */
class CListeningWidget : public CWidget, public CWidgetEventsTarget
{
public:
    // Names CWidget's own handler explicitly as the one to forward to. The override below returns
    // this object, so forwarding to that would make each notification call itself without end.
    CListeningWidget() : CWidgetEventsTarget(CWidget::GetNativeEventsHandler())
    {
        GetNativeWindowChangedEvent().AddListener(windowChanged);
    }
    // The command is a member and is gone before the CWidget base is destroyed, so it is taken off
    // the event here.
    ~CListeningWidget() override { GetNativeWindowChangedEvent().PurgeListener(&windowChanged); }
    IWidgetEventsTarget& GetNativeEventsHandler() override { return *this; }

    void OnSize(ISizeEvent& e) override
    {
        Write("size" + std::to_string(e.GetSize().width));
        CWidgetEventsTarget::OnSize(e);
    }
    void OnMove(IPositionEvent& e) override
    {
        Write("move" + std::to_string(e.GetPosition().x));
        CWidgetEventsTarget::OnMove(e);
    }
    void OnEnable(IEnableEvent& e) override
    {
        Write(e.IsEnabled() ? "enable" : "disable");
        CWidgetEventsTarget::OnEnable(e);
    }
    bool OnCreate(IWindowCreateEvent& e) override
    {
        Write("create");
        // The word is written before the decision, and a refusal skips the default handler
        // altogether.
        return accept && CWidgetEventsTarget::OnCreate(e);
    }
    void OnDestroy(IEvent& e) override
    {
        Write("destroy");
        CWidgetEventsTarget::OnDestroy(e);
    }
    void OnNativeEvent(IEvent& e) override
    {
        Write("native");
        CWidgetEventsTarget::OnNativeEvent(e);
    }
    IKeyboardTarget* GetKeyboardTarget() override { return &keys; }

    std::string Take()
    {
        std::string text = log;
        log.clear();
        return text;
    }
    bool accept = true;
    CKeyboardTarget keys; // takes no key itself
    CFunctionCommand windowChanged{[this] { Write("windowChanged"); }};

private:
    void Write(const std::string& word) { log += (log.empty() ? "" : " ") + word; }
    std::string log;
};

TEST(NativeWidgetEventsTest, TheHandlerHearsFrameEnableCreationAndWindowChanges)
{
    CHeadlessBackend backend;
    Private::CGUIRunLoop loop{&backend.GetClock()};
    CWidget root;
    root.SetSize({100, 100});
    // Held by pointer so that a step can destroy the window while the widget lives on.
    auto view = std::make_unique<CWidgetWindow>(backend, root);
    ASSERT_TRUE(view->Create({0, 0}));
    CWidget elsewhere; // a tree no window shows

    CListeningWidget widget;
    // Each step starts from the state the previous one left. SetSize reports the position too,
    // hence "size40 move5" although nothing moved. A change of tree destroys and creates the
    // widget again, even when the new tree has no window. When the window goes, the widget only
    // hears that its native window changed, so the later Destroy writes "destroy" and nothing
    // else.
    const struct
    {
        const char* name;
        std::function<void()> step;
        const char* expected;
    } steps[] = {
        {"placed before creation", [&] { widget.SetFrame({5, 6, 30, 20}); }, "size30 move5"},
        {"created in the shown tree", [&] { EXPECT_TRUE(widget.CreateInWidget(root)); }, "native windowChanged create"},
        {"resized", [&] { widget.SetSize({40, 20}); }, "size40 move5"},
        {"disabled", [&] { widget.SetEnabled(false); }, "disable"},
        {"disabled again", [&] { widget.SetEnabled(false); }, ""},
        {"moved into a tree without window", [&] { EXPECT_TRUE(widget.CreateInWidget(elsewhere)); },
         "destroy native windowChanged create"},
        {"back", [&] { EXPECT_TRUE(widget.CreateInWidget(root)); }, "destroy native windowChanged create"},
        {"the window goes", [&] { view.reset(); }, "native windowChanged"},
        {"destroyed", [&] { widget.Destroy(); }, "destroy"},
    };
    for (const auto& s : steps)
    {
        s.step();
        EXPECT_EQ(widget.Take(), s.expected) << s.name;
    }
    // OnCreate now answers false, which must make CreateInWidget fail and leave the widget
    // uncreated.
    widget.accept = false;
    EXPECT_FALSE(widget.CreateInWidget(root)) << "the handler refuses the creation";
    EXPECT_FALSE(widget.IsCreated());
}

// The widget's keyboard target takes no key, so a key is either taken by a listener or falls to
// the window's default handling.
TEST(NativeWidgetEventsTest, KeyListenersTakeWhatTheKeyboardTargetLeaves)
{
    CHeadlessBackend backend;
    Private::CGUIRunLoop loop{&backend.GetClock()};
    CWidget root;
    root.SetSize({100, 100});
    CWidgetWindow view(backend, root);
    ASSERT_TRUE(view.Create({0, 0}));
    CListeningWidget widget;
    widget.SetFrame({0, 0, 50, 50});
    ASSERT_TRUE(widget.CreateInWidget(root));
    widget.SetCanTakeFocus(true);
    // Keys sent to the window go to its first responder, so the widget has to hold that place
    // before any are sent.
    ASSERT_TRUE(view.MakeFirstResponder(&widget));

    class CF1 final : public IKeyEventFilter
    {
    public:
        bool Accepts(const IKeyEvent& e) override { return e.GetKey() == Keys::kVirtualKeyF1; }
    } f1;
    std::vector<std::string> heard;
    class CHeard final : public Core::TIArgCommand<const IKeyEvent&>
    {
    public:
        CHeard(std::vector<std::string>& log, const char* name) : mLog(log), mName(name) {}
        void Execute(const IKeyEvent& e) override { mLog.push_back(mName + std::to_string(e.GetKey())); }

    private:
        std::vector<std::string>& mLog;
        std::string mName;
    } downF1(heard, "down"), upAll(heard, "up");
    widget.GetKeyDownEvent(&f1).AddListener(downF1);
    widget.GetKeyUpEvent(nullptr).AddListener(upAll);
    CEventCounter all;
    widget.GetEventProvider().AddListener(all);

    // The default count is a running total. Both F1 keys are heard and leave it at 0, F3 down
    // finds no listener and raises it to 1, and F3 up is heard by the key-up listener, so it stays
    // at 1.
    const struct
    {
        Private::EBackendInput kind;
        Keys::EVirtualKey key;
        int defaults; // keys handed to the default handling so far
        const char* heard;
    } keys[] = {
        {Private::EBackendInput::kKeyDown, Keys::kVirtualKeyF1, 0, "down18"},
        {Private::EBackendInput::kKeyUp, Keys::kVirtualKeyF1, 0, "up18"},
        {Private::EBackendInput::kKeyDown, Keys::kVirtualKeyF3, 1, ""},
        {Private::EBackendInput::kKeyUp, Keys::kVirtualKeyF3, 1, "up20"},
    };
    for (const auto& k : keys)
    {
        // Only the words are reset for each key; the window's default count carries on.
        heard.clear();
        Private::SBackendInput input;
        input.kind = k.kind;
        input.window = view.GetWindow();
        input.key = k.key;
        backend.Send(input);
        EXPECT_EQ(view.GetDefaultProcCount(), k.defaults) << k.key;
        std::string text;
        for (const std::string& word : heard)
            text += word;
        EXPECT_EQ(text, k.heard) << k.key;
    }
    backend.Send(TestSupport::MouseInput(view.GetWindow(), Private::EBackendInput::kMotion, 10, 10));
    EXPECT_GE(all.runs, 2) << "the enter and the hover reach the all-events listeners";
    widget.GetEventProvider().PurgeListener(&all);
}

// The order of the members matters: the loop uses the backend's clock and the window uses the
// backend, so the backend is built first and destroyed last.
struct CWindowScene
{
    CHeadlessBackend backend;
    Private::CGUIRunLoop loop{&backend.GetClock()};
    CWindow window{backend};
};

TEST(NativeWidgetEventsTest, AnOwnedContentGoesWithItsWindowOrItsSuccessor)
{
    CWindowScene s;
    bool firstGone = false;
    bool secondGone = false;
    class CTrackedWidget final : public CWidget
    {
    public:
        // Keeps a reference to the test's flag, which therefore has to outlive the widget; the
        // destructor sets it.
        explicit CTrackedWidget(bool& gone) : mGone(gone) {}
        ~CTrackedWidget() override { mGone = true; }

    private:
        bool& mGone;
    };
    IWindow& window = s.window;
    // Passing true hands the new widget to the window, so the test itself never deletes it.
    window.SetContent(*new CTrackedWidget(firstGone), true);
    window.SetContent(*new CTrackedWidget(secondGone), true);
    EXPECT_TRUE(firstGone) << "replaced";
    EXPECT_FALSE(secondGone);
    CWidget notOwned;
    // With false the window merely refers to the widget. The previous content was owned and is
    // deleted at this moment.
    s.window.SetContent(notOwned, false);
    EXPECT_TRUE(secondGone);
    EXPECT_EQ(window.GetContent(), &notOwned);
}

TEST(NativeWidgetEventsTest, SetModalRunsTheLoopFromTheRunLoopUntilTurnedOff)
{
    CWindowScene s;
    ASSERT_TRUE(s.window.Create());
    int steps = 0;
    // Runs inside the modal loop and turns it off; without that the loop would have nothing to end
    // it, and RunPending below would not return.
    CFunctionCommand step([&] {
        ++steps;
        EXPECT_TRUE(s.window.IsInModalLoop());
        s.window.SetModal(false);
    });
    s.window.SetModal(true);
    s.window.SetModal(true); // unchanged: nothing more is posted
    EXPECT_FALSE(s.window.IsInModalLoop()) << "the loop starts from the run loop, not at once";
    // Posted after the start of the modal loop, so it is the modal loop that has to run this step.
    ASSERT_TRUE(s.window.GetThreadInvoker().Post(&step, false));
    s.loop.RunPending();
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(s.window.IsInModalLoop());

    s.window.SetModal(true);
    // The start was already posted and cannot have run yet, so when its turn comes it has to
    // notice that the window is no longer modal.
    s.window.SetModal(false);
    s.loop.RunPending();
    EXPECT_FALSE(s.window.IsInModalLoop()) << "turned off before it could start";
}

TEST(NativeWidgetEventsTest, AWindowAnnouncesSizeChangesAndFrameEvents)
{
    CWindowScene s;
    // Has no function to call; only its count of runs is used.
    CFunctionCommand size;
    CEventCounter all;
    s.window.GetSizeChangedEvent().AddListener(size);
    s.window.GetEventProvider().AddListener(all);
    s.window.SetSize({200, 100});
    // The same size again is no change, so the count stays at 1. The first call was announced
    // although the window was not created yet.
    s.window.SetSize({200, 100});
    EXPECT_EQ(size.runs, 1);
    ASSERT_TRUE(s.window.Create());
    Private::SBackendInput moved;
    moved.kind = Private::EBackendInput::kFrameChanged;
    moved.window = s.window.GetNativeHandle();
    // Moves the window to (5, 5) at its old size: the all-events listener hears the frame change,
    // the size listener does not. The later width of 300 reaches both.
    moved.rect = {5, 5, 200, 100};
    s.backend.Send(moved);
    EXPECT_EQ(size.runs, 1) << "moved only";
    EXPECT_EQ(all.runs, 1);
    moved.rect = {5, 5, 300, 100};
    s.backend.Send(moved);
    EXPECT_EQ(size.runs, 2);
    EXPECT_EQ(all.runs, 2);
    // Both listeners are locals declared after the scene and die before its window, so they are
    // taken off first.
    s.window.GetSizeChangedEvent().PurgeListener(&size);
    s.window.GetEventProvider().PurgeListener(&all);
}

} // namespace
} // namespace Velmor::GUI
