/*
 * Hosts a tree of light widgets inside one ordinary widget, either in a window it creates itself
 * or in a widget window made elsewhere. The mouse router picks the capturing light widget or
 * searches the tree at the pointer, then forwards most events in that widget's coordinates; keys
 * go to the light widget that the input manager holds as focus. Focus, capture and hovered widget
 * are raw pointers shared by the routers and the manager. Handlers may delete widgets, so
 * ForgetWidget clears these pointers and the routers check again after a handler returns. Size and
 * enabled state are mirrored in both directions between the adapter and the root.
 */
#include "Velmor/GUI/CLightWidgetAdapter.h"

#include "Velmor/GUI/CCursor.h"

#include "Velmor/GUI/Private/BackendEvents.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/GUI/Private/CTranslatedMouseEvent.h"
#include "Velmor/GUI/Private/LightWidgetSearch.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <algorithm>
#include <memory>

namespace Velmor::GUI
{

namespace
{

/** Sends one handler to a light widget with the event in the widget's coordinates. */
template <class Handler>
void SendTo(CLightWidget& widget, IMouseEvent& event, Handler handler)
{
    Private::CTranslatedMouseEvent translated(event);
    const Core::C2DPoint origin = widget.GetAbsolutePosition();
    translated.offset = Core::C2DVector(-origin.x, -origin.y);
    (widget.GetMouseTarget().*handler)(translated);
}

// Takes the widget's absolute origin off the event position: with the origin at (30, 10), an event
// at (35, 12) becomes (5, 2). While a widget has the capture the result can be negative or beyond
// its size, which is what the HitTest calls in the router look for.
Core::C2DPoint InWidget(CLightWidget& widget, IMouseEvent& event)
{
    const Core::C2DPoint origin = widget.GetAbsolutePosition();
    const Core::C2DPoint position = event.GetPosition();
    return Core::C2DPoint(position.x - origin.x, position.y - origin.y);
}

} // namespace

CLightWidgetAdapter::CLightWidgetAdapter(const CGUIContext& context, CLightWidget* root, bool owned)
    : CWidgetEventsTarget(CWidget::GetNativeEventsHandler()), mContext(context), mBackend(context.GetBackend()),
      mRoot(root, owned)
{
    mDragHandler.GetSources().Add(mDragSource);
    mDragHandler.GetTargets().Add(mDropTarget);
    SetOffscreenMode(2);
    if (mRoot.Get() != nullptr)
    {
        mRoot->SetHost(this, &mManager);
        mRoot->GetEnabledChangedEventProvider()->AddListener(mEnableCommand);
        mRoot->GetGraphics().GetSizeChangedEvent().AddListener(mSizeCommand);
        // The adapter starts with the root's size and enabled state. From here on the two
        // listeners report changes of the root, while OnSize and OnEnable pass the adapter's own
        // changes down to it.
        SetSize(mRoot->GetSize());
        SetEnabled(mRoot->IsEnabled());
    }
    SetCanTakeFocus(true);
}

// Uses mRoot without a null check, so it may run only while a root is held; the destructor purges
// the listener before it resets mRoot.
void CLightWidgetAdapter::OnRootSizeChanged()
{
    const Core::C2DSize size = mRoot->GetSize();
    SetSize(size);
    const Private::BackendWindow window = GetWindow();
    if (window == 0)
        return;
    // The window follows the root; the new size was invalidated whole.
    Private::SBackendRect frame = mBackend.GetWindowFrame(window);
    if (frame.width == size.width && frame.height == size.height)
        return;
    // Only the size is replaced. The position read from the backend goes back unchanged, so the
    // window does not move when the root is resized.
    frame.width = size.width;
    frame.height = size.height;
    mBackend.SetWindowFrame(window, frame);
}

void CLightWidgetAdapter::OnRootEnabledChanged()
{
    SetEnabled(mRoot->IsEnabled());
}

void CLightWidgetAdapter::OnSize(ISizeEvent& event)
{
    if (CLightWidget* root = mRoot.Get())
        root->SetSize(event.GetSize());
    CWidgetEventsTarget::OnSize(event);
}

void CLightWidgetAdapter::OnEnable(IEnableEvent& event)
{
    if (CLightWidget* root = mRoot.Get())
        root->SetEnabled(event.IsEnabled());
    CWidgetEventsTarget::OnEnable(event);
}

void CLightWidgetAdapter::OnDestroy(IEvent& event)
{
    // Must come before the base class handles the destruction, so that the focused light widget
    // still gets its OnFocusLost and no hovered pointer stays behind.
    DropFocusAndHover();
    CWidgetEventsTarget::OnDestroy(event);
}

CLightWidgetAdapter::~CLightWidgetAdapter()
{
    // The session refers to the drag handler and source, which are members of this object, so it
    // has to drop them before they are destroyed.
    if (mSession != nullptr)
        mSession->Forget(&mDragHandler, &mDragSource);
    // The widget window's session, too: by the time its own teardown runs this part is gone.
    if (CWidgetWindow* window = GetWidgetWindow(); window != nullptr && window->GetDragSession() != nullptr)
        window->GetDragSession()->Forget(&mDragHandler, &mDragSource);
    // A root that is not owned may outlive this adapter. The commands and mManager are members, so
    // the root must lose its listeners and its host pointers before mRoot is reset.
    if (CLightWidget* root = mRoot.Get())
    {
        root->GetEnabledChangedEventProvider()->PurgeListener(&mEnableCommand);
        root->GetGraphics().GetSizeChangedEvent().PurgeListener(&mSizeCommand);
        root->SetHost(nullptr, nullptr);
    }
    mRoot.Reset();
    DestroyWindow();
}

bool CLightWidgetAdapter::Create(Core::C2DPoint position, std::uintptr_t foreignParent)
{
    // Made again, the window stays the one the backend's router knows.
    DestroyWindow(true);
    // The base class version is named on purpose: this class's own Destroy would call
    // DestroyWindow() without the flag and discard the CWidgetWindow that was just kept.
    CWidget::Destroy();
    if (mOwnWindow == nullptr)
    {
        // The window routes everything to this host, which routes within its tree.
        mOwnWindow = std::make_unique<CWidgetWindow>(mContext, *this);
        mOwnWindow->SetContentPolicy({.rootTakesInput = true, .rootKeepsSize = true});
    }
    // SetDragSession passes a session on only when mOwnWindow exists, so one that was set earlier
    // reaches the window here.
    mOwnWindow->SetDragSession(mSession);
    if (mOwnWindow->Create(position, foreignParent))
    {
        // What the tree posts and times (a skin's model refresh) runs where the window's input does.
        BindRunLoop(Private::CGUIRunLoop::GetCurrent());
        return true;
    }
    mOwnWindow.reset();
    return false;
}

void CLightWidgetAdapter::Destroy()
{
    DestroyWindow();
    CWidget::Destroy();
}

// With keepWidgetWindow set, just the backend window goes, while the CWidgetWindow object and the
// run loop binding stay for the next Create. Otherwise both are given up. Does nothing when there
// is no own window.
void CLightWidgetAdapter::DestroyWindow(bool keepWidgetWindow)
{
    if (mOwnWindow == nullptr)
        return;
    if (mOwnWindow->GetWindow() != 0)
    {
        // Done while the backend window still exists: UpdateKeyboardGrab returns early without
        // one, so a keyboard taken from an embedding host would not be handed back. Going through
        // SetFocus also lets the former focus hear OnFocusLost.
        mManager.SetFocus(nullptr);
        mHovered = nullptr;
        mManager.mCapture = nullptr;
    }
    if (keepWidgetWindow)
        mOwnWindow->Destroy();
    else
    {
        mOwnWindow.reset();
        BindRunLoop(nullptr);
    }
}

bool CLightWidgetAdapter::IsVisible() const
{
    const Private::BackendWindow window = GetWindow();
    // Without a backend window of its own, the adapter is visible only if it sits in some widget
    // window and its own visible state says so. With one, the backend decides.
    if (window == 0)
        return GetWidgetWindow() != nullptr && CWidget::IsVisible();
    return mBackend.IsWindowShown(window);
}

void CLightWidgetAdapter::Invalidate(const Core::C2DRectangle& rectangle)
{
    // The tree's requests as they come: the own window's area is the root's.
    if (GetWindow() != 0)
        mOwnWindow->AddDirty(rectangle);
    else
        CWidget::Invalidate(rectangle);
}

// Returns the smallest rectangle around all dirty ones. For (0, 0) sized 10 x 10 and (20, 5) sized
// 10 x 10, the edges become 0, 0, 30 and 15, so the result is (0, 0) sized 30 x 15 and also covers
// clean area between them. It is empty when nothing is dirty or there is no own window.
Core::C2DRectangle CLightWidgetAdapter::GetDirtyRectangle() const
{
    if (mOwnWindow == nullptr || mOwnWindow->GetDirtyRectangles().empty())
        return Core::C2DRectangle();
    const std::vector<Core::C2DRectangle>& dirty = mOwnWindow->GetDirtyRectangles();
    int left = dirty.front().GetX(), top = dirty.front().GetY();
    int right = left + dirty.front().GetWidth(), bottom = top + dirty.front().GetHeight();
    for (const Core::C2DRectangle& r : dirty)
    {
        left = std::min(left, r.GetX());
        top = std::min(top, r.GetY());
        right = std::max(right, r.GetX() + r.GetWidth());
        bottom = std::max(bottom, r.GetY() + r.GetHeight());
    }
    return Core::C2DRectangle(left, top, right - left, bottom - top);
}

void CLightWidgetAdapter::OnDraw(Graphics::IDrawSurface& surface)
{
    if (CLightWidget* root = mRoot.Get())
        root->DrawRecursive(surface);
}

bool CLightWidgetAdapter::Redraw()
{
    return mOwnWindow != nullptr && mRoot.Get() != nullptr && mOwnWindow->Redraw();
}

void CLightWidgetAdapter::OnInput(const Private::SBackendInput& input)
{
    if (mOwnWindow != nullptr)
        mOwnWindow->OnInput(input);
}

void CLightWidgetAdapter::CoveredByOtherView(const Private::SBackendInput& input)
{
    // Cleared before the call because handlers may change the tree, and again after it because
    // AcceptsMouseAt may have stored a new hit meanwhile.
    mLastHit.valid = false;
    // The window's call may end in the deletion of this adapter. The weak pointer tells whether
    // members may still be touched afterwards.
    const std::weak_ptr<char> self = GetLife();
    if (CWidgetWindow* window = GetWidgetWindow())
        window->CoveredByOtherView(*this, input);
    if (!self.expired())
        mLastHit.valid = false;
}

bool CLightWidgetAdapter::ShowTooltipAt(Core::C2DPoint point)
{
    return mOwnWindow != nullptr && mOwnWindow->ShowTooltipAt(point);
}

void CLightWidgetAdapter::HideTooltip()
{
    if (mOwnWindow != nullptr)
        mOwnWindow->HideTooltip();
}

Private::BackendWindow CLightWidgetAdapter::GetTooltipWindow() const
{
    return mOwnWindow != nullptr ? mOwnWindow->GetTooltipWindow() : 0;
}

void CLightWidgetAdapter::SetDragSession(Private::CDragSession* session)
{
    // The former session must not keep pointers to this handler and source once another one has
    // taken over; setting the same session again leaves its state alone.
    if (mSession != nullptr && mSession != session)
        mSession->Forget(&mDragHandler, &mDragSource);
    // Null selects the adapter's own session, so mSession is not null after this call.
    mSession = session != nullptr ? session : &mOwnSession;
    if (mOwnWindow != nullptr)
        mOwnWindow->SetDragSession(mSession);
}

void CLightWidgetAdapter::SetFocus(bool focus)
{
    if (focus == mHasFocus)
        return;
    // In a widget window, its own or another, the keyboard focus is the window's first
    // responder: OnFocusChanged follows from it.
    if (GetWidgetWindow() != nullptr)
    {
        if (focus)
            Focus();
        else
            CWidget::SetFocus(false);
        return;
    }
    // Outside a widget window there is no first responder to follow, so the change is applied
    // directly.
    ApplyFocus(focus);
}

void CLightWidgetAdapter::ApplyFocus(bool focus)
{
    if (focus == mHasFocus)
        return;
    // Stored before any handler runs, so a nested SetFocus or ApplyFocus with the same value
    // returns at once instead of recursing.
    mHasFocus = focus;
    Private::CDummyEvent event;
    if (focus)
    {
        // On gain the keyboard is taken first and the light widget told second. On loss the order
        // is reversed: the router clears the light focus, then the grab is released.
        UpdateKeyboardGrab();
        mKeyboardRouter.OnFocusGained(event);
    }
    else
    {
        mKeyboardRouter.OnFocusLost(event);
        UpdateKeyboardGrab();
    }
}

void CLightWidgetAdapter::UpdateKeyboardGrab()
{
    const Private::BackendWindow window = GetWindow();
    if (window == 0)
        return;
    // Inside a host's window the keyboard stays the host's (Space still runs its transport after
    // a knob was clicked) unless a text field wants what is typed; the host hands over the keys
    // it does not use itself.
    const bool embedded = mOwnWindow->IsEmbedded();
    const CLightWidget* focus = mManager.mFocus;
    if (mHasFocus && (!embedded || (focus != nullptr && focus->TakesTyping())))
    {
        mBackend.FocusWindow(window);
        // Only a keyboard taken from an embedding host is recorded, so only that is given back. In
        // an embedded window, focusing a text field sets this to true; moving on to a knob, whose
        // TakesTyping is false, leads to the branch below and releases it. In a standalone window
        // it stays false and nothing is released.
        mTookKeyboard = embedded;
    }
    else if (mTookKeyboard)
    {
        mTookKeyboard = false;
        mBackend.ReleaseFocus(window);
    }
}

bool CLightWidgetAdapter::AcceptsMouseAt(Core::C2DPoint point)
{
    CLightWidget* widget = FindLightWidgetAt(point, ESearch::kWidget);
    // The window asks this just before it routes the same point: the router takes the answer
    // instead of scanning the tree again. In a window made elsewhere others ask too, between
    // handlers.
    if (mOwnWindow != nullptr)
        mLastHit = {widget, point, mOwnWindow->GetInputSerial(), true};
    return widget != nullptr;
}

const ICursor* CLightWidgetAdapter::GetCursor() const
{
    const ICursor* own = CWidget::GetCursor();
    // The hovered widget's cursor wins if it has a native handle, or if the adapter has no cursor
    // itself. With an own cursor set and a hovered one whose handle is 0, the own cursor is
    // returned.
    if (mHovered != nullptr)
        if (const ICursor* cursor = mHovered->GetCursor();
            cursor != nullptr && (own == nullptr || cursor->GetNativeHandle() != 0))
            return cursor;
    return own;
}

CLightWidget* CLightWidgetAdapter::FindLightWidgetAt(Core::C2DPoint point, ESearch search)
{
    // The stored hit serves a single lookup, and only for the same point, the same input serial
    // and a kWidget search. After AcceptsMouseAt at (40, 12) during input 7, the next lookup there
    // returns the stored answer, even if it is null; a second one, or one during input 8, searches
    // the tree again.
    const SLastHit last = mLastHit;
    mLastHit.valid = false;
    if (last.valid && search == ESearch::kWidget && last.point == point && mOwnWindow != nullptr &&
        last.input == mOwnWindow->GetInputSerial())
        return last.widget;
    CLightWidget* root = mRoot.Get();
    if (root == nullptr || !root->IsVisible())
        return nullptr;
    // Moves the point from the adapter's coordinates into the root's before the search starts.
    const Core::C2DPoint position = root->GetPosition();
    return FindIn(*root, Core::C2DPoint(point.x - position.x, point.y - position.y), search);
}

CLightWidget* CLightWidgetAdapter::FindIn(CLightWidget& widget, Core::C2DPoint point, ESearch search)
{
    return Private::FindLightWidgetUnder(widget, point, [search](CLightWidget& w, Core::C2DPoint p) {
        // Disabled widgets and those that are not mouse sensitive do not match. A kFocusable
        // search also asks for AcceptsFocus, so at the same point it can find a different widget
        // than kWidget does.
        return w.IsEnabled() && w.IsMouseSensitive() && w.HitTest(p) && (search != ESearch::kFocusable || w.AcceptsFocus());
    });
}

void CLightWidgetAdapter::ClearContent()
{
    // Runs before the children are removed, while the focused widget can still be told that it
    // lost the focus.
    DropFocusAndHover();
    if (CLightWidget* root = mRoot.Get())
        root->RemoveAllChildren();
}

void CLightWidgetAdapter::DropFocusAndHover()
{
    CLightWidget* former = mManager.mFocus;
    // Cleared before the handler and before SetFocus(false). That call can come back through the
    // keyboard router to CInputManager::SetFocus(nullptr), which then finds no previous focus and
    // sends no second OnFocusLost.
    mManager.mFocus = nullptr;
    if (former != nullptr)
    {
        Private::CDummyEvent event;
        former->GetKeyboardTarget().OnFocusLost(event);
    }
    if (mHasFocus)
        SetFocus(false);
    mHovered = nullptr;
}

int CLightWidgetAdapter::GetDropTypeCount(const char* type) const
{
    for (const auto& entry : mDropTypes)
        if (entry.first == type)
            return entry.second;
    return 0;
}

// Counts registrations per type. Adding a type twice and removing it once leaves a count of 1; the
// second removal reaches 0 and erases the entry. Removing a type that is not registered, or
// passing null, changes nothing.
void CLightWidgetAdapter::RegisterDropType(const char* type, bool add)
{
    if (type == nullptr)
        return;
    auto found = std::find_if(mDropTypes.begin(), mDropTypes.end(), [type](const auto& entry) { return entry.first == type; });
    if (add)
    {
        if (found == mDropTypes.end())
            mDropTypes.emplace_back(type, 1);
        else
            ++found->second;
    }
    else if (found != mDropTypes.end() && --found->second == 0)
        mDropTypes.erase(found);
}

// ---- input manager

ILightWidget* CLightWidgetAdapter::CInputManager::SetFocus(ILightWidget* focus)
{
    // Only widgets of the tree's own kind can be in the tree.
    auto* widget = dynamic_cast<CLightWidget*>(focus);
    CLightWidget* previous = mFocus;
    // Converted while it lives: the handlers below may delete it.
    ILightWidget* answer = previous;
    // Stored before any handler is called, so a handler that sets another focus, or deletes this
    // widget, changes mFocus and the comparison below notices it.
    mFocus = widget;
    if (previous != widget && previous != nullptr)
    {
        Private::CDummyEvent event;
        previous->GetKeyboardTarget().OnFocusLost(event);
        // A handler deleted the new focus (which was forgotten then) or chose another.
        if (mFocus != widget)
            return answer;
    }
    // Just one of the two branches announces the gain. If the view has no focus yet,
    // mHost.SetFocus(true) leads through ApplyFocus to the keyboard router, which notifies mFocus.
    // If the view already has it, as when moving from one knob to another, the second branch
    // notifies the widget itself.
    if (mHost.HasFocus() != (widget != nullptr))
        // The view takes the keyboard, or gives it up when no light widget has the focus any more.
        mHost.SetFocus(widget != nullptr);
    else if (widget != nullptr && widget != previous)
    {
        // From a text field to a knob, or the other way.
        mHost.UpdateKeyboardGrab();
        Private::CDummyEvent event;
        widget->GetKeyboardTarget().OnFocusGained(event);
    }
    return answer;
}

ILightWidget* CLightWidgetAdapter::CInputManager::SetCapture(ILightWidget* capture)
{
    CLightWidget* previous = mCapture;
    // Null, or a widget of another kind, ends the capture, as dynamic_cast gives null for both.
    mCapture = dynamic_cast<CLightWidget*>(capture);
    return previous;
}

// Removes every pointer this host holds to the widget. No OnFocusLost or OnMouseLeave is sent, and
// the view keeps its own focus, so it can have the keyboard while no light widget is focused.
void CLightWidgetAdapter::CInputManager::ForgetWidget(ILightWidget* forgotten)
{
    auto* widget = dynamic_cast<CLightWidget*>(forgotten);
    if (widget == nullptr)
        return;
    mHost.mLastHit.valid = false;
    mHost.mDropTarget.Forget(widget);
    mHost.mDragSource.Forget(nullptr, widget);
    // Tells the watches held by router methods, so that one still waiting for its handler to
    // return can see that the widget is gone.
    for (CWidgetWatch* watch : mHost.mWatches)
        watch->Forget(widget);
    if (mFocus == widget)
        mFocus = nullptr;
    if (mCapture == widget)
        mCapture = nullptr;
    if (mHost.mHovered == widget)
        mHost.mHovered = nullptr;
}

// ---- mouse router

void CLightWidgetAdapter::CMouseRouter::Press(IMouseEvent& event, bool right)
{
    mButtonsHeld = true;
    CLightWidget* widget = mHost.FindLightWidgetAt(event.GetPosition(), ESearch::kWidget);
    // Captured before the handler runs. If the handler deletes the widget, ForgetWidget clears the
    // capture, and the comparison afterwards fails before the dead pointer is used.
    mHost.mManager.SetCapture(widget);
    if (widget == nullptr)
        return;
    SendTo(*widget, event, right ? &IMouseTarget::OnRightButtonDown : &IMouseTarget::OnLeftButtonDown);
    // The handler may have removed the widget: ask the tree again.
    if (mHost.mManager.mCapture != widget || widget->AcceptsFocus())
        return;
    // Reached when the pressed widget does not accept the focus itself; a focusable widget at the
    // same point, if there is one, gets it instead.
    if (CLightWidget* focusable = mHost.FindLightWidgetAt(event.GetPosition(), ESearch::kFocusable))
        focusable->SetFocus(true);
}

void CLightWidgetAdapter::CMouseRouter::Release(IMouseEvent& event, bool right)
{
    mButtonsHeld = event.IsAnyButtonDown();
    CLightWidget* capture = mHost.mManager.mCapture;
    CLightWidget* widget = capture != nullptr ? capture : mHost.FindLightWidgetAt(event.GetPosition(), ESearch::kWidget);
    if (widget != nullptr)
    {
        SendTo(*widget, event, right ? &IMouseTarget::OnRightButtonUp : &IMouseTarget::OnLeftButtonUp);
        // A click needs a capture that was set by a press and is still in place after the
        // button-up handler. A handler that ends the capture, or deletes the widget, thereby
        // suppresses the click.
        if (widget == capture && mHost.mManager.mCapture == capture)
            SendTo(*widget, event, right ? &IMouseTarget::OnRightClick : &IMouseTarget::OnLeftClick);
    }
    // With both buttons down, releasing the right one keeps the capture for the left; the last
    // release ends it.
    if (!event.IsAnyButtonDown())
        mHost.mManager.SetCapture(nullptr);
}

void CLightWidgetAdapter::CMouseRouter::OnLeftDoubleClick(IMouseEvent& event)
{
    if (CLightWidget* widget = mHost.FindLightWidgetAt(event.GetPosition(), ESearch::kWidget))
        SendTo(*widget, event, &IMouseTarget::OnLeftDoubleClick);
}

void CLightWidgetAdapter::CMouseRouter::OnRightDoubleClick(IMouseEvent& event)
{
    CLightWidget* widget = mHost.mManager.mCapture;
    if (widget == nullptr)
        widget = mHost.FindLightWidgetAt(event.GetPosition(), ESearch::kWidget);
    if (widget != nullptr)
        SendTo(*widget, event, &IMouseTarget::OnRightDoubleClick);
}

void CLightWidgetAdapter::CMouseRouter::OnMouseEnter(IMouseEvent& event)
{
    mHost.mHovered = nullptr;
    CLightWidget* widget = mHost.FindLightWidgetAt(event.GetPosition(), ESearch::kWidget);
    if (widget == nullptr)
        return;
    // mHovered does not hold the widget yet, so the watch is what reveals a deletion in the enter
    // handler. The pointer is stored only after that check.
    const CWidgetWatch watch(mHost, widget);
    SendTo(*widget, event, &IMouseTarget::OnMouseEnter);
    if (!watch.IsAlive())
        return;
    mHost.mHovered = widget;
    // Entering moves the focus only to a focusable widget marked as auto focus; others wait for a
    // press.
    if (!widget->AcceptsFocus())
        if (CLightWidget* focusable = mHost.FindLightWidgetAt(event.GetPosition(), ESearch::kFocusable))
            if (focusable->IsAutoFocus())
                focusable->SetFocus(true);
}

void CLightWidgetAdapter::CMouseRouter::OnMouseHover(IMouseEvent& event)
{
    CLightWidget* capture = mHost.mManager.mCapture;
    CLightWidget* widget = capture != nullptr ? capture : mHost.FindLightWidgetAt(event.GetPosition(), ESearch::kWidget);
    // With a capture no lookup has used up the stored hit, and the handlers below may change the
    // tree, so it is dropped here.
    mHost.mLastHit.valid = false;
    const CWidgetWatch watch(mHost, widget);
    // A capturing widget is told when the pointer moves off it but goes on receiving hover events.
    // If its HitTest fails at x = 120, it gets OnMouseLeave here and OnMouseHover further down,
    // with mHovered left null. Back at x = 90, where HitTest succeeds, it becomes hovered again
    // and gets OnMouseEnter.
    if (widget != nullptr && widget == capture && widget->IsMouseOver() && !widget->HitTest(InWidget(*widget, event)))
    {
        SendTo(*widget, event, &IMouseTarget::OnMouseLeave);
        mHost.mHovered = nullptr;
        if (!watch.IsAlive())
            return;
    }
    if (mHost.mHovered != nullptr && mHost.mHovered != widget)
    {
        CLightWidget* left = mHost.mHovered;
        mHost.mHovered = nullptr;
        Private::CDummyEvent leave;
        left->GetMouseTarget().OnMouseLeave(leave);
        if (widget != nullptr && !watch.IsAlive())
            return;
        // The leave handler may have set or ended the capture, so the earlier copy cannot be
        // relied on for the test below.
        capture = mHost.mManager.mCapture;
    }
    else if (widget != nullptr && widget == mHost.mHovered)
    {
        SendTo(*widget, event, &IMouseTarget::OnMouseHover);
        return;
    }
    if (widget == nullptr)
    {
        mHost.mHovered = nullptr;
        return;
    }
    if (widget == capture && !widget->HitTest(InWidget(*widget, event)))
    {
        SendTo(*widget, event, &IMouseTarget::OnMouseHover);
        return;
    }
    // Set before the handler this time, so if OnMouseEnter deletes the widget, ForgetWidget clears
    // the pointer and nothing needs checking afterwards.
    mHost.mHovered = widget;
    SendTo(*widget, event, &IMouseTarget::OnMouseEnter);
}

void CLightWidgetAdapter::CMouseRouter::OnMouseTrack(IMouseEvent& event)
{
    if (CLightWidget* widget = mHost.FindLightWidgetAt(event.GetPosition(), ESearch::kWidget))
        SendTo(*widget, event, &IMouseTarget::OnMouseTrack);
}

void CLightWidgetAdapter::CMouseRouter::OnMouseLeave(IEvent& event)
{
    mHost.mLastHit.valid = false; // the handlers below may change the tree
    // The window of its own saw every press; in another only those on this host count.
    if (mHost.mOwnWindow != nullptr ? !mHost.IsMouseDown() : !mButtonsHeld)
        mHost.mManager.SetCapture(nullptr);
    if (CLightWidget* hovered = mHost.mHovered)
    {
        // Cleared before the call, so the handler does not find the widget it is leaving still
        // marked as hovered.
        mHost.mHovered = nullptr;
        hovered->GetMouseTarget().OnMouseLeave(event);
    }
}

// Only a capturing widget receives moves; without one the result is false. The capture is compared
// again after the enter and move handlers, because once it has changed the local pointer may refer
// to a deleted widget.
bool CLightWidgetAdapter::CMouseRouter::OnMouseMove(IMouseEvent& event)
{
    CLightWidget* capture = mHost.mManager.mCapture;
    if (capture == nullptr)
        return false;
    if (mHost.mHovered == nullptr && capture->HitTest(InWidget(*capture, event)))
    {
        mHost.mHovered = capture;
        SendTo(*capture, event, &IMouseTarget::OnMouseEnter);
        if (mHost.mManager.mCapture != capture)
            return false;
    }
    // Translated here rather than through SendTo, which does not return the handler's result.
    Private::CTranslatedMouseEvent translated(event);
    const Core::C2DPoint origin = capture->GetAbsolutePosition();
    translated.offset = Core::C2DVector(-origin.x, -origin.y);
    const bool handled = capture->GetMouseTarget().OnMouseMove(translated);
    if (mHost.mManager.mCapture != capture)
        return handled;
    // The move handler may have moved or resized the widget, so the hit test uses its current
    // origin instead of the one read above.
    if (mHost.mHovered != nullptr && capture->IsMouseOver() && !capture->HitTest(InWidget(*capture, event)))
    {
        Private::CDummyEvent leave;
        capture->GetMouseTarget().OnMouseLeave(leave);
        mHost.mHovered = nullptr;
    }
    return handled;
}

// The wheel goes to the focused light widget, not the one under the pointer, and the event keeps
// the coordinates it came with.
void CLightWidgetAdapter::CMouseRouter::OnMouseWheel(IMouseWheelEvent& event)
{
    if (CLightWidget* focus = mHost.mManager.mFocus)
        focus->GetMouseTarget().OnMouseWheel(event);
}

// ---- keyboard router

void CLightWidgetAdapter::CKeyboardRouter::OnKeyDown(IKeyEvent& event)
{
    if (CLightWidget* focus = mHost.mManager.mFocus)
        focus->GetKeyboardTarget().OnKeyDown(event);
}

void CLightWidgetAdapter::CKeyboardRouter::OnKeyUp(IKeyEvent& event)
{
    if (CLightWidget* focus = mHost.mManager.mFocus)
        focus->GetKeyboardTarget().OnKeyUp(event);
}

void CLightWidgetAdapter::CKeyboardRouter::OnCharacter(IKeyEvent& event)
{
    if (CLightWidget* focus = mHost.mManager.mFocus)
        focus->GetKeyboardTarget().OnCharacter(event);
}

bool CLightWidgetAdapter::CKeyboardRouter::HandlesKey(IKeyEvent& event)
{
    CLightWidget* focus = mHost.mManager.mFocus;
    // Without a focused light widget no key is claimed.
    return focus != nullptr && focus->GetKeyboardTarget().HandlesKey(event);
}

// Last step of a focus gain that starts in CInputManager::SetFocus: mFocus is already stored
// there, so the newly chosen widget is the one notified.
void CLightWidgetAdapter::CKeyboardRouter::OnFocusGained(IEvent& event)
{
    if (CLightWidget* focus = mHost.mManager.mFocus)
        focus->GetKeyboardTarget().OnFocusGained(event);
}

void CLightWidgetAdapter::CKeyboardRouter::OnFocusLost(IEvent&)
{
    // Relies on ApplyFocus having set mHasFocus to false already. The manager then finds view and
    // light focus in agreement and does not call the host's SetFocus again. The capture ends too,
    // so a drag does not outlast the keyboard focus.
    mHost.mManager.SetFocus(nullptr);
    mHost.mManager.SetCapture(nullptr);
}

} // namespace Velmor::GUI
