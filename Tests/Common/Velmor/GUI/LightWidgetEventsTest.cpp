/*
 * Checks what a light widget announces when input reaches it or its state changes, with a host
 * that has its own window on the headless backend. A scene hooks a listener to each of several
 * events of one widget, and those listeners and the widget's own targets write into one shared
 * log, so a single expected string fixes both what is heard and in which order. Some tests call
 * the widget's targets directly, while others send input through the backend and the host. Take
 * empties the log between steps, because leftover words would spoil the next comparison.
 */
#include "LightWidgetTestSupport.h"

#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/Private/BackendEvents.h"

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
using TestWidgets::CColorWidget;
using TestWidgets::CKeyFilter;
using TestWidgets::Join;
using Velmor::Testing::CFunctionCommand;

// Turns a callable into a listener with one argument. A is a reference type in the uses below, so
// the event reaches the function without a copy.
template <class A>
class TFunctionArgCommand final : public Core::TIArgCommand<A>
{
public:
    explicit TFunctionArgCommand(std::function<void(A)> function) : mFunction(std::move(function)) {}
    void Execute(A argument) override { mFunction(argument); }

private:
    std::function<void(A)> mFunction;
};

/** A host with its own window over a root holding A (10, 10, 50, 40); every event of A is
    written to the log next to what A's user targets hear. */
struct CEventsScene
{
    // Runs after the members below are initialised, so the listeners already exist when they are
    // registered. The listeners' lambdas capture this, so a scene has to stay where it was
    // constructed.
    CEventsScene()
    {
        // The root gets no log and is not hit-testable, so the words in the log come from A and
        // its listeners alone.
        root = new CColorWidget("root", nullptr, {0, 0, 200, 100}, 20, 20, 30, false);
        a = new CColorWidget("A", &log, {10, 10, 50, 40});
        root->AddChild(*a, true, nullptr);
        host = std::make_unique<CLightWidgetAdapter>(backend, root, true);
        host->Create({0, 0});
        a->GetEventProvider().AddListener(all);
        a->GetMouseButtonEvent().AddListener(button);
        a->GetMouseOverChangedEvent().AddListener(over);
        a->GetMouseHoverEvent().AddListener(hover);
        a->GetMouseTrackEvent().AddListener(track);
        a->GetMouseWheelEvent().AddListener(wheel);
        a->GetFocusChangedEvent().AddListener(focus);
        // The key-down listener hears only what the filter accepts, here F1, while the null filter
        // on the next line lets the key-up listener hear every key.
        a->GetKeyDownEvent(&f1Filter).AddListener(keyDown);
        a->GetKeyUpEvent(nullptr).AddListener(keyUp);
    }

    // Returns the words logged since the last call, joined by spaces, and leaves the log empty for
    // the next step.
    std::string Take()
    {
        std::string text = Join(log);
        log.clear();
        return text;
    }

    std::vector<std::string> log;
    // Declared before the host, which works on it and so has to be destroyed first.
    CHeadlessBackend backend;
    CColorWidget* root;
    CColorWidget* a;
    std::unique_ptr<CLightWidgetAdapter> host;
    CKeyFilter f1Filter{Keys::kVirtualKeyF1};
    TFunctionArgCommand<const IEvent&> all{[this](const IEvent&) { log.push_back("all"); }};
    TFunctionArgCommand<const IMouseEvent&> button{[this](const IMouseEvent&) { log.push_back("buttonEv"); }};
    CFunctionCommand over{[this] { log.push_back("overEv"); }};
    // The only listener here that writes coordinates: a hover at (5, 6) gives "hoverEv@5,6", which
    // shows that the point arrives unchanged.
    TFunctionArgCommand<const Core::C2DPoint&> hover{
        [this](const Core::C2DPoint& p) { log.push_back("hoverEv@" + std::to_string(p.x) + "," + std::to_string(p.y)); }};
    TFunctionArgCommand<const Core::C2DPoint&> track{[this](const Core::C2DPoint&) { log.push_back("trackEv"); }};
    TFunctionArgCommand<const IMouseWheelEvent&> wheel{[this](const IMouseWheelEvent&) { log.push_back("wheelEv"); }};
    CFunctionCommand focus{[this] { log.push_back("focusEv"); }};
    TFunctionArgCommand<const IKeyEvent&> keyDown{[this](const IKeyEvent& e) { log.push_back("keyDownEv" + std::to_string(e.GetKey())); }};
    TFunctionArgCommand<const IKeyEvent&> keyUp{[this](const IKeyEvent&) { log.push_back("keyUpEv"); }};
};

// Calls A's targets directly, without the backend, so each expected string shows the order inside
// one handler. One scene serves all the cases.
TEST(LightWidgetEventsTest, EachHandlerTellsTheUserTargetAndTheListenersInItsOrder)
{
    Private::SBackendInput input;
    // The key is logged as its number, so F1 appears as 18 in "A.key18" and "keyDownEv18".
    input.key = Keys::kVirtualKeyF1;
    Private::CBackendMouseEvent mouse(input, Core::C2DPoint(5, 6), 0);
    Private::CBackendWheelEvent wheel(input);
    Private::CBackendKeyEvent key(input);
    Private::CDummyEvent plain;
    // Enter and left down tell the all-events listener before the user target; the other handlers
    // tell the user target first. Left down contains a whole focus change: its own "all", then
    // "A.focus all focusEv" for the focus gained, and only then "A.ldown buttonEv". Right click
    // and right double click end at "all", since the button listener is not told of them.
    const struct
    {
        const char* name;
        std::function<void(CLightWidget&)> call;
        const char* expected;
    } cases[] = {
        {"enter", [&](CLightWidget& w) { w.GetMouseTarget().OnMouseEnter(mouse); }, "all overEv A.enter"},
        {"hover", [&](CLightWidget& w) { w.GetMouseTarget().OnMouseHover(mouse); }, "A.hover all hoverEv@5,6"},
        {"track", [&](CLightWidget& w) { w.GetMouseTarget().OnMouseTrack(mouse); }, "A.track all trackEv"},
        {"leave", [&](CLightWidget& w) { w.GetMouseTarget().OnMouseLeave(plain); }, "A.leave all overEv"},
        {"left down takes the focus before the user target hears",
         [&](CLightWidget& w) { w.GetMouseTarget().OnLeftButtonDown(mouse); }, "all A.focus all focusEv A.ldown buttonEv"},
        {"left up", [&](CLightWidget& w) { w.GetMouseTarget().OnLeftButtonUp(mouse); }, "A.lup all buttonEv"},
        {"left click", [&](CLightWidget& w) { w.GetMouseTarget().OnLeftClick(mouse); }, "A.lclick all buttonEv"},
        {"left double click", [&](CLightWidget& w) { w.GetMouseTarget().OnLeftDoubleClick(mouse); }, "A.ldouble all buttonEv"},
        {"right up", [&](CLightWidget& w) { w.GetMouseTarget().OnRightButtonUp(mouse); }, "A.rup all buttonEv"},
        {"right click has no button event", [&](CLightWidget& w) { w.GetMouseTarget().OnRightClick(mouse); }, "A.rclick all"},
        {"right double click", [&](CLightWidget& w) { w.GetMouseTarget().OnRightDoubleClick(mouse); }, "A.rdouble all"},
        {"move", [&](CLightWidget& w) { EXPECT_TRUE(w.GetMouseTarget().OnMouseMove(mouse)); }, "A.move all"},
        {"wheel", [&](CLightWidget& w) { w.GetMouseTarget().OnMouseWheel(wheel); }, "A.wheel all wheelEv"},
        {"key down", [&](CLightWidget& w) { w.GetKeyboardTarget().OnKeyDown(key); }, "A.key18 all keyDownEv18"},
        {"key up", [&](CLightWidget& w) { w.GetKeyboardTarget().OnKeyUp(key); }, "A.keyup all keyUpEv"},
        {"character", [&](CLightWidget& w) { w.GetKeyboardTarget().OnCharacter(key); }, "A.char all"},
        {"focus lost", [&](CLightWidget& w) { w.GetKeyboardTarget().OnFocusLost(plain); }, "A.unfocus all focusEv"},
    };
    CEventsScene scene;
    for (const auto& c : cases)
    {
        c.call(*scene.a);
        // Take also clears the log here, so a case that writes a word too many fails alone and
        // does not upset the next one.
        EXPECT_EQ(scene.Take(), c.expected) << c.name;
    }
}

// Asks the keyboard target whether it handles a key, first with both key listeners in place and
// then with only the F1 one, and afterwards follows real key presses through the host.
TEST(LightWidgetEventsTest, KeyListenersMakeAWidgetHandleTheirKeys)
{
    CEventsScene scene;
    // The user target now declines every key, so a true answer below can only come from a
    // listener.
    scene.a->handlesKeys = false;
    Private::SBackendInput input;
    const struct
    {
        Keys::EVirtualKey key;
        bool handled;
    } cases[] = {
        {Keys::kVirtualKeyF1, true},  // the F1 key-down listener
        {Keys::kVirtualKeyF2, true},  // the key-up listener for all keys
        {Keys::kVirtualKeyTab, true},
    };
    for (const auto& c : cases)
    {
        input.key = c.key;
        Private::CBackendKeyEvent key(input);
        EXPECT_EQ(scene.a->GetKeyboardTarget().HandlesKey(key), c.handled) << c.key;
    }
    // The event is asked for with the same null filter as at registration, which leads to the same
    // list of listeners. Afterwards only the F1 key-down listener remains, so Tab is declined and
    // F1 is still handled.
    scene.a->GetKeyUpEvent(nullptr).PurgeListener(&scene.keyUp);
    input.key = Keys::kVirtualKeyTab;
    Private::CBackendKeyEvent tab(input);
    EXPECT_FALSE(scene.a->GetKeyboardTarget().HandlesKey(tab)) << "nobody listens to Tab any more";
    input.key = Keys::kVirtualKeyF1;
    Private::CBackendKeyEvent f1(input);
    EXPECT_TRUE(scene.a->GetKeyboardTarget().HandlesKey(f1));
    scene.Take();

    // Through the host: the focused widget's F1 listener hears the key, which goes no further.
    scene.a->SetFocus(true);
    // Drops the words written by gaining the focus, so that the next comparison sees the key press
    // alone.
    scene.Take();
    // Serves as a baseline, because creating the window and moving the focus may already have used
    // the default handling.
    const int defaults = scene.host->GetDefaultProcCount();
    Private::SBackendInput press;
    press.kind = Private::EBackendInput::kKeyDown;
    press.window = scene.host->GetWindow();
    press.key = Keys::kVirtualKeyF1;
    scene.backend.Send(press);
    // Although handlesKeys is false, the F1 listener makes the widget take the key, and then the
    // user target hears it too, before the listeners.
    EXPECT_EQ(scene.Take(), "all A.key18 all keyDownEv18");
    EXPECT_EQ(scene.host->GetDefaultProcCount(), defaults);
    // F3 passes neither the user target nor the F1 filter, and the key-up listener does not count
    // after its removal, so the press ends in the default handling.
    press.key = Keys::kVirtualKeyF3;
    scene.backend.Send(press);
    EXPECT_EQ(scene.host->GetDefaultProcCount(), defaults + 1) << "a key nobody takes goes to the default handling";
}

// Applies changes to A and checks which listeners hear them, including those of a child that
// changes only because its parent does.
TEST(LightWidgetEventsTest, ShowMoveEnableAndOpacityAreAnnouncedOnlyOnChanges)
{
    CEventsScene scene;
    CColorWidget* child = new CColorWidget("child", nullptr, {1, 1, 5, 5});
    scene.a->AddChild(*child, true, nullptr);
    std::vector<std::string> heard;
    CFunctionCommand show([&] { heard.push_back("show"); });
    CFunctionCommand visible([&] { heard.push_back("visible"); });
    CFunctionCommand childVisible([&] { heard.push_back("childVisible"); });
    CFunctionCommand position([&] { heard.push_back("position"); });
    CFunctionCommand childAbsolute([&] { heard.push_back("childAbsolute"); });
    CFunctionCommand enable([&] { heard.push_back("enable"); });
    CFunctionCommand opacity([&] { heard.push_back("opacity"); });
    scene.a->GetShowChangedEvent().AddListener(show);
    scene.a->GetVisibleChangedEvent().AddListener(visible);
    child->GetVisibleChangedEvent().AddListener(childVisible);
    scene.a->GetPositionChangedEvent().AddListener(position);
    child->GetAbsolutePositionChangedEvent().AddListener(childAbsolute);
    scene.a->GetEnabledChangedEventProvider()->AddListener(enable);
    scene.a->GetOpacityChangedEvent().AddListener(opacity);
    // The cases build on each other: the second hide is silent only because the first one already
    // took effect. Moving A by (5, 0) leaves the child's own position alone but shifts its
    // absolute one, hence "position childAbsolute". An opacity of 2 is cut to 1, the value A
    // already has, so nothing is announced; 0.5 is a real change.
    const struct
    {
        const char* name;
        std::function<void(CLightWidget&)> change;
        const char* expected;
    } cases[] = {
        {"hide", [](CLightWidget& w) { w.Show(false); }, "show visible childVisible"},
        {"hide again", [](CLightWidget& w) { w.Show(false); }, ""},
        {"show", [](CLightWidget& w) { w.Show(true); }, "show visible childVisible"},
        {"move", [](CLightWidget& w) { w.Move({5, 0}); }, "position childAbsolute"},
        {"move by nothing", [](CLightWidget& w) { w.Move({0, 0}); }, ""},
        {"same place", [](CLightWidget& w) { w.SetPosition(w.GetPosition()); }, ""},
        {"disable", [](CLightWidget& w) { w.SetEnabled(false); }, "enable"},
        {"disable again", [](CLightWidget& w) { w.SetEnabled(false); }, ""},
        {"opacity above 1 is 1, unchanged", [](CLightWidget& w) { w.SetOpacity(2.0f); }, ""},
        {"half opacity", [](CLightWidget& w) { w.SetOpacity(0.5f); }, "opacity"},
    };
    for (const auto& c : cases)
    {
        // Cleared before the change, so an empty expected string means that this very step
        // announced nothing.
        heard.clear();
        c.change(*scene.a);
        EXPECT_EQ(Join(heard), c.expected) << c.name;
    }
    // A is still disabled from the "disable" case, and both ways of reading the state have to
    // agree on it.
    EXPECT_EQ(scene.a->GetState(), kWidgetStateDisabled);
    EXPECT_TRUE(scene.a->GetStateValue().GetValue() == kWidgetStateDisabled);
    child->GetVisibleChangedEvent().PurgeListener(&childVisible);
    child->GetAbsolutePositionChangedEvent().PurgeListener(&childAbsolute);
}

// The host counts widgets that have at least one source, not the sources themselves. The count
// goes 0, 1 with two sources on A, 2 with the other widget, still 2 after A loses one source, 1
// after it loses both, and 0 at the end.
TEST(LightWidgetEventsTest, DragSourceRegistrationsFollowTheWidgetsThatHaveSources)
{
    CEventsScene scene;
    CDragDropSourceBase first;
    CDragDropSourceBase second;
    EXPECT_EQ(scene.host->GetDragSourceRegistrationCount(), 0);
    scene.a->AddDragSource(first);
    scene.a->AddDragSource(second);
    EXPECT_EQ(scene.host->GetDragSourceRegistrationCount(), 1) << "one widget with sources";
    auto* other = new CColorWidget("other", nullptr, {0, 0, 5, 5});
    CDragDropSourceBase third;
    // The source is added while the widget is still outside the tree, so the registration has to
    // happen when the widget joins.
    other->AddDragSource(third);
    scene.root->AddChild(*other, true, nullptr);
    EXPECT_EQ(scene.host->GetDragSourceRegistrationCount(), 2) << "a widget joins with its source";
    scene.a->RemoveDragSource(first);
    EXPECT_EQ(scene.host->GetDragSourceRegistrationCount(), 2);
    scene.a->RemoveDragSource(second);
    EXPECT_EQ(scene.host->GetDragSourceRegistrationCount(), 1) << "A has none left";
    // Deleting the widget also takes it out of the tree, and its registration goes although the
    // source was never removed by hand.
    delete other;
    EXPECT_EQ(scene.host->GetDragSourceRegistrationCount(), 0) << "a widget leaves with its source";
}

TEST(LightWidgetEventsTest, TheInterfacesReachTheTree)
{
    CEventsScene scene;
    ILightWidget& root = *scene.root;
    auto* b = new CColorWidget("B", nullptr, {0, 0, 5, 5});
    // Giving A as the last argument puts B behind it, as the forward walk below shows.
    root.AddChild(*b, true, scene.a);
    // The caller owns the iterator it gets, so it is held in a unique_ptr.
    std::unique_ptr<Containers::I2WaysIterator<ILightWidget*>> children(root.GetChildren());
    std::vector<ILightWidget*> order;
    for (children->First(); !children->IsDone(); children->Next())
        order.push_back(children->GetItem());
    // The same iterator walks back from the last child, and IsDone ends this direction as well.
    // Both walks together give A, B, B, A.
    for (children->Last(); !children->IsDone(); children->Previous())
        order.push_back(children->GetItem());
    const std::vector<ILightWidget*> expected = {scene.a, b, b, scene.a};
    EXPECT_EQ(order, expected);
    // A lies under the root light widget, yet its parent widget is the host that carries the whole
    // tree.
    EXPECT_EQ(scene.a->GetParentWidget(), static_cast<IWidget*>(scene.host.get()));
    EXPECT_EQ(scene.a->GetInputManager(), &scene.host->GetInputManager());
    EXPECT_EQ(scene.a->GetNativeWindow(), 0u) << "a host with its own window is not in a widget window";
    // The host's window is made anew at (300, 200) with the same tree, so A's screen position is
    // (300 + 10, 200 + 10).
    scene.host->Destroy();
    ASSERT_TRUE(scene.host->Create({300, 200}));
    EXPECT_EQ(scene.a->GetScreenPosition(), Core::C2DPoint(310, 210)) << "A at (10, 10) in the host's window";
    IWidget& host = *scene.host;
    EXPECT_TRUE(host.IsTransparent() == root.IsTransparent());
}

// Checks size and enabled flag in both directions: a change at the root must show at the host, and
// a change at the host must show at the root.
TEST(LightWidgetEventsTest, TheHostAndItsRootFollowEachOthersSizeAndEnabledFlag)
{
    CEventsScene scene;
    CLightWidgetAdapter& host = *scene.host;
    EXPECT_EQ(host.GetSize(), Core::C2DSize(200, 100)) << "the root's size from the start";
    EXPECT_EQ(host.GetOffscreenMode(), 2);
    // The size is set on the root's graphics, not on the widget, so the change has to travel from
    // the drawer through the root to the host and its window.
    scene.root->Drawer().SetSize({240, 120});
    EXPECT_EQ(host.GetSize(), Core::C2DSize(240, 120));
    const Private::SBackendRect frame = scene.backend.GetWindowFrame(host.GetWindow());
    EXPECT_EQ(frame.width, 240) << "the host's own window too";
    EXPECT_EQ(frame.height, 120);
    host.SetSize({180, 90});
    EXPECT_EQ(scene.root->GetSize(), Core::C2DSize(180, 90));
    scene.root->SetEnabled(false);
    EXPECT_FALSE(host.IsEnabled());
    host.SetEnabled(true);
    EXPECT_TRUE(scene.root->IsEnabled());
}

} // namespace
} // namespace Velmor::GUI
