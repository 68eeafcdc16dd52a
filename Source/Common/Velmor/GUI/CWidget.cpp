/*
 * Keeps a tree of widgets drawn into one native window: frames are relative to the parent, the
 * window is reached through the root, and mChildren runs from back to front. Creating a widget in
 * a parent ends in FinishCreate, which binds the run loop and tells the handlers; Destroy undoes
 * this without deleting the object. Invalidate carries changed areas up to the window, while
 * DrawTree and FindWidgetAt go down the tree. Handlers may delete widgets, so methods that go on
 * after calling them hold a weak pointer to mLife and stop once it has expired.
 */
#include "Velmor/GUI/CWidget.h"

#include "Velmor/GUI/CLightWidget.h"
#include "Velmor/GUI/CWidgetAdapter.h"
#include "Velmor/GUI/CWindow.h"
#include "Velmor/GUI/Private/BackendEvents.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/GUI/Private/NativeGeometry.h"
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
#include <memory>

namespace Velmor::GUI
{

namespace
{

bool IsEmptyRectangle(const Core::C2DRectangle& rectangle)
{
    return rectangle.GetWidth() <= 0 || rectangle.GetHeight() <= 0;
}

} // namespace

CWidget::CWidget() = default;

CWidget::~CWidget()
{
    // What was posted to the widget still runs once, at its end.
    mInvoker.RunPendingNow();
    if (mCreated)
    {
        // Cleared before the event, so a Destroy called by a listener returns at once.
        mCreated = false;
        mDestroyedEvent.Notify();
    }
    if (mContentOf != nullptr)
        mContentOf->ForgetContent(*this);
    // A copy is walked, since a source may take itself off the list when told.
    for (ITooltipSource* tooltip : std::vector<ITooltipSource*>(mTooltips))
        tooltip->OnTooltipWidgetGone();
    if (CWidgetWindow* window = GetWidgetWindow())
        window->Forget(*this, false);
    if (mWindow != nullptr)
    {
        if (mWindow->mWindow != 0)
            GUIUtils::BindWidget(mWindow->mBackend, mWindow->mWindow, nullptr);
        mWindow->mRoot = nullptr;
    }
    if (mParent != nullptr)
    {
        // Needs the parent link still in place, because Invalidate climbs through mParent to reach
        // the window.
        InvalidateAll();
        std::erase(mParent->mChildren, this);
    }
    // Children outlive their parent here: they must not keep a link to it.
    for (CWidget* child : mChildren)
        child->mParent = nullptr;
}

bool CWidget::Create(ILightWidget& parent)
{
    auto* light = dynamic_cast<CLightWidget*>(&parent);
    return light != nullptr && CreateInLightWidget(*light);
}

bool CWidget::Create(IWidget& parent)
{
    auto* widget = dynamic_cast<CWidget*>(&parent);
    return widget != nullptr && CreateInWidget(*widget);
}

bool CWidget::Create(IWindow& parent)
{
    auto* window = dynamic_cast<CWindow*>(&parent);
    return window != nullptr && CreateAsWindowContent(*window);
}

bool CWidget::OnCreate()
{
    Private::CWindowCreateEvent event(mFrame);
    return GetNativeEventsHandler().OnCreate(event);
}

void CWidget::OnDestroy()
{
    Private::CDummyEvent event;
    GetNativeEventsHandler().OnDestroy(event);
}

void CWidget::SetParent(IWidget& parent)
{
    // Moves the widget in the tree and no more: neither mCreated nor the created event is touched.
    if (auto* widget = dynamic_cast<CWidget*>(&parent))
        widget->AddChild(*this);
}

Containers::I2WaysIterator<IWidget*>* CWidget::GetChildren(bool adopt)
{
    return new CWidgetIterator(*this, adopt);
}

NativeHandle CWidget::GetNativeWindow() const
{
    const CWidgetWindow* window = GetWidgetWindow();
    return window != nullptr ? window->GetWindow() : 0;
}

void CWidget::VisitNativeHandle(INativeHandleVisitor& visitor)
{
    if (mCreated)
        visitor.Visit(GetNativeHandle());
}

Core::C2DPoint CWidget::GetScreenPosition() const
{
    // ToRoot leaves out the root's own frame, so this is a point in the window. A widget at (10,
    // 5) in a parent at (20, 30) gives (30, 35); with the window's origin at (100, 200) the answer
    // is (130, 235). Without a native window the point within the root is returned.
    Core::C2DPoint position = ToRoot(Core::C2DPoint(0, 0));
    const CWidgetWindow* window = GetWidgetWindow();
    if (window == nullptr || window->GetWindow() == 0)
        return position;
    const Core::C2DPoint origin = Private::WindowScreenOrigin(window->mBackend, window->GetWindow());
    return Core::C2DPoint(position.x + origin.x, position.y + origin.y);
}

bool CWidget::IsMouseDown()
{
    const CWidgetWindow* window = GetWidgetWindow();
    return window != nullptr && window->mPressed != nullptr && window->mPressed->widget == this &&
           window->mPressed->dispatcher.GetButtons() != 0;
}

bool CWidget::SetDeferredUpdate(bool deferred)
{
    const bool previous = mDeferredUpdate;
    mDeferredUpdate = deferred;
    // The setting goes to the whole window, but the value returned is the one last set through
    // this widget.
    if (CWidgetWindow* window = GetWidgetWindow())
        window->SetDeferredUpdate(deferred);
    return previous;
}

bool CWidget::AddDragSource(IDragDropSource& source)
{
    Private::CDragDropHandler* handler = GetDragDropHandler();
    return handler != nullptr && handler->GetSources().Add(source);
}

bool CWidget::RemoveDragSource(IDragDropSource& source)
{
    Private::CDragDropHandler* handler = GetDragDropHandler();
    if (handler == nullptr || !handler->GetSources().Remove(source))
        return false;
    handler->Forget(&source, nullptr);
    return true;
}

bool CWidget::AddDropTarget(IDragDropTarget& target)
{
    Private::CDragDropHandler* handler = GetDragDropHandler();
    return handler != nullptr && handler->GetTargets().Add(target);
}

bool CWidget::RemoveDropTarget(IDragDropTarget& target)
{
    Private::CDragDropHandler* handler = GetDragDropHandler();
    if (handler == nullptr || !handler->GetTargets().Remove(target))
        return false;
    handler->Forget(nullptr, &target);
    return true;
}

void CWidget::CheckNativeWindow()
{
    const std::weak_ptr<char> self = mLife;
    const NativeHandle window = GetNativeWindow();
    if (window != mLastNativeWindow)
    {
        // Stored before the handlers run, so that a nested call does not report the same change
        // again.
        mLastNativeWindow = window;
        Private::CDummyEvent event;
        GetNativeEventsHandler().OnNativeEvent(event);
        if (self.expired())
            return;
        mNativeWindowChangedEvent.Notify();
        if (self.expired())
            return;
    }
    // A handler may change the children: each step finds its place again.
    for (std::size_t i = 0; i < mChildren.size(); ++i)
    {
        mChildren[i]->CheckNativeWindow();
        if (self.expired())
            return;
    }
}

bool CWidget::CreateInWidget(CWidget& parent)
{
    const std::weak_ptr<char> self = mLife;
    // Handlers told of the destroy may delete the parent too.
    const std::weak_ptr<char> parentLife = parent.mLife;
    Destroy();
    // The last test refuses a parent that is this widget or lies below it, which would close the
    // tree into a cycle.
    if (self.expired() || parentLife.expired() || Contains(&parent))
        return false;
    parent.AddChild(*this);
    // AddChild returns nothing and may give up when handlers interfere, so success is read from
    // mParent.
    return !self.expired() && mParent == &parent && FinishCreate();
}

bool CWidget::CreateAsWindowContent(CWindow& window)
{
    Destroy();
    SetPosition(Core::C2DPoint(0, 0));
    window.SetContent(this);
    // Before the window exists, a false mCreated is no failure yet.
    return !window.IsCreated() || mCreated;
}

bool CWidget::CreateInLightWidget(CLightWidget& parent)
{
    // Read before Destroy, which clears mLightParent: afterwards GetPosition would answer in the
    // coordinates of the former parent widget.
    const Core::C2DPoint position = GetPosition();
    const std::weak_ptr<char> self = mLife;
    const std::weak_ptr<char> parentLife = parent.GetLife();
    Destroy();
    if (self.expired() || parentLife.expired())
        return false;
    auto* host = dynamic_cast<CWidget*>(parent.GetHost());
    if (host == nullptr || Contains(host))
        return false;
    // Set before SetPosition, which adds the light parent's absolute position: (5, 5) in a light
    // parent at (40, 10) becomes a frame at (45, 15) in the host.
    mLightParent = &parent;
    SetPosition(position);
    host->AddChild(*this);
    return !self.expired() && mParent == host && FinishCreate();
}

void CWidget::SetPosition(Core::C2DPoint position)
{
    if (mLightParent != nullptr)
    {
        const Core::C2DPoint origin = mLightParent->GetAbsolutePosition();
        position = Core::C2DPoint(position.x + origin.x, position.y + origin.y);
    }
    SetFrame(Core::C2DRectangle(position, mFrame.GetSize()));
}

Core::C2DPoint CWidget::GetPosition() const
{
    Core::C2DPoint position = mFrame.GetOrigin();
    if (mLightParent != nullptr)
    {
        const Core::C2DPoint origin = mLightParent->GetAbsolutePosition();
        position = Core::C2DPoint(position.x - origin.x, position.y - origin.y);
    }
    return position;
}

void CWidget::BringToFront()
{
    // The last child is drawn last and hit first, so the end of the list is the front.
    if (mParent != nullptr && mParent->mChildren.back() != this)
    {
        std::erase(mParent->mChildren, this);
        mParent->mChildren.push_back(this);
        InvalidateAll();
    }
}

void CWidget::SendToBack()
{
    if (mParent != nullptr && mParent->mChildren.front() != this)
    {
        std::erase(mParent->mChildren, this);
        mParent->mChildren.insert(mParent->mChildren.begin(), this);
        InvalidateAll();
    }
}

void CWidget::PlaceAbove(IWidget& siblingWidget)
{
    auto* found = dynamic_cast<CWidget*>(&siblingWidget);
    if (found == nullptr)
        return;
    CWidget& sibling = *found;
    if (mParent == nullptr || sibling.mParent != mParent || &sibling == this)
        return;
    std::erase(mParent->mChildren, this);
    auto& children = mParent->mChildren;
    // Searched after the erase, which may have shifted the sibling. With children 1, 2, 3, placing
    // 1 above 2 erases to 2, 3 and inserts behind 2, giving 2, 1, 3.
    children.insert(std::find(children.begin(), children.end(), &sibling) + 1, this);
    InvalidateAll();
}

void CWidget::PlaceBelow(IWidget& siblingWidget)
{
    auto* found = dynamic_cast<CWidget*>(&siblingWidget);
    if (found == nullptr)
        return;
    CWidget& sibling = *found;
    if (mParent == nullptr || sibling.mParent != mParent || &sibling == this)
        return;
    std::erase(mParent->mChildren, this);
    auto& children = mParent->mChildren;
    // Inserting at the sibling's place puts this widget just before it: with children 1, 2, 3,
    // placing 3 below 2 gives 1, 3, 2.
    children.insert(std::find(children.begin(), children.end(), &sibling), this);
    InvalidateAll();
}

bool CWidget::FinishCreate()
{
    Private::CGUIRunLoop* loop = Private::CGUIRunLoop::GetCurrent();
    // The run loop is handed on and mCreated set before OnCreate, so its handlers find a created
    // widget whose timers and posted calls already know their loop. A refusal still sends the
    // created event and then goes through Destroy, so the destroyed event follows it.
    mInvoker.SetRunLoop(loop);
    mTimers.SetRunLoop(loop);
    mCreated = true;
    const std::weak_ptr<char> self = mLife;
    const bool accepted = OnCreate();
    if (self.expired())
        return false;
    mCreatedEvent.Notify();
    if (self.expired())
        return false;
    if (!accepted && mCreated)
        Destroy();
    return !self.expired() && mCreated;
}

void CWidget::BindRunLoop(Private::CGUIRunLoop* loop)
{
    // Calls still pending are dropped when there is no loop left to run them.
    if (loop == nullptr)
        mInvoker.DiscardPending();
    mInvoker.SetRunLoop(loop);
    mTimers.SetRunLoop(loop);
}

void CWidget::Destroy()
{
    if (!mCreated)
        return;
    // Cleared first, so that a nested Destroy, from a listener or from a handler, does nothing.
    // The widget is still in its parent when the destroyed event fires, and leaves it in the last
    // step.
    mCreated = false;
    const std::weak_ptr<char> self = mLife;
    mDestroyedEvent.Notify();
    if (self.expired())
        return;
    OnDestroy();
    mInvoker.DiscardPending();
    mInvoker.SetRunLoop(nullptr);
    mTimers.SetRunLoop(nullptr); // kept, and scheduled again when created again
    // The place stays where it is, now in the former parent's coordinates.
    mLightParent = nullptr;
    if (mParent != nullptr)
        mParent->RemoveChild(*this);
}

void CWidget::AddChild(CWidget& child)
{
    // A widget below itself would make the tree a cycle.
    if (child.Contains(this))
        return;
    if (child.mParent != nullptr)
    {
        const std::weak_ptr<char> self = mLife;
        const std::weak_ptr<char> other = child.mLife;
        child.mParent->RemoveChild(child);
        // Leave handlers ran: either widget may be gone, or the child placed elsewhere.
        if (self.expired() || other.expired() || child.mParent != nullptr || child.Contains(this))
            return;
    }
    child.mParent = this;
    mChildren.push_back(&child);
    // Both calls need the link just made: the new area is marked through the parent, and the
    // subtree learns which window it now belongs to. CheckNativeWindow comes last, as its handlers
    // may delete either widget.
    child.InvalidateAll();
    child.CheckNativeWindow();
}

void CWidget::RemoveChild(CWidget& child)
{
    if (child.mParent != this)
        return;
    if (CWidgetWindow* window = GetWidgetWindow())
    {
        const std::weak_ptr<char> self = mLife;
        const std::weak_ptr<char> other = child.mLife;
        window->Forget(child, true);
        // A dead parent or child unlinked itself already.
        if (self.expired() || other.expired() || child.mParent != this)
            return;
    }
    // Must precede the unlinking, after which the area could no longer be traced to the window.
    child.InvalidateAll();
    std::erase(mChildren, &child);
    child.mParent = nullptr;
    // Handlers told of the removal may have focused a widget of the subtree again.
    if (CWidgetWindow* window = GetWidgetWindow())
        window->Forget(child, false);
    child.CheckNativeWindow();
}

void CWidget::SetEnabled(bool enable)
{
    if (enable == mEnabled)
        return;
    mEnabled = enable;
    const std::weak_ptr<char> self = mLife;
    if (!enable)
        if (CWidgetWindow* window = GetWidgetWindow())
            window->Forget(*this, true);
    if (self.expired())
        return;
    Private::CEnableEvent event(mEnabled);
    GetNativeEventsHandler().OnEnable(event);
    if (!self.expired())
        mEnableChangedEvent.Notify();
}

void CWidget::SetOpacity(float value)
{
    // NaN would pass through std::clamp and differ from each stored value, NaN included, so it
    // counts as 0; 1.5 becomes 1.0.
    const double opacity = std::isnan(value) ? 0.0 : std::clamp(static_cast<double>(value), 0.0, 1.0);
    if (opacity == mOpacity)
        return;
    mOpacity = opacity;
    InvalidateAll();
    mOpacityChangedEvent.Notify();
}

void CWidget::SetSize(const Core::C2DSize& size)
{
    // A negative side becomes 0: (-5, 20) is stored as (0, 20).
    SetFrame(Core::C2DRectangle(mFrame.GetOrigin(), Core::C2DSize(std::max(0, size.width), std::max(0, size.height))));
}

void CWidget::SetFocus(bool focus)
{
    // Giving up focus acts just when this widget has it; otherwise it would take the focus from
    // another widget.
    if (focus)
        Focus();
    else if (mHasFocus)
        if (CWidgetWindow* window = GetWidgetWindow())
            window->MakeFirstResponder(nullptr);
}

void CWidget::AddTooltipSource(ITooltipSource& source)
{
    // Removing first keeps a source in the list once and moves it to the end, where GetTooltipText
    // asks first.
    RemoveTooltipSource(source);
    mTooltips.push_back(&source);
}

void CWidget::RemoveTooltipSource(ITooltipSource& source)
{
    std::erase(mTooltips, &source);
}

bool CWidget::GetTooltipText(Core::C2DPoint point, std::string& text)
{
    for (auto source = mTooltips.rbegin(); source != mTooltips.rend(); ++source)
        if ((*source)->GetTooltipText(point, text))
            return true;
    return false;
}

void CWidget::SetMouseOver(bool over)
{
    if (over == mMouseOver)
        return;
    mMouseOver = over;
    mMouseOverChangedEvent.Notify();
}

bool CWidget::Focus()
{
    CWidgetWindow* window = GetWidgetWindow();
    return window != nullptr && window->MakeFirstResponder(this);
}

CWidgetWindow* CWidget::GetWidgetWindow() const
{
    const CWidget* widget = this;
    while (widget->mParent != nullptr)
        widget = widget->mParent;
    return widget->mWindow;
}

const CGUIContext* CWidget::GetContext() const
{
    const CWidget* root = this;
    while (root->mParent != nullptr)
        root = root->mParent;
    if (root->mWindow != nullptr)
        return &root->mWindow->GetContext();
    if (root->mContentOf != nullptr)
        return &root->mContentOf->GetContext();
    // A root without a window or content owner would otherwise call itself without end; it answers
    // null.
    return root != this ? root->GetContext() : nullptr;
}

Private::BackendWindow CWidget::GetOwnWindow(Private::IGUIBackend*& backend) const
{
    // Answers for a root with a live native window; otherwise returns 0 and leaves backend as it
    // was.
    if (mParent != nullptr || mWindow == nullptr || mWindow->mWindow == 0)
        return 0;
    backend = &mWindow->mBackend;
    return mWindow->mWindow;
}

CWidget* CWidget::GetParentWidget() const
{
    if (mParent != nullptr)
        return mParent;
    Private::IGUIBackend* backend = nullptr;
    const Private::BackendWindow window = GetOwnWindow(backend);
    if (window == 0)
        return nullptr;
    return GUIUtils::GetOrAdaptWidget(*backend, backend->GetParentWindow(window));
}

int CWidgetIterator::Count() const
{
    Private::IGUIBackend* backend = nullptr;
    const Private::BackendWindow window = mWidget.GetOwnWindow(backend);
    // The native child windows are counted after the widget's own children. The sum is an upper
    // bound, because a window bound to a listed child is counted as well, though At answers null
    // for it.
    const std::size_t foreign = window != 0 ? backend->GetChildWindows(window).size() : 0;
    return int(mWidget.GetChildren().size() + foreign);
}

CWidget* CWidgetIterator::At(int index) const
{
    const auto& children = mWidget.GetChildren();
    if (index < 0)
        return nullptr;
    if (std::size_t(index) < children.size())
        return children[std::size_t(index)];
    Private::IGUIBackend* backend = nullptr;
    const Private::BackendWindow window = mWidget.GetOwnWindow(backend);
    if (window == 0)
        return nullptr;
    const std::vector<Private::BackendWindow> windows = backend->GetChildWindows(window);
    // Indices past the children run on into the native windows: with 2 children, index 3 means
    // windows[1].
    const std::size_t at = std::size_t(index) - children.size();
    if (at >= windows.size())
        return nullptr;
    CWidget* bound = GUIUtils::GetWidgetFromNativeWindow(*backend, windows[at]);
    // A window a child already stands for is not a subview of its own.
    if (bound != nullptr && std::find(children.begin(), children.end(), bound) != children.end())
        return nullptr;
    if (bound == nullptr && mAdopt)
        bound = GUIUtils::GetOrAdaptWidget(*backend, windows[at]);
    return bound;
}

void CWidgetIterator::Seek(int index, int step)
{
    const int count = Count();
    mCurrent = nullptr;
    // Steps over places where At gives null. When none is left, mCurrent stays null and mPosition
    // lies outside the range: over 5 places, a search by step 1 ends at 5 and one by step -1 at
    // -1.
    for (; index >= 0 && index < count; index += step)
        if ((mCurrent = At(index)) != nullptr)
            break;
    mPosition = index;
}

bool CWidget::Contains(const CWidget* widget) const
{
    // The widget itself counts as contained; null does not.
    for (; widget != nullptr; widget = widget->mParent)
        if (widget == this)
            return true;
    return false;
}

void CWidget::SetFrame(const Core::C2DRectangle& frame)
{
    if (frame == mFrame)
        return;
    // The old place shows what was behind the widget, the new one the widget.
    if (mParent != nullptr && IsVisible())
        mParent->Invalidate(mFrame);
    const Core::C2DRectangle previous = mFrame;
    mFrame = frame;
    InvalidateAll();
    const std::weak_ptr<char> self = mLife;
    {
        // Both handler calls are made on any change of the frame; the two events below compare
        // with the old frame and fire just for what changed.
        Private::CSizeEvent size(mFrame.GetSize());
        GetNativeEventsHandler().OnSize(size);
        if (self.expired())
            return;
        // GetPosition and not the frame's origin, since a widget in a light parent is placed
        // relative to that.
        Private::CPositionEvent position(GetPosition());
        GetNativeEventsHandler().OnMove(position);
        if (self.expired())
            return;
    }
    if (previous.GetSize() != mFrame.GetSize())
        mSizeChangedEvent.Notify();
    if (!self.expired() && previous.GetOrigin() != mFrame.GetOrigin())
        mPositionChangedEvent.Notify();
}

void CWidget::Show(bool show)
{
    if (show == mShown)
        return;
    if (!show)
    {
        // Must come before mShown is cleared, since Invalidate stops at a hidden widget; when
        // showing, the order is reversed for the same reason.
        InvalidateAll();
        // Hidden before the handlers hear of it, so that none can focus it again.
        mShown = false;
        const std::weak_ptr<char> self = mLife;
        if (CWidgetWindow* window = GetWidgetWindow())
            window->Forget(*this, true);
        // The leave handler may have deleted the widget, or shown it again.
        if (self.expired() || mShown)
            return;
    }
    else
    {
        mShown = true;
        InvalidateAll();
    }
    mShowChangedEvent.Notify();
}

bool CWidget::IsVisible() const
{
    for (const CWidget* widget = this; widget != nullptr; widget = widget->mParent)
        if (!widget->mShown)
            return false;
    return true;
}

CWidget* CWidget::FindWidgetAt(Core::C2DPoint point)
{
    // The point is in this widget's coordinates and the far edges lie outside: a width of 100
    // takes x from 0 to 99.
    if (!mShown || point.x < 0 || point.y < 0 || point.x >= mFrame.GetWidth() || point.y >= mFrame.GetHeight())
        return nullptr;
    for (auto child = mChildren.rbegin(); child != mChildren.rend(); ++child)
    {
        const Core::C2DPoint origin = (*child)->mFrame.GetOrigin();
        if (CWidget* found = (*child)->FindWidgetAt(Core::C2DPoint(point.x - origin.x, point.y - origin.y)))
            return found;
    }
    // Asked after the children, so a widget that takes no mouse here still lets its children be
    // found.
    return AcceptsMouseAt(point) ? this : nullptr;
}

void CWidget::Invalidate(const Core::C2DRectangle& rectangle)
{
    Core::C2DRectangle rect = rectangle;
    for (CWidget* widget = this; widget != nullptr; widget = widget->mParent)
    {
        if (!widget->mShown)
            return;
        // Clips to each widget on the way up, then shifts into the parent. In a 50 by 50 widget at
        // (20, 10), an area at (40, 0) sized 30 by 10 is cut to 10 by 10 and reaches the parent at
        // (60, 10). An area cut to nothing, or a hidden widget on the way, ends the walk.
        rect = rect.Intersect(widget->GetBounds());
        if (IsEmptyRectangle(rect))
            return;
        if (widget->mParent == nullptr)
        {
            if (widget->mWindow != nullptr)
                widget->mWindow->AddDirty(rect);
            return;
        }
        rect.Offset(Core::C2DVector(widget->mFrame.GetX(), widget->mFrame.GetY()));
    }
}

Core::C2DPoint CWidget::ToRoot(Core::C2DPoint point) const
{
    for (const CWidget* widget = this; widget->mParent != nullptr; widget = widget->mParent)
        point = Core::C2DPoint(point.x + widget->mFrame.GetX(), point.y + widget->mFrame.GetY());
    return point;
}

void CWidget::DrawTree(Graphics::IDrawSurface& surface)
{
    // The surface's origin must already be this widget's top left corner. The widget draws first,
    // then its children from back to front.
    OnDraw(surface);
    for (CWidget* child : mChildren)
    {
        if (!child->mShown)
            continue;
        const Core::C2DRectangle frame = child->mFrame;
        // Saved and restored around each child, so that its clip and shift do not reach the next
        // sibling.
        surface.SaveState();
        // A path left over from earlier drawing would add to the clip.
        surface.GetPath().Clear();
        surface.GetPath().Rectangle(frame.GetX(), frame.GetY(), frame.GetWidth(), frame.GetHeight());
        surface.ClipWithPath();
        const Core::C2DDoubleRectangle clip = surface.GetClipping().GetClipExtents();
        // A child clipped away entirely is not drawn at all.
        if (clip.width > 0.0 && clip.height > 0.0)
        {
            surface.GetTransform().Translate(frame.GetX(), frame.GetY());
            if (child->mOpacity >= 1.0)
                child->DrawTree(surface);
            else if (child->mOpacity > 0.0)
            {
                // Children show through a translucent widget only as the whole group fades.
                surface.PushGroup();
                child->DrawTree(surface);
                std::unique_ptr<Graphics::IDrawPattern> group(surface.PopGroup());
                if (group)
                {
                    // At 0.5, two overlapping children cover each other as usual, and the finished
                    // picture is then painted once at half strength.
                    group->SelectAsSource();
                    surface.PaintWithAlpha(child->mOpacity);
                }
            }
        }
        surface.RestoreState();
    }
}

} // namespace Velmor::GUI
