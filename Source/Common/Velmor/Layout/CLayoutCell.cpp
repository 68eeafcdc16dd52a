/*
 * Implements the state and update flow that cells of a layout tree share. Setters such as
 * SetDisplayed and SetOffset store a value, then go through Update, OnSizeSet or OnPositionSet,
 * which either pass the work to the parent or place the cell again at its stored positions. While
 * layout is disabled, changes leave dirty flags behind and SetLayoutEnabled catches up on them.
 * mSize is unscaled; ScaledSize and SetScaledSize convert between it and the scaled size a parent
 * works with.
 */
#include "Velmor/Layout/CLayoutCell.h"

#include "Velmor/Layout/IGroupLayoutCell.h"
#include "Velmor/Layout/LayoutMath.h"

#include <algorithm>
#include <cmath>

namespace Velmor::Layout
{

Core::C2DSize ScaledSize(const ILayoutCell* cell) noexcept
{
    if (cell == nullptr)
        return {};
    return ScaleSize(cell->GetSize(), cell->GetScaling());
}

// Inverse of ScaledSize: a scaled width of 100 at scaling 2.0 is stored as 50. A scaling of zero
// or below cannot be divided by, so the cell then gets a default-constructed size.
void SetScaledSize(ILayoutCell* cell, const Core::C2DSize& size)
{
    if (cell == nullptr)
        return;
    const double scaling = cell->GetScaling();
    Core::C2DSize unscaled;
    if (scaling > 0.0)
        unscaled = {RoundToPixel(size.width / scaling), RoundToPixel(size.height / scaling)};
    cell->SetSize(unscaled);
}

CLayoutCell::CLayoutCell()
{
    mSizeDirty.SetDirty();
}

CLayoutCell::~CLayoutCell()
{
    // Sub-skins and collections unload in any order: a group must never keep a pointer to a
    // destroyed child.
    RemoveFromParent();
}

// Fixed dimensions replace the request first, then the maximum applies, then the minimum, so the
// minimum wins a conflict: a request of 50 with maximum 30 and minimum 40 goes to 30 and ends at
// 40. A negative limit means no limit. The new size is announced, but no layout is started here.
void CLayoutCell::SetSize(const Core::C2DSize& size)
{
    Core::C2DSize result = size;
    if (mWidthFixed)
        result.width = mSize.width;
    if (mHeightFixed)
        result.height = mSize.height;
    if (mMaxSize.width >= 0)
        result.width = std::min(result.width, mMaxSize.width);
    if (mMaxSize.height >= 0)
        result.height = std::min(result.height, mMaxSize.height);
    if (mMinSize.width >= 0)
        result.width = std::max(result.width, mMinSize.width);
    if (mMinSize.height >= 0)
        result.height = std::max(result.height, mMinSize.height);
    if (result == mSize)
        return;
    mSize = result;
    mSizeDirty.SetDirty();
    mSizeChanged.Notify();
}

void CLayoutCell::PlaceAt(const Core::C2DDoubleVector& absolute)
{
    UpdateSize();
    Place(absolute, Core::C2DPoint());
}

void CLayoutCell::ApplyPosition()
{
    PlaceAt(mAbsolutePosition);
}

void CLayoutCell::UpdateSize()
{
    mSizeDirty.ClearDirty();
}

void CLayoutCell::StorePlacement(const Core::C2DDoubleVector& absolute, const Core::C2DPoint& local)
{
    mAbsolutePosition = absolute;
    if (!(local == mLocalPosition))
    {
        mLocalPosition = local;
        mPositionChanged.Notify();
    }
    mPositionDirty.ClearDirty();
}

void CLayoutCell::Place(const Core::C2DDoubleVector& absolute, const Core::C2DPoint& local)
{
    // A hidden cell keeps its old positions and leaves the position-dirty flag as it was.
    if (IsShownInTree())
        StorePlacement(absolute, local);
}

ILayoutCell* CLayoutCell::GetParent() const
{
    return mParent;
}

void CLayoutCell::SetParent(IGroupLayoutCell* parent, ILayoutOptions* options)
{
    mParent = parent;
    mOptions = options;
}

void CLayoutCell::RemoveFromParent()
{
    if (mParent == nullptr)
        return;
    IGroupLayoutCell* parent = mParent;
    mOptions = nullptr;
    // Passing false keeps the group from deleting the cell, which the destructor relies on because
    // it calls this while the cell is already going away.
    parent->RemoveCell(this, false);
    mParent = nullptr;
}

void CLayoutCell::SetDisplayed(bool displayed)
{
    if (displayed == mDisplayed)
        return;
    mDisplayed = displayed;
    mDisplayChanged = true;
    Update();
}

bool CLayoutCell::IsShownInTree() const
{
    return mDisplayed && (mParent == nullptr || mParent->IsShownInTree());
}

void CLayoutCell::SetScaling(double scaling)
{
    if (!std::isfinite(scaling) || scaling == mScaling)
        return;
    mScaling = scaling;
    // mSize does not change with the scaling, so this flag is what tells Update that the parent is
    // affected.
    mScalingChanged = true;
    Update();
}

double CLayoutCell::GetTotalScaling() const
{
    return mParent != nullptr ? mScaling * mParent->GetTotalScaling() : mScaling;
}

void CLayoutCell::SetLayoutEnabled(bool enabled, bool update)
{
    mLayoutEnabled = enabled;
    if (!enabled || !update)
        return;
    if (mSizeDirty.IsDirty())
        Update();
    else if (mPositionDirty.IsDirty())
        OnPositionSet();
}

void CLayoutCell::Update()
{
    mSizeDirty.SetDirty();
    // The display and scaling flags survive this return, so the update that runs once layout is
    // enabled still reports them to the parent.
    if (!mLayoutEnabled)
        return;
    // The size can change twice below, in UpdateSize and in SetSize; with notifications off,
    // listeners hear of the net change only. A nested call gets false back and leaves the
    // re-enabling to the outer one.
    const bool wasEnabled = EnableNotifications(false);
    const Core::C2DSize before = mSize;
    UpdateSize();
    if (mParent != nullptr && mOptions != nullptr && mOptions->GetFlex() == 0.0f)
    {
        // A dimension governed by a relative size belongs to the parent.
        Core::C2DSize kept = mSize;
        const bool relativeWidth = mOptions->GetWidth() >= 0.0f;
        const bool relativeHeight = mOptions->GetHeight() >= 0.0f;
        if (relativeWidth)
            kept.width = before.width;
        if (relativeHeight)
            kept.height = before.height;
        SetSize(kept);
        if (relativeWidth && relativeHeight)
            mScalingChanged = false;
    }
    if (mParent != nullptr)
    {
        // A hidden cell takes no room, so its size and scaling do not matter to the parent; being
        // shown or hidden does.
        const bool concernsParent = mDisplayed ? (!(mSize == before) || mScalingChanged || mDisplayChanged)
                                               : mDisplayChanged;
        if (concernsParent)
            mParent->Update();
        else
            Place(mAbsolutePosition, mLocalPosition);
    }
    else
    {
        Place(mAbsolutePosition, mLocalPosition);
    }
    mDisplayChanged = false;
    mScalingChanged = false;
    if (wasEnabled)
        EnableNotifications(true);
}

bool CLayoutCell::EnableNotifications(bool enabled)
{
    if (enabled == mNotificationsEnabled)
        return enabled;
    const bool previous = mNotificationsEnabled;
    mNotificationsEnabled = enabled;
    mSizeChanged.SetNotificationsEnabled(enabled);
    mPositionChanged.SetNotificationsEnabled(enabled);
    if (enabled)
    {
        // Compared with the snapshot taken when notifications went off: a width that went from 100
        // to 80 and back to 100 raises no event.
        if (!(mSize == mSavedSize))
            mSizeChanged.Notify();
        if (!(mLocalPosition == mSavedPosition))
            mPositionChanged.Notify();
    }
    else
    {
        mSavedPosition = mLocalPosition;
        mSavedSize = mSize;
    }
    return previous;
}

void CLayoutCell::SetFixedSize(const Core::C2DSize& size)
{
    // The flags are set before the comparison, so fixing the size a cell already has still locks
    // it. mSize is then written directly, since SetSize would now hold on to the old value.
    mWidthFixed = true;
    mHeightFixed = true;
    if (size == mSize)
        return;
    mSize = size;
    OnSizeSet();
}

void CLayoutCell::SetFixedHeight(const Core::C2DSize& size)
{
    mHeightFixed = true;
    if (size.height == mSize.height)
        return;
    mSize.height = size.height;
    OnSizeSet();
}

void CLayoutCell::SetFixedWidth(const Core::C2DSize& size)
{
    mWidthFixed = true;
    if (size.width == mSize.width)
        return;
    mSize.width = size.width;
    OnSizeSet();
}

void CLayoutCell::SetMaxSize(const Core::C2DSize& size)
{
    if (size == mMaxSize)
        return;
    mMaxSize = size;
    Update();
}

void CLayoutCell::SetMinSize(const Core::C2DSize& size)
{
    if (size == mMinSize)
        return;
    mMinSize = size;
    Update();
}

void CLayoutCell::SetOffset(const Core::C2DVector& offset)
{
    if (offset == mOffset)
        return;
    mOffset = offset;
    OnPositionSet();
}

void CLayoutCell::RelayOut()
{
    if (mParent != nullptr)
        mParent->Update();
    else
        Place(mAbsolutePosition, mLocalPosition);
}

void CLayoutCell::OnSizeSet()
{
    mSizeDirty.SetDirty();
    mSizeChanged.Notify();
    if (mLayoutEnabled)
        RelayOut();
}

void CLayoutCell::OnPositionSet()
{
    mPositionDirty.SetDirty();
    if (mLayoutEnabled)
        Place(mAbsolutePosition, mLocalPosition);
}

} // namespace Velmor::Layout
