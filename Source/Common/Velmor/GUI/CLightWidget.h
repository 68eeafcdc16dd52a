#pragma once

#include "Velmor/Core/C2DPoint.h"
#include "Velmor/Core/C2DRectangle.h"
#include "Velmor/Core/C2DSize.h"
#include "Velmor/Core/CEventProvider.h"
#include "Velmor/Core/TArgCommand.h"
#include "Velmor/Core/TArgEventProvider.h"
#include "Velmor/Core/TCommand.h"
#include "Velmor/Core/TOwnership.h"
#include "Velmor/GUI/CInputTargets.h"
#include "Velmor/GUI/DragDrop.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/Graphics/I2DGraphics.h"

#include <vector>
#include <memory>

namespace Velmor::Graphics
{
class IBitmap;
class IDrawSurface;
} // namespace Velmor::Graphics

namespace Velmor::GUI
{

class CLightWidget;

enum EWidgetState : std::int32_t
{
    kWidgetStateDisabled = 0,
    kWidgetStateNormal = 1,
    kWidgetStateFocus = 2,
    kWidgetStateHover = 3,
};

/** Focus and mouse capture among the light widgets of one host. */
class IInputManager
{
public:
    /** Answers the previous focus. */
    virtual CLightWidget* SetFocus(CLightWidget* widget) = 0;
    virtual CLightWidget* GetFocus() = 0;
    virtual CLightWidget* SetCapture(CLightWidget* widget) = 0;
    virtual CLightWidget* GetCapture() = 0;
    virtual bool IsCapture(CLightWidget* widget) = 0;
    /** Drops every reference the host keeps to the widget (focus, capture, hovered, the drop
        target's lookup). */
    virtual void ForgetWidget(CLightWidget* widget) = 0;
    virtual void RegisterDropType(const char* type, bool add) = 0;
    /** A widget joined or left the tree, or a drop target left a widget: lookups made before
        may name what is gone. */
    virtual void OnTreeChanged() = 0;
    virtual void ForgetDragSource(IDragDropSource* source) = 0;
    virtual ~IInputManager() = default;
};

/** What a root light widget needs of its native host. */
class ILightWidgetHost
{
public:
    /** In the host's coordinates. */
    virtual void Invalidate(const Core::C2DRectangle& rectangle) = 0;
    virtual bool IsVisible() = 0;
    virtual ~ILightWidgetHost() = default;
};

/** A widget without a platform view: drawn, hit-tested and fed with input by a native host.
    Children are kept in z-order (first drawn first) through ownership records. A derived class
    supplies GetGraphics, calls ConnectGraphics once it exists and DisconnectGraphics before it
    goes, and usually answers its own user targets. GUI thread only. */
class CLightWidget
{
public:
    CLightWidget();
    virtual ~CLightWidget();
    CLightWidget(const CLightWidget&) = delete;
    CLightWidget& operator=(const CLightWidget&) = delete;

    virtual Graphics::I2DGraphics& GetGraphics() = 0;
    virtual CKeyboardTarget& GetUserKeyboardTarget() { return mUserKeyboardTarget; }
    virtual CMouseTarget& GetUserMouseTarget() { return mUserMouseTarget; }

    // Plain state
    bool IsEnabled() const { return mEnabled; }
    void SetEnabled(bool enabled);
    bool IsShown() const { return mShown; }
    void Show(bool show);
    bool IsVisible();
    Core::C2DPoint GetPosition() const { return mPosition; }
    void SetPosition(Core::C2DPoint position);
    void Move(Core::C2DVector vector);
    Core::C2DSize GetSize();
    void SetSize(const Core::C2DSize& size);
    Core::C2DRectangle GetRectangle();
    double GetOpacity() const { return mOpacity; }
    void SetOpacity(float opacity);
    int GetBlendMode() const { return mBlendMode; }
    void SetBlendMode(int mode);
    bool IsBuffered() const { return mBuffered; }
    void SetBuffered(bool buffered);
    bool IsMouseSensitive() const { return mMouseSensitive; }
    void SetMouseSensitive(bool sensitive) { mMouseSensitive = sensitive; }
    bool AcceptsFocus() const { return mAcceptFocus; }
    void SetAcceptFocus(bool accept) { mAcceptFocus = accept; }
    bool IsAutoFocus() const { return mAutoFocus; }
    void SetAutoFocus(bool autoFocus);
    bool IsMouseOver() const { return mMouseOver; }
    bool IsTransparent();
    bool HitTest(Core::C2DPoint point);

    // Focus and capture, through the host's input manager
    void SetFocus(bool focus);
    bool HasFocus();
    bool IsMouseDown();
    IInputManager* GetInputManager();
    ILightWidgetHost* GetHost();
    Core::C2DPoint GetAbsolutePosition();

    // Tree
    CLightWidget* GetParent() const { return mParent; }
    void SetParent(CLightWidget* parent, bool owned, CLightWidget* after);
    void SetHost(ILightWidgetHost* host, IInputManager* manager);
    void AddChild(CLightWidget& child, bool owned, CLightWidget* after);
    /** Answers whether this widget owned the child. */
    bool RemoveChild(CLightWidget& child);
    /** Owned children are destroyed; the others are left without a parent. */
    void RemoveAllChildren();
    void BringToFront();
    int GetChildCount() const { return static_cast<int>(mChildren.size()); }
    CLightWidget* GetChild(int index) { return index >= 0 && index < GetChildCount() ? mChildren[index].Get() : nullptr; }

    // Drag and drop
    bool AddDragSource(IDragDropSource& source) { return mDragSources.Add(source); }
    bool RemoveDragSource(IDragDropSource& source);
    /** The last added source that can drag at the point, null outside the widget. */
    IDragDropSource* FindDragSource(Core::C2DPoint point);
    bool AddDropTarget(IDragDropTarget& target);
    bool RemoveDropTarget(IDragDropTarget& target);
    /** The last added target accepting a drop at the point, null outside the widget. */
    IDragDropTarget* FindDropTarget(Core::C2DPoint point);
    bool HasDropTarget(const IDragDropTarget* target) const;

    // Drawing
    void Invalidate(const Core::C2DRectangle& rectangle);
    void InvalidateAll();
    /** The widget with its children, drawn into a surface whose origin is the widget's. */
    void DrawRecursive(Graphics::IDrawSurface& surface);
    bool HitTestRecursive(Core::C2DPoint point);

    IMouseTarget& GetMouseTarget() { return mMouseTarget; }
    IKeyboardTarget& GetKeyboardTarget() { return mKeyboardTarget; }
    EWidgetState GetState() const { return mState; }
    Core::IEventProvider& GetStateChangedEvent() { return mStateEvent; }
    Core::TArgEventProvider<const Core::C2DRectangle&>& GetRedrawEvent() { return mRedrawEvent; }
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
        void Press();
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
        CLightWidget& mWidget;
    };

    void InvalidateInternal(const Core::C2DRectangle& rectangle, bool notify);
    void OnGraphicsRedraw(const Core::C2DRectangle& rectangle);
    void OnGraphicsResized();
    void UpdateState();
    void DrawContent(Graphics::IDrawSurface& surface);
    void ReleaseCache();
    static void ForgetSubtree(IInputManager& manager, CLightWidget& widget);
    static void RegisterSubtreeDropTypes(IInputManager& manager, CLightWidget& widget);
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
    EWidgetState mState = kWidgetStateNormal;
    CLightWidget* mParent = nullptr;
    ILightWidgetHost* mHost = nullptr;
    IInputManager* mManager = nullptr;
    Core::CEventProvider mStateEvent;
    Core::TArgEventProvider<const Core::C2DRectangle&> mRedrawEvent;
    CKeyboardTarget mUserKeyboardTarget;
    CMouseTarget mUserMouseTarget;
    CLightMouseTarget mMouseTarget{*this};
    CLightKeyboardTarget mKeyboardTarget{*this};
    Core::TArgCommand<CLightWidget, const Core::C2DRectangle&> mInvalidateCommand{this, &CLightWidget::OnGraphicsRedraw};
    Core::TCommand<CLightWidget> mResizeCommand{this, &CLightWidget::OnGraphicsResized};
    Core::C2DSize mLastSize;
    bool mBuffered = false;
    bool mCacheDirty = true;
    std::unique_ptr<Graphics::IBitmap> mCache;
    int mBitmapDraws = 0;
    bool mDrewOffscreen = false;
    bool mTearingDown = false;
    TDragDropList<IDragDropTarget> mDropTargets;
    TDragDropList<IDragDropSource> mDragSources;
};

} // namespace Velmor::GUI
