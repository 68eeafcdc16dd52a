/*
 * Connects one backend window to a widget tree. Backend input enters through OnInput, is turned
 * into widget coordinates by a per-widget CInputClient and goes on to that widget's mouse or
 * keyboard target; invalidations gather in mDirty until Redraw takes the list and has the root
 * draw. Hover, press, focus, tooltip and drag state point into the tree, so Forget has to run for
 * a subtree before it goes away. Create and Attach first tear down the previous window through
 * DestroyNative, and mWindow is 0 while there is none. Handlers may delete widgets or move the
 * focus, so state is cleared before calling them and checked after.
 */
#include "Velmor/GUI/CWidgetWindow.h"

#include "Velmor/GUI/CWidgetAdapter.h"
#include "Velmor/GUI/CWindow.h"
#include "Velmor/GUI/Private/BackendEvents.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/GUI/Private/DirtyPainting.h"
#include "Velmor/Graphics/Bitmaps/CCairoBitmap.h"
#include "Velmor/Graphics/Drawing/CairoBridges.h"
#include "Velmor/Graphics/Drawing/IDrawClipping.h"
#include "Velmor/Graphics/Fonts/IDrawFont.h"
#include "Velmor/Graphics/Drawing/IDrawPath.h"
#include "Velmor/Graphics/Drawing/IDrawPattern.h"
#include "Velmor/Graphics/Drawing/IDrawPatternSelect.h"
#include "Velmor/Graphics/Drawing/IDrawSettings.h"
#include "Velmor/Graphics/Drawing/IDrawTransform.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace Velmor::GUI
{

namespace
{

bool IsEmptyArea(const Core::C2DRectangle& rectangle)
{
    return rectangle.GetWidth() <= 0 || rectangle.GetHeight() <= 0;
}

// The comparisons include equality, so sharing an edge or just a corner counts: x 0 to 10 and x 10
// to 15 touch, since 10 <= 10.
bool Touch(const Core::C2DRectangle& a, const Core::C2DRectangle& b)
{
    return a.GetX() <= b.GetX() + b.GetWidth() && b.GetX() <= a.GetX() + a.GetWidth() &&
           a.GetY() <= b.GetY() + b.GetHeight() && b.GetY() <= a.GetY() + a.GetHeight();
}

// Strict comparisons: x 0 to 10 and x 10 to 15 do not overlap, since 10 < 10 fails.
bool Overlap(const Core::C2DRectangle& a, const Core::C2DRectangle& b)
{
    return a.GetX() < b.GetX() + b.GetWidth() && b.GetX() < a.GetX() + a.GetWidth() &&
           a.GetY() < b.GetY() + b.GetHeight() && b.GetY() < a.GetY() + a.GetHeight();
}

Core::C2DRectangle Bounding(const Core::C2DRectangle& a, const Core::C2DRectangle& b)
{
    const int left = std::min(a.GetX(), b.GetX());
    const int top = std::min(a.GetY(), b.GetY());
    const int right = std::max(a.GetX() + a.GetWidth(), b.GetX() + b.GetWidth());
    const int bottom = std::max(a.GetY() + a.GetHeight(), b.GetY() + b.GetHeight());
    return {left, top, right - left, bottom - top};
}

// Widened to 64 bits before multiplying, so that a product too large for int does not overflow.
std::int64_t Area(const Core::C2DRectangle& r)
{
    return static_cast<std::int64_t>(r.GetWidth()) * r.GetHeight();
}

/** What painting the two as one would paint that neither needs. */
std::int64_t Waste(const Core::C2DRectangle& a, const Core::C2DRectangle& b)
{
    // Two 10x10 squares side by side waste 200 - 100 - 100 = 0. Shifted by 5 they overlap and give
    // 150 - 200 = -50, because the shared part is subtracted twice.
    return Area(Bounding(a, b)) - Area(a) - Area(b);
}

/** Overlapping rectangles become one (nothing is painted twice); edge to edge they do when their
    bounding one wastes nothing; far apart they stay apart (two meters at the window's ends are
    two small areas, not the window). */
bool ShouldMerge(const Core::C2DRectangle& a, const Core::C2DRectangle& b)
{
    // Two 10x10 squares meeting at a corner touch, but would waste 400 - 200 = 200, so they stay
    // two.
    return Overlap(a, b) || (Touch(a, b) && Waste(a, b) <= 0);
}

} // namespace

// No backend window exists yet; Create or Attach brings it. The root is referenced, not owned, and
// points back here until the destructor clears that.
CWidgetWindow::CWidgetWindow(const CGUIContext& context, CWidget& root)
    : mContext(context), mBackend(context.GetBackend()), mRoot(&root)
{
    root.mWindow = this;
    mDeferredUpdate = root.mDeferredUpdate;
}

CWidgetWindow::~CWidgetWindow()
{
    // The backend window goes first, then the tree is let go without notifying, so no leave or
    // focus handler runs while this object is being taken apart.
    mTooltip.Stop();
    DestroyNative();
    if (mRoot != nullptr)
    {
        Forget(*mRoot, false);
        // Kept in a local because both links between root and window must already be cut when
        // CheckNativeWindow runs.
        CWidget* root = mRoot;
        root->mWindow = nullptr;
        mRoot = nullptr;
        // The tree is shown nowhere now; its handlers no longer reach this window.
        root->CheckNativeWindow();
    }
}

// Resigns the previous responder, then installs the new one. Both steps run handlers that may
// delete either widget or move the focus again, so the answer is who holds the focus at the end,
// not whether the request was acceptable.
bool CWidgetWindow::MakeFirstResponder(CWidget* widget)
{
    if (widget == mFirstResponder)
        return true;
    // Tested before anything changes, so a refused widget leaves the current responder in place.
    if (widget != nullptr &&
        (mRoot == nullptr || !mRoot->Contains(widget) || !widget->CanTakeFocus() || !widget->IsVisible() || !widget->IsEnabled()))
        return false;
    // mLife goes with its widget; the weak copy tells whether the widget still exists without
    // touching the pointer.
    const std::weak_ptr<char> life = widget != nullptr ? std::weak_ptr<char>(widget->mLife) : std::weak_ptr<char>();
    if (CWidget* previous = mFirstResponder)
    {
        // Cleared before the handler runs, so that a nested call made from it finds no responder
        // and can install its own, which the check further down respects.
        mFirstResponder = nullptr;
        previous->mHasFocus = false;
        const std::weak_ptr<char> previousLife = previous->mLife;
        previous->OnFocusChanged(false);
        if (!previousLife.expired())
            previous->mFocusChangedEvent.Notify();
        if (widget != nullptr && life.expired())
            return false;
    }
    // A handler may have chosen another first responder, or taken the widget out of the tree.
    if (widget != nullptr && mFirstResponder == nullptr && mRoot != nullptr && mRoot->Contains(widget))
    {
        mFirstResponder = widget;
        widget->mHasFocus = true;
        widget->OnFocusChanged(true);
        if (life.expired())
            return false;
        widget->mFocusChangedEvent.Notify();
    }
    // False when a handler of the new responder passed the focus on. For null, true when no
    // handler chose another widget.
    return mFirstResponder == widget;
}

// The mouse and keyboard wrappers and the dispatcher refer back to this object, so it must not
// move in memory; mClients therefore holds each client by unique_ptr.
CWidgetWindow::CInputClient::CInputClient(CWidgetWindow& window, CWidget& target)
    : owner(window), widget(&target), mouse(*this, target.GetMouseTarget()), keyboard(*this, target.GetKeyboardTarget())
{
}

void CWidgetWindow::CInputClient::Dispatch(const Private::SBackendInput& input, bool covered)
{
    if (widget == nullptr)
        return;
    // A copy is shifted from root to widget coordinates: for a widget at (30, 20) in the root,
    // input at (35, 50) becomes (5, 30).
    Private::SBackendInput local = input;
    const Core::C2DPoint origin = widget->ToRoot(Core::C2DPoint(0, 0));
    local.x -= origin.x;
    local.y -= origin.y;
    // While the count is above zero, a nested OnInput leaves mClients alone; otherwise it could
    // free this client in the middle of its own call.
    ++owner.mDispatching;
    if (covered)
        dispatcher.CoveredByOtherView(local);
    else
        dispatcher.Dispatch(local);
    --owner.mDispatching;
}

void CWidgetWindow::CInputClient::OnLeftButton(IMouseEvent& event, bool down)
{
    Private::CDragDropHandler* handler = widget != nullptr ? widget->GetDragDropHandler() : nullptr;
    if (handler == nullptr)
        return;
    if (down)
        handler->OnMouseDown(event);
    else
        handler->OnMouseUp();
}

void CWidgetWindow::CInputClient::OnUnhandledDrag(IMouseEvent& event)
{
    Private::CDragDropHandler* handler = widget != nullptr ? widget->GetDragDropHandler() : nullptr;
    // The widget is tested again after OnMouseDragged, since Forget may have set it to null during
    // that call.
    if (handler != nullptr && owner.mSession != nullptr && owner.mSession->OnMouseDragged(*handler, event) && widget != nullptr)
        widget->OnDragStarted();
}

// Clients are made on first use. The returned pointer survives growth of the vector and ends when
// ForgetLeftClients erases the client.
CWidgetWindow::CInputClient* CWidgetWindow::ClientOf(CWidget* widget)
{
    if (widget == nullptr)
        return nullptr;
    for (const auto& client : mClients)
        if (client->widget == widget)
            return client.get();
    mClients.push_back(std::make_unique<CInputClient>(*this, *widget));
    return mClients.back().get();
}

CWidget* CWidgetWindow::WidgetAt(Core::C2DPoint point)
{
    CWidget* widget = mRoot->FindWidgetAt(point);
    // A miss gives null unless the policy lets the root take it. Callers make sure that mRoot is
    // set.
    return widget != nullptr || !mPolicy.rootTakesInput ? widget : mRoot;
}

void CWidgetWindow::CoveredByOtherView(CWidget& widget, const Private::SBackendInput& input)
{
    if (mRoot == nullptr || !mRoot->Contains(&widget))
        return;
    if (CInputClient* client = ClientOf(&widget))
        client->Dispatch(input, true);
}

void CWidgetWindow::ShowCursorOf(CInputClient* target)
{
    // The widget's cursor shows over it, the arrow over one without.
    const ICursor* cursor = target != nullptr && target->widget != nullptr ? target->widget->GetCursor() : nullptr;
    // Handle 0 stands for a widget without a cursor. The comparison spares the backend a call for
    // each motion over the same cursor.
    const NativeCursor shown = cursor != nullptr ? cursor->GetNativeHandle() : 0;
    if (shown == mShownCursor)
        return;
    mShownCursor = shown;
    mBackend.SetCursor(mWindow, shown);
}

void CWidgetWindow::OnInput(const Private::SBackendInput& input)
{
    using Private::EBackendInput;
    if (input.window != mWindow || mRoot == nullptr)
        return;
    // Counted only for input that passed the check above, and before dispatch, so handlers already
    // see the new serial.
    ++mInputSerial;
    // Filled in by the key cases and used at the very end, once nothing here needs this object any
    // more.
    Private::BackendWindow keyHolder = 0;
    switch (input.kind)
    {
    case EBackendInput::kEnter:
        if (mPolicy.rootTakesInput)
            OnMouseInput(input);
        break;
    case EBackendInput::kButtonDown:
    case EBackendInput::kButtonUp:
    case EBackendInput::kMotion:
    case EBackendInput::kWheel:
        OnMouseInput(input);
        break;
    case EBackendInput::kExpose:
    case EBackendInput::kFrameChanged:
        OnFrameInput(input);
        break;
    case EBackendInput::kLeave:
        OnLeaveInput(input);
        break;
    case EBackendInput::kKeyDown:
    case EBackendInput::kKeyUp:
    case EBackendInput::kModifiers:
        keyHolder = OnKeyInput(input);
        break;
    case EBackendInput::kFocusIn:
    case EBackendInput::kFocusOut:
        OnFocusInput(input);
        break;
    default:
        break;
    }
    // Clients of widgets that left the tree go once no dispatch is using them.
    if (mDispatching == 0)
        ForgetLeftClients();
    // Last: the holder's handler may close the window that holds this one.
    if (keyHolder != 0)
    {
        Private::SBackendInput up = input;
        up.window = keyHolder;
        mBackend.GetRouter().OnBackendInput(up);
    }
}

void CWidgetWindow::OnMouseInput(const Private::SBackendInput& input)
{
    using Private::EBackendInput;
    // An active drag takes motion and the release of button 0 ahead of hover, tooltip and
    // dispatch. Other mouse input falls through to the normal path.
    if (mSession != nullptr && mSession->IsActive() &&
        (input.kind == EBackendInput::kMotion || (input.kind == EBackendInput::kButtonUp && input.button == 0)))
    {
        DragTo(input);
        return;
    }
    // The pressed widget keeps the mouse even when the pointer is outside it. If it left the tree
    // meanwhile, its client has a null widget and the one under the point is used.
    CInputClient* target = mPressed;
    if (target == nullptr || target->widget == nullptr)
        target = ClientOf(WidgetAt(Core::C2DPoint(input.x, input.y)));
    FollowTooltip(input, target);
    // A release does not move the hover: it still belongs to the pressed widget, and the next
    // motion finds the one really under the mouse.
    if (target != mHovered && input.kind != EBackendInput::kButtonUp)
    {
        // The widget the mouse moved off is left, as a covered view is.
        if (CInputClient* previous = mHovered)
            previous->Dispatch(input, true);
        mHovered = target;
        ShowCursorOf(target);
    }
    // Set before the dispatch, so that input arriving while the handler runs already goes to the
    // pressed widget, and so that Forget can clear it if the handler removes that widget.
    if (input.kind == EBackendInput::kButtonDown)
        mPressed = target;
    if (target != nullptr)
        target->Dispatch(input, false);
    // A widget holding light widgets shows the cursor of the one the mouse is now over.
    if (input.kind == EBackendInput::kMotion && target == mHovered)
        ShowCursorOf(target);
    // With two buttons held, releasing one leaves buttons non-zero and the widget keeps the mouse
    // until the second is released.
    if (input.kind == EBackendInput::kButtonUp && input.buttons == 0)
        mPressed = nullptr;
}

void CWidgetWindow::FollowTooltip(const Private::SBackendInput& input, CInputClient* target)
{
    if (input.kind == Private::EBackendInput::kMotion && input.buttons == 0)
    {
        // A tooltip stays while the mouse stays on its widget; resting anywhere shows one.
        if (mTooltip.GetWindow() != 0)
        {
            // The text is not shown from here; the call below only asks whether the widget still
            // has a tooltip at this point.
            std::string text;
            const Core::C2DPoint origin = mTooltipWidget->ToRoot(Core::C2DPoint(0, 0));
            // The tooltip stays only if the target is in this tree, is the tooltip's widget or
            // inside it, and that widget still answers with a tooltip.
            if (!mRoot->Contains(target != nullptr ? target->widget : nullptr) || !mTooltipWidget->Contains(target->widget) ||
                !mTooltipWidget->GetTooltipText(Core::C2DPoint(input.x - origin.x, input.y - origin.y), text))
                HideTooltip();
        }
        // Each motion starts the wait again, so the timer fires only after the mouse has been
        // still for the whole delay.
        mTooltip.Restart(Core::C2DPoint(input.x, input.y));
    }
    else
    {
        HideTooltip();
        mTooltip.Stop();
    }
}

void CWidgetWindow::OnFrameInput(const Private::SBackendInput& input)
{
    if (input.kind == Private::EBackendInput::kExpose)
        AddDirty(Core::C2DRectangle(input.rect.x, input.rect.y, input.rect.width, input.rect.height));
    // The root fills the window: it follows the window's size, unless the window follows it.
    else if (!mPolicy.rootKeepsSize)
        mRoot->SetFrame(Core::C2DRectangle(mRoot->GetFrame().GetX(), mRoot->GetFrame().GetY(), input.rect.width, input.rect.height));
}

void CWidgetWindow::OnLeaveInput(const Private::SBackendInput& input)
{
    HideTooltip();
    mTooltip.Stop();
    // The hover is cleared before the dispatch, so the handler already sees none. mPressed is
    // kept: a held button still has its widget when the mouse leaves the window.
    if (CInputClient* previous = mHovered)
    {
        mHovered = nullptr;
        previous->Dispatch(input, false);
    }
}

Private::BackendWindow CWidgetWindow::OnKeyInput(const Private::SBackendInput& input)
{
    // Typing also cancels a tooltip still waiting for the mouse to rest.
    HideTooltip();
    mTooltip.Stop();
    CInputClient* target = ClientOf(mFirstResponder);
    if (target == nullptr && mPolicy.rootTakesInput)
        target = ClientOf(mRoot);
    // DefaultProc raises this counter during the dispatch when a key goes unused, so comparing
    // before and after tells whether it was taken: 4 before and 5 after means unused. Without a
    // target it is raised directly.
    const int unusedBefore = mDefaultProcs;
    if (target != nullptr)
        target->Dispatch(input, false);
    else
        ++mDefaultProcs;
    // Modifier changes stop here, used or not.
    if (mDefaultProcs == unusedBefore || input.kind == Private::EBackendInput::kModifiers)
        return 0;
    // A key nobody here used goes to the window of ours holding this one, as the display's own
    // key events go up (Escape in an about box's skin closes the box); without one it is the
    // host's (see CWindowRouter::NoteUnusedKey).
    if (const Private::BackendWindow holder = mBackend.GetHoldingWindow(mWindow); holder != 0)
        return holder;
    mBackend.GetRouter().NoteUnusedKey();
    return 0;
}

void CWidgetWindow::OnFocusInput(const Private::SBackendInput& input)
{
    if (mPolicy.rootTakesInput)
        mRoot->SetFocus(input.kind == Private::EBackendInput::kFocusIn);
}

void CWidgetWindow::ForgetLeftClients()
{
    std::erase_if(mClients, [this](const std::unique_ptr<CInputClient>& client) {
        if (client->widget != nullptr)
            return false;
        // Hover and press pointers to the client are dropped before it is freed, or they would
        // dangle.
        if (mHovered == client.get())
            mHovered = nullptr;
        if (mPressed == client.get())
            mPressed = nullptr;
        return true;
    });
}

void CWidgetWindow::ForgetDragSession(CWidget& subtree, Private::CDragSession& session)
{
    subtree.ForgetDragSession(session);
    for (CWidget* child : subtree.mChildren)
        ForgetDragSession(*child, session);
}

// The handler may be null when nothing under the mouse takes drops; the session is still told, so
// it can follow the mouse and end.
void CWidgetWindow::DragTo(const Private::SBackendInput& input)
{
    // A drag has the mouse: the widget under it with drop targets is offered it, in its
    // coordinates.
    Core::C2DPoint origin;
    Private::CDragDropHandler* handler = DropHandlerAt(Core::C2DPoint(input.x, input.y), origin);
    Private::CBackendMouseEvent event(input, Core::C2DPoint(input.x - origin.x, input.y - origin.y), input.buttons);
    if (input.kind == Private::EBackendInput::kMotion)
        mSession->Move(handler, event);
    else
    {
        mSession->Release(handler, event);
        // The release ends here and never reaches the end of OnMouseInput, so the press that began
        // the drag is cleared here.
        mPressed = nullptr;
    }
}

Private::CDragDropHandler* CWidgetWindow::DropHandlerAt(Core::C2DPoint point, Core::C2DPoint& origin)
{
    // Climbs from the widget under the point to the nearest ancestor with a drop handler. With
    // none, the origin is (0, 0) and the event keeps root coordinates.
    CWidget* over = WidgetAt(point);
    while (over != nullptr && over->GetDragDropHandler() == nullptr)
        over = over->mParent;
    origin = over != nullptr ? over->ToRoot(Core::C2DPoint(0, 0)) : Core::C2DPoint(0, 0);
    return over != nullptr ? over->GetDragDropHandler() : nullptr;
}

std::int32_t CWidgetWindow::OnDrag(Private::EBackendDrag kind, std::int32_t x, std::int32_t y, System::IClipboard& data,
                                   std::int32_t offered)
{
    if (kind == Private::EBackendDrag::kLeave || mWindow == 0 || mRoot == nullptr)
    {
        mOtherAppDrag.Cancel();
        return 0;
    }
    mOtherAppDrag.BeginExternal(data, offered);
    Core::C2DPoint origin;
    Private::CDragDropHandler* handler = DropHandlerAt(Core::C2DPoint(x, y), origin);
    // Another application's drag brings no backend input of its own, so a motion is made up for
    // it: left button held while over the window, no buttons for the drop.
    Private::SBackendInput input;
    input.kind = Private::EBackendInput::kMotion;
    input.window = mWindow;
    input.timeMs = mBackend.GetClock().GetNowMs();
    input.x = x;
    input.y = y;
    input.buttons = kind == Private::EBackendDrag::kOver ? std::uint32_t{Private::kBackendButtonLeft} : 0u;
    Private::CBackendMouseEvent event(input, Core::C2DPoint(x - origin.x, y - origin.y), input.buttons);
    return kind == Private::EBackendDrag::kOver ? mOtherAppDrag.Move(handler, event)
                                                : mOtherAppDrag.Release(handler, event);
}

// Cuts every pointer this window holds into the subtree. With notify, the hovered widget and the
// first responder hear of it through their handlers; without it nothing is called on them.
void CWidgetWindow::Forget(CWidget& subtree, bool notify)
{
    if (mTooltipWidget != nullptr && subtree.Contains(mTooltipWidget))
        HideTooltip();
    // A hovered widget that is hidden or taken away is left, or it would stay shown as hovered.
    if (notify && mHovered != nullptr && mHovered->widget != nullptr && subtree.Contains(mHovered->widget))
    {
        // Cleared before the made-up leave at (-1, -1), so that a nested Forget from the handler
        // does not send a second one.
        CInputClient* hovered = mHovered;
        mHovered = nullptr;
        Private::SBackendInput outside;
        outside.window = mWindow;
        outside.x = -1;
        outside.y = -1;
        outside.timeMs = mBackend.GetClock().GetNowMs();
        const std::weak_ptr<char> life = subtree.mLife;
        hovered->Dispatch(outside, true);
        // A subtree deleted by the leave handler was forgotten on its way out.
        if (life.expired())
            return;
    }
    if (mSession != nullptr)
        ForgetDragSession(subtree, *mSession);
    ForgetDragSession(subtree, mOtherAppDrag);
    for (const auto& client : mClients)
        if (client->widget != nullptr && subtree.Contains(client->widget))
        {
            // The client is emptied, not erased, because its Dispatch may be on the stack;
            // ForgetLeftClients removes it later.
            client->widget = nullptr;
            client->mouse.SetTarget(nullptr);
            client->keyboard.SetTarget(nullptr);
        }
    if (mHovered != nullptr && mHovered->widget == nullptr)
        mHovered = nullptr;
    if (mPressed != nullptr && mPressed->widget == nullptr)
        mPressed = nullptr;
    CWidget* responder = mFirstResponder;
    if (responder == nullptr || !subtree.Contains(responder))
        return;
    // As in MakeFirstResponder, the state changes before the handler runs, and the second
    // notification depends on the widget surviving the first.
    mFirstResponder = nullptr;
    responder->mHasFocus = false;
    if (notify)
    {
        const std::weak_ptr<char> life = responder->mLife;
        responder->OnFocusChanged(false);
        if (!life.expired())
            responder->mFocusChangedEvent.Notify();
    }
}

bool CWidgetWindow::Create(Core::C2DPoint position, std::uintptr_t foreignParent)
{
    DestroyNative();
    Private::SBackendWindowParams params;
    const Core::C2DRectangle frame = mRoot != nullptr ? mRoot->GetFrame() : Core::C2DRectangle();
    params.frame = {position.x, position.y, frame.GetWidth(), frame.GetHeight()};
    params.foreignParent = foreignParent;
    mWindow = mBackend.CreateWindow(params);
    mEmbedded = foreignParent != 0;
    mShownCursor = kNoNativeCursor;
    if (mWindow == 0)
        return false;
    // Joined before the window is shown, so that input caused by showing it finds its sink.
    mBackend.GetRouter().Join(mWindow, *this);
    mInvoker.SetRunLoop(Private::CGUIRunLoop::GetCurrent());
    if (mRoot != nullptr)
        GUIUtils::BindWidget(mBackend, mWindow, mRoot);
    mBackend.ShowWindow(mWindow, true);
    // Starts from an empty list and then invalidates the whole root, so the first redraw paints
    // everything.
    mDirty.clear();
    if (mRoot != nullptr)
    {
        mRoot->InvalidateAll();
        mRoot->CheckNativeWindow();
    }
    return true;
}

bool CWidgetWindow::Attach(Private::BackendWindow window)
{
    DestroyNative();
    if (window == 0 || !mBackend.IsWindow(window))
        return false;
    mWindow = window;
    mEmbedded = false;
    mShownCursor = kNoNativeCursor;
    // The window is neither joined to the router nor shown here, and this flag makes DestroyNative
    // leave it standing. Its input has to be handed to OnInput by its owner.
    mOwnsWindow = false;
    mInvoker.SetRunLoop(Private::CGUIRunLoop::GetCurrent());
    if (mRoot != nullptr)
    {
        GUIUtils::BindWidget(mBackend, mWindow, mRoot);
        mRoot->InvalidateAll();
        mRoot->CheckNativeWindow();
    }
    return true;
}

void CWidgetWindow::Destroy()
{
    const bool had = mWindow != 0;
    DestroyNative();
    if (had && mRoot != nullptr)
        mRoot->CheckNativeWindow();
}

void CWidgetWindow::DestroyNative()
{
    // A rest timed in this window shows nothing in the next one.
    mTooltip.Stop();
    HideTooltip();
    // Another application's drag over the window ends with it.
    mOtherAppDrag.Cancel();
    if (mWindow == 0)
        return;
    // Unbound while the handle is still valid; ForgetDestroyedWindows then runs after the
    // destruction, for windows that went with it.
    GUIUtils::BindWidget(mBackend, mWindow, nullptr);
    // A redraw still queued must not run for a window that is gone. The pending flag is reset with
    // it, or no later invalidation would post again.
    mInvoker.DiscardPending();
    mInvoker.SetRunLoop(nullptr);
    mUpdatePending = false;
    if (mOwnsWindow)
    {
        mBackend.GetRouter().Leave(mWindow, *this);
        mBackend.DestroyWindow(mWindow);
        GUIUtils::ForgetDestroyedWindows(mBackend);
    }
    mWindow = 0;
    // Back to the default, on which Create relies: it does not set the flag itself, so an earlier
    // Attach would otherwise keep its window from being destroyed.
    mOwnsWindow = true;
    mDirty.clear();
}

void CWidgetWindow::AddDirty(const Core::C2DRectangle& rectangle)
{
    if (mWindow == 0 || IsEmptyArea(rectangle))
        return;
    Core::C2DRectangle merged = rectangle;
    // Merging may make the grown rectangle meet others: repeat until none does.
    for (bool again = true; again;)
    {
        // With x 0 to 10 and x 20 to 30 listed at equal height, adding 10 to 20 first gives 0 to
        // 20, which then meets the other and gives 0 to 30. The scan restarts after each merge
        // because erase invalidates the iterator.
        again = false;
        for (auto it = mDirty.begin(); it != mDirty.end(); ++it)
            if (ShouldMerge(*it, merged))
            {
                merged = Bounding(*it, merged);
                mDirty.erase(it);
                again = true;
                break;
            }
    }
    // Past the bound, the rectangle joins the one it wastes least with.
    if (mDirty.size() >= kMaxDirtyRectangles)
    {
        auto nearest = std::min_element(mDirty.begin(), mDirty.end(), [&merged](const auto& a, const auto& b) {
            return Waste(a, merged) < Waste(b, merged);
        });
        const Core::C2DRectangle joined = Bounding(*nearest, merged);
        mDirty.erase(nearest);
        // Adds the grown rectangle afresh, as it may now meet others. One entry was just erased,
        // so the list is below the bound and the recursion ends.
        AddDirty(joined);
        return;
    }
    mDirty.push_back(merged);
    // One posted update covers all invalidations until it runs. The flag takes Post's answer, so
    // after a failed post the next invalidation tries again.
    if ((mDeferredUpdate || !mBackend.HasDisplayCycle()) && !mUpdatePending)
        mUpdatePending = mInvoker.Post(&mUpdateCommand, false);
}

bool CWidgetWindow::SetDeferredUpdate(bool deferred)
{
    const bool previous = mDeferredUpdate;
    mDeferredUpdate = deferred;
    // Areas already waiting are posted at once when the setting is turned on; turning it off does
    // not withdraw an update already posted.
    if (deferred && !mDirty.empty() && !mUpdatePending)
        mUpdatePending = mInvoker.Post(&mUpdateCommand, false);
    return previous;
}

void CWidgetWindow::OnDeferredUpdate()
{
    // Cleared before drawing, so that an invalidation made while painting can post the next
    // update.
    mUpdatePending = false;
    Redraw();
}

void CWidgetWindow::OnTooltipTimer()
{
    ShowTooltipAt(mTooltip.GetPoint());
}

bool CWidgetWindow::ShowTooltipAt(Core::C2DPoint point)
{
    HideTooltip();
    if (mWindow == 0 || mRoot == nullptr)
        return false;
    // The widget under the point or the nearest of its ancestors that has a tooltip there.
    std::string text;
    CWidget* owner = WidgetAt(point);
    for (; owner != nullptr; owner = owner->mParent)
    {
        const Core::C2DPoint origin = owner->ToRoot(Core::C2DPoint(0, 0));
        if (owner->GetTooltipText(Core::C2DPoint(point.x - origin.x, point.y - origin.y), text))
            break;
    }
    // A widget that answers yes with an empty text ends the search, and no tooltip shows, even if
    // an ancestor has one.
    if (owner == nullptr || text.empty())
        return false;
    if (!mTooltip.Show(mWindow, point, text))
        return false;
    // Recorded only once the popup is up: FollowTooltip uses mTooltipWidget whenever the popup has
    // a window, so the two must change together.
    mTooltipWidget = owner;
    return true;
}

void CWidgetWindow::HideTooltip()
{
    mTooltip.Hide();
    mTooltipWidget = nullptr;
}

bool CWidgetWindow::Redraw()
{
    // Checked before the list is taken, so without a back buffer the dirty areas stay for a later
    // redraw.
    if (mWindow == 0 || mRoot == nullptr || mDirty.empty() || mBackend.GetBackBuffer(mWindow) == nullptr)
        return false;
    // Taken out before painting, so that what is invalidated while drawing gathers for the next
    // redraw. The clear makes the moved-from vector certainly empty.
    const std::vector<Core::C2DRectangle> dirty = std::move(mDirty);
    mDirty.clear();
    CWidget* root = mRoot;
    return Private::PaintDirty(mBackend, mWindow, dirty,
                               [root](Graphics::IDrawSurface& surface) { root->DrawTree(surface); });
}

} // namespace Velmor::GUI
