/*
 * Holds the options of a layout cell that groups children and turns them into sizes and positions.
 * Setters call Update only on a real change, so repeating a value costs no new layout. The size
 * pass measures the content, then picks the content or explicit size for each axis.
 */
#include "Velmor/Layout/CBaseGroupLayoutCell.h"

#include "Velmor/Layout/LayoutMath.h"

#include <algorithm>

namespace Velmor::Layout
{

CBaseGroupLayoutCell::CBaseGroupLayoutCell(int hMargin, int vMargin)
    : mUpdateCommand(this, &CBaseGroupLayoutCell::OnOptionsChanged), mHMargin(hMargin), mVMargin(vMargin)
{
}

void CBaseGroupLayoutCell::SetInternalAlign(int32_t hAlign, int32_t vAlign)
{
    if (hAlign == mInternalHAlign && vAlign == mInternalVAlign)
        return;
    mInternalHAlign = hAlign;
    mInternalVAlign = vAlign;
    Update();
}

void CBaseGroupLayoutCell::SetInternalHAlign(int32_t align)
{
    if (align == mInternalHAlign)
        return;
    mInternalHAlign = align;
    Update();
}

void CBaseGroupLayoutCell::SetInternalVAlign(int32_t align)
{
    if (align == mInternalVAlign)
        return;
    mInternalVAlign = align;
    Update();
}

void CBaseGroupLayoutCell::SetFitWidth(bool fit)
{
    if (fit == mFitWidth)
        return;
    mFitWidth = fit;
    Update();
}

void CBaseGroupLayoutCell::SetFit(bool fitWidth, bool fitHeight)
{
    if (fitWidth == mFitWidth && fitHeight == mFitHeight)
        return;
    mFitWidth = fitWidth;
    mFitHeight = fitHeight;
    Update();
}

void CBaseGroupLayoutCell::SetFitHeight(bool fit)
{
    if (fit == mFitHeight)
        return;
    mFitHeight = fit;
    Update();
}

void CBaseGroupLayoutCell::SetExplicitSize(const Core::C2DSize& size)
{
    if (size == mExplicitSize)
        return;
    mExplicitSize = size;
    Update();
}

void CBaseGroupLayoutCell::SetHMargin(int margin)
{
    if (margin == mHMargin)
        return;
    mHMargin = margin;
    Update();
}

void CBaseGroupLayoutCell::SetVMargin(int margin)
{
    if (margin == mVMargin)
        return;
    mVMargin = margin;
    Update();
}

// Measuring comes first, since the fitted size reads its result. A full measure also covers
// resized children, so their flag is dropped.
void CBaseGroupLayoutCell::UpdateSize()
{
    if (!IsSizeDirty())
        return;
    ComputeContentSize(true);
    mChildrenResized = false;
    SetSize(GetFittedSize());
    ClearSizeDirty();
}

// Refreshes the content size after children changed, without touching this cell's own size.
void CBaseGroupLayoutCell::RemeasureResizedChildren()
{
    if (!mChildrenResized)
        return;
    mChildrenResized = false;
    ComputeContentSize(true);
}

// When measuring, a child whose option value on an axis is zero or more counts with its minimum
// there, not its current size: minimum 30 and size 80 give 30 before scaling. A negative minimum
// counts as 0.
Core::C2DSize CBaseGroupLayoutCell::GetChildLayoutSize(const CLayoutElement& element, bool measuring)
{
    ILayoutCell* child = element.mCell;
    if (measuring)
        child->UpdateSize();
    Core::C2DSize size = child->GetSize();
    if (measuring)
    {
        const Core::C2DSize minimum = child->GetMinSize();
        if (element.mOptions.GetWidthValue() >= 0.0)
            size.width = std::max(minimum.width, 0);
        if (element.mOptions.GetHeightValue() >= 0.0)
            size.height = std::max(minimum.height, 0);
    }
    return ScaleSize(size, child->GetScaling());
}

Core::C2DDoubleVector CBaseGroupLayoutCell::ChildAbsolutePosition(const Core::C2DPoint& p) const
{
    const double total = GetTotalScaling();
    const double own = GetScaling();
    // The offset is scaled without this cell's own factor; a zero factor avoids the division. With
    // origin 100, margin 5, p.x 10, total 3, own 1.5 and offset 4, x is 100 + 45 + 8 = 153.
    const double k = own == 0.0 ? 1.0 : total / own;
    const Core::C2DDoubleVector origin = GetAbsolutePosition();
    const Core::C2DVector offset = GetOffset();
    return {origin.x + (static_cast<double>(mHMargin) + p.x) * total + offset.dx * k,
            origin.y + (static_cast<double>(mVMargin) + p.y) * total + offset.dy * k};
}

Core::C2DSize CBaseGroupLayoutCell::GetFittedSize() const noexcept
{
    return {mFitWidth ? mContentSize.width : mExplicitSize.width,
            mFitHeight ? mContentSize.height : mExplicitSize.height};
}

} // namespace Velmor::Layout
