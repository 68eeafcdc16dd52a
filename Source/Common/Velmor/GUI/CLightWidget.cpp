/*
 * Keeps a tree of widgets without native windows, in which input registration, repaint requests
 * and drawing travel along parent links and child lists. The host and the input manager are held
 * at the root, and other widgets find them by walking up. Repaint requests climb to the host,
 * shifted and clipped at each parent; drawing comes down through DrawRecursive and DrawContent,
 * using an offscreen bitmap where a widget must be blended or cached as a whole. Several methods
 * hold a weak copy of mLife across an event and stop if a listener deleted the widget.
 */
#include "Velmor/GUI/CLightWidget.h"

#include "Velmor/GUI/CWidget.h"
#include "Velmor/Graphics/Bitmaps/BitmapContexts.h"
#include "Velmor/Graphics/Bitmaps/CCairoBitmap.h"
#include "Velmor/Graphics/Drawing/IDrawClipping.h"
#include "Velmor/Graphics/Drawing/IDrawPath.h"
#include "Velmor/Graphics/Drawing/IDrawPatternSelect.h"
#include "Velmor/Graphics/Drawing/IDrawSettings.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"
#include "Velmor/Graphics/Drawing/IDrawTransform.h"

#include <cairo.h>
#include <cmath>

namespace Velmor::GUI
{

namespace
{
constexpr int kBlendSourceOver = 2;

// Narrows the clip to the rectangle, in the surface's current coordinates. The path is cleared
// first, or shapes left in it would join the clip. Callers save the state beforehand, since
// nothing here undoes the clip.
void ClipToRectangle(Graphics::IDrawSurface& surface, double x, double y, double width, double height)
{
    surface.GetPath().Clear();
    surface.GetPath().Rectangle(x, y, width, height);
    surface.ClipWithPath();
}
} // namespace

/** Walks a widget's children by index; a child removed meanwhile ends nothing. */
class CLightWidgetChildIterator final : public Containers::I2WaysIterator<ILightWidget*>
{
public:
    explicit CLightWidgetChildIterator(CLightWidget& widget) : mWidget(widget) {}
    // True until First or Last is called, as mIndex starts at -1, and after a step off either end.
    // The count is read at each call, so the walk follows changes to the child list.
    bool IsDone() const override { return mIndex < 0 || mIndex >= mWidget.GetChildCount(); }
    void Close() override { mIndex = -1; }
    void First() override { mIndex = 0; }
    void Next() override
    {
        // A closed walk stays closed: without the test, Next after Close would turn -1 into 0 and
        // start again at the first child.
        if (mIndex >= 0)
            ++mIndex;
    }
    void Last() override { mIndex = mWidget.GetChildCount() - 1; }
    void Previous() override
    {
        if (mIndex >= 0)
            --mIndex;
    }
    ILightWidget* GetItem() override { return mWidget.GetChild(mIndex); }
    ILightWidget* GetItem() const override { return mWidget.GetChild(mIndex); }

private:
    CLightWidget& mWidget;
    int mIndex = -1;
};

CLightWidget::CLightWidget() : mCursor(CCursor::CreateSystemCursor(0))
{
    mState.SetValue(kWidgetStateNormal);
}

Containers::I2WaysIterator<ILightWidget*>* CLightWidget::GetChildren()
{
    // Made anew for each call and not kept here, so the caller has to delete it, and must not use
    // it after the widget is gone.
    return new CLightWidgetChildIterator(*this);
}

void CLightWidget::SetCursor(const ICursor* cursor)
{
    // The widget keeps its own clone, so the caller's cursor may go afterwards. Null leaves the
    // widget without a cursor.
    mCursor.reset(cursor != nullptr ? cursor->Clone() : nullptr);
}

// Climbs to the widget that has no parent, which is this one if it stands alone. SetParent clears
// mHost and mManager on a child, so both must be read from the root.
const CLightWidget& CLightWidget::Root() const
{
    const CLightWidget* root = this;
    while (root->mParent != nullptr)
        root = root->mParent;
    return *root;
}

IWidget* CLightWidget::GetParentWidget() const
{
    return Root().mHost;
}

NativeHandle CLightWidget::GetNativeWindow() const
{
    const IWidget* host = GetParentWidget();
    return host != nullptr ? host->GetNativeWindow() : 0;
}

Core::C2DPoint CLightWidget::GetScreenPosition()
{
    IWidget* host = GetParentWidget();
    if (host == nullptr)
        return {};
    const Core::C2DPoint origin = host->GetScreenPosition();
    const Core::C2DPoint position = GetAbsolutePosition();
    // A host at (100, 50) and an absolute position of (5, 8) give (105, 58).
    return Core::C2DPoint(origin.x + position.x, origin.y + position.y);
}

void CLightWidget::NotifyVisibleChanged()
{
    NotifyTree(&CLightWidget::mVisibleEvent);
}

void CLightWidget::NotifyAbsolutePositionChanged()
{
    NotifyTree(&CLightWidget::mAbsolutePositionEvent);
}

void CLightWidget::NotifyTree(Core::CEventProvider CLightWidget::*event)
{
    // A listener may delete this widget. The expired check comes first in the loop condition, so
    // GetChildCount is not called on a dead object, and the count is read each round because
    // listeners may also change the list.
    const std::weak_ptr<char> life = mLife;
    (this->*event).Notify();
    for (int i = 0; !life.expired() && i < GetChildCount(); ++i)
        if (CLightWidget* child = GetChild(i))
            child->NotifyTree(event);
}

bool CLightWidget::CRecursiveGraphics::SetOpacity(double opacity)
{
    // A buffered widget's graphics are not asked, because its opacity is applied when the bitmap
    // is painted. A widget with children and no buffer refuses, and mOpacity stays as it was.
    if (mWidget.mBuffered || (mWidget.mChildren.empty() && mWidget.GetGraphics().SetOpacity(opacity)))
    {
        mWidget.mOpacity = opacity;
        return true;
    }
    return false;
}

CLightWidget::~CLightWidget()
{
    // The derived part is already destroyed here and GetGraphics is pure virtual in this class, so
    // GetSize must not be called. The flag makes RemoveAllChildren and RemoveChild skip their
    // invalidation, which needs it.
    mTearingDown = true;
    if (IInputManager* manager = GetInputManager())
        ForgetSubtree(*manager, *this);
    RemoveAllChildren();
    if (mParent != nullptr)
    {
        CLightWidget* parent = mParent;
        mParent = nullptr;
        for (auto it = parent->mChildren.begin(); it != parent->mChildren.end(); ++it)
            if (it->Get() == this)
            {
                // The record must let go before it is erased, or an owning one would delete this
                // widget a second time.
                it->Detach();
                parent->mChildren.erase(it);
                break;
            }
        // mLastSize replaces GetSize, which can no longer be called. A parent that is itself being
        // destroyed is not invalidated, for the same reason.
        if (!parent->mTearingDown && mShown)
            parent->Invalidate(Core::C2DRectangle(mPosition, mLastSize));
    }
}

// Reports drag sources once per widget that has some, but drop types once per target and type. A
// widget with three sources and two targets of two types each makes one RegisterDragSources call
// and four RegisterDropType calls. RegisterSubtree counts the same way, so change both together.
void CLightWidget::ForgetSubtree(IInputManager& manager, CLightWidget& widget)
{
    manager.ForgetWidget(&widget);
    for (IDragDropSource* source : widget.mDragSources.GetItems())
        manager.ForgetDragSource(source);
    if (!widget.mDragSources.IsEmpty())
        manager.RegisterDragSources(false);
    for (IDragDropTarget* target : widget.mDropTargets.GetItems())
        for (const std::string& type : target->GetSupportedTypes())
            manager.RegisterDropType(type.c_str(), false);
    for (auto& child : widget.mChildren)
        if (child.Get() != nullptr)
            ForgetSubtree(manager, *child.Get());
}

// A widget counts as its own ancestor, so SetParent and AddChild refuse a widget joined to itself
// as well as a longer cycle. Null gives false.
bool CLightWidget::IsAncestorOf(const CLightWidget* widget) const
{
    for (const CLightWidget* w = widget; w != nullptr; w = w->mParent)
        if (w == this)
            return true;
    return false;
}

void CLightWidget::ConnectGraphics()
{
    GetGraphics().GetRedrawEvent().AddListener(mInvalidateCommand);
    GetGraphics().GetSizeChangedEvent().AddListener(mResizeCommand);
    // The first resize needs this as the old area, and the destructor uses it when the graphics
    // are gone.
    mLastSize = GetGraphics().GetSize();
}

void CLightWidget::DisconnectGraphics()
{
    GetGraphics().GetRedrawEvent().PurgeListener(&mInvalidateCommand);
    GetGraphics().GetSizeChangedEvent().PurgeListener(&mResizeCommand);
}

void CLightWidget::OnGraphicsRedraw(const Core::C2DRectangle& rectangle)
{
    Invalidate(rectangle);
}

void CLightWidget::OnGraphicsResized()
{
    // Both areas are repainted: shrinking from 100 to 60 wide must also redraw the 40 columns
    // uncovered in the parent. mLastSize therefore changes only after the old area has been sent.
    InvalidateInternal(Core::C2DRectangle(Core::C2DPoint(), mLastSize), false);
    InvalidateAll();
    mLastSize = GetSize();
    mSizeChangedEvent.Notify();
}

Core::C2DSize CLightWidget::GetSize() const
{
    return GetGraphics().GetSize();
}

void CLightWidget::SetSize(const Core::C2DSize& size)
{
    GetGraphics().SetSize(size);
}

void CLightWidget::SetEnabled(bool enabled)
{
    if (enabled == mEnabled)
        return;
    mEnabled = enabled;
    // UpdateState can raise the state event, whose listener may delete the widget, so mEnableEvent
    // is touched only if it still lives.
    const std::weak_ptr<char> life = mLife;
    UpdateState();
    if (!life.expired())
        mEnableEvent.Notify();
}

void CLightWidget::Show(bool show)
{
    if (show == mShown)
        return;
    // InvalidateInternal sends nothing upward for a hidden widget. Hiding must therefore
    // invalidate before the flag changes, and showing after it.
    if (mShown)
        InvalidateInternal(Core::C2DRectangle(Core::C2DPoint(), GetSize()), false);
    mShown = show;
    if (mShown)
        InvalidateInternal(Core::C2DRectangle(Core::C2DPoint(), GetSize()), false);
    const std::weak_ptr<char> life = mLife;
    mShowEvent.Notify();
    if (!life.expired())
        NotifyVisibleChanged();
}

// Every widget up to the root must be shown and the host visible; a tree without a host is not
// visible.
bool CLightWidget::IsVisible() const
{
    if (!mShown)
        return false;
    if (mParent != nullptr)
        return mParent->IsVisible();
    return mHost != nullptr && mHost->IsVisible();
}

void CLightWidget::SetPosition(Core::C2DPoint position)
{
    if (position == mPosition)
        return;
    // A hidden widget or a root has no area to repaint in a parent, so only the position is
    // stored.
    if (!mShown || mParent == nullptr)
        mPosition = position;
    else
    {
        CLightWidget* parent = mParent;
        const Core::C2DSize size = GetSize();
        // The parent repaints the place being left, then the place taken. Each is cut to the
        // parent's bounds, so a part lying outside asks for nothing.
        parent->Invalidate(Core::C2DRectangle(mPosition, size).Intersect(Core::C2DRectangle(Core::C2DPoint(), parent->GetSize())));
        mPosition = position;
        parent->Invalidate(Core::C2DRectangle(mPosition, size).Intersect(Core::C2DRectangle(Core::C2DPoint(), parent->GetSize())));
    }
    const std::weak_ptr<char> life = mLife;
    mPositionEvent.Notify();
    if (!life.expired())
        NotifyAbsolutePositionChanged();
}

void CLightWidget::Move(Core::C2DVector vector)
{
    if (vector.dx == 0 && vector.dy == 0)
        return;
    SetPosition(Core::C2DPoint(mPosition.x + vector.dx, mPosition.y + vector.dy));
}

void CLightWidget::SetOpacity(float opacity)
{
    // NaN becomes 0 and the rest is limited to 0 to 1, so 1.5 is stored as 1. NaN is handled first
    // because it fails every comparison and would pass through the limits.
    double value = std::isnan(opacity) ? 0.0 : static_cast<double>(opacity);
    value = value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
    if (value == mOpacity)
        return;
    mOpacity = value;
    // Without notification this widget's own cache stays valid: the bitmap holds the content at
    // full opacity, and the new value is applied when it is painted.
    InvalidateInternal(Core::C2DRectangle(Core::C2DPoint(), GetSize()), false);
    mOpacityEvent.Notify();
}

void CLightWidget::SetBlendMode(int mode)
{
    if (mode == mBlendMode)
        return;
    mBlendMode = mode;
    InvalidateAll();
}

void CLightWidget::SetBuffered(bool buffered)
{
    if (buffered == mBuffered)
        return;
    mBuffered = buffered;
    if (!buffered)
        ReleaseCache();
}

void CLightWidget::ReleaseCache()
{
    mCache.reset();
    mCacheDirty = true;
}

void CLightWidget::SetAutoFocus(bool autoFocus)
{
    if (autoFocus == mAutoFocus)
        return;
    mAutoFocus = autoFocus;
    // The pointer is already inside, so focus is taken now instead of at a later entry.
    if (autoFocus && mMouseOver)
        SetFocus(true);
}

bool CLightWidget::IsTransparent() const
{
    return const_cast<CLightWidget*>(this)->GetGraphics().IsTransparent() || mOpacity < 1.0 || mBlendMode != kBlendSourceOver;
}

bool CLightWidget::HitTest(Core::C2DPoint point)
{
    const Core::C2DSize size = GetSize();
    // The right and bottom edges are outside: a width of 10 accepts x from 0 to 9.
    if (point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height)
        return false;
    return GetGraphics().HitTest(point);
}

IInputManager* CLightWidget::GetInputManager()
{
    return Root().mManager;
}

IWidget* CLightWidget::GetHost() const
{
    return Root().mHost;
}

const CGUIContext* CLightWidget::GetContext() const
{
    // Only a host that is a CWidget carries a context; for another kind, or no host, the cast
    // gives null.
    const auto* host = dynamic_cast<const CWidget*>(GetHost());
    return host != nullptr ? host->GetContext() : nullptr;
}

Core::C2DPoint CLightWidget::GetAbsolutePosition() const
{
    // Adds the positions of this widget and all its ancestors, the root included: x of 5 in a
    // parent at 20 in a root at 100 gives 125.
    Core::C2DPoint position = mPosition;
    for (const CLightWidget* w = mParent; w != nullptr; w = w->mParent)
    {
        position.x += w->mPosition.x;
        position.y += w->mPosition.y;
    }
    return position;
}

void CLightWidget::SetFocus(bool focus)
{
    IInputManager* manager = GetInputManager();
    if (manager == nullptr)
        return;
    if (focus)
    {
        if (mAcceptFocus)
            manager->SetFocus(this);
    }
    else if (manager->GetFocus() == this)
        manager->SetFocus(nullptr);
}

bool CLightWidget::HasFocus() const
{
    IInputManager* manager = Root().mManager;
    return manager != nullptr && manager->GetFocus() == static_cast<const ILightWidget*>(this);
}

bool CLightWidget::IsMouseDown()
{
    IInputManager* manager = GetInputManager();
    return manager != nullptr && manager->IsCapture(this);
}

void CLightWidget::UpdateState()
{
    // The first match wins: disabled, then hover, then focus. A focused widget under the mouse
    // thus shows hover, and focus again once the mouse has left.
    const EWidgetState state =
        !mEnabled ? kWidgetStateDisabled : (mMouseOver ? kWidgetStateHover : (HasFocus() ? kWidgetStateFocus : kWidgetStateNormal));
    mState.SetValue(state);
}

void CLightWidget::SetParent(ILightWidget* parentWidget, bool owned, ILightWidget* after)
{
    auto* parent = dynamic_cast<CLightWidget*>(parentWidget);
    if (parent != nullptr && IsAncestorOf(parent))
        return; // a widget cannot go below itself
    // Done while the old parent link stands, because the manager is found through the root and
    // would be out of reach after the move.
    if (IInputManager* manager = GetInputManager())
        ForgetSubtree(*manager, *this);
    if (parent != mParent)
    {
        // RemoveChild calls SetParent(nullptr) back on this widget, which clears mParent before
        // the new parent is stored.
        if (mParent != nullptr)
            mParent->RemoveChild(*this);
        mParent = parent;
        if (parent != nullptr)
        {
            // The parent's AddChild, called back, inserts this widget without asking it again.
            mJoining = true;
            parent->AddChild(*this, owned, after);
            mJoining = false;
        }
    }
    // A child reaches both through its root. Clearing them here also means that SetParent(nullptr)
    // on a hosted root takes it off its host.
    mHost = nullptr;
    mManager = nullptr;
}

void CLightWidget::SetHost(IWidget* host, IInputManager* manager)
{
    if (IInputManager* current = GetInputManager())
        ForgetSubtree(*current, *this);
    // A hosted widget is a root, so it leaves its parent first. That passes through SetParent,
    // which clears mHost and mManager; they must be assigned after it.
    if (mParent != nullptr)
    {
        mParent->RemoveChild(*this);
        mParent = nullptr;
    }
    mHost = host;
    mManager = manager;
    if (manager != nullptr)
    {
        RegisterSubtree(*manager, *this);
        manager->OnTreeChanged();
    }
}

void CLightWidget::RegisterSubtree(IInputManager& manager, CLightWidget& widget)
{
    if (!widget.mDragSources.IsEmpty())
        manager.RegisterDragSources(true);
    for (IDragDropTarget* target : widget.mDropTargets.GetItems())
        for (const std::string& type : target->GetSupportedTypes())
            manager.RegisterDropType(type.c_str(), true);
    for (auto& child : widget.mChildren)
        if (child.Get() != nullptr)
            RegisterSubtree(manager, *child.Get());
}

bool CLightWidget::AddDragSource(IDragDropSource& source)
{
    // The manager is told once per widget, not per source, so only the first source added
    // registers. RemoveDragSource reports the opposite when the last one goes.
    const bool wasEmpty = mDragSources.IsEmpty();
    if (!mDragSources.Add(source))
        return false;
    if (IInputManager* manager = wasEmpty ? GetInputManager() : nullptr)
        manager->RegisterDragSources(true);
    return true;
}

bool CLightWidget::AddDropTarget(IDragDropTarget& target)
{
    if (!mDropTargets.Add(target))
        return false;
    if (IInputManager* manager = GetInputManager())
    {
        for (const std::string& type : target.GetSupportedTypes())
            manager->RegisterDropType(type.c_str(), true);
        manager->OnTreeChanged();
    }
    return true;
}

bool CLightWidget::RemoveDropTarget(IDragDropTarget& target)
{
    if (!mDropTargets.Remove(target))
        return false;
    if (IInputManager* manager = GetInputManager())
    {
        // The types are asked for again, so a target must name the same ones as when it was added,
        // or the registrations will not match.
        for (const std::string& type : target.GetSupportedTypes())
            manager->RegisterDropType(type.c_str(), false);
        manager->OnTreeChanged();
    }
    return true;
}

bool CLightWidget::RemoveDragSource(IDragDropSource& source)
{
    if (!mDragSources.Remove(source))
        return false;
    if (IInputManager* manager = GetInputManager())
    {
        manager->ForgetDragSource(&source);
        if (mDragSources.IsEmpty())
            manager->RegisterDragSources(false);
    }
    return true;
}

IDragDropSource* CLightWidget::FindDragSource(Core::C2DPoint point)
{
    if (!HitTest(point))
        return nullptr;
    // The qualifier is needed: inside the class, the plain name would find this method and not the
    // free function.
    return GUI::FindDragSource(mDragSources, point);
}

bool CLightWidget::HasDropTarget(const IDragDropTarget* target) const
{
    // Compares addresses only and never looks into the target, so the pointer asked about need not
    // still be valid.
    for (const IDragDropTarget* item : mDropTargets.GetItems())
        if (item == target)
            return true;
    return false;
}

IDragDropTarget* CLightWidget::FindDropTarget(Core::C2DPoint point)
{
    if (!HitTest(point))
        return nullptr;
    return FindAcceptingDropTarget(mDropTargets, point);
}

// Runs twice for a new child. The outer call goes to child.SetParent, which leaves the old parent,
// sets mJoining and calls back; that inner call inserts and registers the child, and the outer one
// then returns.
void CLightWidget::AddChild(ILightWidget& childWidget, bool owned, ILightWidget* after)
{
    auto* found = dynamic_cast<CLightWidget*>(&childWidget);
    if (found == nullptr)
        return;
    CLightWidget& child = *found;
    if (child.IsAncestorOf(this))
        return;
    const bool wasChild = !child.mJoining && child.mParent == this;
    if (!child.mJoining)
    {
        child.SetParent(this, owned, after);
        // A new child was inserted and registered by the call SetParent made back.
        if (!wasChild || child.mParent != this)
            return;
    }
    // Only a child that stays is in the list already; one joining from SetParent never is, and
    // looking for it among thousands of siblings made building a skin quadratic.
    if (wasChild)
        for (auto& entry : mChildren)
            if (entry.Get() == &child)
            {
                // Only the ownership changes for a child that is already here; its place in the
                // z-order stays and the after argument is ignored.
                entry.Set(&child, owned);
                // SetParent forgot a child that stays: its drag sources and drop types count again.
                if (IInputManager* manager = GetInputManager())
                    RegisterSubtree(*manager, child);
                return;
            }
    // The end of the list is drawn last, so it lies on top. With children A, B, C, a widget added
    // after A gives A, X, B, C; an after that is null, the child itself or not in the list leaves
    // it at the end.
    auto position = mChildren.end();
    if (after != nullptr && after != &childWidget)
        for (auto it = mChildren.begin(); it != mChildren.end(); ++it)
            if (static_cast<ILightWidget*>(it->Get()) == after)
            {
                position = std::next(it);
                break;
            }
    mChildren.emplace(position, &child, owned);
    if (IInputManager* manager = GetInputManager())
    {
        RegisterSubtree(*manager, child);
        manager->OnTreeChanged();
    }
    child.InvalidateAll();
}

bool CLightWidget::RemoveChild(ILightWidget& childWidget)
{
    auto* found = dynamic_cast<CLightWidget*>(&childWidget);
    if (found == nullptr)
        return false;
    CLightWidget& child = *found;
    for (auto it = mChildren.begin(); it != mChildren.end(); ++it)
    {
        if (it->Get() != &child)
            continue;
        const bool owned = it->IsOwned();
        // The entry goes before SetParent is called, because SetParent calls RemoveChild again;
        // that second call finds nothing and returns false, which ends the recursion. Detach lets
        // go without deleting, so when the result is true the caller has taken over the child.
        it->Detach();
        mChildren.erase(it);
        child.SetParent(nullptr, true, nullptr);
        if (!mTearingDown)
            Invalidate(Core::C2DRectangle(child.mPosition, child.GetSize()));
        return owned;
    }
    return false;
}

void CLightWidget::RemoveAllChildren()
{
    IInputManager* manager = GetInputManager();
    std::vector<Core::TOwnership<CLightWidget>> children;
    // The list is emptied first, so code run by a child's destruction cannot alter the list being
    // walked.
    children.swap(mChildren);
    for (auto& entry : children)
    {
        CLightWidget* child = entry.Get();
        if (child == nullptr)
            continue;
        if (!mTearingDown)
            Invalidate(Core::C2DRectangle(child->mPosition, child->GetSize()));
        // Must come before the parent link is cut: afterwards the child has no way to the manager.
        if (manager != nullptr)
            ForgetSubtree(*manager, *child);
        // Every child loses its parent link, so that one this widget did not own does not
        // reach a parent that has let it go (or is gone).
        child->mParent = nullptr;
        entry.Reset();
    }
}

void CLightWidget::BringToFront()
{
    if (mParent == nullptr)
        return;
    // RemoveChild clears mParent, so the parent is kept in a local. The ownership it returns is
    // handed back to AddChild, which appends the widget on top.
    CLightWidget* parent = mParent;
    const bool owned = parent->RemoveChild(*this);
    parent->AddChild(*this, owned, nullptr);
}


void CLightWidget::Invalidate(const Core::C2DRectangle& rectangle)
{
    InvalidateInternal(rectangle, true);
}

void CLightWidget::InvalidateAll()
{
    Invalidate(Core::C2DRectangle(Core::C2DPoint(), GetSize()));
}

void CLightWidget::InvalidateInternal(const Core::C2DRectangle& rectangle, bool notify)
{
    // An empty area does nothing at all: no event is raised and the cache is not marked dirty.
    if (rectangle.GetWidth() <= 0 || rectangle.GetHeight() <= 0)
        return;
    if (mShown)
    {
        if (mParent != nullptr)
        {
            // Moved into the parent's coordinates, then cut to its size. For a child at (20, 10)
            // in a parent 100 wide, an area 90 wide at x 0 becomes x 20 and is cut to 80. The
            // parent's Invalidate also marks its cache dirty, even when notify is false here,
            // since that cache contains this widget's pixels.
            Core::C2DRectangle moved = rectangle;
            moved.Offset(Core::C2DVector(mPosition.x, mPosition.y));
            const Core::C2DRectangle clipped = moved.Intersect(Core::C2DRectangle(Core::C2DPoint(), mParent->GetSize()));
            if (clipped.GetWidth() > 0 && clipped.GetHeight() > 0)
                mParent->Invalidate(clipped);
        }
        else if (mHost != nullptr)
            mHost->Invalidate(rectangle);
    }
    if (notify)
    {
        // Skipped for moves of visibility or opacity, where the widget's own content is unchanged
        // and only the surroundings need repainting.
        mCacheDirty = true;
        const std::weak_ptr<char> life = mLife;
        mRedrawEvent.Notify(rectangle);
        if (!life.expired())
            mInvalidatedEvent.Notify();
    }
}

bool CLightWidget::HitTestRecursive(Core::C2DPoint point)
{
    if (GetGraphics().HitTest(point))
        return true;
    for (auto& entry : mChildren)
    {
        CLightWidget* child = entry.Get();
        // The point is shifted into the child's coordinates: (30, 12) becomes (10, 2) for a child
        // at (20, 10).
        if (child != nullptr && child->HitTestRecursive(Core::C2DPoint(point.x - child->mPosition.x, point.y - child->mPosition.y)))
            return true;
    }
    return false;
}

void CLightWidget::DrawContent(Graphics::IDrawSurface& surface)
{
    // Children wholly outside the clip are passed over before any state is saved: repainting a
    // meter's area of a large tree then costs a comparison per widget elsewhere.
    const Core::C2DDoubleRectangle clip =
        mChildren.empty() ? Core::C2DDoubleRectangle() : surface.GetClipping().GetClipExtents();
    GetGraphics().Draw(surface);
    for (auto& entry : mChildren)
    {
        CLightWidget* child = entry.Get();
        if (child == nullptr || !child->mShown)
            continue;
        const Core::C2DSize size = child->GetSize();
        // Touching edges do not overlap: with a clip starting at x 100, a child at 40 that is 60
        // wide ends at 100 and is skipped.
        if (child->mPosition.x >= clip.x + clip.width || child->mPosition.x + size.width <= clip.x ||
            child->mPosition.y >= clip.y + clip.height || child->mPosition.y + size.height <= clip.y)
            continue;
        surface.SaveState();
        // The clip is set before the translation, as the child's position is in this widget's
        // coordinates. Both are undone by RestoreState, so the next sibling starts from the same
        // state.
        ClipToRectangle(surface, child->mPosition.x, child->mPosition.y, size.width, size.height);
        const Core::C2DDoubleRectangle extents = surface.GetClipping().GetClipExtents();
        // A child of zero width inside the clip passes the comparison above but leaves an empty
        // clip, and is dropped here.
        if (extents.width > 0 && extents.height > 0)
        {
            surface.GetTransform().Translate(child->mPosition.x, child->mPosition.y);
            child->DrawRecursive(surface);
        }
        surface.RestoreState();
    }
}

void CLightWidget::DrawRecursive(Graphics::IDrawSurface& surface)
{
    mDrewOffscreen = false;
    if (!mShown)
        return;
    const Core::C2DSize size = GetSize();
    surface.SaveState();
    ClipToRectangle(surface, 0, 0, size.width, size.height);
    const bool hasChildren = !mChildren.empty();
    bool graphicsApplies = false;
    // With children or a buffer, opacity is applied once to the finished bitmap, so the graphics
    // draw at full strength; otherwise it would count twice. A plain leaf lets its graphics apply
    // it if they can, which saves the bitmap.
    if (hasChildren || mBuffered)
        GetGraphics().SetOpacity(1.0);
    else
        graphicsApplies = GetGraphics().SetOpacity(mOpacity);
    // Drawn directly, overlapping children would each blend with the background and with one
    // another. The bitmap lets the widget blend as one picture.
    const bool group = mBlendMode != kBlendSourceOver && hasChildren;
    surface.GetSettings().SetBlendMode(mBlendMode);
    // At opacity 0.5, a leaf whose graphics apply it is drawn directly, while a widget with
    // children goes through the bitmap. A buffered widget does so at any opacity above 0.
    const bool direct = !mBuffered && !((mOpacity < 1.0 && !graphicsApplies) || group);
    if (direct)
        DrawContent(surface);
    else if (mOpacity > 0.0)
    {
        double scaleX = 1.0;
        double scaleY = 1.0;
        surface.GetDeviceScale(scaleX, scaleY);
        // A zero scale would make the division 1.0 / scaleX further down meaningless, so both axes
        // fall back to 1.
        if (scaleX == 0.0 || scaleY == 0.0)
            scaleX = scaleY = 1.0;
        // The bitmap is sized in device pixels, rounded down: 101 units at a scale of 1.5 give
        // 151. Working in double keeps the byte count below from overflowing an int.
        const double width = std::trunc(size.width * scaleX);
        const double height = std::trunc(size.height * scaleY);
        // A bitmap beyond the graphics layer's bound cannot be made: such a widget is drawn
        // directly, without its cache.
        const bool fits = width >= 1 && height >= 1 && width <= Graphics::kMaxBitmapSide && height <= Graphics::kMaxBitmapSide &&
                          width * height * 4 <= static_cast<double>(Graphics::kMaxBitmapBytes);
        if (!fits)
        {
            ReleaseCache();
            DrawContent(surface);
        }
        else
        {
            const Core::C2DSize bitmapSize(static_cast<int>(width), static_cast<int>(height));
            // A changed size or device scale needs a bitmap of other dimensions, so the old one is
            // dropped.
            if (mCache && mCache->GetSize() != bitmapSize)
                ReleaseCache();
            if (!mCache)
            {
                cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmapSize.width, bitmapSize.height);
                // On failure mCache stays null and the content is drawn directly below. The
                // destroy call gives up this function's reference in either case, so the bitmap
                // has to hold its own.
                if (cairo_surface_status(pixels) == CAIRO_STATUS_SUCCESS)
                    mCache = std::make_unique<Graphics::CCairoBitmap>(pixels);
                cairo_surface_destroy(pixels);
                mCacheDirty = true;
            }
            if (!mCache)
                DrawContent(surface);
            else
            {
                // Only a buffered widget reuses its pixels. For others the bitmap saves an
                // allocation, and its content is redrawn each time.
                if (mCacheDirty || !mBuffered)
                {
                    // Transparent content does not cover the previous picture, which would show
                    // through without clearing.
                    if (IsTransparent())
                        mCache->Clear();
                    std::unique_ptr<Graphics::IDrawSurface> offscreen(mCache->CreateDrawSurface());
                    if (offscreen)
                    {
                        offscreen->GetTransform().Scale(scaleX, scaleY);
                        DrawContent(*offscreen);
                        offscreen->FlushToNative();
                    }
                    mCacheDirty = false;
                    ++mBitmapDraws;
                }
                mDrewOffscreen = true;
                surface.SaveState();
                // Undoes the device scale, so bitmap pixels meet device pixels: at scale 2, a
                // widget 100 wide has a 200 pixel bitmap, drawn at one half to fill 100 units
                // again.
                surface.GetTransform().Scale(1.0 / scaleX, 1.0 / scaleY);
                surface.GetSource().SetBitmap(*mCache, 0, 0, Graphics::kExtendPad, Graphics::kFilterBilinear);
                surface.PaintWithAlpha(mOpacity);
                surface.RestoreState();
            }
        }
    }
    surface.RestoreState();
}

} // namespace Velmor::GUI
