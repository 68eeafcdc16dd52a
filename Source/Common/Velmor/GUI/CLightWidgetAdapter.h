#pragma once

#include "Velmor/Core/Ownership/TOwnership.h"
#include "Velmor/GUI/CLightWidget.h"
#include "Velmor/GUI/CWidget.h"
#include "Velmor/GUI/Private/CDragSession.h"
#include "Velmor/GUI/Private/IGUIBackend.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Velmor::GUI
{

/** The native host of a light-widget tree, which routes the input it is given to the light
    widget it concerns (with focus, capture and hover). It is a widget in a widget window, which
    draws it, feeds it and holds its keyboard focus as the window's first responder: either among
    others in a window made elsewhere, or as the root of a window of its own (Create), sized to the
    light root, which paints and presents only the areas its tree asked to redraw. The host's size and enabled
    flag follow the root's, and the root's follow the host's. [main thread] */
class CLightWidgetAdapter final : public CWidget, public CWidgetEventsTarget
{
public:
    CLightWidgetAdapter(const CGUIContext& context, CLightWidget* root, bool owned);
    ~CLightWidgetAdapter() override;
    CLightWidgetAdapter(const CLightWidgetAdapter&) = delete;
    CLightWidgetAdapter& operator=(const CLightWidgetAdapter&) = delete;

    /** Makes the window at the position with the root's size, shown. */
    bool Create(Core::C2DPoint position, std::uintptr_t foreignParent = 0);
    /** The own backend window, and the place in a widget window. */
    void Destroy() override;
    /** The backend window of its own, 0 when none. */
    Private::BackendWindow GetWindow() const { return mOwnWindow != nullptr ? mOwnWindow->GetWindow() : 0; }
    /** The widget window of its own, null when none. */
    CWidgetWindow* GetOwnWidgetWindow() const { return mOwnWindow.get(); }
    Private::IGUIBackend& GetBackend() const { return mBackend; }
    const CGUIContext* GetContext() const override { return &mContext; }
    CLightWidget* GetRootLightWidget() { return mRoot.Get(); }

    /** Backend input of the window of its own (the backend's router hands it on while the window
        exists). */
    void OnInput(const Private::SBackendInput& input);
    /** A view above this one took the mouse (coordinates of the window showing it). */
    void CoveredByOtherView(const Private::SBackendInput& input);

    void Invalidate(const Core::C2DRectangle& rectangle) override;
    bool IsVisible() const override;
    /** The cursor of the light widget under the mouse; the adapter's own where that one shows
        the arrow it has by default, or where none is under the mouse. */
    const ICursor* GetCursor() const override;
    /** That of the widget window it is among others in; 0 with a window of its own, which is
        no such window. */
    NativeHandle GetNativeWindow() const override { return mOwnWindow != nullptr ? 0 : CWidget::GetNativeWindow(); }
    /** What the root light widget answers. */
    bool IsTransparent() const override { return mRoot.Get() == nullptr || mRoot.Get()->IsTransparent(); }
    /** As a widget in a tree: the light-widget tree. */
    void OnDraw(Graphics::IDrawSurface& surface) override;
    IMouseTarget* GetMouseTarget() override { return &mMouseRouter; }
    IKeyboardTarget* GetKeyboardTarget() override { return &mKeyboardRouter; }
    /** Where a light widget takes the mouse. */
    bool AcceptsMouseAt(Core::C2DPoint point) override;
    Private::CDragDropHandler* GetDragDropHandler() override { return &mDragHandler; }
    /** The host itself, passing on to the widget's default handler. */
    IWidgetEventsTarget& GetNativeEventsHandler() override { return *this; }
    /** The root takes the host's size. */
    void OnSize(ISizeEvent& event) override;
    /** The root takes the host's enabled flag. */
    void OnEnable(IEnableEvent& event) override;
    /** The light focus and the hovered widget are dropped. */
    void OnDestroy(IEvent& event) override;
    /** The drag has the mouse: nobody in the tree holds it. */
    void OnDragStarted() override { mManager.SetCapture(nullptr); }
    void ForgetDragSession(Private::CDragSession& session) override { session.Forget(&mDragHandler, &mDragSource); }
    /** Draws the dirty area into the back buffer and presents it; false when there was nothing.
        On a backend without a display cycle the window's run loop calls it once a turn after
        invalidations and exposures. */
    bool Redraw();
    /** The rectangle bounding the areas to redraw (the window's own list has them apart). */
    Core::C2DRectangle GetDirtyRectangle() const;

    IInputManager& GetInputManager() { return mManager; }
    /** The view's keyboard focus. */
    bool HasFocus() const override { return mHasFocus; }
    /** In a widget window, through the window's first responder. */
    void SetFocus(bool focus) override;
    CLightWidget* GetHovered() const { return mHovered; }
    /** Input nobody took in the window of its own, handed on to the platform (for a plug-in: the
        host). */
    int GetDefaultProcCount() const { return mOwnWindow != nullptr ? mOwnWindow->GetDefaultProcCount() : 0; }
    /** Drops focus and hover and removes the root's children. */
    void ClearContent();
    int GetDropTypeCount(const char* type) const;
    /** Light widgets of the tree that have drag sources, as registered. */
    int GetDragSourceRegistrationCount() const { return mManager.mDragSourceRegistrations; }
    void RegisterDropType(const char* type, bool add);
    /** The tree's drop targets as one, for the platform's drags. */
    IDragDropTarget& GetDropTarget() { return mDropTarget; }
    /** The main thread's drag session, shared by the hosts between which things are dragged; the
        window of its own takes it. Without one (null) the host drags within itself through a
        session of its own. */
    void SetDragSession(Private::CDragSession* session);

    /** With a window of its own: the tooltip of the tree at the point (see AddTooltipSource),
        shown after the mouse rested there (needs the thread's run loop) until it moves off the
        text's place, presses, types or leaves. False when there is none. */
    bool ShowTooltipAt(Core::C2DPoint point);
    void HideTooltip();
    Private::BackendWindow GetTooltipWindow() const;

private:
    class CInputManager final : public IInputManager
    {
    public:
        explicit CInputManager(CLightWidgetAdapter& host) : mHost(host) {}
        ILightWidget* SetFocus(ILightWidget* widget) override;
        ILightWidget* GetFocus() override { return mFocus; }
        ILightWidget* SetCapture(ILightWidget* widget) override;
        ILightWidget* GetCapture() override { return mCapture; }
        bool IsCapture(ILightWidget* widget) override { return widget != nullptr && widget == static_cast<ILightWidget*>(mCapture); }
        /** Counted only: drags are found by searching the tree. */
        void RegisterDragSources(bool add) override { mDragSourceRegistrations += add ? 1 : -1; }
        void ForgetWidget(ILightWidget* widget) override;
        void RegisterDropType(const char* type, bool add) override { mHost.RegisterDropType(type, add); }
        void OnTreeChanged() override { mHost.mDropTarget.OnTreeChanged(); }
        void ForgetDragSource(IDragDropSource* source) override { mHost.mDragSource.Forget(source, nullptr); }

        CLightWidget* mFocus = nullptr;
        CLightWidget* mCapture = nullptr;
        int mDragSourceRegistrations = 0;

    private:
        CLightWidgetAdapter& mHost;
    };

    /** Stands for every drag source of the tree towards the platform. */
    class CDragSource final : public IDragDropSource
    {
    public:
        explicit CDragSource(CLightWidgetAdapter& host) : mHost(host) {}
        std::vector<std::string> GetSupportedTypes() override;
        bool SaveDataForType(System::IClipboard& clipboard, const char* type) override;
        bool CanDragAt(Core::C2DPoint point) override;
        bool HasDataForType(const char* type) override;
        std::int32_t OnDragStart(IMouseEvent& event) override;
        std::int32_t SetDragOperation(std::int32_t operation) override;
        void OnDragEnd(std::int32_t operation) override;
        /** A source or widget that goes away during a drag is dropped from it. */
        void Forget(IDragDropSource* source, CLightWidget* widget);

    private:
        CLightWidget* Find(Core::C2DPoint point, IDragDropSource*& source);
        CLightWidgetAdapter& mHost;
        CLightWidget* mWidget = nullptr;
        IDragDropSource* mSource = nullptr;
    };

    /** Stands for every drop target of the tree towards the platform. */
    class CDropTarget final : public IDragDropTarget
    {
    public:
        explicit CDropTarget(CLightWidgetAdapter& host) : mHost(host) {}
        bool AcceptsDropAt(Core::C2DPoint point) override;
        std::vector<std::string> GetSupportedTypes() override;
        std::int32_t OnDragEnter(System::IClipboard& data, IMouseEvent& event, std::int32_t offered) override;
        std::int32_t OnDragOver(System::IClipboard& data, IMouseEvent& event, std::int32_t offered) override;
        void OnDragLeave() override;
        std::int32_t OnPrepareDrop(System::IClipboard& data, IMouseEvent& event, std::int32_t offered) override;
        std::int32_t OnDrop(System::IClipboard& data, IMouseEvent& event, std::int32_t offered) override;
        /** Forgets the cached lookup: the tree changed, so it may name a freed widget. */
        void ClearLookup() { mCache = {}; }
        void Forget(CLightWidget* widget);
        void OnTreeChanged();

    private:
        struct CLookup
        {
            CLightWidget* widget = nullptr;
            IDragDropTarget* target = nullptr;
            Core::C2DPoint point;
            bool valid = false;
        };
        CLookup Lookup(Core::C2DPoint point);
        std::int32_t Track(System::IClipboard& data, IMouseEvent& event, std::int32_t offered, bool prepare);

        CLightWidgetAdapter& mHost;
        bool mDragging = false;
        CLightWidget* mWidget = nullptr;
        IDragDropTarget* mTarget = nullptr;
        CLookup mCache;
    };

    class CMouseRouter final : public IMouseTarget
    {
    public:
        explicit CMouseRouter(CLightWidgetAdapter& host) : mHost(host) {}
        void OnLeftButtonDown(IMouseEvent& event) override { Press(event, false); }
        void OnLeftButtonUp(IMouseEvent& event) override { Release(event, false); }
        void OnLeftClick(IMouseEvent&) override {}
        void OnLeftDoubleClick(IMouseEvent& event) override;
        void OnRightButtonDown(IMouseEvent& event) override { Press(event, true); }
        void OnRightButtonUp(IMouseEvent& event) override { Release(event, true); }
        void OnRightClick(IMouseEvent&) override {}
        void OnRightDoubleClick(IMouseEvent& event) override;
        void OnMouseEnter(IMouseEvent& event) override;
        void OnMouseHover(IMouseEvent& event) override;
        void OnMouseTrack(IMouseEvent& event) override;
        void OnMouseLeave(IEvent& event) override;
        bool OnMouseMove(IMouseEvent& event) override;
        void OnMouseWheel(IMouseWheelEvent& event) override;

    private:
        void Press(IMouseEvent& event, bool right);
        void Release(IMouseEvent& event, bool right);
        CLightWidgetAdapter& mHost;
        bool mButtonsHeld = false;
    };

    class CKeyboardRouter final : public IKeyboardTarget
    {
    public:
        explicit CKeyboardRouter(CLightWidgetAdapter& host) : mHost(host) {}
        void OnKeyDown(IKeyEvent& event) override;
        void OnKeyUp(IKeyEvent& event) override;
        void OnCharacter(IKeyEvent& event) override;
        bool HandlesKey(IKeyEvent& event) override;
        void OnFocusGained(IEvent& event) override;
        void OnFocusLost(IEvent& event) override;

    private:
        CLightWidgetAdapter& mHost;
    };

    void OnFocusChanged(bool focus) override { ApplyFocus(focus); }
    void ApplyFocus(bool focus);
    /** Takes the window's keyboard focus, or gives back what it took, for the light focus. */
    void UpdateKeyboardGrab();
    void OnRootSizeChanged();
    void OnRootEnabledChanged();
    void DropFocusAndHover();

    /** A widget the router is working with across a handler call, which may destroy it: the
        host clears the watch when it forgets the widget. */
    class CWidgetWatch
    {
    public:
        CWidgetWatch(CLightWidgetAdapter& host, CLightWidget* widget) : mHost(host), mWidget(widget) { host.mWatches.push_back(this); }
        ~CWidgetWatch() { std::erase(mHost.mWatches, this); }
        CWidgetWatch(const CWidgetWatch&) = delete;
        CWidgetWatch& operator=(const CWidgetWatch&) = delete;
        bool IsAlive() const { return mWidget != nullptr; }
        void Forget(CLightWidget* widget)
        {
            if (widget == mWidget)
                mWidget = nullptr;
        }

    private:
        CLightWidgetAdapter& mHost;
        CLightWidget* mWidget;
    };

    enum class ESearch
    {
        kWidget,
        kFocusable,
    };
    CLightWidget* FindLightWidgetAt(Core::C2DPoint point, ESearch search);
    /** The backend window of its own goes; the widget window too unless kept. */
    void DestroyWindow(bool keepWidgetWindow = false);
    /** The last AcceptsMouseAt answer, good for the one lookup that follows it in the same input
        of the window of its own with no handler called between. */
    struct SLastHit
    {
        CLightWidget* widget = nullptr;
        Core::C2DPoint point;
        std::uint64_t input = 0;
        bool valid = false;
    };
    SLastHit mLastHit;
    static CLightWidget* FindIn(CLightWidget& widget, Core::C2DPoint point, ESearch search);
    static CLightWidget* FindDropTargetIn(CLightWidget& widget, Core::C2DPoint point, IDragDropTarget*& target);
    static CLightWidget* FindDragSourceIn(CLightWidget& widget, Core::C2DPoint point, IDragDropSource*& source);

    CGUIContext mContext;
    Private::IGUIBackend& mBackend;
    Core::TOwnership<CLightWidget> mRoot;
    CDropTarget mDropTarget{*this};
    CDragSource mDragSource{*this};
    Private::CDragDropHandler mDragHandler;
    Private::CDragSession mOwnSession;
    Private::CDragSession* mSession = &mOwnSession;
    CInputManager mManager{*this};
    CMouseRouter mMouseRouter{*this};
    CKeyboardRouter mKeyboardRouter{*this};
    CLightWidget* mHovered = nullptr;
    bool mHasFocus = false;
    /** The window took the keyboard from the host holding it (for a text field). */
    bool mTookKeyboard = false;
    std::vector<std::pair<std::string, int>> mDropTypes;
    std::vector<CWidgetWatch*> mWatches;
    Core::TCommand<CLightWidgetAdapter> mSizeCommand{this, &CLightWidgetAdapter::OnRootSizeChanged};
    Core::TCommand<CLightWidgetAdapter> mEnableCommand{this, &CLightWidgetAdapter::OnRootEnabledChanged};
    std::unique_ptr<CWidgetWindow> mOwnWindow;
};

} // namespace Velmor::GUI
