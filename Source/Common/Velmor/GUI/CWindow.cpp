/*
 * Keeps a window's title, frame, visibility and modal state, and mirrors the first three to a
 * backend window while one exists. mWindow tells which case applies: 0 means the setters only
 * store, and Create later hands the stored values over, so one object can be created again after a
 * Destroy. Create joins the window to the backend's router, whose input arrives in OnInput; that
 * updates the stored state, notifies listeners and passes what is left to the content's view.
 * Teardown goes through DestroyNative, whether a user, Escape or the program asked for it. Being
 * modal takes two forms, a nested run loop (DoModal) or an input filter (DoModalAsync), and
 * EndModal ends both.
 */
#include "Velmor/GUI/CWindow.h"

#include "Velmor/GUI/CWidget.h"
#include "Velmor/GUI/CWidgetAdapter.h"
#include "Velmor/GUI/IKeyboardTarget.h"
#include "Velmor/GUI/Private/BackendEvents.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"

#include <algorithm>
#include <cmath>

namespace Velmor::GUI
{

/** While a window is up modal by DoModalAsync: the user's input reaches it and the windows inside
    it alone; everything else (drawing, frames, focus) still reaches every window. */
class CWindow::CModalSink final : public Private::IBackendInputSink
{
public:
    explicit CModalSink(CWindow& window) : mWindow(window) {}
    void OnBackendInput(const Private::SBackendInput& input) override
    {
        if (IsUserInput(input.kind) && !IsInside(input.window))
        {
            // Keys a host handed to a window below the dialog stay the host's.
            if (input.kind == Private::EBackendInput::kKeyDown || input.kind == Private::EBackendInput::kKeyUp)
                mWindow.mBackend.GetRouter().NoteUnusedKey();
            return;
        }
        // Goes to the window's own target, not straight to the dialog, since windows inside the
        // dialog have targets of their own.
        if (Private::IBackendInputSink* target = mWindow.mBackend.GetRouter().GetTarget(input.window))
            target->OnBackendInput(input);
    }

private:
    // A close request counts as user input, so the user can't close a window outside the dialog
    // while it is up.
    static bool IsUserInput(Private::EBackendInput kind)
    {
        using Private::EBackendInput;
        switch (kind)
        {
            case EBackendInput::kButtonDown:
            case EBackendInput::kButtonUp:
            case EBackendInput::kMotion:
            case EBackendInput::kWheel:
            case EBackendInput::kKeyDown:
            case EBackendInput::kKeyUp:
            case EBackendInput::kModifiers:
            case EBackendInput::kCloseRequest: return true;
            default: return false;
        }
    }
    // Climbs from the window through its holders until it meets the dialog. For a view directly
    // inside the dialog, depth 0 compares the view, depth 1 the dialog, and the result is true.
    // The limit ends the walk even if the holders form a cycle; a window 64 or more levels down
    // counts as outside.
    bool IsInside(Private::BackendWindow window) const
    {
        for (int depth = 0; window != 0 && depth < 64; ++depth)
        {
            if (window == mWindow.mWindow)
                return true;
            window = mWindow.mBackend.GetHoldingWindow(window);
        }
        return false;
    }

    CWindow& mWindow;
};

CWindow::CWindow(const CGUIContext& context) : mContext(context), mBackend(context.GetBackend()) {}

CWindow::~CWindow()
{
    mDefaultButtons.RemoveAll();
    // Dropped before EndModal, which would otherwise post it: a window being deleted does not
    // report its modal close.
    mOnModalClosed = nullptr;
    EndModal();
    DestroyNative(false);
    SetContent(nullptr);
}

void CWindow::SetContent(IWidget& content, bool owned)
{
    auto* widget = dynamic_cast<CWidget*>(&content);
    if (widget == nullptr)
        return;
    SetContent(widget);
    // Checked again because the call above can run listeners that change the content. Passing the
    // present content again changes only who owns it.
    if (mContent == widget)
        mOwnsContent = owned;
}

void CWindow::ReleaseContent()
{
    CWidget* previous = mContent;
    if (previous == nullptr)
        return;
    // Read before the fields are cleared. The window forgets the widget before destroying it, so
    // code running inside Destroy or the delete finds no content here, and a ForgetContent call
    // for it returns at once.
    const bool owned = mOwnsContent;
    previous->GetSizeChangedEvent().PurgeListener(&mContentSizeCommand);
    mContentView.reset();
    mContent = nullptr;
    mOwnsContent = false;
    previous->mContentOf = nullptr;
    previous->Destroy();
    if (owned)
        delete previous;
}

void CWindow::SetContent(CWidget* content)
{
    if (content == mContent)
        return;
    ReleaseContent();
    if (content == nullptr)
        return;
    if (content->mContentOf != nullptr)
        content->mContentOf->SetContent(nullptr);
    if (CWidget* parent = content->GetParent())
        parent->RemoveChild(*content);
    mContent = content;
    content->mContentOf = this;
    content->GetSizeChangedEvent().AddListener(mContentSizeCommand);
    // Called directly once, because the listener hears only later changes. A content without area
    // leaves the window's size as it is.
    OnContentSizeChanged();
    // Without a backend window the content just waits; Create attaches it.
    if (mWindow != 0)
        AttachContent();
}

// Like ReleaseContent but without Destroy or delete, for a widget that is going away by itself.
// Clearing mOwnsContent with the pointer keeps the window from deleting it a second time.
void CWindow::ForgetContent(CWidget& content)
{
    if (&content != mContent)
        return;
    content.GetSizeChangedEvent().PurgeListener(&mContentSizeCommand);
    mContentView.reset();
    mContent = nullptr;
    mOwnsContent = false;
    content.mContentOf = nullptr;
}

// Dereferences mContent unchecked, so it needs both a content and a backend window.
void CWindow::AttachContent()
{
    mContentView = std::make_unique<CWidgetWindow>(mBackend, *mContent);
    mContentView->Attach(mWindow);
    if (!mContent->IsCreated())
        mContent->FinishCreate();
}

// The comparison with mSize stops the two sizes from chasing each other. If the content of a
// 100x100 window grows to 300x200, SetSize stores 300x200 and sets it on the content; should the
// content announce that again, it equals mSize and nothing more happens.
void CWindow::OnContentSizeChanged()
{
    const Core::C2DSize size = mContent != nullptr ? mContent->GetSize() : Core::C2DSize();
    if (size.width > 0 && size.height > 0 && size != mSize)
        SetSize(size);
}

bool CWindow::Create(std::uintptr_t foreignParent)
{
    // Calling Create on an existing window replaces it, with the destroyed event raised for the
    // old one.
    DestroyNative(false);
    mLoop = Private::CGUIRunLoop::GetCurrent();
    if (mLoop == nullptr)
        return false;
    Private::SBackendWindowParams params;
    params.frame = {mPosition.x, mPosition.y, mSize.width, mSize.height};
    params.foreignParent = foreignParent;
    params.title = mTitle;
    params.owner = mOwner;
    mWindow = mBackend.CreateWindow(params);
    if (mWindow == 0)
        return false;
    mBackend.GetRouter().Join(mWindow, *this);
    mInvoker.SetRunLoop(mLoop);
    mTimers.SetRunLoop(mLoop);
    // A refusal takes the normal teardown, so listeners get a destroyed event without a created
    // one before it.
    if (!OnCreate())
    {
        DestroyNative(false);
        return false;
    }
    mCreatedEvent.Notify();
    // A listener of the created event may have destroyed the window, hence the new checks of
    // mWindow here and below. Showing comes last, when the content is already in place.
    if (mWindow != 0 && mContent != nullptr)
        AttachContent();
    if (mWindow != 0)
        mBackend.ShowWindow(mWindow, mShown);
    return mWindow != 0;
}

void CWindow::Destroy()
{
    DestroyNative(false);
}

void CWindow::DestroyNative(bool userClose)
{
    if (mWindow == 0)
        return;
    const Private::BackendWindow window = mWindow;
    // Cleared before anything else runs, so a listener that calls Destroy again returns at the
    // check above and IsCreated is already false. The local copy serves the remaining backend
    // calls.
    mWindow = 0;
    mBackend.GetRouter().Leave(window, *this);
    if (userClose)
        mUserCloseEvent.Notify();
    mModalRequested = false;
    mInvoker.DiscardPending();
    mInvoker.SetRunLoop(nullptr);
    mTimers.SetRunLoop(nullptr); // kept, and scheduled again when the window is made again
    // Relies on mLoop still being set: EndModal needs it to post the close callback and to wake a
    // nested loop.
    EndModal();
    mHasFocus = false;
    // The view refers to the content and sits in the backend window, so it goes first, then the
    // content's own resources, then the window.
    mContentView.reset();
    if (mContent != nullptr)
        mContent->Destroy();
    mBackend.DestroyWindow(window);
    GUIUtils::ForgetDestroyedWindows(mBackend);
    // mAllEvents is still used after this, so a listener must not delete the window here.
    mDestroyedEvent.Notify();
    Private::CDummyEvent event;
    mAllEvents.Notify(event);
}

void CWindow::VisitNativeHandle(INativeHandleVisitor& visitor)
{
    if (mWindow != 0)
        visitor.Visit(mWindow);
}

void CWindow::SetTitle(const char* text)
{
    // Copied first, so the text may point into mTitle itself, as the result of GetTitle does. Null
    // gives an empty title.
    const std::string title = text != nullptr ? text : "";
    mTitle = title;
    if (mWindow != 0)
        mBackend.SetWindowTitle(mWindow, title);
}

void CWindow::SetPosition(Core::C2DPoint position)
{
    mPosition = position;
    if (mWindow != 0)
        mBackend.SetWindowFrame(mWindow, {mPosition.x, mPosition.y, mSize.width, mSize.height});
}

void CWindow::SetSize(const Core::C2DSize& requested)
{
    // Negative sides become 0: a request for (-5, 40) stores (0, 40).
    const Core::C2DSize size(requested.width < 0 ? 0 : requested.width, requested.height < 0 ? 0 : requested.height);
    // Compared before mSize is overwritten. The event waits until the backend and the content have
    // the new size, so listeners find them told.
    const bool changed = size != mSize;
    mSize = size;
    if (mWindow != 0)
        mBackend.SetWindowFrame(mWindow, {mPosition.x, mPosition.y, mSize.width, mSize.height});
    if (mContent != nullptr)
        mContent->SetSize(mSize);
    if (changed)
        mSizeChangedEvent.Notify();
}

void CWindow::Show(bool show)
{
    if (show == mShown)
        return;
    mShown = show;
    if (mWindow != 0)
        mBackend.ShowWindow(mWindow, show);
    mShowEvent.Notify();
}

void CWindow::SetOpacity(float value)
{
    // std::clamp would let NaN through, and as NaN equals nothing, each such call would count as a
    // change.
    const double opacity = std::isnan(value) ? 0.0 : std::clamp(static_cast<double>(value), 0.0, 1.0);
    if (opacity == mOpacity)
        return;
    mOpacity = opacity;
    mOpacityEvent.Notify();
}

void CWindow::SetEnabled(bool enabled)
{
    if (enabled == mEnabled)
        return;
    mEnabled = enabled;
    mEnableEvent.Notify();
}

void CWindow::BringToFront()
{
    if (mWindow == 0)
        return;
    mBackend.RaiseWindow(mWindow);
    mBackend.FocusWindow(mWindow);
}

void CWindow::ShowOnTop()
{
    Show(true);
    BringToFront();
}

void CWindow::SetFocus(bool focus)
{
    if (focus && mWindow != 0)
        mBackend.FocusWindow(mWindow);
}

void CWindow::DoModal()
{
    // The mInModal test keeps a second call, made from inside the loop, from nesting another.
    if (mWindow == 0 || mLoop == nullptr || mInModal)
        return;
    mInModal = true;
    Private::CGUIRunLoop* loop = mLoop;
    // Blocks the caller while the thread's loop goes on. EndModal clears the flag and then wakes
    // the loop, so that an idle one tests this condition again.
    loop->RunUntil([this] { return !mInModal; });
}

// False when it is already up or can't be created; onClose is then dropped without being called.
bool CWindow::DoModalAsync(NativeHandle parent, std::function<void()> onClose)
{
    if (mModalScope != nullptr)
        return false;
    // Transient for the top-level window holding the parent (a host's, for an editor) and
    // centred on it.
    Private::SBackendRect around{};
    const Private::BackendWindow top = parent != 0 ? mBackend.GetTopLevelWindow(parent, around) : 0;
    if (mWindow == 0)
    {
        // Set before Create, which is when the owner is taken; a window that already exists keeps
        // the one it was made with.
        if (parent != 0)
            mOwner = top != 0 ? top : parent;
        // Keeps Create from showing the window before it is centred; ShowOnTop below then shows
        // it.
        mShown = false;
        if (!Create())
            return false;
    }
    // For a parent at (100, 50) of 800x600 and a 300x200 window: x = 100 + 500 / 2 = 350, y = 50 +
    // 400 / 2 = 250. A window larger than the parent sticks out equally on both sides.
    if (top != 0 && around.width > 0 && around.height > 0)
        SetPosition(Core::C2DPoint(around.x + (around.width - mSize.width) / 2, around.y + (around.height - mSize.height) / 2));
    // The scope is given a reference to the sink, so the sink is made first and, in EndModalScope,
    // released last.
    mModalSink = std::make_unique<CModalSink>(*this);
    mModalScope = std::make_unique<CWindowRouter::CModalScope>(mBackend.GetRouter(), *mModalSink);
    mOnModalClosed = std::move(onClose);
    ShowOnTop();
    return true;
}

void CWindow::EndModalScope()
{
    if (mModalScope == nullptr)
        return;
    mModalScope.reset();
    mModalSink.reset();
    // Moved to a local and the member emptied, so the callback is posted at most once and the next
    // DoModalAsync starts without it.
    std::function<void()> onClose = std::move(mOnModalClosed);
    mOnModalClosed = nullptr;
    if (!onClose || mLoop == nullptr)
        return;
    // After the close has finished, and not at all once the window is gone.
    struct CClosed final : Private::CRunLoopItem
    {
        CClosed(std::weak_ptr<char> life, std::function<void()> onClose) : life(std::move(life)), onClose(std::move(onClose)) {}
        void Run() override
        {
            if (!life.expired())
                onClose();
        }
        // Expires with the CWindow object, not with its backend window, so a close that destroys
        // just the backend window is still reported.
        std::weak_ptr<char> life;
        std::function<void()> onClose;
    };
    // Posted to the loop itself and not through mInvoker, whose pending posts DestroyNative has
    // discarded by the time it ends the modal state.
    mLoop->Post(std::make_unique<CClosed>(mLifeToken, std::move(onClose)));
}

void CWindow::EndModal()
{
    EndModalScope();
    if (!mInModal)
        return;
    mInModal = false;
    if (mLoop != nullptr)
        mLoop->Wake();
}

// Posting lets the caller go on instead of blocking in DoModal. If the post fails the request is
// taken back, so a later SetModal(true) tries again.
void CWindow::SetModal(bool modal)
{
    if (modal == mModalRequested)
        return;
    mModalRequested = modal;
    if (!modal)
        EndModal();
    else if (!mInvoker.Post(&mModalCommand, false))
        mModalRequested = false;
}

void CWindow::OnModalPosted()
{
    // Turned off, or the window went, before the loop could start. A loop a host drives runs
    // no loop of ours: the window is modal by input there.
    if (!mModalRequested)
        return;
    if (mLoop != nullptr && mLoop->IsDrivenFromOutside())
        DoModalAsync(mOwner, nullptr);
    else
        DoModal();
}

void CWindow::CloseRequested()
{
    if (mHideOnClose)
    {
        Show(false);
        EndModal();
        // Reset because the window lives on: otherwise the next SetModal(true) would look
        // unchanged and do nothing.
        mModalRequested = false;
        return;
    }
    DestroyNative(true);
}

void CWindow::OnInput(const Private::SBackendInput& input)
{
    if (mWindow == 0 || input.window != mWindow)
        return;
    switch (input.kind)
    {
        case Private::EBackendInput::kCloseRequest:
            CloseRequested();
            return;
        case Private::EBackendInput::kFocusIn:
        case Private::EBackendInput::kFocusOut:
            // Only a real change is announced; a repeated focus-in is passed to the content
            // without an event.
            if (mHasFocus != (input.kind == Private::EBackendInput::kFocusIn))
            {
                mHasFocus = !mHasFocus;
                mFocusEvent.Notify();
            }
            break;
        case Private::EBackendInput::kFrameChanged:
        {
            const Core::C2DSize size(input.rect.width, input.rect.height);
            // Stored directly, not through SetSize, which would send the frame back to the backend
            // that just reported it.
            const bool resized = size != mSize;
            mPosition = Core::C2DPoint(input.rect.x, input.rect.y);
            mSize = size;
            mFrameChangedEvent.Notify();
            if (resized)
                mSizeChangedEvent.Notify();
            Private::CDummyEvent event;
            mAllEvents.Notify(event);
            // Any of the listeners above may have closed the window.
            if (mWindow == 0)
                return;
            break;
        }
        case Private::EBackendInput::kKeyDown:
        case Private::EBackendInput::kKeyUp:
        {
            const bool down = input.kind == Private::EBackendInput::kKeyDown;
            // Closes without the user close event and regardless of mHideOnClose, unlike a close
            // request.
            if (down && input.key == Keys::kVirtualKeyEsc && mCloseOnEscape)
            {
                DestroyNative(false);
                return;
            }
            Private::CBackendKeyEvent event(input);
            // A key the target claims ends here; one it declines goes on to the content.
            if (mKeyboardTarget != nullptr && mKeyboardTarget->HandlesKey(event))
            {
                if (down)
                    mKeyboardTarget->OnKeyDown(event);
                else
                    mKeyboardTarget->OnKeyUp(event);
                return;
            }
            break;
        }
        default:
            break;
    }
    // The content sees the rest, after the window took its new frame (so that the content's size
    // following it finds the window's size unchanged).
    if (mContentView != nullptr && mWindow != 0)
        mContentView->OnInput(input);
}

std::int32_t CWindow::OnBackendDrag(Private::EBackendDrag kind, std::int32_t x, std::int32_t y,
                                    System::IClipboard& data, std::int32_t offered)
{
    // Without a view there is nothing to drop on and the answer is 0; otherwise the view's answer
    // is returned unchanged.
    if (mContentView == nullptr || mWindow == 0)
        return 0;
    return mContentView->OnDrag(kind, x, y, data, offered);
}

} // namespace Velmor::GUI
