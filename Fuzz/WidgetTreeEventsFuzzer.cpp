// Input sequences over a native widget tree whose handlers create, destroy, delete, move, hide,
// disable and focus widgets, with a light-widget host among them whose light widgets are drag
// sources and drop targets: mouse buttons, moves, wheel, keys, leaves, exposes, resizes, redraws
// and direct edits, the host's deletion among them; key listeners and native-window-changed
// listeners act as the handlers do. No use after free (the sanitizers watch), and
// after every step the window's first responder and hovered widget are null or widgets of its
// tree.
#include "Support/CByteReader.h"
#include "Support/FuzzHarness.h"
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/Core/Commands/TArgCommand.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/CWidget.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace Velmor;
using namespace Velmor::GUI;

namespace
{

// Builds a window over a small widget tree and lets the input decide both what is sent to it and
// how its widgets react. The first 16 bytes form an action table, the rest are steps. Handlers and
// listeners of CFuzzNativeWidget report a kind number to one shared callback, which looks up an
// action and may change the tree while the event is still being delivered. A pool owns the native
// widgets below root, so a handler can destroy the very widget that called it. Pending run loop
// work is done after each step, before the tree is checked.
class CFuzzNativeWidget final : public CWidget, public CMouseTarget, public CKeyboardTarget
{
public:
    explicit CFuzzNativeWidget(std::function<void(CFuzzNativeWidget&, int)> onEvent) : mOnEvent(std::move(onEvent))
    {
        SetCanTakeFocus(true);
        GetKeyDownEvent(nullptr).AddListener(mKeyCommand);
        GetNativeWindowChangedEvent().AddListener(mWindowCommand);
    }
    ~CFuzzNativeWidget() override
    {
        // The commands are members and die right after this body, while the base part of the
        // widget lives a little longer, so they leave the listener lists first.
        GetKeyDownEvent(nullptr).PurgeListener(&mKeyCommand);
        GetNativeWindowChangedEvent().PurgeListener(&mWindowCommand);
    }
    IMouseTarget* GetMouseTarget() override { return this; }
    IKeyboardTarget* GetKeyboardTarget() override { return this; }
    // Refuses points whose x and y agree in their low three bits, one in eight, which leaves holes
    // in the widget: (3, 11) is refused because 3 ^ 11 = 8, while (3, 4) is accepted because 3 ^ 4
    // = 7.
    bool AcceptsMouseAt(Core::C2DPoint point) override { return ((point.x ^ point.y) & 7) != 0; }
    void OnLeftButtonDown(IMouseEvent&) override { mOnEvent(*this, 0); }
    void OnLeftButtonUp(IMouseEvent&) override { mOnEvent(*this, 1); }
    void OnMouseEnter(IMouseEvent&) override { mOnEvent(*this, 2); }
    void OnMouseLeave(IEvent&) override { mOnEvent(*this, 3); }
    void OnMouseHover(IMouseEvent&) override { mOnEvent(*this, 4); }
    void OnRightClick(IMouseEvent&) override { mOnEvent(*this, 5); }
    void OnMouseWheel(IMouseWheelEvent&) override { mOnEvent(*this, 6); }
    /** Every other key is left to the key listeners. */
    bool HandlesKey(IKeyEvent&) override { return (++mKeys & 1) != 0; }
    void OnKeyDown(IKeyEvent&) override { mOnEvent(*this, 7); }
    // Gaining and losing focus report the same kind.
    void OnFocusChanged(bool) override { mOnEvent(*this, 8); }
    void OnDraw(Graphics::IDrawSurface&) override {}

private:
    void OnKeyHeard(const IKeyEvent&) { mOnEvent(*this, 9); }
    void OnWindowChanged() { mOnEvent(*this, 10); }

    std::function<void(CFuzzNativeWidget&, int)> mOnEvent;
    // Raised before it is tested, so the first key is handled here, the second is not, and so on
    // in turn.
    int mKeys = 0;
    Core::TArgCommand<CFuzzNativeWidget, const IKeyEvent&> mKeyCommand{this, &CFuzzNativeWidget::OnKeyHeard};
    Core::TCommand<CFuzzNativeWidget> mWindowCommand{this, &CFuzzNativeWidget::OnWindowChanged};
};

/** A light widget that is a drag source and a drop target. */
class CFuzzLightWidget final : public CLightWidget
{
public:
    explicit CFuzzLightWidget(Core::C2DRectangle rect) : mDrawer(80, 80, 80, true)
    {
        mDrawer.SetSize(rect.GetSize());
        SetPosition(rect.GetOrigin());
        ConnectGraphics();
        source.SetAllowedOperations(3);
        AddDragSource(source);
        AddDropTarget(target);
    }
    ~CFuzzLightWidget() override
    {
        // source, target and mDrawer are members and are gone before the base class is, so they
        // are detached here while they still exist.
        RemoveDropTarget(target);
        RemoveDragSource(source);
        DisconnectGraphics();
    }
    Graphics::I2DGraphics& GetGraphics() override { return mDrawer; }
    CDragDropSourceBase source;
    CDragDropTargetBase target;

private:
    Graphics::CColorDrawer mDrawer;
};

} // namespace

VELMOR_FUZZ_TARGET(WidgetTreeEvents)
{
    Fuzz::CByteReader reader(data, size);
    Platform::HeadlessGUI::CHeadlessBackend backend;
    Private::CGUIRunLoop loop(&backend.GetClock());
    std::vector<std::uint8_t> actions;
    for (int i = 0; i < 16; ++i)
        actions.push_back(reader.Byte());

    // Empty until it is assigned further down. Calling it before that would throw, so nothing may
    // raise a widget event earlier.
    std::function<void(CFuzzNativeWidget&, int)> onEvent;
    // Widgets store a copy of this small lambda, not of onEvent. When an action deletes the widget
    // whose handler is running, that copy goes with it, but the captures of the code still
    // executing belong to onEvent and stay valid.
    auto forward = [&onEvent](CFuzzNativeWidget& w, int kind) { onEvent(w, kind); };
    // Widgets are owned here, apart from the tree: deleting one is erasing it.
    std::vector<std::unique_ptr<CFuzzNativeWidget>> pool;
    int calls = 0;
    CFuzzNativeWidget root(forward);
    auto make = [&](Core::C2DRectangle frame) -> CFuzzNativeWidget* {
        // Bounds the widgets alive at one time, not those ever made, since erasing frees a place.
        // Action 2 tests for the null.
        if (pool.size() >= 64)
            return nullptr;
        pool.push_back(std::make_unique<CFuzzNativeWidget>(forward));
        pool.back()->SetFrame(frame);
        return pool.back().get();
    };
    auto erase = [&](CWidget& widget) {
        // Matches by address, so a widget the pool does not own, such as root, is left alone.
        std::erase_if(pool, [&widget](const std::unique_ptr<CFuzzNativeWidget>& owned) { return owned.get() == &widget; });
    };
    // Wraps the byte round the pool: with 5 widgets, byte 12 picks index 2. An empty pool gives
    // root.
    auto pick = [&](std::uint8_t byte) -> CWidget* {
        return pool.empty() ? static_cast<CWidget*>(&root) : pool[byte % pool.size()].get();
    };
    onEvent = [&](CFuzzNativeWidget& widget, int kind) {
        // An action can raise further events, which come back here nested. The limit covers the
        // whole input and ends such chains; past it the handlers do nothing.
        if (++calls > 2000)
            return;
        // The running count shifts the lookup, so one kind meets different actions over time: call
        // 14 with kind 5 reads entry 19 % 16 = 3, call 15 reads entry 4.
        const std::uint8_t action = actions[std::size_t(calls + kind) % actions.size()];
        // Remainders 0 and 9 change nothing, so some events pass undisturbed.
        switch (action % 10)
        {
            case 1:
                // root is a local variable, not a pool entry. After the erase, widget refers to a
                // destroyed object, so nothing later in this call may touch it.
                if (&widget != &root)
                    erase(widget);
                break;
            case 2:
                // Position and size come from the same byte: action 42 asks for a child at (8, 3)
                // that is 7 by 17.
                if (CFuzzNativeWidget* child = make({action % 17, action % 13, 5 + action % 40, 5 + action % 30}))
                    child->CreateInWidget(widget);
                break;
            case 3:
                widget.Destroy();
                break;
            case 4:
                widget.Show(!widget.IsShown());
                break;
            case 5:
                widget.SetEnabled(!widget.IsEnabled());
                break;
            case 6:
                // Bit 4 picks the argument: action 16 passes true, action 6 passes false.
                widget.SetFocus((action & 16) != 0);
                break;
            case 7:
                widget.SetFrame({action % 23, action % 19, 10 + action % 50, 10 + action % 40});
                break;
            case 8:
                // Only the widget itself is excluded. The pick may be its parent or a further
                // ancestor, so AddChild is also asked for moves that would close a loop.
                if (CWidget* other = pick(action); other != &widget)
                    widget.AddChild(*other);
                break;
            default:
                break;
        }
    };
    root.SetFrame({0, 0, 120, 80});
    for (int i = 0; i < 4; ++i)
    {
        // Children are 40 wide but 25 apart, so neighbours overlap by 15 and a point can lie in
        // more than one.
        CFuzzNativeWidget* child = make({i * 25, i * 10, 40, 30});
        child->CreateInWidget(root);
        make({5, 5, 10, 10})->CreateInWidget(*child);
    }
    auto* lightRoot = new CFuzzLightWidget({0, 0, 60, 40});
    lightRoot->AddChild(*new CFuzzLightWidget({5, 5, 20, 20}), true, nullptr);
    lightRoot->AddChild(*new CFuzzLightWidget({30, 10, 20, 20}), true, nullptr);
    // Held apart from the pool, so the erase action cannot reach it and a step can delete it at a
    // moment of its own.
    auto host = std::make_unique<CLightWidgetAdapter>(backend, lightRoot, true);
    host->SetFrame({50, 30, 60, 40});
    root.AddChild(*host);
    Private::CDragSession session; // outlives the window that uses it
    CWidgetWindow window(backend, root);
    window.SetDragSession(&session);
    window.Create({0, 0});

    int steps = 0;
    std::uint32_t buttons = 0;
    while (!reader.IsEmpty() && steps++ < 400)
    {
        const std::uint8_t op = reader.Byte();
        Private::SBackendInput input;
        input.window = window.GetWindow();
        // x covers -10 to 129 and y -10 to 89, a margin of 10 round the 120 by 80 root, so some
        // points lie outside it.
        input.x = static_cast<int>(reader.Byte() % 140) - 10;
        input.y = static_cast<int>(reader.Byte() % 100) - 10;
        // The loop condition has already raised steps, so time starts at 100 and grows by 100 with
        // each step.
        input.timeMs = steps * 100;
        switch (op % 12)
        {
            case 0:
                input.kind = Private::EBackendInput::kButtonDown;
                input.button = reader.Byte() % 3;
                // The mask lasts across steps: pressing 0 and then 2 gives 1 and then 5, and
                // releasing 0 leaves 4.
                buttons |= 1u << input.button;
                break;
            case 1:
                input.kind = Private::EBackendInput::kButtonUp;
                input.button = reader.Byte() % 3;
                buttons &= ~(1u << input.button);
                break;
            case 2: input.kind = Private::EBackendInput::kMotion; break;
            case 3: input.kind = Private::EBackendInput::kLeave; break;
            case 4: input.kind = Private::EBackendInput::kWheel; input.wheelY = reader.Byte() - 128; break;
            case 5: input.kind = Private::EBackendInput::kKeyDown; input.key = reader.Byte() % 40; input.characters = U"a"; break;
            case 6: input.kind = Private::EBackendInput::kExpose; input.rect = {input.x, input.y, 30, 30}; break;
            // x and y are at least -10, so the size stays between 10 by 10 and 149 by 109.
            case 7: input.kind = Private::EBackendInput::kFrameChanged; input.rect = {0, 0, 20 + input.x, 20 + input.y}; break;
            default: break;
        }
        // Set after the switch, so a press already counts its own button and a release no longer
        // does.
        input.buttons = buttons;
        // Remainders 0 to 7 are backend input; the others act on the window or the tree directly.
        // 250 also leaves remainder 10, so it has to be tested before the focus branch. Remainder
        // 11, and 9 with an empty pool, reach the last branch, which puts one picked widget into
        // another and leaves root where it is.
        if (op % 12 <= 7)
            backend.Send(input);
        else if (op % 12 == 8)
            window.Redraw();
        else if (op % 12 == 9 && !pool.empty())
            erase(*pool[reader.Byte() % pool.size()]); // as code outside the handlers would
        else if (op == 250)
            host.reset();
        else if (op % 12 == 10)
            pick(reader.Byte())->Focus();
        else if (CWidget* widget = pick(reader.Byte()); widget != &root)
            widget->CreateInWidget(*pick(reader.Byte()));
        loop.RunPending();

        // Catches a pointer kept after its widget left the tree, even when the pool still owns
        // that widget and no sanitizer would object.
        for (CWidget* watched : {window.GetFirstResponder(), window.GetHovered()})
            if (watched != nullptr && !root.Contains(watched))
                Fuzz::Fail("WidgetTreeEvents", "the first responder or the hovered widget is outside the tree");
    }
    // The locals go in reverse order: window first, then session, host and root, then the pool,
    // with loop and backend after all of the widgets.
    return 0;
}
