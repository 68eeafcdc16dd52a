/*
 * Draws a linear meter as four bands along its length: start margin, filled part, unfilled part
 * and end margin, each taken from the selected or the unselected picture at the current image
 * index. FilledLength turns the value into pixels for drawing, vertical hit tests, redraw
 * decisions and the fill rectangle, which keeps them on the same rounding. Horizontal meters run
 * from the left, vertical ones from the bottom.
 */
#include "Velmor/Views/GUIWidgets/ImageWidgets/CMultiBitmapLinearDrawer.h"

#include "Velmor/Graphics/Images/CMultiImageDrawers.h"
#include "Velmor/Graphics/DrawingHelpers.h"
#include "Velmor/Graphics/Drawing/IDrawPath.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"
#include "Velmor/Graphics/Bitmaps/ISharedBitmap.h"

#include <algorithm>

namespace Velmor::DataModel::GUIWidgets
{

using Core::C2DPoint;
using Core::C2DRectangle;

// The two margins together must fit into the size, or the range turns negative.
int CMultiBitmapLinearDrawer::RangeLength() const
{
    return (mHorizontal ? mSize.width : mSize.height) - mStartMargin - mEndMargin;
}

// The added half rounds to the nearest pixel: a range of 80 at 0.26 gives 20.8 + 0.5 = 21.3, so 21
// pixels.
int CMultiBitmapLinearDrawer::FilledLength() const
{
    return Graphics::SaturatingInt(static_cast<float>(RangeLength()) * mValue + 0.5f);
}

void CMultiBitmapLinearDrawer::Draw(Graphics::IDrawSurface& surface)
{
    // Reversing only swaps the catalogs; the bands keep their places and lengths.
    const Graphics::CImageCatalog& s = mReverse ? mUnselected : mSelected;
    const Graphics::CImageCatalog& u = mReverse ? mSelected : mUnselected;
    const int w = mSize.width, h = mSize.height, m1 = mStartMargin, m2 = mEndMargin;
    const int length = RangeLength(), f = FilledLength();
    // A drawer longer or shorter than its pictures stretches them along its length; each band
    // then shows the stretched picture's pixels under it.
    const Core::C2DSize picture = GetMaxImageSize();
    const int pictureLength = mHorizontal ? picture.width : picture.height;
    const int drawerLength = mHorizontal ? w : h;
    const bool stretched = pictureLength > 0 && drawerLength > 0 && pictureLength != drawerLength;
    auto draw = [&](const Graphics::CImageCatalog& catalog, const C2DRectangle& clip, const C2DPoint& at) {
        if (!stretched)
        {
            catalog.DrawImage(mImageIndex, surface, clip, at, mOpacity);
            return;
        }
        const Graphics::ISharedBitmap* image = catalog.GetImage(mImageIndex);
        // A band can be empty, for example the filled one at value 0 or a margin of 0.
        if (image == nullptr || clip.GetWidth() <= 0 || clip.GetHeight() <= 0)
            return;
        const Core::C2DSize own = image->GetSize();
        if (own.width <= 0 || own.height <= 0)
            return;
        // The whole stretched picture is drawn for each band, so the clip cuts it down to that
        // band and must be undone before the next one.
        surface.SaveState();
        Graphics::IDrawPath& path = surface.GetPath();
        path.Clear();
        path.Rectangle(at.x, at.y, clip.GetWidth(), clip.GetHeight());
        surface.ClipWithPath();
        // Stretched along the meter only; across it the picture keeps its own size.
        const C2DRectangle to = mHorizontal ? C2DRectangle(0, 0, w, own.height) : C2DRectangle(0, 0, own.width, h);
        Graphics::DrawBitmap(surface, *image, C2DRectangle(C2DPoint(), own), to, Graphics::kFilterGood, mOpacity);
        surface.RestoreState();
    };
    if (mHorizontal)
    {
        // With width 100, margins of 10 and value 0.26, the bands start at 0, 10, 31 and 90. The
        // start margin looks selected as soon as the value leaves 0, the end margin only at
        // exactly 1.
        draw(mValue != 0.0f ? s : u, C2DRectangle(0, 0, m1, h), C2DPoint(0, 0));
        const int pictureWidth = s.GetImageSize(mImageIndex).width;
        // For a picture as wide as the drawer the source x is simply the start margin: 100 - 100 +
        // 10 = 10.
        draw(s, C2DRectangle(pictureWidth - w + m1, 0, f, h), C2DPoint(m1, 0));
        draw(u, C2DRectangle(m1 + f, 0, length - f, h), C2DPoint(m1 + f, 0));
        draw(mValue == 1.0f ? s : u, C2DRectangle(w - m2, 0, m2, h), C2DPoint(w - m2, 0));
    }
    else
    {
        // The same bands from top to bottom, so the end margin comes first and the filled part
        // sits on the start margin.
        draw(mValue == 1.0f ? s : u, C2DRectangle(0, 0, w, m2), C2DPoint(0, 0));
        draw(u, C2DRectangle(0, m2, w, length - f), C2DPoint(0, m2));
        draw(s, C2DRectangle(0, h - m1 - f, w, f), C2DPoint(0, h - m1 - f));
        draw(mValue != 0.0f ? s : u, C2DRectangle(0, h - m1, w, m1), C2DPoint(0, h - m1));
    }
}

bool CMultiBitmapLinearDrawer::ShowsSelectedAt(const C2DPoint& point) const
{
    const int f = FilledLength();
    const int m1 = mStartMargin, m2 = mEndMargin;
    // Vertical positions count up from the bottom row: with height 100, y = 99 gives 0.
    const int along = mHorizontal ? point.x : mSize.height - 1 - point.y; // from the start of the range
    if (along < m1)
        return mValue != 0.0f;
    if (along < m1 + f)
        return true;
    if (along < (mHorizontal ? mSize.width : mSize.height) - m2)
        return false;
    return mValue == 1.0f;
}

bool CMultiBitmapLinearDrawer::HitTest(const C2DPoint& point)
{
    bool selected = false;
    if (mHorizontal)
    {
        const int w = mUnselected.GetImageSize(mImageIndex).width;
        const int t = Graphics::SaturatingInt(static_cast<float>(w) * mValue + 0.5f);
        selected = point.x < t;
    }
    else
    {
        // The rule by picture height disagrees with the drawing: the parts as drawn decide.
        selected = ShowsSelectedAt(point) != mReverse;
    }
    return (selected ? mSelected : mUnselected).HitTest(mImageIndex, point, C2DPoint(), 0.2);
}

bool CMultiBitmapLinearDrawer::SetOpacity(double opacity)
{
    mOpacity = opacity;
    return true;
}

bool CMultiBitmapLinearDrawer::IsTransparent()
{
    // One transparent picture is enough, since both catalogs can be on view at once.
    return mUnselected.IsTransparent(mImageIndex) || mSelected.IsTransparent(mImageIndex);
}

// Generates setters that store and redraw only on a real change. SetValue is written out by hand
// because it compares what would be drawn, not just the value.
#define VELMOR_METER_SETTER(Name, Type, field)                                                                         \
    void CMultiBitmapLinearDrawer::Name(Type value)                                                                    \
    {                                                                                                                  \
        if (value == field)                                                                                            \
            return;                                                                                                    \
        field = value;                                                                                                 \
        RedrawAll();                                                                                                   \
    }
VELMOR_METER_SETTER(SetImageIndex, int, mImageIndex)
VELMOR_METER_SETTER(SetReverse, bool, mReverse)
VELMOR_METER_SETTER(SetOrientation, bool, mHorizontal)
VELMOR_METER_SETTER(SetStartMargin, int, mStartMargin)
VELMOR_METER_SETTER(SetEndMargin, int, mEndMargin)
#undef VELMOR_METER_SETTER

void CMultiBitmapLinearDrawer::SetValue(float value)
{
    if (value == mValue)
        return;
    // The drawing sees the value only as the filled length and whether it is at an end: a meter's
    // value moving within a pixel redraws nothing.
    const int filled = FilledLength();
    const bool atStart = mValue == 0.0f, atEnd = mValue == 1.0f;
    mValue = value;
    if (FilledLength() != filled || atStart != (mValue == 0.0f) || atEnd != (mValue == 1.0f))
        RedrawAll();
}

// Width and height are maximised separately, so 100x10 and 80x20 give 100x20, a size that neither
// picture has.
Core::C2DSize CMultiBitmapLinearDrawer::GetMaxImageSize() const
{
    const Core::C2DSize a = Graphics::GetMaxImageSize(mUnselected);
    const Core::C2DSize b = Graphics::GetMaxImageSize(mSelected);
    return Core::C2DSize(std::max(a.width, b.width), std::max(a.height, b.height));
}

C2DRectangle CMultiBitmapLinearDrawer::GetFillRectangle() const
{
    const int f = FilledLength();
    const int w = mSize.width, h = mSize.height;
    // Covers the selected bands as drawn without reversing: with range 80 and margins of 10, value
    // 0.26 gives 21 + 10 = 31, and value 1 gives 80 + 10 + 10 = 100.
    const int forward = f + (mValue != 0.0f ? mStartMargin : 0) + (mValue == 1.0f ? mEndMargin : 0);
    const int backward = f + (mValue != 1.0f ? mStartMargin : 0) + (mValue == 0.0f ? mEndMargin : 0);
    if (mHorizontal)
        return mReverse ? C2DRectangle(w - backward, 0, backward, h) : C2DRectangle(0, 0, forward, h);
    return mReverse ? C2DRectangle(0, 0, w, h - backward) : C2DRectangle(0, h - forward, w, forward);
}

} // namespace Velmor::DataModel::GUIWidgets
