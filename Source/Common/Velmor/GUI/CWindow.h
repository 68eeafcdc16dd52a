#pragma once

#include "Velmor/Core/Geometry/C2DPoint.h"
#include "Velmor/Core/Geometry/C2DSize.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Events/TArgEventProvider.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/GUI/CDefaultButtonManager.h"
#include "Velmor/GUI/CWidget.h"
#include "Velmor/GUI/IWindow.h"
#include "Velmor/GUI/Private/CGUIThreadInvoker.h"
#include "Velmor/GUI/Private/CGUITimerProvider.h"
#include "Velmor/GUI/CGUIContext.h"
#include "Velmor/GUI/Private/IGUIBackend.h"

#include <functional>
#include <memory>
#include <string>

namespace Velmor::GUI
{

class IKeyboardTarget;
class CWidget;
class CWidgetWindow;

/** A top-level window (or one inside a foreign parent, such as a host's editor window) on a
    backend window. Title, position, size and the shown flag are kept before the backend window
    exists and applied when it is made. The close protocol: a user's close request hides a
    hide-on-close window and ends its modal loop; any other window reports the user close, drops
    its pending commands and is destroyed; Escape destroys a close-on-Escape window before its
    keyboard target sees the key. Modal loops run the window thread's own run loop, so timers and
    posts go on inside them. [main thread] only. */
class CWindow : public virtual IWindow, private Private::IBackendInputSink
{
public:
    explicit CWindow(const CGUIContext& context);
    ~CWindow() override;
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    /** Makes the backend window on the calling thread, which becomes the window's thread
        (it must have a run loop). False when the backend refuses or OnCreate does. */
    bool Create(std::uintptr_t foreignParent = 0);
    void Destroy() override;
    bool IsCreated() const override { return mWindow != 0; }
    Private::BackendWindow GetNativeHandle() const override { return mWindow; }
    /** The context the window was made with; its widgets reach it through the window. */
    const CGUIContext& GetContext() const { return mContext; }
    void VisitNativeHandle(INativeHandleVisitor& visitor) override;
    /** The owner given to SetParent, 0 when none. */
    NativeHandle GetNativeWindow() const override { return mOwner; }
    /** The window this one stays above and closes with, taken when the backend window is made. */
    void SetParent(NativeHandle owner) override { mOwner = owner; }

    void SetTitle(const char* title) override;
    void SetTitle(const std::string& title) { SetTitle(title.c_str()); }
    const char* GetTitle() const override { return mTitle.c_str(); }
    void SetPosition(Core::C2DPoint position) override;
    void Move(Core::C2DVector vector) override { SetPosition(Core::C2DPoint(mPosition.x + vector.dx, mPosition.y + vector.dy)); }
    Core::C2DPoint GetPosition() const override { return mPosition; }
    void SetSize(const Core::C2DSize& size) override;
    /** (0, 0) until the backend window exists, though the size set is kept for its creation. */
    Core::C2DSize GetSize() const override { return mWindow != 0 ? mSize : Core::C2DSize(); }
    Core::C2DSize GetClientSize() const override { return GetSize(); }
    Core::C2DRectangle GetBounds() const override { return Core::C2DRectangle(Core::C2DPoint(), GetSize()); }
    Core::IEventProvider& GetSizeChangedEvent() override { return mSizeChangedEvent; }
    /** Nothing when unchanged; the show event otherwise. */
    void Show(bool show) override;
    bool IsShown() const override { return mShown; }
    /** Shown and made. */
    bool IsVisible() const override { return mShown && mWindow != 0; }
    /** Clamped to 0..1 (NaN is 0); kept and announced (the backends show windows opaque). */
    void SetOpacity(float opacity) override;
    float GetOpacity() const override { return static_cast<float>(mOpacity); }
    bool IsTransparent() const override { return mOpacity < 1.0; }
    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override { return mEnabled; }
    Core::IEventProvider* GetEnabledChangedEventProvider() override { return &mEnableEvent; }
    /** Raises the window and gives it the keyboard. */
    void BringToFront() override;
    /** Shows the window, raises it and gives it the keyboard. */
    void ShowOnTop() override;
    /** True asks for the keyboard; false does nothing (the window keeps it until another takes
        it). */
    void SetFocus(bool focus) override;
    /** The window has the keyboard (as the backend last reported). */
    bool HasFocus() const override { return mHasFocus; }
    void SetCloseOnEscape(bool close) override { mCloseOnEscape = close; }
    void SetHideOnClose(bool hide) { mHideOnClose = hide; }
    void SetKeyboardTarget(IKeyboardTarget* target) { mKeyboardTarget = target; }

    /** The widget filling the window (not owned; null: none). It is created with the window,
        shown in its backend window and gets its input; the window's size follows the content's
        and the content's the window's. A content deleted first is forgotten. */
    void SetContent(CWidget* content);
    /** As above; owned, the window deletes it when it goes or another content replaces it. A
        widget of another kind is refused. */
    void SetContent(IWidget& content, bool owned) override;
    CWidget* GetContent() const override { return mContent; }
    /** The view showing the content, while the window exists. */
    CWidgetWindow* GetContentView() const { return mContentView.get(); }
    CDefaultButtonManager& GetDefaultButtonManager() override { return mDefaultButtons; }

    /** Runs the window's modal loop until EndModal or the window closes; returns at once without
        a backend window. */
    void DoModal() override;
    bool DoModalAsync(NativeHandle parent, std::function<void()> onClose) override;
    void EndModal() override;
    /** Up by DoModalAsync and not closed yet. */
    bool IsModalShown() const { return mModalScope != nullptr; }
    /** On posts the modal loop to the window's thread (it runs when the run loop next runs its
        posts); off ends it. Nothing when unchanged. */
    void SetModal(bool modal) override;
    bool IsInModalLoop() const { return mInModal; }

    /** Backend input of this window (the backend's router hands it on while the window exists). */
    void OnInput(const Private::SBackendInput& input);

    Core::CEventProvider& GetUserCloseEvent() override { return mUserCloseEvent; }
    Core::CEventProvider& GetCreatedEvent() override { return mCreatedEvent; }
    Core::CEventProvider& GetDestroyedEvent() override { return mDestroyedEvent; }
    Core::CEventProvider& GetFrameChangedEvent() override { return mFrameChangedEvent; }
    Core::CEventProvider& GetShowChangedEvent() override { return mShowEvent; }
    Core::CEventProvider& GetOpacityChangedEvent() override { return mOpacityEvent; }
    Core::CEventProvider& GetFocusChangedEvent() override { return mFocusEvent; }
    Core::CEventProvider& GetShowEvent() { return mShowEvent; }
    Core::CEventProvider& GetOpacityEvent() { return mOpacityEvent; }
    Core::CEventProvider& GetEnableEvent() { return mEnableEvent; }
    Core::CEventProvider& GetFocusEvent() { return mFocusEvent; }
    /** Raised (with an event without data) after each move or resize and when the window
        closes. */
    Core::TArgEventProvider<const IEvent&>& GetEventProvider() override { return mAllEvents; }
    System::IThreadInvoker& GetThreadInvoker() override { return mInvoker; }
    System::ITimerProvider& GetTimerProvider() override { return mTimers; }

protected:
    /** False makes the creation fail. */
    virtual bool OnCreate() { return true; }

private:
    friend class CWidget;
    void ForgetContent(CWidget& content);
    void AttachContent();
    void OnContentSizeChanged();
    void CloseRequested();
    void DestroyNative(bool userClose);
    void OnModalPosted();
    void EndModalScope();
    class CModalSink;
    void ReleaseContent();
    void OnBackendInput(const Private::SBackendInput& input) override { OnInput(input); }
    /** Another application's drag goes to the content. */
    std::int32_t OnBackendDrag(Private::EBackendDrag kind, std::int32_t x, std::int32_t y, System::IClipboard& data,
                               std::int32_t offered) override;

    CGUIContext mContext;
    Private::IGUIBackend& mBackend;
    Private::BackendWindow mWindow = 0;
    Private::CGUIThreadInvoker mInvoker;
    Private::CGUITimerProvider mTimers;
    Private::CGUIRunLoop* mLoop = nullptr;
    std::string mTitle;
    Core::C2DPoint mPosition;
    Core::C2DSize mSize{100, 100};
    bool mShown = false;
    bool mCloseOnEscape = false;
    bool mHideOnClose = false;
    bool mInModal = false;
    bool mEnabled = true;
    bool mHasFocus = false;
    double mOpacity = 1.0;
    IKeyboardTarget* mKeyboardTarget = nullptr;
    CWidget* mContent = nullptr;
    bool mOwnsContent = false;
    bool mModalRequested = false;
    NativeHandle mOwner = 0;
    CDefaultButtonManager mDefaultButtons;
    Core::TCommand<CWindow> mModalCommand{this, &CWindow::OnModalPosted};
    std::unique_ptr<CModalSink> mModalSink;
    std::unique_ptr<CWindowRouter::CModalScope> mModalScope;
    std::function<void()> mOnModalClosed;
    std::shared_ptr<char> mLifeToken = std::make_shared<char>(0);
    Core::CEventProvider mSizeChangedEvent;
    Core::TArgEventProvider<const IEvent&> mAllEvents;
    std::unique_ptr<CWidgetWindow> mContentView;
    Core::TCommand<CWindow> mContentSizeCommand{this, &CWindow::OnContentSizeChanged};
    Core::CEventProvider mUserCloseEvent;
    Core::CEventProvider mCreatedEvent;
    Core::CEventProvider mDestroyedEvent;
    Core::CEventProvider mFrameChangedEvent;
    Core::CEventProvider mShowEvent;
    Core::CEventProvider mOpacityEvent;
    Core::CEventProvider mEnableEvent;
    Core::CEventProvider mFocusEvent;
};

} // namespace Velmor::GUI
