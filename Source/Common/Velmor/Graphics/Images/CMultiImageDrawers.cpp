/*
 * Draws one catalog picture, or one frame of a strip picture, chosen by index, and tests points
 * against that same picture. Drawing and hit testing derive the frame offset from the same terms,
 * so a change to one must be made in the other or clicks stop matching what is seen. The index
 * setters ask for a redraw when the index really changes, and opacity is stored for the next draw.
 */
#include "Velmor/Graphics/Images/CMultiImageDrawers.h"

#include "Velmor/Graphics/DrawingHelpers.h"

#include <algorithm>

namespace Velmor::Graphics
{

Core::C2DSize GetMaxImageSize(const CImageCatalog& catalog)
{
    // An empty catalog leaves this default size. Images of 10x40 and 30x20 give 30x40, a size
    // neither of them has.
    Core::C2DSize size;
    for (int i = 0; i < catalog.GetCount(); ++i)
    {
        const Core::C2DSize s = catalog.GetImageSize(i);
        size.width = std::max(size.width, s.width);
        size.height = std::max(size.height, s.height);
    }
    return size;
}

void CMultiImageDrawer::Draw(IDrawSurface& surface)
{
    mCatalog.DrawImage(mImageIndex, surface, Core::C2DRectangle(Core::C2DPoint(), mSize), Core::C2DPoint(), mOpacity);
}

bool CMultiImageDrawer::HitTest(const Core::C2DPoint& point)
{
    return mCatalog.HitTest(mImageIndex, point, Core::C2DPoint(), 0.2);
}

bool CMultiImageDrawer::SetOpacity(double opacity)
{
    mOpacity = opacity;
    return true;
}

void CMultiImageDrawer::SetImageIndex(int index)
{
    if (index == mImageIndex)
        return;
    mImageIndex = index;
    RedrawAll();
}

void CMultiFilmStripDrawer::Draw(IDrawSurface& surface)
{
    const Core::C2DSize strip = mCatalog.GetImageSize(mImageIndex);
    Core::C2DRectangle placement(Core::C2DPoint(), mSize);
    // Multiplying as double before dividing avoids int overflow and the drift of a truncated frame
    // size: frame 2 of 3 in a strip 100 high starts near 66.7, not at 2 * 33.
    if (mVertical != 0)
        placement.SetY(SaturatingInt(static_cast<double>(mFrameIndex) * strip.height / FrameCount()));
    else
        placement.SetX(SaturatingInt(static_cast<double>(mFrameIndex) * strip.width / FrameCount()));
    mCatalog.DrawImagePlaced(mImageIndex, surface, placement, Core::C2DPoint(), mOpacity);
}

bool CMultiFilmStripDrawer::HitTest(const Core::C2DPoint& point)
{
    // Without this test a point outside the drawable would fall into a neighbouring frame once the
    // offset is added.
    if (point.x < 0 || point.y < 0 || point.x >= mSize.width || point.y >= mSize.height)
        return false;
    const Core::C2DSize strip = mCatalog.GetImageSize(mImageIndex);
    Core::C2DPoint inStrip = point;
    if (mVertical != 0)
        inStrip.y = SaturatingInt(static_cast<double>(inStrip.y) + static_cast<double>(strip.height) * mFrameIndex / FrameCount());
    else
        inStrip.x = SaturatingInt(static_cast<double>(inStrip.x) + static_cast<double>(strip.width) * mFrameIndex / FrameCount());
    return mCatalog.HitTest(mImageIndex, inStrip, Core::C2DPoint(), 0.2);
}

bool CMultiFilmStripDrawer::SetOpacity(double opacity)
{
    mOpacity = opacity;
    return true;
}

void CMultiFilmStripDrawer::SetImageIndex(int index)
{
    if (index == mImageIndex)
        return;
    // Compared before the old index is overwritten; the new index is kept even when the equal
    // image makes a redraw needless.
    const bool same = mCatalog.HaveSameImage(index, mImageIndex);
    mImageIndex = index;
    if (!same)
        RedrawAll();
}

void CMultiFilmStripDrawer::SetFrameIndex(int index)
{
    if (index == mFrameIndex)
        return;
    mFrameIndex = index;
    RedrawAll();
}

void CMultiFilmStripDrawer::FitSizeToFrames()
{
    const Core::C2DSize m = GetMaxImageSize(mCatalog);
    // Integer division drops the remainder: 100 high with 3 frames gives 33.
    SetSize(mVertical != 0 ? Core::C2DSize(m.width, m.height / FrameCount())
                           : Core::C2DSize(m.width / FrameCount(), m.height));
}

} // namespace Velmor::Graphics
