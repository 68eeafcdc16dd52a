// Input sequences over a light-widget tree whose handlers add and remove widgets and drop targets:
// mouse buttons, moves, wheel, keys, focus, a covering view, drags over the host's drop target and
// direct tree edits; key, mouse-over and all-events listeners act as the handlers do. No use after free (the sanitizers watch), and after every step the host's
// focus, capture and hovered widget are null or widgets of the tree.
#include "Support/CByteReader.h"
#include "Support/FuzzHarness.h"
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/Private/BackendEvents.h"
#include "Velmor/GUI/Private/CDragSession.h"
#include "Velmor/Core/Commands/TArgCommand.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/System/Clipboard/CMemoryClipboard.h"

#include <functional>
#include <memory>
#include <vector>

using namespace Velmor;
using namespace Velmor::GUI;

namespace
{

// Accepts only the lowest operation bit: an offer of 3 is answered with 1, an offer of 2 with 0.
class CFuzzTarget final : public CDragDropTargetBase
{
public:
    std::vector<std::string> GetSupportedTypes() override { return {"public.file-url"}; }
    std::int32_t OnDragEnter(System::IClipboard&, IMouseEvent&, std::int32_t offered) override { return offered & 1; }
};

// Widget that reports what it hears to a shared callback, with a number from 0 to 7 for the kind
// of event. The callback may delete the widget, so no handler may touch a member after calling
// mOnEvent.
class CFuzzWidget final : public CLightWidget, public CMouseTarget
{
public:
    CFuzzWidget(Core::C2DRectangle rect, std::function<void(CFuzzWidget&, int)> onEvent)
        : mDrawer(100, 100, 100, true), mOnEvent(std::move(onEvent))
    {
        mDrawer.SetSize(rect.GetSize());
        SetPosition(rect.GetOrigin());
        ConnectGraphics();
        // mUser is what GetUserMouseTarget hands out; pointing it at this widget brings the mouse
        // events to the overrides below.
        mUser.SetTarget(this);
        source.SetAllowedOperations(3);
        AddDragSource(source);
        GetKeyDownEvent(nullptr).AddListener(mKeyCommand);
        GetMouseOverChangedEvent().AddListener(mOverCommand);
        GetEventProvider().AddListener(mAllCommand);
    }
    // Undoes the registrations made by the constructor and ToggleTarget. The commands, source and
    // target are members and die before the CLightWidget base, which would otherwise be left with
    // pointers to destroyed objects.
    ~CFuzzWidget() override
    {
        GetKeyDownEvent(nullptr).PurgeListener(&mKeyCommand);
        GetMouseOverChangedEvent().PurgeListener(&mOverCommand);
        GetEventProvider().PurgeListener(&mAllCommand);
        RemoveDragSource(source);
        if (mHasTarget)
            RemoveDropTarget(mTarget);
        DisconnectGraphics();
    }
    Graphics::I2DGraphics& GetGraphics() override { return mDrawer; }
    CMouseTarget& GetUserMouseTarget() override { return mUser; }
    void OnLeftButtonDown(IMouseEvent&) override { mOnEvent(*this, 0); }
    void OnLeftButtonUp(IMouseEvent&) override { mOnEvent(*this, 1); }
    void OnMouseEnter(IMouseEvent&) override { mOnEvent(*this, 2); }
    void OnMouseLeave(IEvent&) override { mOnEvent(*this, 3); }
    bool OnMouseMove(IMouseEvent&) override
    {
        const bool handled = (++mMoves & 1) != 0; // every other move is left to the drag sources
        mOnEvent(*this, 4);                        // which may destroy this widget
        return handled;
    }
    // mHasTarget mirrors whether mTarget is registered, so that adding and removing alternate and
    // the destructor removes it only when needed.
    void ToggleTarget()
    {
        if (mHasTarget)
            RemoveDropTarget(mTarget);
        else
            AddDropTarget(mTarget);
        mHasTarget = !mHasTarget;
    }

private:
    void OnKeyHeard(const IKeyEvent&) { mOnEvent(*this, 5); }
    void OnOverChanged() { mOnEvent(*this, 6); }
    void OnAnyEvent(const IEvent&)
    {
        // Every event: act only now and then, or the handlers swamp the tree.
        if ((++mEvents & 7) == 0)
            mOnEvent(*this, 7);
    }

    Graphics::CColorDrawer mDrawer;
    CMouseTarget mUser;
    std::function<void(CFuzzWidget&, int)> mOnEvent;
    int mEvents = 0;
    Core::TArgCommand<CFuzzWidget, const IKeyEvent&> mKeyCommand{this, &CFuzzWidget::OnKeyHeard};
    Core::TCommand<CFuzzWidget> mOverCommand{this, &CFuzzWidget::OnOverChanged};
    Core::TArgCommand<CFuzzWidget, const IEvent&> mAllCommand{this, &CFuzzWidget::OnAnyEvent};
    CFuzzTarget mTarget;
    bool mHasTarget = false;
    int mMoves = 0;

public:
    CDragDropSourceBase source;
};

// Searches by address and does not dereference wanted, so it can be asked about a pointer to a
// widget already destroyed.
bool InTree(CLightWidget& widget, const ILightWidget* wanted)
{
    if (static_cast<const ILightWidget*>(&widget) == wanted)
        return true;
    for (int i = 0; i < widget.GetChildCount(); ++i)
        if (InTree(*widget.GetChild(i), wanted))
            return true;
    return false;
}

// Lists the widget itself first, then its descendants depth first, so the result is never empty.
// Any edit of the tree makes the list stale.
std::vector<CLightWidget*> AllWidgets(CLightWidget& widget)
{
    std::vector<CLightWidget*> all{&widget};
    for (int i = 0; i < widget.GetChildCount(); ++i)
        for (CLightWidget* w : AllWidgets(*widget.GetChild(i)))
            all.push_back(w);
    return all;
}

} // namespace

// The first 16 bytes fix what handlers do, and the rest drive the steps. Each step sends one
// input, calls the host directly or edits the tree, and then checks the host's pointers against
// the tree.
VELMOR_FUZZ_TARGET(LightWidgetEvents)
{
    Fuzz::CByteReader reader(data, size);
    Platform::HeadlessGUI::CHeadlessBackend backend;
    // What handlers do, chosen per widget from the input: nothing, delete a widget, add a child,
    // clear a parent, toggle a drop target, hide.
    std::vector<std::uint8_t> actions;
    for (int i = 0; i < 16; ++i)
        actions.push_back(reader.Byte());
    // Counts handler calls, not widgets. It shifts the choice of action from call to call and ends
    // the adding of children after 199 calls.
    int made = 0;
    // Declared empty because make captures it and its body in turn calls make. Each widget copies
    // it on construction, so it must be assigned before the first widget is made.
    std::function<void(CFuzzWidget&, int)> onEvent;
    auto make = [&](Core::C2DRectangle rect) { return new CFuzzWidget(rect, onEvent); };
    CFuzzWidget* root = nullptr;
    onEvent = [&](CFuzzWidget& widget, int kind) {
        // With made at 5 and kind 3 this takes actions[8]; the next event of that kind takes
        // actions[9].
        const std::uint8_t action = actions[(made++ + kind) % actions.size()];
        switch (action % 8)
        {
            // The root is spared because the steps below keep using its pointer to walk the tree.
            case 1:
                if (&widget != root)
                    delete &widget; // owned by its parent, which lets it go
                break;
            case 2:
                // Position and size come from the action byte too: 42 % 8 is 2, and the child sits
                // at 8, 3 and measures 17 by 7.
                if (made < 200)
                    widget.AddChild(*make({action % 17, action % 13, 5 + action % 30, 5 + action % 20}), true, nullptr);
                break;
            case 3:
                widget.RemoveAllChildren();
                break;
            case 4:
                widget.ToggleTarget();
                break;
            case 5:
                widget.Show(!widget.IsShown());
                break;
            default:
                break;
        }
    };
    root = make({0, 0, 120, 80});
    // The four children are 40 wide but only 25 apart, so neighbours overlap and the pointer can
    // be over two at once. The first and third start with a drop target.
    for (int i = 0; i < 4; ++i)
    {
        CFuzzWidget* child = make({i * 25, i * 10, 40, 30});
        root->AddChild(*child, true, nullptr);
        child->AddChild(*make({5, 5, 10, 10}), true, nullptr);
        if (i % 2 == 0)
            child->ToggleTarget();
    }
    // Declared before the host, which is given its address, so that it is destroyed after the
    // host.
    Private::CDragSession session;
    CLightWidgetAdapter host(backend, root, true);
    host.SetDragSession(&session);
    host.Create({0, 0});
    System::CMemoryClipboard dragData;

    int steps = 0;
    // The cap of 400 steps bounds the run time for long inputs.
    while (!reader.IsEmpty() && steps++ < 400)
    {
        const std::uint8_t op = reader.Byte();
        Private::SBackendInput input;
        input.window = host.GetWindow();
        // Gives -10 to 129 against a root 120 wide, and y gives -10 to 89 against a height of 80,
        // so some events fall outside on every side.
        input.x = static_cast<int>(reader.Byte() % 140) - 10;
        input.y = static_cast<int>(reader.Byte() % 100) - 10;
        // Time advances 100 ms per step, starting at 100, so events arrive in rising order.
        input.timeMs = steps * 100;
        switch (op % 12)
        {
            case 0: input.kind = Private::EBackendInput::kButtonDown; input.button = reader.Byte() % 3; break;
            case 1: input.kind = Private::EBackendInput::kButtonUp; input.button = reader.Byte() % 3; break;
            case 2: input.kind = Private::EBackendInput::kMotion; input.buttons = reader.Byte() % 8; break;
            case 3: input.kind = Private::EBackendInput::kLeave; input.buttons = reader.Byte() % 8; break;
            case 4: input.kind = Private::EBackendInput::kWheel; input.wheelY = reader.Byte() - 128; break;
            case 5: input.kind = Private::EBackendInput::kKeyDown; input.key = reader.Byte() % 40; input.characters = U"\r"; break;
            case 6: input.kind = reader.Bool() ? Private::EBackendInput::kFocusIn : Private::EBackendInput::kFocusOut; break;
            default: break;
        }
        // Remainders 0 to 6 were filled in by the switch and go through the backend; 7 to 11 act
        // on the host or tree directly.
        if (op % 12 <= 6)
            backend.Send(input);
        else if (op % 12 == 7)
            host.CoveredByOtherView(input);
        else if (op % 12 == 8 || op % 12 == 9)
        {
            // Drag calls come in whatever order the input gives, so a drop or leave may arrive
            // with no drag-over before it.
            Private::CBackendMouseEvent event(input, Core::C2DPoint(input.x, input.y), 1);
            IDragDropTarget& target = host.GetDropTarget();
            if (op % 12 == 8)
                target.OnDragOver(dragData, event, 3);
            else if (reader.Bool())
                target.OnDrop(dragData, event, 3);
            else
                target.OnDragLeave();
        }
        else if (op % 12 == 10)
        {
            // A direct edit, as code outside the handlers would make.
            const std::vector<CLightWidget*> all = AllWidgets(*root);
            // Index 0 is the root; choosing it leaves the tree unchanged.
            CLightWidget* chosen = all[reader.Byte() % all.size()];
            if (chosen != root)
                delete chosen;
        }
        else
            host.Redraw();

        // Fetched anew after each step, since any of the actions may have destroyed the widget one
        // of them named. Null passes; any other pointer must be found by InTree.
        const ILightWidget* watched[] = {host.GetInputManager().GetFocus(), host.GetInputManager().GetCapture(), host.GetHovered()};
        for (const ILightWidget* widget : watched)
            if (widget != nullptr && !InTree(*root, widget))
                Fuzz::Fail("LightWidgetEvents", "focus, capture or hover names a widget outside the tree");
    }
    return 0;
}
