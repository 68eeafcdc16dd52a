#pragma once

#include "Velmor/Core/Geometry/C2DRectangle.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Events/TArgEventProvider.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/GUI/CCursor.h"
#include "Velmor/GUI/CInputTargets.h"
#include "Velmor/GUI/CKeyEventsManager.h"
#include "Velmor/GUI/ITooltipSource.h"
#include "Velmor/GUI/IWidget.h"
#include "Velmor/GUI/IWidgetEventsTarget.h"
#include "Velmor/GUI/CGUIContext.h"
#include "Velmor/GUI/Private/CDragSession.h"
#include "Velmor/GUI/Private/CGUIThreadInvoker.h"
#include "Velmor/GUI/Private/CGUITimerProvider.h"
#include "Velmor/GUI/Private/CNativeInputDispatcher.h"
#include "Velmor/GUI/Private/IGUIBackend.h"
#include "Velmor/Graphics/Drawing/I2DDrawer.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <memory>
#include <vector>

namespace Velmor::GUI
{

class CWidgetWindow;
class CWindow;
class CLightWidget;
class CWidgetIterator;

/** A native widget: a view record with a frame in its parent's coordinates (y down), a place in
    its parent's subviews (later ones lie above earlier ones), shown and enabled flags. Parents do
    not own their children; a widget leaves its parent when destroyed and its children lose their
    link to it. Created (CreateInWidget, CreateAsWindowContent) it belongs to the thread that
    created it: its invoker and timers run on that thread's run loop. Its view is the widget
    record itself (GetNativeHandle). [main thread] */
class CWidget : public virtual ICreatableWidget
{
public:
    CWidget();
    ~CWidget() override;
    CWidget(const CWidget&) = delete;
    CWidget& operator=(const CWidget&) = delete;

    /** Puts the widget into the parent's subviews, binds its invoker and timers to the calling
        thread's run loop and fires the created event; OnCreate answering false undoes it (after
        the created event). Creating again first destroys. */
    bool CreateInWidget(CWidget& parent);
    /** Moves the widget to (0, 0) and makes it the window's content (not owned); created when the
        window has its backend window, else once the window makes it. */
    bool CreateAsWindowContent(CWindow& window);
    /** Into the widget hosting the light widget; positions are then relative to the light widget
        (a light widget that moves takes the widget along only when the position is set again).
        False when the light widget has no host widget. The light widget must outlive the widget
        or its creation elsewhere. */
    bool CreateInLightWidget(CLightWidget& parent);
    /** Fires the destroyed event, drops the pending commands, keeps the timers unbound (they
        resume when created again) and takes the widget out of its parent. */
    void Destroy() override;
    bool IsCreated() const override { return mCreated; }
    /** Each through the parent's concrete kind; another kind creates nothing. */
    bool Create(ILightWidget& parent) override;
    bool Create(IWidget& parent) override;
    bool Create(IWindow& parent) override;

    /** The place among the siblings (later ones lie above). */
    void BringToFront() override;
    void SendToBack() override;
    /** Next to a sibling; nothing when it is none. */
    void PlaceAbove(IWidget& sibling) override;
    void PlaceBelow(IWidget& sibling) override;

    /** Stored for those who ask. */
    void SetAcceptFocus(bool accept) override { mAcceptFocus = accept; }
    bool AcceptsFocus() const override { return mAcceptFocus; }
    void SetAutoFocus(bool autoFocus) override { mAutoFocus = autoFocus; }
    bool IsAutoFocus() const override { return mAutoFocus; }
    void SetMouseSensitive(bool sensitive) override { mMouseSensitive = sensitive; }
    bool IsMouseSensitive() const override { return mMouseSensitive; }
    /** Keeps a copy (null: none, the arrow shows); the window shows it while the mouse is over
        the widget. */
    void SetCursor(const ICursor* cursor) override { mCursor.reset(cursor != nullptr ? cursor->Clone() : nullptr); }
    const ICursor* GetCursor() const override { return mCursor.get(); }

    /** Puts the child on top of the subviews (taking it from any parent it had). */
    void AddChild(CWidget& child);
    void RemoveChild(CWidget& child);
    CWidget* GetParent() const { return mParent; }
    /** Bottom to top. */
    const std::vector<CWidget*>& GetChildren() const { return mChildren; }
    /** The parent's AddChild (a parent of another kind counts as none). */
    void SetParent(IWidget& parent) override;
    /** The children, then the backend windows inside this widget's own (see CWidgetIterator). */
    Containers::I2WaysIterator<IWidget*>* GetChildren(bool adopt) override;

    void SetFrame(const Core::C2DRectangle& frame);
    Core::C2DRectangle GetFrame() const { return mFrame; }
    Core::C2DRectangle GetBounds() const { return {0, 0, mFrame.GetWidth(), mFrame.GetHeight()}; }
    /** Relative to the light widget it was created in, if any. */
    void SetPosition(Core::C2DPoint position) override;
    Core::C2DPoint GetPosition() const override;
    void Move(Core::C2DVector by) override { SetFrame(Core::C2DRectangle(mFrame.GetX() + by.dx, mFrame.GetY() + by.dy, mFrame.GetWidth(), mFrame.GetHeight())); }
    /** The position plus the light parent's absolute position: the place in the parent widget. */
    Core::C2DPoint GetAbsolutePosition() const override { return mFrame.GetOrigin(); }
    /** Negative sizes are taken as 0. */
    void SetSize(const Core::C2DSize& size) override;
    Core::C2DSize GetSize() const override { return mFrame.GetSize(); }
    Core::C2DSize GetClientSize() const override { return mFrame.GetSize(); }
    void Show(bool show) override;
    bool IsShown() const override { return mShown; }
    /** Shown, and so is every ancestor. */
    bool IsVisible() const override;
    /** Disabling the first responder (or its ancestor) resigns it. */
    void SetEnabled(bool enable) override;
    bool IsEnabled() const override { return mEnabled; }
    Core::IEventProvider* GetEnabledChangedEventProvider() override { return &mEnableChangedEvent; }

    /** Clamped to 0..1; the widget's tree is drawn as one group at this opacity. */
    void SetOpacity(float opacity) override;
    float GetOpacity() const override { return static_cast<float>(mOpacity); }
    /** Below full opacity, or drawing nothing opaque (a plain widget draws nothing). */
    bool IsTransparent() const override { return mOpacity < 1.0 || !IsOpaque(); }

    /** Whether the widget may become its window's first responder. */
    void SetCanTakeFocus(bool can) override { mCanTakeFocus = can; }
    bool CanTakeFocus() const override { return mCanTakeFocus; }
    bool HasFocus() const override { return mHasFocus; }
    /** Asks the window of the tree to make this widget its first responder. */
    bool Focus();
    /** False gives the focus up when this widget has it, leaving the window without a first
        responder. */
    void SetFocus(bool focus) override;
    /** The mouse is over the widget (the window's hover). */
    bool IsMouseOver() const override { return mMouseOver; }
    /** A button pressed on the widget is still held. */
    bool IsMouseDown() override;
    /** The window showing this widget's tree, or null. */
    CWidgetWindow* GetWidgetWindow() const;
    /** The context of the window the widget's tree was created into (an adapter's own), null
        while the tree is in none. */
    virtual const CGUIContext* GetContext() const;
    /** This widget or one of its descendants. */
    bool Contains(const CWidget* widget) const;
    /** The parent widget; for the root of a backend window lying in another, the widget of that
        window (adopted when it has none). */
    CWidget* GetParentWidget() const override;
    /** The backend window showing the widget's tree, 0 when none. */
    NativeHandle GetNativeWindow() const override;
    /** The view record while the widget is created, else 0. */
    NativeHandle GetNativeHandle() const override { return mCreated ? reinterpret_cast<NativeHandle>(this) : 0; }
    void VisitNativeHandle(INativeHandleVisitor& visitor) override;
    /** The origin on the screen: the backend window's place plus the place in its tree. */
    Core::C2DPoint GetScreenPosition() const override;

    /** The topmost visible widget of this tree under the point (in this widget's coordinates)
        that accepts the mouse there; a widget that declines lets the point through to what lies
        below it. */
    CWidget* FindWidgetAt(Core::C2DPoint point);
    bool HitTest(Core::C2DPoint point) override { return FindWidgetAt(point) != nullptr; }
    virtual bool AcceptsMouseAt(Core::C2DPoint) { return true; }

    /** Marks a rectangle of this widget (its own coordinates) for drawing: clipped by this frame
        and every ancestor's on its way to the window. Hidden widgets invalidate nothing. */
    void Invalidate(const Core::C2DRectangle& rectangle) override;
    void InvalidateAll() override { Invalidate(GetBounds()); }
    /** Stored only. */
    void SetOffscreenMode(std::int32_t mode) override { mOffscreenMode = mode; }
    std::int32_t GetOffscreenMode() const { return mOffscreenMode; }
    /** Applies to the window showing the widget's tree (now, and when one shows it later). */
    bool SetDeferredUpdate(bool deferred) override;
    Graphics::I2DDrawer& GetRecursiveDrawer() override { return mRecursiveDrawer; }

    /** Into the widget's drag-and-drop handler. */
    bool AddDragSource(IDragDropSource& source) override;
    bool RemoveDragSource(IDragDropSource& source) override;
    bool AddDropTarget(IDragDropTarget& target) override;
    bool RemoveDropTarget(IDragDropTarget& target) override;
    Core::TIArgEventProvider<const IKeyEvent&>& GetKeyDownEvent(IKeyEventFilter* filter) override { return mKeyDown.GetEventProvider(filter); }
    Core::TIArgEventProvider<const IKeyEvent&>& GetKeyUpEvent(IKeyEventFilter* filter) override { return mKeyUp.GetEventProvider(filter); }
    /** The platform notifications' handler: this default does nothing and accepts creation. */
    virtual IWidgetEventsTarget& GetNativeEventsHandler() { return mDefaultEventsHandler; }
    /** The point in the coordinates of the tree's root. */
    Core::C2DPoint ToRoot(Core::C2DPoint point) const;

    /** Draws this widget's own content with the origin at its top-left corner. */
    virtual void OnDraw(Graphics::IDrawSurface&) {}
    /** Where the widget's mouse and key input goes (null: nowhere). */
    virtual IMouseTarget* GetMouseTarget() { return nullptr; }
    virtual IKeyboardTarget* GetKeyboardTarget() { return nullptr; }
    /** The widget became or stopped being the first responder. */
    virtual void OnFocusChanged(bool) {}
    /** Draws the widget, then each visible child clipped to its frame, bottom to top. */
    void DrawTree(Graphics::IDrawSurface& surface);

    /** Tooltips of this widget (not owned); the one added last wins where they overlap. */
    void AddTooltipSource(ITooltipSource& source);
    void RemoveTooltipSource(ITooltipSource& source);
    bool GetTooltipText(Core::C2DPoint point, std::string& text);

    Core::CEventProvider& GetCreatedEvent() override { return mCreatedEvent; }
    Core::CEventProvider& GetDestroyedEvent() override { return mDestroyedEvent; }
    Core::CEventProvider& GetSizeChangedEvent() override { return mSizeChangedEvent; }
    Core::CEventProvider& GetPositionChangedEvent() { return mPositionChangedEvent; }
    Core::CEventProvider& GetAbsolutePositionChangedEvent() override { return mPositionChangedEvent; }
    Core::CEventProvider& GetShowChangedEvent() override { return mShowChangedEvent; }
    Core::CEventProvider& GetEnableChangedEvent() { return mEnableChangedEvent; }
    Core::CEventProvider& GetOpacityChangedEvent() override { return mOpacityChangedEvent; }
    Core::CEventProvider& GetFocusChangedEvent() override { return mFocusChangedEvent; }
    Core::CEventProvider& GetMouseOverChangedEvent() override { return mMouseOverChangedEvent; }
    /** Raised after the widget's tree moved into another backend window (or out of all). */
    Core::CEventProvider& GetNativeWindowChangedEvent() override { return mNativeWindowChangedEvent; }
    /** After the widget's own handlers: where the mouse rests or drags, each button press and
        release, each wheel turn, and every input event. */
    Core::TArgEventProvider<const Core::C2DPoint&>& GetMouseHoverEvent() override { return mMouseHoverEvent; }
    /** No backend event raises it. */
    Core::TArgEventProvider<const Core::C2DPoint&>& GetMouseTrackEvent() override { return mMouseTrackEvent; }
    Core::TArgEventProvider<const IMouseEvent&>& GetMouseButtonEvent() override { return mMouseButtonEvent; }
    Core::TArgEventProvider<const IMouseWheelEvent&>& GetMouseWheelEvent() override { return mMouseWheelEvent; }
    Core::TArgEventProvider<const IEvent&>& GetEventProvider() override { return mAllEvents; }
    /** Other threads reach the widget only through these. */
    System::IThreadInvoker& GetThreadInvoker() override { return mInvoker; }
    System::ITimerProvider& GetTimerProvider() override { return mTimers; }

    /** The tree's backend window changed since last asked: the handler's OnNativeEvent and the
        native-window-changed event, on this widget and every descendant. */
    void CheckNativeWindow();

protected:
    /** Expires when the widget is deleted. */
    const std::shared_ptr<char>& GetLife() const { return mLife; }
    /** The key-down or key-up listeners by filter. */
    CKeyEventsManager& GetKeyEvents(bool down) { return down ? mKeyDown : mKeyUp; }
    /** Whether the widget paints every pixel of its frame opaque. */
    virtual bool IsOpaque() const { return false; }
    /** False makes the creation fail; by default the events handler's OnCreate. */
    virtual bool OnCreate();
    /** Destroy is under way; a created widget that is deleted gets only the destroyed event. By
        default the events handler's OnDestroy. */
    virtual void OnDestroy();

    /** The drag sources and drop targets the widget stands for. */
    virtual Private::CDragDropHandler* GetDragDropHandler() { return &mDragDrop; }
    /** A drag of the widget's started: the drag has the mouse now. */
    virtual void OnDragStarted() {}
    /** The widget leaves the window whose drag session may reach its sources and targets. */
    virtual void ForgetDragSession(Private::CDragSession&) {}

    /** The backend window this widget shows itself in (the root of a widget window, or an adopted
        window), with its backend; 0 for any other. */
    virtual Private::BackendWindow GetOwnWindow(Private::IGUIBackend*& backend) const;
    /** A widget that shows itself without being created as a child (the root of a window of its
        own) runs its posted work and timers on this loop (null: none, what was posted dropped). */
    void BindRunLoop(Private::CGUIRunLoop* loop);

private:
    friend class CWidgetWindow;
    friend class CWindow;
    friend class CWidgetAdapter;
    friend class CWidgetIterator;
    /** The widget's view tree as one drawer. */
    class CRecursiveDrawer final : public Graphics::I2DDrawer
    {
    public:
        explicit CRecursiveDrawer(CWidget& widget) : mWidget(widget) {}
        void Draw(Graphics::IDrawSurface& surface) override { mWidget.DrawTree(surface); }
        bool HitTest(const Core::C2DPoint& point) override { return mWidget.FindWidgetAt(point) != nullptr; }
        bool SetOpacity(double) override { return false; }

    private:
        CWidget& mWidget;
    };
    bool FinishCreate();
    void SetMouseOver(bool over);
    CWidget* mParent = nullptr;
    std::vector<CWidget*> mChildren;
    Core::C2DRectangle mFrame;
    bool mShown = true;
    bool mEnabled = true;
    bool mCanTakeFocus = false;
    double mOpacity = 1.0;
    bool mHasFocus = false;
    CWidgetWindow* mWindow = nullptr; // set on the root that a window shows
    CWindow* mContentOf = nullptr;    // the window this widget is the content of
    bool mCreated = false;
    bool mMouseOver = false;
    std::vector<ITooltipSource*> mTooltips;
    std::unique_ptr<ICursor> mCursor;
    CLightWidget* mLightParent = nullptr;
    bool mAcceptFocus = true;
    bool mAutoFocus = false;
    bool mMouseSensitive = true;
    std::int32_t mOffscreenMode = 1;
    bool mDeferredUpdate = false;
    NativeHandle mLastNativeWindow = 0;
    /** Expires with the widget: operations that call handlers check it before going on. */
    std::shared_ptr<char> mLife = std::make_shared<char>(0);
    Private::CGUIThreadInvoker mInvoker;
    Private::CGUITimerProvider mTimers;
    Core::CEventProvider mCreatedEvent;
    Core::CEventProvider mDestroyedEvent;
    Core::CEventProvider mSizeChangedEvent;
    Core::CEventProvider mPositionChangedEvent;
    Core::CEventProvider mShowChangedEvent;
    Core::CEventProvider mEnableChangedEvent;
    Core::CEventProvider mOpacityChangedEvent;
    Core::CEventProvider mFocusChangedEvent;
    Core::CEventProvider mMouseOverChangedEvent;
    Core::CEventProvider mNativeWindowChangedEvent;
    Core::TArgEventProvider<const Core::C2DPoint&> mMouseHoverEvent;
    Core::TArgEventProvider<const Core::C2DPoint&> mMouseTrackEvent;
    Core::TArgEventProvider<const IMouseEvent&> mMouseButtonEvent;
    Core::TArgEventProvider<const IMouseWheelEvent&> mMouseWheelEvent;
    Core::TArgEventProvider<const IEvent&> mAllEvents;
    CKeyEventsManager mKeyDown;
    CKeyEventsManager mKeyUp;
    CNativeWidgetEventsHandler mDefaultEventsHandler;
    Private::CDragDropHandler mDragDrop;
    CRecursiveDrawer mRecursiveDrawer{*this};
};

/** Walks a widget's subviews by index, bottom to top or back: its children, then the backend
    windows lying in the widget's own window that no child stands for (made by others, such as a
    hosted plug-in's editor). Such a window counts when a widget is bound to it, or, adopting, as a
    new adapter widget (see GetOrAdaptWidget); otherwise it is skipped. A child removed meanwhile
    ends nothing: each step searches from the position afterwards. */
class CWidgetIterator final : public Containers::I2WaysIterator<IWidget*>
{
public:
    explicit CWidgetIterator(const CWidget& widget, bool adoptForeign = false) : mWidget(widget), mAdopt(adoptForeign) {}
    bool IsDone() const override { return mCurrent == nullptr; }
    void Close() override { mCurrent = nullptr; }
    void First() override { Seek(0, 1); }
    void Last() override { Seek(Count() - 1, -1); }
    void Next() override { Seek(mPosition + 1, 1); }
    void Previous() override { Seek(mPosition - 1, -1); }
    CWidget* GetItem() const override { return mCurrent; }
    CWidget* GetItem() override { return mCurrent; }

private:
    int Count() const;
    /** The subview at the index as a widget, or null when it has none. */
    CWidget* At(int index) const;
    void Seek(int index, int step);
    const CWidget& mWidget;
    bool mAdopt;
    CWidget* mCurrent = nullptr;
    int mPosition = -1;
};

} // namespace Velmor::GUI

#include "Velmor/GUI/CWidgetWindow.h"
