#pragma once

#include "Velmor/GUI/CCursor.h"
#include "Velmor/GUI/CWidget.h"
#include "Velmor/GUI/Private/CTooltipPopup.h"

#include <cstddef>

namespace Velmor::GUI
{

/** A backend window showing a widget tree: the root fills the window, invalidations gather as
    dirty rectangles and a redraw paints only those into the back buffer. [main thread] */
class CWidgetWindow final : private Private::IBackendInputSink
{
public:
    CWidgetWindow(const CGUIContext& context, CWidget& root);
    ~CWidgetWindow();
    CWidgetWindow(const CWidgetWindow&) = delete;
    CWidgetWindow& operator=(const CWidgetWindow&) = delete;

    /** How the window serves a root that routes input within itself (a light-widget host with a
        window of its own); all off for a tree of widgets. */
    struct SContentPolicy
    {
        /** The root takes what no widget of its tree does: the mouse wherever no other widget
            is under it (also as it enters the window), keys while there is no first responder,
            and the window's focus (gained, it asks to be the first responder; lost, it resigns). */
        bool rootTakesInput = false;
        /** The root keeps its size when the window's changes: the window follows the root. */
        bool rootKeepsSize = false;
    };
    void SetContentPolicy(const SContentPolicy& policy) { mPolicy = policy; }

    /** Makes the window at the position with the root's size, shown; the backend's router hands
        it the window's input. */
    bool Create(Core::C2DPoint position, std::uintptr_t foreignParent = 0);
    /** Shows the tree in a backend window made elsewhere (a window's content area), which
        Destroy leaves alone. */
    bool Attach(Private::BackendWindow window);
    void Destroy();
    Private::BackendWindow GetWindow() const { return mWindow; }
    /** Made inside another application's window (a host's). */
    bool IsEmbedded() const { return mWindow != 0 && mEmbedded; }
    const CGUIContext& GetContext() const { return mContext; }

    /** Areas far apart stay apart, so that a redraw paints and presents only them; overlapping
        ones, and ones edge to edge that make a rectangle, are merged, and past
        kMaxDirtyRectangles a new one joins the one it wastes least with. */
    void AddDirty(const Core::C2DRectangle& rectangle);
    static constexpr std::size_t kMaxDirtyRectangles = 16;
    const std::vector<Core::C2DRectangle>& GetDirtyRectangles() const { return mDirty; }
    /** Draws the dirty rectangles and presents them; false when there was nothing to draw. */
    bool Redraw();
    /** On, the first invalidation after a redraw posts one to the run loop of the thread that
        created the window. Answers the previous setting. On a backend without a display cycle
        that happens whatever the setting. */
    bool SetDeferredUpdate(bool deferred);

    /** Null resigns the current one; a widget of another tree, hidden, disabled or unable to take
        the focus is refused (false) and the first responder stays. */
    bool MakeFirstResponder(CWidget* widget);
    CWidget* GetFirstResponder() const { return mFirstResponder; }

    /** Backend input of this window: the mouse goes to the topmost widget under it (to the one
        pressed while buttons are held), keys to the first responder; a widget the mouse moves
        off is left. */
    void OnInput(const Private::SBackendInput& input);
    /** Counts the inputs the window took: what a widget found for one is stale at the next. */
    std::uint64_t GetInputSerial() const { return mInputSerial; }
    /** A view above the widget took the mouse (window coordinates): the widget is left, as when
        the mouse moves onto another. */
    void CoveredByOtherView(CWidget& widget, const Private::SBackendInput& input);
    CWidget* GetHovered() const { return mHovered != nullptr ? mHovered->widget : nullptr; }
    /** Key input nobody took. */
    int GetDefaultProcCount() const { return mDefaultProcs; }
    /** The main thread's drag session: a left drag from a widget's drag source starts one, which
        then has the mouse until the button is released over a widget's drop targets. */
    void SetDragSession(Private::CDragSession* session) { mSession = session; }
    Private::CDragSession* GetDragSession() const { return mSession; }
    /** A drag from another application over the window (see
        Private::IBackendInputSink::OnBackendDrag): the widget under the point with drop targets
        is offered it, as a drag of this process would be; answers the operation taken. */
    std::int32_t OnDrag(Private::EBackendDrag kind, std::int32_t x, std::int32_t y, System::IClipboard& data,
                        std::int32_t offered);

    /** How long the mouse rests on a widget before its tooltip shows (needs the thread's run
        loop). */
    static constexpr int kTooltipDelayMs = Private::CTooltipPopup::kDelayMs;
    /** Shows the tooltip of the widget under the point (root coordinates) in a small undecorated
        backend window below it; false when there is none. Any press, key, leave or move onto
        another widget hides it. */
    bool ShowTooltipAt(Core::C2DPoint point);
    void HideTooltip();
    Private::BackendWindow GetTooltipWindow() const { return mTooltip.GetWindow(); }

private:
    friend class CWidget;
    void OnBackendInput(const Private::SBackendInput& input) override { OnInput(input); }
    std::int32_t OnBackendDrag(Private::EBackendDrag kind, std::int32_t x, std::int32_t y, System::IClipboard& data,
                               std::int32_t offered) override
    {
        return OnDrag(kind, x, y, data, offered);
    }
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
        bool KeyFiltersAccept(IKeyEvent& event, bool down) override
        {
            return widget != nullptr && (down ? widget->mKeyDown : widget->mKeyUp).Accepts(event);
        }
        void NotifyKeyFilters(IKeyEvent& event, bool down) override
        {
            if (widget != nullptr)
                (down ? widget->mKeyDown : widget->mKeyUp).Notify(event);
        }
        void DefaultProc(INativeEvent&) override { ++owner.mDefaultProcs; }
        void OnMouseOverChanged(bool over) override
        {
            if (widget != nullptr)
                widget->SetMouseOver(over);
        }
        void OnLeftButton(IMouseEvent& event, bool down) override;
        void OnUnhandledDrag(IMouseEvent& event) override;
        void Dispatch(const Private::SBackendInput& input, bool covered);

        /** The widget's mouse target, then its mouse event listeners while it lives; every
            event also goes to the widget's all-events listeners. */
        class CNotifyingMouse final : public CMouseTarget
        {
        public:
            CNotifyingMouse(CInputClient& client, IMouseTarget* target) : CMouseTarget(target), mClient(client) {}
            void OnLeftButtonDown(IMouseEvent& event) override { Button(event, &IMouseTarget::OnLeftButtonDown); }
            void OnLeftButtonUp(IMouseEvent& event) override { Button(event, &IMouseTarget::OnLeftButtonUp); }
            void OnLeftClick(IMouseEvent& event) override { Other(event, &IMouseTarget::OnLeftClick); }
            void OnLeftDoubleClick(IMouseEvent& event) override { Other(event, &IMouseTarget::OnLeftDoubleClick); }
            void OnRightButtonDown(IMouseEvent& event) override { Button(event, &IMouseTarget::OnRightButtonDown); }
            void OnRightButtonUp(IMouseEvent& event) override { Button(event, &IMouseTarget::OnRightButtonUp); }
            void OnRightClick(IMouseEvent& event) override { Other(event, &IMouseTarget::OnRightClick); }
            void OnRightDoubleClick(IMouseEvent& event) override { Other(event, &IMouseTarget::OnRightDoubleClick); }
            void OnMouseEnter(IMouseEvent& event) override { Other(event, &IMouseTarget::OnMouseEnter); }
            void OnMouseHover(IMouseEvent& event) override
            {
                CMouseTarget::OnMouseHover(event);
                if (mClient.widget != nullptr)
                    mClient.widget->mMouseHoverEvent.Notify(event.GetPosition());
                if (mClient.widget != nullptr)
                    mClient.widget->mAllEvents.Notify(event);
            }
            void OnMouseLeave(IEvent& event) override
            {
                CMouseTarget::OnMouseLeave(event);
                if (mClient.widget != nullptr)
                    mClient.widget->mAllEvents.Notify(event);
            }
            bool OnMouseMove(IMouseEvent& event) override
            {
                const bool handled = CMouseTarget::OnMouseMove(event);
                if (mClient.widget != nullptr)
                    mClient.widget->mAllEvents.Notify(event);
                return handled;
            }
            void OnMouseWheel(IMouseWheelEvent& event) override
            {
                CMouseTarget::OnMouseWheel(event);
                if (mClient.widget != nullptr)
                    mClient.widget->mMouseWheelEvent.Notify(event);
                if (mClient.widget != nullptr)
                    mClient.widget->mAllEvents.Notify(event);
            }

        private:
            void Button(IMouseEvent& event, void (IMouseTarget::*handler)(IMouseEvent&))
            {
                if (IMouseTarget* target = GetTarget())
                    (target->*handler)(event);
                if (mClient.widget != nullptr)
                    mClient.widget->mMouseButtonEvent.Notify(event);
                if (mClient.widget != nullptr)
                    mClient.widget->mAllEvents.Notify(event);
            }
            void Other(IMouseEvent& event, void (IMouseTarget::*handler)(IMouseEvent&))
            {
                if (IMouseTarget* target = GetTarget())
                    (target->*handler)(event);
                if (mClient.widget != nullptr)
                    mClient.widget->mAllEvents.Notify(event);
            }
            CInputClient& mClient;
        };

        /** The widget's keyboard target, then its all-events listeners while it lives. */
        class CNotifyingKeyboard final : public CKeyboardTarget
        {
        public:
            CNotifyingKeyboard(CInputClient& client, IKeyboardTarget* target) : CKeyboardTarget(target), mClient(client) {}
            void OnKeyDown(IKeyEvent& event) override
            {
                CKeyboardTarget::OnKeyDown(event);
                Notify(event);
            }
            void OnKeyUp(IKeyEvent& event) override
            {
                CKeyboardTarget::OnKeyUp(event);
                Notify(event);
            }
            void OnFocusGained(IEvent& event) override
            {
                CKeyboardTarget::OnFocusGained(event);
                Notify(event);
            }
            void OnFocusLost(IEvent& event) override
            {
                CKeyboardTarget::OnFocusLost(event);
                Notify(event);
            }

        private:
            void Notify(IEvent& event)
            {
                if (mClient.widget != nullptr)
                    mClient.widget->mAllEvents.Notify(event);
            }
            CInputClient& mClient;
        };

        CWidgetWindow& owner;
        CWidget* widget;
        CNotifyingMouse mouse;
        CNotifyingKeyboard keyboard;
        Private::CNativeInputDispatcher dispatcher{*this};
    };
    CInputClient* ClientOf(CWidget* widget);
    /** The widget under the point (root coordinates) that takes the mouse there. */
    CWidget* WidgetAt(Core::C2DPoint point);
    /** Destroy without telling the tree. */
    void DestroyNative();
    /** The first responder leaves: through a handler when leaving, silently when it dies. */
    void Forget(CWidget& subtree, bool notify);

    CGUIContext mContext;
    Private::IGUIBackend& mBackend;
    CWidget* mRoot;
    CWidget* mFirstResponder = nullptr;
    std::vector<std::unique_ptr<CInputClient>> mClients;
    CInputClient* mHovered = nullptr;
    CInputClient* mPressed = nullptr;
    NativeCursor mShownCursor = kNoNativeCursor; // what the window was last given
    bool mEmbedded = false;
    int mDefaultProcs = 0;
    int mDispatching = 0;
    std::uint64_t mInputSerial = 0;
    SContentPolicy mPolicy;
    // The input of one kind: the mouse (enter, buttons, motion, wheel), the window's frame
    // (expose, size), the mouse leaving, keys and the window's focus.
    void OnMouseInput(const Private::SBackendInput& input);
    /** Motion keeps a tooltip over its widget and restarts the rest; any other mouse input hides it. */
    void FollowTooltip(const Private::SBackendInput& input, CInputClient* target);
    void OnFrameInput(const Private::SBackendInput& input);
    void OnLeaveInput(const Private::SBackendInput& input);
    /** The window of ours a key nobody here used goes on to (0: none, or the host's). */
    Private::BackendWindow OnKeyInput(const Private::SBackendInput& input);
    void OnFocusInput(const Private::SBackendInput& input);
    void ForgetLeftClients();
    void DragTo(const Private::SBackendInput& input);
    /** Gives the window the cursor of the widget the mouse is over, when it changes. */
    void ShowCursorOf(CInputClient* target);
    /** The widget under the point (root coordinates) that has drop targets, and its origin. */
    Private::CDragDropHandler* DropHandlerAt(Core::C2DPoint point, Core::C2DPoint& origin);
    void ForgetDragSession(CWidget& subtree, Private::CDragSession& session);
    void OnTooltipTimer();

    void OnDeferredUpdate();

    Private::BackendWindow mWindow = 0;
    bool mOwnsWindow = true;
    bool mDeferredUpdate = false;
    bool mUpdatePending = false;
    Private::CGUIThreadInvoker mInvoker;
    Core::TCommand<CWidgetWindow> mUpdateCommand{this, &CWidgetWindow::OnDeferredUpdate};
    Private::CDragSession* mSession = nullptr;
    Private::CDragSession mOtherAppDrag;
    CWidget* mTooltipWidget = nullptr;
    Core::TCommand<CWidgetWindow> mTooltipCommand{this, &CWidgetWindow::OnTooltipTimer};
    Private::CTooltipPopup mTooltip{mBackend, mTooltipCommand};
    std::vector<Core::C2DRectangle> mDirty;
};

} // namespace Velmor::GUI
