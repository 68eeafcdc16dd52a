#pragma once

#include "Velmor/Core/C2DRectangle.h"
#include "Velmor/Core/CEventProvider.h"
#include "Velmor/Core/TArgEventProvider.h"
#include "Velmor/Core/TCommand.h"
#include "Velmor/GUI/CCursor.h"
#include "Velmor/GUI/CInputTargets.h"
#include "Velmor/GUI/ITooltipSource.h"
#include "Velmor/GUI/Private/CDragSession.h"
#include "Velmor/GUI/Private/CGUIThreadInvoker.h"
#include "Velmor/GUI/Private/CGUITimerProvider.h"
#include "Velmor/GUI/Private/CNativeInputDispatcher.h"
#include "Velmor/GUI/Private/IGUIBackend.h"
#include "Velmor/Graphics/IDrawSurface.h"

#include <memory>
#include <vector>

namespace Velmor::GUI
{

class CWidgetWindow;
class CWindow;
class CLightWidget;

/** A native widget: a view record with a frame in its parent's coordinates (y down), a place in
    its parent's subviews (later ones lie above earlier ones), shown and enabled flags. Parents do
    not own their children; a widget leaves its parent when destroyed and its children lose their
    link to it. Created (CreateInWidget, CreateAsWindowContent) it belongs to the thread that
    created it: its invoker and timers run on that thread's run loop. GUI thread. */
class CWidget
{
public:
    CWidget() = default;
    virtual ~CWidget();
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
    void Destroy();
    bool IsCreated() const { return mCreated; }

    /** The place among the siblings (later ones lie above). */
    void BringToFront();
    void SendToBack();
    /** Next to a sibling; nothing when it is none. */
    void PlaceAbove(CWidget& sibling);
    void PlaceBelow(CWidget& sibling);

    /** Stored for those who ask. */
    void SetAcceptFocus(bool accept) { mAcceptFocus = accept; }
    bool AcceptsFocus() const { return mAcceptFocus; }
    void SetAutoFocus(bool autoFocus) { mAutoFocus = autoFocus; }
    bool IsAutoFocus() const { return mAutoFocus; }
    void SetMouseSensitive(bool sensitive) { mMouseSensitive = sensitive; }
    bool IsMouseSensitive() const { return mMouseSensitive; }
    /** Keeps a copy (null: none, the arrow shows); the window shows it while the mouse is over
        the widget. */
    void SetCursor(const ICursor* cursor) { mCursor.reset(cursor != nullptr ? cursor->Clone() : nullptr); }
    const ICursor* GetCursor() const { return mCursor.get(); }

    /** Puts the child on top of the subviews (taking it from any parent it had). */
    void AddChild(CWidget& child);
    void RemoveChild(CWidget& child);
    CWidget* GetParent() const { return mParent; }
    /** Bottom to top. */
    const std::vector<CWidget*>& GetChildren() const { return mChildren; }

    void SetFrame(const Core::C2DRectangle& frame);
    Core::C2DRectangle GetFrame() const { return mFrame; }
    Core::C2DRectangle GetBounds() const { return {0, 0, mFrame.GetWidth(), mFrame.GetHeight()}; }
    /** Relative to the light widget it was created in, if any. */
    void SetPosition(Core::C2DPoint position);
    Core::C2DPoint GetPosition() const;
    void Move(Core::C2DVector by) { SetFrame(Core::C2DRectangle(mFrame.GetX() + by.dx, mFrame.GetY() + by.dy, mFrame.GetWidth(), mFrame.GetHeight())); }
    /** Negative sizes are taken as 0. */
    void SetSize(Core::C2DSize size);
    Core::C2DSize GetSize() const { return mFrame.GetSize(); }
    void Show(bool show);
    bool IsShown() const { return mShown; }
    /** Shown, and so is every ancestor. */
    bool IsVisible() const;
    /** Disabling the first responder (or its ancestor) resigns it. */
    void Enable(bool enable);
    bool IsEnabled() const { return mEnabled; }

    /** Clamped to 0..1; the widget's tree is drawn as one group at this opacity. */
    void SetOpacity(double opacity);
    double GetOpacity() const { return mOpacity; }

    /** Whether the widget may become its window's first responder. */
    void SetCanTakeFocus(bool can) { mCanTakeFocus = can; }
    bool CanTakeFocus() const { return mCanTakeFocus; }
    bool HasFocus() const { return mHasFocus; }
    /** Asks the window of the tree to make this widget its first responder. */
    bool Focus();
    /** False gives the focus up when this widget has it, leaving the window without a first
        responder. */
    void SetFocus(bool focus);
    /** The mouse is over the widget (the window's hover). */
    bool IsMouseOver() const { return mMouseOver; }
    /** The window showing this widget's tree, or null. */
    CWidgetWindow* GetWidgetWindow() const;
    /** This widget or one of its descendants. */
    bool Contains(const CWidget* widget) const;
    /** The parent widget; for the root of a backend window lying in another, the widget of that
        window (adopted when it has none). */
    CWidget* GetParentWidget() const;

    /** The topmost visible widget of this tree under the point (in this widget's coordinates)
        that accepts the mouse there; a widget that declines lets the point through to what lies
        below it. */
    CWidget* HitTest(Core::C2DPoint point);
    virtual bool AcceptsMouseAt(Core::C2DPoint) { return true; }

    /** Marks a rectangle of this widget (its own coordinates) for drawing: clipped by this frame
        and every ancestor's on its way to the window. Hidden widgets invalidate nothing. */
    void Invalidate(const Core::C2DRectangle& rectangle);
    void InvalidateAll() { Invalidate(GetBounds()); }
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

    Core::CEventProvider& GetCreatedEvent() { return mCreatedEvent; }
    Core::CEventProvider& GetDestroyedEvent() { return mDestroyedEvent; }
    Core::CEventProvider& GetSizeChangedEvent() { return mSizeChangedEvent; }
    Core::CEventProvider& GetPositionChangedEvent() { return mPositionChangedEvent; }
    Core::CEventProvider& GetShowChangedEvent() { return mShowChangedEvent; }
    Core::CEventProvider& GetEnableChangedEvent() { return mEnableChangedEvent; }
    Core::CEventProvider& GetOpacityChangedEvent() { return mOpacityChangedEvent; }
    Core::CEventProvider& GetFocusChangedEvent() { return mFocusChangedEvent; }
    Core::CEventProvider& GetMouseOverChangedEvent() { return mMouseOverChangedEvent; }
    /** After the widget's own handlers: where the mouse rests or drags, each button press and
        release, each wheel turn. */
    Core::TArgEventProvider<Core::C2DPoint>& GetMouseHoverEvent() { return mMouseHoverEvent; }
    Core::TArgEventProvider<IMouseEvent&>& GetMouseButtonEvent() { return mMouseButtonEvent; }
    Core::TArgEventProvider<IMouseWheelEvent&>& GetMouseWheelEvent() { return mMouseWheelEvent; }
    /** Other threads reach the widget only through these. */
    System::IThreadInvoker& GetThreadInvoker() { return mInvoker; }
    System::ITimerProvider& GetTimerProvider() { return mTimers; }

protected:
    /** False makes the creation fail. */
    virtual bool OnCreate() { return true; }
    /** Destroy is under way; a created widget that is deleted gets only the destroyed event. */
    virtual void OnDestroy() {}

    /** The drag sources and drop targets the widget stands for (null: none). */
    virtual Private::CDragDropHandler* GetDragDropHandler() { return nullptr; }
    /** A drag of the widget's started: the drag has the mouse now. */
    virtual void OnDragStarted() {}
    /** The widget leaves the window whose drag session may reach its sources and targets. */
    virtual void ForgetDragSession(Private::CDragSession&) {}

    /** The backend window this widget shows itself in (the root of a widget window, or an adopted
        window), with its backend; 0 for any other. */
    virtual Private::BackendWindow GetOwnWindow(Private::IGUIBackend*& backend) const;

private:
    friend class CWidgetWindow;
    friend class CWindow;
    friend class CWidgetAdapter;
    friend class CWidgetIterator;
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
    Core::TArgEventProvider<Core::C2DPoint> mMouseHoverEvent;
    Core::TArgEventProvider<IMouseEvent&> mMouseButtonEvent;
    Core::TArgEventProvider<IMouseWheelEvent&> mMouseWheelEvent;
};

/** Walks a widget's subviews by index, bottom to top or back: its children, then the backend
    windows lying in the widget's own window that no child stands for (made by others, such as a
    hosted plug-in's editor). Such a window counts when a widget is bound to it, or, adopting, as a
    new adapter widget (see GetOrAdaptWidget); otherwise it is skipped. A child removed meanwhile
    ends nothing: each step searches from the position afterwards. */
class CWidgetIterator
{
public:
    explicit CWidgetIterator(const CWidget& widget, bool adoptForeign = false) : mWidget(widget), mAdopt(adoptForeign) {}
    bool IsDone() const { return mCurrent == nullptr; }
    void Close() { mCurrent = nullptr; }
    void First() { Seek(0, 1); }
    void Last() { Seek(Count() - 1, -1); }
    void Next() { Seek(mPosition + 1, 1); }
    void Previous() { Seek(mPosition - 1, -1); }
    CWidget* GetItem() const { return mCurrent; }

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

/** A backend window showing a widget tree: the root fills the window, invalidations gather as
    dirty rectangles and a redraw paints only those into the back buffer. GUI thread. */
class CWidgetWindow
{
public:
    CWidgetWindow(Private::IGUIBackend& backend, CWidget& root);
    ~CWidgetWindow();
    CWidgetWindow(const CWidgetWindow&) = delete;
    CWidgetWindow& operator=(const CWidgetWindow&) = delete;

    /** Makes the window at the position with the root's size, shown. */
    bool Create(Core::C2DPoint position, std::uintptr_t foreignParent = 0);
    /** Shows the tree in a backend window made elsewhere (a window's content area), which
        Destroy leaves alone. */
    bool Attach(Private::BackendWindow window);
    void Destroy();
    Private::BackendWindow GetWindow() const { return mWindow; }

    void AddDirty(const Core::C2DRectangle& rectangle);
    /** Overlapping rectangles are merged. */
    const std::vector<Core::C2DRectangle>& GetDirtyRectangles() const { return mDirty; }
    /** Draws the dirty rectangles and presents them; false when there was nothing to draw. */
    bool Redraw();
    /** On, the first invalidation after a redraw posts one to the run loop of the thread that
        created the window. Answers the previous setting. */
    bool SetDeferredUpdate(bool deferred);

    /** Null resigns the current one; a widget of another tree, hidden, disabled or unable to take
        the focus is refused (false) and the first responder stays. */
    bool MakeFirstResponder(CWidget* widget);
    CWidget* GetFirstResponder() const { return mFirstResponder; }

    /** Backend input of this window: the mouse goes to the topmost widget under it (to the one
        pressed while buttons are held), keys to the first responder; a widget the mouse moves
        off is left. */
    void OnInput(const Private::SBackendInput& input);
    CWidget* GetHovered() const { return mHovered != nullptr ? mHovered->widget : nullptr; }
    /** Key input nobody took. */
    int GetDefaultProcCount() const { return mDefaultProcs; }
    /** The GUI thread's drag session: a left drag from a widget's drag source starts one, which
        then has the mouse until the button is released over a widget's drop targets. */
    void SetDragSession(Private::CDragSession* session) { mSession = session; }
    Private::CDragSession* GetDragSession() const { return mSession; }

    /** How long the mouse rests on a widget before its tooltip shows (needs the thread's run
        loop). */
    static constexpr int kTooltipDelayMs = 500;
    /** Shows the tooltip of the widget under the point (root coordinates) in a small undecorated
        backend window below it; false when there is none. Any press, key, leave or move onto
        another widget hides it. */
    bool ShowTooltipAt(Core::C2DPoint point);
    void HideTooltip();
    Private::BackendWindow GetTooltipWindow() const { return mTooltipWindow; }

private:
    friend class CWidget;
    /** A widget's input state; it outlives a widget that dies during its own dispatch. */
    class CInputClient final : public Private::INativeInputClient
    {
    public:
        CInputClient(CWidgetWindow& window, CWidget& target);
        IMouseTarget& GetNativeMouseTarget() override { return mouse; }
        IKeyboardTarget& GetNativeKeyboardTarget() override { return keyboard; }
        bool AcceptsMouseAt(Core::C2DPoint point) override
        {
            return widget != nullptr && point.x >= 0 && point.y >= 0 && point.x < widget->GetFrame().GetWidth() &&
                   point.y < widget->GetFrame().GetHeight() && widget->AcceptsMouseAt(point);
        }
        bool KeyFiltersAccept(IKeyEvent&, bool) override { return false; }
        void NotifyKeyFilters(IKeyEvent&, bool) override {}
        void DefaultProc(INativeEvent&) override { ++owner.mDefaultProcs; }
        void OnMouseOverChanged(bool over) override
        {
            if (widget != nullptr)
                widget->SetMouseOver(over);
        }
        void OnLeftButton(IMouseEvent& event, bool down) override;
        void OnUnhandledDrag(IMouseEvent& event) override;
        void Dispatch(const Private::SBackendInput& input, bool covered);

        /** The widget's mouse target, then its mouse event listeners while it lives. */
        class CNotifyingMouse final : public CMouseTarget
        {
        public:
            CNotifyingMouse(CInputClient& client, IMouseTarget* target) : CMouseTarget(target), mClient(client) {}
            void OnLeftButtonDown(IMouseEvent& event) override { Button(event, &IMouseTarget::OnLeftButtonDown); }
            void OnLeftButtonUp(IMouseEvent& event) override { Button(event, &IMouseTarget::OnLeftButtonUp); }
            void OnRightButtonDown(IMouseEvent& event) override { Button(event, &IMouseTarget::OnRightButtonDown); }
            void OnRightButtonUp(IMouseEvent& event) override { Button(event, &IMouseTarget::OnRightButtonUp); }
            void OnMouseHover(IMouseEvent& event) override
            {
                CMouseTarget::OnMouseHover(event);
                if (mClient.widget != nullptr)
                    mClient.widget->mMouseHoverEvent.Notify(event.GetPosition());
            }
            void OnMouseWheel(IMouseWheelEvent& event) override
            {
                CMouseTarget::OnMouseWheel(event);
                if (mClient.widget != nullptr)
                    mClient.widget->mMouseWheelEvent.Notify(event);
            }

        private:
            void Button(IMouseEvent& event, void (IMouseTarget::*handler)(IMouseEvent&))
            {
                if (IMouseTarget* target = GetTarget())
                    (target->*handler)(event);
                if (mClient.widget != nullptr)
                    mClient.widget->mMouseButtonEvent.Notify(event);
            }
            CInputClient& mClient;
        };

        CWidgetWindow& owner;
        CWidget* widget;
        CNotifyingMouse mouse;
        CKeyboardTarget keyboard;
        Private::CNativeInputDispatcher dispatcher{*this};
    };
    CInputClient* ClientOf(CWidget* widget);
    /** The first responder leaves: through a handler when leaving, silently when it dies. */
    void Forget(CWidget& subtree, bool notify);

    Private::IGUIBackend& mBackend;
    CWidget* mRoot;
    CWidget* mFirstResponder = nullptr;
    std::vector<std::unique_ptr<CInputClient>> mClients;
    CInputClient* mHovered = nullptr;
    CInputClient* mPressed = nullptr;
    int mDefaultProcs = 0;
    int mDispatching = 0;
    void DragTo(const Private::SBackendInput& input);
    void ForgetDragSession(CWidget& subtree);
    void RestartTooltipTimer(Core::C2DPoint point);
    void StopTooltipTimer();
    void OnTooltipTimer();

    void OnDeferredUpdate();

    Private::BackendWindow mWindow = 0;
    bool mOwnsWindow = true;
    bool mDeferredUpdate = false;
    bool mUpdatePending = false;
    Private::CGUIThreadInvoker mInvoker;
    Core::TCommand<CWidgetWindow> mUpdateCommand{this, &CWidgetWindow::OnDeferredUpdate};
    Private::CDragSession* mSession = nullptr;
    Private::BackendWindow mTooltipWindow = 0;
    CWidget* mTooltipWidget = nullptr;
    Private::CGUIRunLoop* mTooltipLoop = nullptr;
    int mTooltipTimer = 0;
    Core::C2DPoint mTooltipPoint;
    Core::TCommand<CWidgetWindow> mTooltipCommand{this, &CWidgetWindow::OnTooltipTimer};
    std::vector<Core::C2DRectangle> mDirty;
};

} // namespace Velmor::GUI
