#include "Velmor/GUI/CLightWidget.h"

#include "Velmor/Graphics/BitmapContexts.h"
#include "Velmor/Graphics/CCairoBitmap.h"
#include "Velmor/Graphics/IDrawClipping.h"
#include "Velmor/Graphics/IDrawPath.h"
#include "Velmor/Graphics/IDrawPatternSelect.h"
#include "Velmor/Graphics/IDrawSettings.h"
#include "Velmor/Graphics/IDrawSurface.h"
#include "Velmor/Graphics/IDrawTransform.h"

#include <cairo.h>
#include <cmath>

namespace Velmor::GUI
{

namespace
{
constexpr int kBlendSourceOver = 2;

void ClipToRectangle(Graphics::IDrawSurface& surface, double x, double y, double width, double height)
{
    surface.GetPath().Clear();
    surface.GetPath().Rectangle(x, y, width, height);
    surface.ClipWithPath();
}
} // namespace

CLightWidget::CLightWidget() = default;

CLightWidget::~CLightWidget()
{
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
                it->Detach();
                parent->mChildren.erase(it);
                break;
            }
        if (!parent->mTearingDown && mShown)
            parent->Invalidate(Core::C2DRectangle(mPosition, mLastSize));
    }
}

void CLightWidget::ForgetSubtree(IInputManager& manager, CLightWidget& widget)
{
    manager.ForgetWidget(&widget);
    for (IDragDropSource* source : widget.mDragSources.GetItems())
        manager.ForgetDragSource(source);
    for (IDragDropTarget* target : widget.mDropTargets.GetItems())
        for (const std::string& type : target->GetSupportedTypes())
            manager.RegisterDropType(type.c_str(), false);
    for (auto& child : widget.mChildren)
        if (child.Get() != nullptr)
            ForgetSubtree(manager, *child.Get());
}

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
    InvalidateInternal(Core::C2DRectangle(Core::C2DPoint(), mLastSize), false);
    InvalidateAll();
    mLastSize = GetSize();
}

Core::C2DSize CLightWidget::GetSize()
{
    return GetGraphics().GetSize();
}

void CLightWidget::SetSize(const Core::C2DSize& size)
{
    GetGraphics().SetSize(size);
}

Core::C2DRectangle CLightWidget::GetRectangle()
{
    return Core::C2DRectangle(mPosition, GetSize());
}

void CLightWidget::SetEnabled(bool enabled)
{
    if (enabled == mEnabled)
        return;
    mEnabled = enabled;
    UpdateState();
}

void CLightWidget::Show(bool show)
{
    if (show == mShown)
        return;
    if (mShown)
        InvalidateInternal(Core::C2DRectangle(Core::C2DPoint(), GetSize()), false);
    mShown = show;
    if (mShown)
        InvalidateInternal(Core::C2DRectangle(Core::C2DPoint(), GetSize()), false);
}

bool CLightWidget::IsVisible()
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
    if (!mShown || mParent == nullptr)
    {
        mPosition = position;
        return;
    }
    CLightWidget* parent = mParent;
    const Core::C2DSize size = GetSize();
    parent->Invalidate(Core::C2DRectangle(mPosition, size).Intersect(Core::C2DRectangle(Core::C2DPoint(), parent->GetSize())));
    mPosition = position;
    parent->Invalidate(Core::C2DRectangle(mPosition, size).Intersect(Core::C2DRectangle(Core::C2DPoint(), parent->GetSize())));
}

void CLightWidget::Move(Core::C2DVector vector)
{
    if (vector.dx == 0 && vector.dy == 0)
        return;
    SetPosition(Core::C2DPoint(mPosition.x + vector.dx, mPosition.y + vector.dy));
}

void CLightWidget::SetOpacity(float opacity)
{
    double value = std::isnan(opacity) ? 0.0 : static_cast<double>(opacity);
    value = value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
    if (value == mOpacity)
        return;
    mOpacity = value;
    InvalidateInternal(Core::C2DRectangle(Core::C2DPoint(), GetSize()), false);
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
    if (autoFocus && mMouseOver)
        SetFocus(true);
}

bool CLightWidget::IsTransparent()
{
    return GetGraphics().IsTransparent() || mOpacity < 1.0 || mBlendMode != kBlendSourceOver;
}

bool CLightWidget::HitTest(Core::C2DPoint point)
{
    const Core::C2DSize size = GetSize();
    if (point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height)
        return false;
    return GetGraphics().HitTest(point);
}

IInputManager* CLightWidget::GetInputManager()
{
    CLightWidget* root = this;
    while (root->mParent != nullptr)
        root = root->mParent;
    return root->mManager;
}

ILightWidgetHost* CLightWidget::GetHost()
{
    CLightWidget* root = this;
    while (root->mParent != nullptr)
        root = root->mParent;
    return root->mHost;
}

Core::C2DPoint CLightWidget::GetAbsolutePosition()
{
    Core::C2DPoint position = mPosition;
    for (CLightWidget* w = mParent; w != nullptr; w = w->mParent)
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

bool CLightWidget::HasFocus()
{
    IInputManager* manager = GetInputManager();
    return manager != nullptr && manager->GetFocus() == this;
}

bool CLightWidget::IsMouseDown()
{
    IInputManager* manager = GetInputManager();
    return manager != nullptr && manager->IsCapture(this);
}

void CLightWidget::UpdateState()
{
    const EWidgetState state =
        !mEnabled ? kWidgetStateDisabled : (mMouseOver ? kWidgetStateHover : (HasFocus() ? kWidgetStateFocus : kWidgetStateNormal));
    if (state == mState)
        return;
    mState = state;
    mStateEvent.Notify();
}

void CLightWidget::SetParent(CLightWidget* parent, bool owned, CLightWidget* after)
{
    if (parent != nullptr && IsAncestorOf(parent))
        return; // a widget cannot go below itself
    if (IInputManager* manager = GetInputManager())
        ForgetSubtree(*manager, *this);
    if (parent != mParent)
    {
        if (mParent != nullptr)
            mParent->RemoveChild(*this);
        mParent = parent;
        if (parent != nullptr)
            parent->AddChild(*this, owned, after);
    }
    mHost = nullptr;
    mManager = nullptr;
}

void CLightWidget::SetHost(ILightWidgetHost* host, IInputManager* manager)
{
    if (IInputManager* current = GetInputManager())
        ForgetSubtree(*current, *this);
    if (mParent != nullptr)
    {
        mParent->RemoveChild(*this);
        mParent = nullptr;
    }
    mHost = host;
    mManager = manager;
    if (manager != nullptr)
    {
        RegisterSubtreeDropTypes(*manager, *this);
        manager->OnTreeChanged();
    }
}

void CLightWidget::RegisterSubtreeDropTypes(IInputManager& manager, CLightWidget& widget)
{
    for (IDragDropTarget* target : widget.mDropTargets.GetItems())
        for (const std::string& type : target->GetSupportedTypes())
            manager.RegisterDropType(type.c_str(), true);
    for (auto& child : widget.mChildren)
        if (child.Get() != nullptr)
            RegisterSubtreeDropTypes(manager, *child.Get());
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
        manager->ForgetDragSource(&source);
    return true;
}

IDragDropSource* CLightWidget::FindDragSource(Core::C2DPoint point)
{
    if (!HitTest(point))
        return nullptr;
    return GUI::FindDragSource(mDragSources, point);
}

bool CLightWidget::HasDropTarget(const IDragDropTarget* target) const
{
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

void CLightWidget::AddChild(CLightWidget& child, bool owned, CLightWidget* after)
{
    if (child.IsAncestorOf(this))
        return;
    const bool wasChild = child.mParent == this;
    child.SetParent(this, owned, after);
    if (child.mParent != this)
        return;
    for (auto& entry : mChildren)
        if (entry.Get() == &child)
        {
            entry.Set(&child, owned);
            // SetParent forgot a child that stays: its drop types count again. A new child was
            // inserted and registered by the call SetParent made.
            if (IInputManager* manager = wasChild ? GetInputManager() : nullptr)
                RegisterSubtreeDropTypes(*manager, child);
            return;
        }
    auto position = mChildren.end();
    if (after != nullptr && after != &child)
        for (auto it = mChildren.begin(); it != mChildren.end(); ++it)
            if (it->Get() == after)
            {
                position = std::next(it);
                break;
            }
    mChildren.emplace(position, &child, owned);
    if (IInputManager* manager = GetInputManager())
    {
        RegisterSubtreeDropTypes(*manager, child);
        manager->OnTreeChanged();
    }
    child.InvalidateAll();
}

bool CLightWidget::RemoveChild(CLightWidget& child)
{
    for (auto it = mChildren.begin(); it != mChildren.end(); ++it)
    {
        if (it->Get() != &child)
            continue;
        const bool owned = it->IsOwned();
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
    children.swap(mChildren);
    for (auto& entry : children)
    {
        CLightWidget* child = entry.Get();
        if (child == nullptr)
            continue;
        if (!mTearingDown)
            Invalidate(Core::C2DRectangle(child->mPosition, child->GetSize()));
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
    if (rectangle.GetWidth() <= 0 || rectangle.GetHeight() <= 0)
        return;
    if (mShown)
    {
        if (mParent != nullptr)
        {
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
        mCacheDirty = true;
        mRedrawEvent.Notify(rectangle);
    }
}

bool CLightWidget::HitTestRecursive(Core::C2DPoint point)
{
    if (GetGraphics().HitTest(point))
        return true;
    for (auto& entry : mChildren)
    {
        CLightWidget* child = entry.Get();
        if (child != nullptr && child->HitTestRecursive(Core::C2DPoint(point.x - child->mPosition.x, point.y - child->mPosition.y)))
            return true;
    }
    return false;
}

void CLightWidget::DrawContent(Graphics::IDrawSurface& surface)
{
    GetGraphics().Draw(surface);
    for (auto& entry : mChildren)
    {
        CLightWidget* child = entry.Get();
        if (child == nullptr || !child->mShown)
            continue;
        const Core::C2DSize size = child->GetSize();
        surface.SaveState();
        ClipToRectangle(surface, child->mPosition.x, child->mPosition.y, size.width, size.height);
        const Core::C2DDoubleRectangle extents = surface.GetClipping().GetClipExtents();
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
    if (hasChildren || mBuffered)
        GetGraphics().SetOpacity(1.0);
    else
        graphicsApplies = GetGraphics().SetOpacity(mOpacity);
    const bool group = mBlendMode != kBlendSourceOver && hasChildren;
    surface.GetSettings().SetBlendMode(mBlendMode);
    const bool direct = !mBuffered && !((mOpacity < 1.0 && !graphicsApplies) || group);
    if (direct)
        DrawContent(surface);
    else if (mOpacity > 0.0)
    {
        double scaleX = 1.0;
        double scaleY = 1.0;
        surface.GetDeviceScale(scaleX, scaleY);
        if (scaleX == 0.0 || scaleY == 0.0)
            scaleX = scaleY = 1.0;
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
            if (mCache && mCache->GetSize() != bitmapSize)
                ReleaseCache();
            if (!mCache)
            {
                cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmapSize.width, bitmapSize.height);
                if (cairo_surface_status(pixels) == CAIRO_STATUS_SUCCESS)
                    mCache = std::make_unique<Graphics::CCairoBitmap>(pixels);
                cairo_surface_destroy(pixels);
                mCacheDirty = true;
            }
            if (!mCache)
                DrawContent(surface);
            else
            {
                if (mCacheDirty || !mBuffered)
                {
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
                surface.GetTransform().Scale(1.0 / scaleX, 1.0 / scaleY);
                surface.GetSource().SetBitmap(*mCache, 0, 0, Graphics::kExtendPad, Graphics::kFilterBilinear);
                surface.PaintWithAlpha(mOpacity);
                surface.RestoreState();
            }
        }
    }
    surface.RestoreState();
}

// ---- targets

void CLightWidget::CLightMouseTarget::Press()
{
    mWidget.mMouseOver = true;
    mWidget.UpdateState();
    mWidget.SetFocus(true);
}

void CLightWidget::CLightMouseTarget::OnLeftButtonDown(IMouseEvent& event)
{
    Press();
    mWidget.GetUserMouseTarget().OnLeftButtonDown(event);
}

void CLightWidget::CLightMouseTarget::OnRightButtonDown(IMouseEvent& event)
{
    Press();
    mWidget.GetUserMouseTarget().OnRightButtonDown(event);
}

void CLightWidget::CLightMouseTarget::OnLeftButtonUp(IMouseEvent& event) { mWidget.GetUserMouseTarget().OnLeftButtonUp(event); }
void CLightWidget::CLightMouseTarget::OnLeftClick(IMouseEvent& event) { mWidget.GetUserMouseTarget().OnLeftClick(event); }
void CLightWidget::CLightMouseTarget::OnLeftDoubleClick(IMouseEvent& event) { mWidget.GetUserMouseTarget().OnLeftDoubleClick(event); }
void CLightWidget::CLightMouseTarget::OnRightButtonUp(IMouseEvent& event) { mWidget.GetUserMouseTarget().OnRightButtonUp(event); }
void CLightWidget::CLightMouseTarget::OnRightClick(IMouseEvent& event) { mWidget.GetUserMouseTarget().OnRightClick(event); }
void CLightWidget::CLightMouseTarget::OnRightDoubleClick(IMouseEvent& event) { mWidget.GetUserMouseTarget().OnRightDoubleClick(event); }

void CLightWidget::CLightMouseTarget::OnMouseEnter(IMouseEvent& event)
{
    mWidget.mMouseOver = true;
    mWidget.UpdateState();
    if (mWidget.mAutoFocus)
        mWidget.SetFocus(true);
    mWidget.GetUserMouseTarget().OnMouseEnter(event);
}

void CLightWidget::CLightMouseTarget::OnMouseHover(IMouseEvent& event) { mWidget.GetUserMouseTarget().OnMouseHover(event); }

void CLightWidget::CLightMouseTarget::OnMouseTrack(IMouseEvent& event)
{
    mWidget.mMouseOver = true;
    mWidget.UpdateState();
    mWidget.GetUserMouseTarget().OnMouseTrack(event);
}

void CLightWidget::CLightMouseTarget::OnMouseLeave(IEvent& event)
{
    mWidget.mMouseOver = false;
    mWidget.UpdateState();
    mWidget.GetUserMouseTarget().OnMouseLeave(event);
}

bool CLightWidget::CLightMouseTarget::OnMouseMove(IMouseEvent& event) { return mWidget.GetUserMouseTarget().OnMouseMove(event); }
void CLightWidget::CLightMouseTarget::OnMouseWheel(IMouseWheelEvent& event) { mWidget.GetUserMouseTarget().OnMouseWheel(event); }

void CLightWidget::CLightKeyboardTarget::OnKeyDown(IKeyEvent& event) { mWidget.GetUserKeyboardTarget().OnKeyDown(event); }
void CLightWidget::CLightKeyboardTarget::OnKeyUp(IKeyEvent& event) { mWidget.GetUserKeyboardTarget().OnKeyUp(event); }
void CLightWidget::CLightKeyboardTarget::OnCharacter(IKeyEvent& event) { mWidget.GetUserKeyboardTarget().OnCharacter(event); }
bool CLightWidget::CLightKeyboardTarget::HandlesKey(IKeyEvent& event) { return mWidget.GetUserKeyboardTarget().HandlesKey(event); }

void CLightWidget::CLightKeyboardTarget::OnFocusGained(IEvent& event)
{
    mWidget.UpdateState();
    mWidget.GetUserKeyboardTarget().OnFocusGained(event);
}

void CLightWidget::CLightKeyboardTarget::OnFocusLost(IEvent& event)
{
    mWidget.UpdateState();
    mWidget.GetUserKeyboardTarget().OnFocusLost(event);
}

} // namespace Velmor::GUI
