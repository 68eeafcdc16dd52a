/*
 * Stores the layout options of one child and raises the changed event when a setter really alters
 * a value. Setting the same value again stays silent, which spares a listening group a needless
 * update.
 */
#include "Velmor/Layout/CLayoutOptions.h"

#include <cmath>

namespace Velmor::Layout
{

// mChanged is left out of the list, so listeners of the source are not carried over. A table
// listens to the copy in its own element, not to the object passed to AddCell.
CLayoutOptions::CLayoutOptions(const CLayoutOptions& other)
    : ILayoutOptions(),
      mHAlign(other.mHAlign),
      mVAlign(other.mVAlign),
      mHPosition(other.mHPosition),
      mVPosition(other.mVPosition),
      mHPositionSet(other.mHPositionSet),
      mVPositionSet(other.mVPositionSet),
      mWidth(other.mWidth),
      mHeight(other.mHeight),
      mFlex(other.mFlex)
{
}

void CLayoutOptions::SetVAlign(int align)
{
    if (align == mVAlign)
        return;
    mVAlign = align;
    mChanged.Notify();
}

void CLayoutOptions::SetHAlign(int align)
{
    if (align == mHAlign)
        return;
    mHAlign = align;
    mChanged.Notify();
}

void CLayoutOptions::SetHPosition(int position)
{
    // Without the flag, an explicit first position of 0 would equal the default and be lost.
    if (mHPositionSet && position == mHPosition)
        return;
    mHPosition = position;
    mHPositionSet = true;
    mChanged.Notify();
}

void CLayoutOptions::SetVPosition(int position)
{
    if (mVPositionSet && position == mVPosition)
        return;
    mVPosition = position;
    mVPositionSet = true;
    mChanged.Notify();
}

void CLayoutOptions::StoreFraction(double& field, float value)
{
    // Fractions end up multiplied into pixels: a NaN or an infinity would make every later
    // conversion meaningless, so it is refused and the old value stays.
    if (!std::isfinite(value) || static_cast<double>(value) == field)
        return;
    field = value;
    mChanged.Notify();
}

void CLayoutOptions::SetWidth(float width)
{
    StoreFraction(mWidth, width);
}

void CLayoutOptions::SetHeight(float height)
{
    StoreFraction(mHeight, height);
}

void CLayoutOptions::SetFlex(float flex)
{
    StoreFraction(mFlex, flex);
}

} // namespace Velmor::Layout
