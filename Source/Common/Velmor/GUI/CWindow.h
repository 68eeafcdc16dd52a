#pragma once

#include "Velmor/Core/C2DPoint.h"
#include "Velmor/Core/C2DSize.h"
#include "Velmor/Core/CEventProvider.h"
#include "Velmor/Core/TCommand.h"
#include "Velmor/GUI/Private/CGUIThreadInvoker.h"
#include "Velmor/GUI/Private/CGUITimerProvider.h"
#include "Velmor/GUI/Private/IGUIBackend.h"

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
    keyboard target sees the key. Modal loops run the GUI thread's own run loop, so timers and
    posts go on inside them. GUI thread only. */
class CWindow
{
public:
    explicit CWindow(Private::IGUIBackend& backend);
    virtual ~CWindow();
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    /** Makes the backend window on the calling thread, which becomes the window's GUI thread
        (it must have a run loop). False when the backend refuses or OnCreate does. */
    bool Create(std::uintptr_t foreignParent = 0);
    void Destroy();
    bool IsCreated() const { return mWindow != 0; }
    Private::BackendWindow GetNativeHandle() const { return mWindow; }

    void SetTitle(const std::string& title);
    const std::string& GetTitle() const { return mTitle; }
    void SetPosition(Core::C2DPoint position);
    Core::C2DPoint GetPosition() const { return mPosition; }
    void SetSize(Core::C2DSize size);
    /** (0, 0) until the backend window exists, though the size set is kept for its creation. */
    Core::C2DSize GetSize() const { return mWindow != 0 ? mSize : Core::C2DSize(); }
    /** Nothing when unchanged; the show event otherwise. */
    void Show(bool show);
    bool IsShown() const { return mShown; }
    /** Clamped to 0..1 (NaN is 0); kept and announced (the backends show windows opaque). */
    void SetOpacity(double opacity);
    double GetOpacity() const { return mOpacity; }
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return mEnabled; }
    /** Raises the window and gives it the keyboard. */
    void BringToFront();
    /** True asks for the keyboard; false does nothing (the window keeps it until another takes
        it). */
    void SetFocus(bool focus);
    /** The window has the keyboard (as the backend last reported). */
    bool HasFocus() const { return mHasFocus; }
    void SetCloseOnEscape(bool close) { mCloseOnEscape = close; }
    void SetHideOnClose(bool hide) { mHideOnClose = hide; }
    void SetKeyboardTarget(IKeyboardTarget* target) { mKeyboardTarget = target; }

    /** The widget filling the window (not owned; null: none). It is created with the window,
        shown in its backend window and gets its input; the window's size follows the content's
        and the content's the window's. A content deleted first is forgotten. */
    void SetContent(CWidget* content);
    CWidget* GetContent() const { return mContent; }
    /** The view showing the content, while the window exists. */
    CWidgetWindow* GetContentView() const { return mContentView.get(); }

    /** Runs the window's modal loop until EndModal or the window closes; returns at once without
        a backend window. */
    void DoModal();
    void EndModal();
    bool IsInModalLoop() const { return mInModal; }

    /** Backend input of this window. */
    void OnInput(const Private::SBackendInput& input);

    Core::CEventProvider& GetUserCloseEvent() { return mUserCloseEvent; }
    Core::CEventProvider& GetCreatedEvent() { return mCreatedEvent; }
    Core::CEventProvider& GetDestroyedEvent() { return mDestroyedEvent; }
    Core::CEventProvider& GetFrameChangedEvent() { return mFrameChangedEvent; }
    Core::CEventProvider& GetShowEvent() { return mShowEvent; }
    Core::CEventProvider& GetOpacityEvent() { return mOpacityEvent; }
    Core::CEventProvider& GetEnableEvent() { return mEnableEvent; }
    Core::CEventProvider& GetFocusEvent() { return mFocusEvent; }
    System::IThreadInvoker& GetThreadInvoker() { return mInvoker; }
    System::ITimerProvider& GetTimerProvider() { return mTimers; }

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
