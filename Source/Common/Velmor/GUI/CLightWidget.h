#pragma once

#include "Velmor/Core/Geometry/C2DPoint.h"
#include "Velmor/Core/Geometry/C2DRectangle.h"
#include "Velmor/Core/Geometry/C2DSize.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/TArgCommand.h"
#include "Velmor/Core/Events/TArgEventProvider.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Core/Ownership/TOwnership.h"
#include "Velmor/Core/TValue.h"
#include "Velmor/GUI/CCursor.h"
#include "Velmor/GUI/CInputTargets.h"
#include "Velmor/GUI/CKeyEventsManager.h"
#include "Velmor/GUI/DragDrop.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/GUI/IInputManager.h"
#include "Velmor/GUI/ILightWidget.h"
#include "Velmor/GUI/IWidget.h"
#include "Velmor/Graphics/Drawing/I2DGraphics.h"

#include <memory>
#include <vector>

namespace Velmor::Graphics
{
class IBitmap;
class IDrawSurface;
} // namespace Velmor::Graphics

namespace Velmor::GUI
{

class CGUIContext;

/** A widget without a platform view: drawn, hit-tested and fed with input by a native host.
    Children are kept in z-order (first drawn first) through ownership records; only light
    widgets of this kind are taken as children. A derived class supplies GetGraphics, calls
    ConnectGraphics once it exists and DisconnectGraphics before it goes, and usually answers its
    own user targets. Handlers may delete the widget they are told about. [main thread] only. */
class CLightWidget : public virtual ILightWidget
{
public:
    CLightWidget();
    ~CLightWidget() override;
    CLightWidget(const CLightWidget&) = delete;
    CLightWidget& operator=(const CLightWidget&) = delete;

    // IObject (the plain state is final: the host's tree searches call it for every widget)
    bool IsEnabled() const final { return mEnabled; }
    Core::IEventProvider* GetEnabledChangedEventProvider() override { return &mEnableEvent; }
    void SetEnabled(bool enabled) override;
    Core::C2DSize GetSize() const final;
    Core::IEventProvider& GetSizeChangedEvent() override { return mSizeChangedEvent; }
    void SetSize(const Core::C2DSize& size) override;
    NativeHandle GetNativeWindow() const override;
    void Show(bool show) override;
    bool IsShown() const final { return mShown; }
    bool IsVisible() const override;
    Core::IEventProvider& GetShowChangedEvent() override { return mShowEvent; }
    void SetPosition(Core::C2DPoint position) override;
    void Move(Core::C2DVector vector) override;
    Core::C2DPoint GetPosition() const final { return mPosition; }
    /** A root does nothing. */
    void BringToFront() override;
    bool IsTransparent() const override;
    /** True needs AcceptsFocus and a host; false gives the focus up only when this widget has
        it. */
    void SetFocus(bool focus) override;
    bool HasFocus() const override;
    Core::IEventProvider& GetFocusChangedEvent() override { return mFocusEvent; }
    void SetOpacity(float opacity) override;
    float GetOpacity() const override { return static_cast<float>(mOpacity); }
    Core::IEventProvider& GetOpacityChangedEvent() override { return mOpacityEvent; }
    Core::TIArgEventProvider<const IEvent&>& GetEventProvider() override { return mAllEvents; }

    // IWidgetBase
    void SetAcceptFocus(bool accept) override { mAcceptFocus = accept; }
    bool AcceptsFocus() const final { return mAcceptFocus; }
    void SetAutoFocus(bool autoFocus) override;
    bool IsAutoFocus() const override { return mAutoFocus; }
    bool IsMouseOver() const override { return mMouseOver; }
    bool IsMouseDown() override;
    /** Inside the graphics' size and hit by them. */
    bool HitTest(Core::C2DPoint point) override;
    Core::TIArgEventProvider<const Core::C2DPoint&>& GetMouseTrackEvent() override { return mMouseTrackEvent; }
    Core::IEventProvider& GetMouseOverChangedEvent() override { return mMouseOverEvent; }
    Core::TIArgEventProvider<const Core::C2DPoint&>& GetMouseHoverEvent() override { return mMouseHoverEvent; }
    Core::TIArgEventProvider<const IMouseEvent&>& GetMouseButtonEvent() override { return mMouseButtonEvent; }
    Core::TIArgEventProvider<const IMouseWheelEvent&>& GetMouseWheelEvent() override { return mMouseWheelEvent; }
    void SetMouseSensitive(bool sensitive) override { mMouseSensitive = sensitive; }
    bool IsMouseSensitive() const final { return mMouseSensitive; }
    Core::TIArgEventProvider<const IKeyEvent&>& GetKeyDownEvent(IKeyEventFilter* filter) override { return mKeyDown.GetEventProvider(filter); }
    Core::TIArgEventProvider<const IKeyEvent&>& GetKeyUpEvent(IKeyEventFilter* filter) override { return mKeyUp.GetEventProvider(filter); }
    bool AddDragSource(IDragDropSource& source) override;
    bool RemoveDragSource(IDragDropSource& source) override;
    bool AddDropTarget(IDragDropTarget& target) override;
    bool RemoveDropTarget(IDragDropTarget& target) override;
    /** Clipped upward through the parents to the host; a hidden widget sends nothing upward,
        though its redraw and invalidated events are raised. */
    void Invalidate(const Core::C2DRectangle& rectangle) override;
    void InvalidateAll() override;
    void SetCursor(const ICursor* cursor) override;
    const ICursor* GetCursor() const override { return mCursor.get(); }
    /** The host of the tree. */
    IWidget* GetParentWidget() const override;
    /** In the host's coordinates. */
    Core::C2DPoint GetAbsolutePosition() const override;
    Core::IEventProvider& GetAbsolutePositionChangedEvent() override { return mAbsolutePositionEvent; }

    // ILightWidget
    IInputManager* GetInputManager() override;
    void SetHost(IWidget* host, IInputManager* manager) override;
    /** (0, 0) without a host. */
    Core::C2DPoint GetScreenPosition() override;
    Core::IEventProvider& GetVisibleChangedEvent() override { return mVisibleEvent; }
    void NotifyVisibleChanged() override;
    void NotifyAbsolutePositionChanged() override;
    CLightWidget* GetParent() const override { return mParent; }
    /** A parent of another kind counts as none; one below this widget is refused. */
    void SetParent(ILightWidget* parent, bool owned, ILightWidget* after) override;
    void AddChild(ILightWidget& child, bool owned, ILightWidget* after) override;
    bool RemoveChild(ILightWidget& child) override;
    /** Owned children are destroyed; the others are left without a parent. */
    void RemoveAllChildren() override;
    Containers::I2WaysIterator<ILightWidget*>* GetChildren() override;
    Graphics::I2DGraphics& GetGraphics() override = 0;
    const Graphics::I2DGraphics& GetGraphics() const override { return const_cast<CLightWidget*>(this)->GetGraphics(); }
    Graphics::I2DGraphics& GetRecursiveGraphics() override { return mRecursiveGraphics; }
    const Graphics::I2DGraphics& GetRecursiveGraphics() const override { return mRecursiveGraphics; }
    IKeyboardTarget& GetKeyboardTarget() override { return mKeyboardTarget; }
    IMouseTarget& GetMouseTarget() override { return mMouseTarget; }
    /** The last added source that can drag at the point, null outside the widget. */
    IDragDropSource* FindDragSource(Core::C2DPoint point) override;
    /** The last added target accepting a drop at the point, null outside the widget. */
    IDragDropTarget* FindDropTarget(Core::C2DPoint point) override;
    Core::TIValue<EWidgetState>& GetStateValue() override { return mState; }
    void SetBuffered(bool buffered) override;
    bool IsBuffered() const override { return mBuffered; }
    void SetBlendMode(int mode) override;
    int GetBlendMode() const override { return mBlendMode; }

    // The widget's own
    Core::IEventProvider& GetInvalidatedEvent() { return mInvalidatedEvent; }
    Core::TArgEventProvider<const Core::C2DRectangle&>& GetRedrawEvent() { return mRedrawEvent; }
    Core::IEventProvider& GetPositionChangedEvent() { return mPositionEvent; }
    virtual CKeyboardTarget& GetUserKeyboardTarget() { return mUserKeyboardTarget; }
    virtual CMouseTarget& GetUserMouseTarget() { return mUserMouseTarget; }
    /** Whether the widget, focused, wants what is typed (a text field): only then does an
        editor inside another application's window take the keyboard from it. */
    virtual bool TakesTyping() const { return false; }

    EWidgetState GetState() const { return mState.GetValue(); }
    Core::IEventProvider& GetStateChangedEvent() { return *mState.GetValueChangedEventProvider(); }
    Core::C2DRectangle GetRectangle() const { return Core::C2DRectangle(mPosition, GetSize()); }
    /** The host of the tree (that of the root). */
    IWidget* GetHost() const;
    /** The context of the window its host was created into, null without one. */
    const CGUIContext* GetContext() const;
    int GetChildCount() const { return static_cast<int>(mChildren.size()); }
    CLightWidget* GetChild(int index) { return index >= 0 && index < GetChildCount() ? mChildren[index].Get() : nullptr; }
    bool HasDropTarget(const IDragDropTarget* target) const;
    /** The widget with its children, drawn into a surface whose origin is the widget's. */
    void DrawRecursive(Graphics::IDrawSurface& surface);
    bool HitTestRecursive(Core::C2DPoint point);
    /** Expires when the widget is deleted. */
    const std::shared_ptr<char>& GetLife() const { return mLife; }
    /** Drawing counters for tests and measurements. */
    int GetBitmapDrawCount() const { return mBitmapDraws; }
    /** Whether the last draw went through an offscreen bitmap. */
    bool DrewOffscreen() const { return mDrewOffscreen; }

protected:
    void ConnectGraphics();
    void DisconnectGraphics();

private:
    /** What the host calls: updates the widget's state, then the user target and listeners. */
    class CLightMouseTarget final : public IMouseTarget
    {
    public:
        explicit CLightMouseTarget(CLightWidget& widget) : mWidget(widget) {}
        void OnLeftButtonDown(IMouseEvent& event) override;
        void OnLeftButtonUp(IMouseEvent& event) override;
        void OnLeftClick(IMouseEvent& event) override;
        void OnLeftDoubleClick(IMouseEvent& event) override;
        void OnRightButtonDown(IMouseEvent& event) override;
        void OnRightButtonUp(IMouseEvent& event) override;
        void OnRightClick(IMouseEvent& event) override;
        void OnRightDoubleClick(IMouseEvent& event) override;
        void OnMouseEnter(IMouseEvent& event) override;
        void OnMouseHover(IMouseEvent& event) override;
        void OnMouseTrack(IMouseEvent& event) override;
        void OnMouseLeave(IEvent& event) override;
        bool OnMouseMove(IMouseEvent& event) override;
        void OnMouseWheel(IMouseWheelEvent& event) override;

    private:
        void Press(IMouseEvent& event, void (IMouseTarget::*handler)(IMouseEvent&));
        void Button(IMouseEvent& event, void (IMouseTarget::*handler)(IMouseEvent&), bool buttonEvent);
        /** Mouse over or not, as the state shows it. */
        void SetOver(bool over);
        CLightWidget& mWidget;
    };

    class CLightKeyboardTarget final : public IKeyboardTarget
    {
    public:
        explicit CLightKeyboardTarget(CLightWidget& widget) : mWidget(widget) {}
        void OnKeyDown(IKeyEvent& event) override;
        void OnKeyUp(IKeyEvent& event) override;
        void OnCharacter(IKeyEvent& event) override;
        bool HandlesKey(IKeyEvent& event) override;
        void OnFocusGained(IEvent& event) override;
        void OnFocusLost(IEvent& event) override;

    private:
        void Focus(IEvent& event, void (IKeyboardTarget::*handler)(IEvent&));
        void Key(IKeyEvent& event, void (IKeyboardTarget::*handler)(IKeyEvent&), CKeyEventsManager& listeners);
        CLightWidget& mWidget;
    };

    /** The widget with its children as one drawable. */
    class CRecursiveGraphics final : public Graphics::I2DGraphics
    {
    public:
        explicit CRecursiveGraphics(CLightWidget& widget) : mWidget(widget) {}
        void Draw(Graphics::IDrawSurface& surface) override { mWidget.DrawRecursive(surface); }
        bool HitTest(const Core::C2DPoint& point) override { return mWidget.HitTestRecursive(point); }
        /** Kept as the widget's opacity when the widget is buffered, or a leaf whose graphics
            apply it. */
        bool SetOpacity(double opacity) override;
        Core::TArgEventProvider<const Core::C2DRectangle&>& GetRedrawEvent() override { return mWidget.mRedrawEvent; }
        bool IsTransparent() override { return mWidget.GetGraphics().IsTransparent(); }
        void SetSize(const Core::C2DSize& size) override { mWidget.GetGraphics().SetSize(size); }
        Core::C2DSize GetSize() const override { return mWidget.GetSize(); }
        Core::IEventProvider& GetSizeChangedEvent() override { return mWidget.GetGraphics().GetSizeChangedEvent(); }

    private:
        CLightWidget& mWidget;
    };

    /** Runs the steps in order, stopping once one of them deleted the widget. */
    template <class... TSteps>
    void RunWhileAlive(const TSteps&... steps)
    {
        const std::weak_ptr<char> life = mLife;
        ((life.expired() ? void() : steps()), ...);
    }
    /** The event on this widget and, recursively, on every child. */
    void NotifyTree(Core::CEventProvider CLightWidget::*event);
    void InvalidateInternal(const Core::C2DRectangle& rectangle, bool notify);
    void OnGraphicsRedraw(const Core::C2DRectangle& rectangle);
    void OnGraphicsResized();
    void UpdateState();
    void DrawContent(Graphics::IDrawSurface& surface);
    void ReleaseCache();
    const CLightWidget& Root() const;
    static void ForgetSubtree(IInputManager& manager, CLightWidget& widget);
    static void RegisterSubtree(IInputManager& manager, CLightWidget& widget);
    bool IsAncestorOf(const CLightWidget* widget) const;

    std::vector<Core::TOwnership<CLightWidget>> mChildren;
    bool mShown = true;
    bool mEnabled = true;
    bool mMouseSensitive = true;
    bool mAcceptFocus = true;
    bool mAutoFocus = false;
    bool mMouseOver = false;
    Core::C2DPoint mPosition;
    double mOpacity = 1.0;
    int mBlendMode = 2; // source over
    Core::TValue<EWidgetState, Core::CEventProvider> mState;
    std::unique_ptr<ICursor> mCursor;
    CLightWidget* mParent = nullptr;
    IWidget* mHost = nullptr;
    IInputManager* mManager = nullptr;
    Core::CEventProvider mShowEvent;
    Core::CEventProvider mEnableEvent;
    Core::CEventProvider mPositionEvent;
    Core::CEventProvider mInvalidatedEvent;
    Core::TArgEventProvider<const Core::C2DRectangle&> mRedrawEvent;
    Core::CEventProvider mSizeChangedEvent;
    Core::CEventProvider mMouseOverEvent;
    Core::CEventProvider mFocusEvent;
    Core::CEventProvider mOpacityEvent;
    Core::CEventProvider mAbsolutePositionEvent;
    Core::CEventProvider mVisibleEvent;
    Core::TArgEventProvider<const Core::C2DPoint&> mMouseTrackEvent;
    Core::TArgEventProvider<const Core::C2DPoint&> mMouseHoverEvent;
    Core::TArgEventProvider<const IMouseEvent&> mMouseButtonEvent;
    Core::TArgEventProvider<const IMouseWheelEvent&> mMouseWheelEvent;
    Core::TArgEventProvider<const IEvent&> mAllEvents;
    CKeyEventsManager mKeyDown;
    CKeyEventsManager mKeyUp;
    CKeyboardTarget mUserKeyboardTarget;
    CMouseTarget mUserMouseTarget;
    CLightMouseTarget mMouseTarget{*this};
    CLightKeyboardTarget mKeyboardTarget{*this};
    CRecursiveGraphics mRecursiveGraphics{*this};
    Core::TArgCommand<CLightWidget, const Core::C2DRectangle&> mInvalidateCommand{this, &CLightWidget::OnGraphicsRedraw};
    Core::TCommand<CLightWidget> mResizeCommand{this, &CLightWidget::OnGraphicsResized};
    Core::C2DSize mLastSize;
    bool mBuffered = false;
    bool mCacheDirty = true;
    std::unique_ptr<Graphics::IBitmap> mCache;
    int mBitmapDraws = 0;
    bool mDrewOffscreen = false;
    bool mTearingDown = false;
    bool mJoining = false;
    TDragDropList<IDragDropTarget> mDropTargets;
    TDragDropList<IDragDropSource> mDragSources;
    /** Expires with the widget: handlers that call out check it before going on. */
    std::shared_ptr<char> mLife = std::make_shared<char>(0);
};

} // namespace Velmor::GUI
