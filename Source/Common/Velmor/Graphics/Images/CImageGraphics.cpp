/*
 * Shows one picture, held in slot 0 of a catalog, over the drawable's area: tiled in fill mode 1,
 * stretched in mode 2 and drawn once unscaled otherwise. Stretching goes through a cached bitmap
 * of the drawable's size, which is rebuilt on the next draw or hit test after the picture or the
 * size changes. Hit tests follow the same modes, so a tiled picture is hit in each of its repeats.
 */
#include "Velmor/Graphics/Images/CImageGraphics.h"

#include "Velmor/Graphics/DrawingHelpers.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <memory>

namespace Velmor::Graphics
{

CImageGraphics::CImageGraphics()
{
    const CSharedBitmap empty;
    // The element takes its own share, so the local bitmap may go at the end of the constructor.
    // Until a picture is set, slot 0 reports itself transparent.
    mCatalog.SetAlphaImage(0, &empty, nullptr, 255);
}

void CImageGraphics::SetImage(const ISharedBitmap* picture, const ISharedBitmap* mask)
{
    mCatalog.SetImage(0, picture, mask);
    mCacheDirty = true;
}

void CImageGraphics::SetAlphaImage(const ISharedBitmap* picture, const ISharedBitmap* mask, uint32_t alpha)
{
    mCatalog.SetAlphaImage(0, picture, mask, alpha);
    mCacheDirty = true;
}

void CImageGraphics::SetFillMode(int mode)
{
    if (mode == mFillMode)
        return;
    mFillMode = mode;
    RedrawAll();
}

bool CImageGraphics::SetOpacity(double opacity)
{
    // The cache is drawn at full opacity and this value is applied when it is painted, so it stays
    // valid here.
    mOpacity = opacity;
    return true;
}

bool CImageGraphics::RefreshStretchCache()
{
    if (mSize != mStretchCache.GetSize())
    {
        mStretchCache.Resize(mSize);
        // The flag is cleared only after the picture is drawn. If no surface can be made, the
        // sizes already match on the next call, and the flag alone causes the retry.
        mCacheDirty = true;
    }
    else if (!mCacheDirty)
        return true;
    std::unique_ptr<IDrawSurface> surface(mStretchCache.CreateDrawSurface());
    if (surface == nullptr)
        return false;
    if (const ISharedBitmap* picture = mCatalog.GetImage(0))
        DrawBitmap(*surface, *picture, Core::C2DRectangle(Core::C2DPoint(), picture->GetSize()),
                   Core::C2DRectangle(Core::C2DPoint(), mSize), kFilterBilinear, 1.0);
    mCacheDirty = false;
    return true;
}

void CImageGraphics::Draw(IDrawSurface& surface)
{
    const Core::C2DRectangle area(Core::C2DPoint(), mSize);
    switch (mFillMode)
    {
    case 1:
    {
        const Core::C2DSize picture = GetImageSize();
        // An empty picture would make the remainders below divide by zero.
        if (picture.width <= 0 || picture.height <= 0)
            return;
        for (int y = 0; y < area.GetHeight();)
        {
            const int sy = (area.GetY() + y) % picture.height;
            const int h = std::min(picture.height - sy, area.GetHeight() - y);
            for (int x = 0; x < area.GetWidth();)
            {
                const int sx = (area.GetX() + x) % picture.width;
                // Each step ends at the picture's edge or the area's, whichever is nearer: a
                // picture 100 wide fills 250 with widths of 100, 100 and 50.
                const int w = std::min(picture.width - sx, area.GetWidth() - x);
                mCatalog.DrawImage(0, surface, Core::C2DRectangle(sx, sy, w, h), Core::C2DPoint(x, y), mOpacity);
                x += w;
            }
            y += h;
        }
        break;
    }
    case 2:
        if (!RefreshStretchCache() || mStretchCache.GetPixels() == nullptr)
            return;
        // The plain copy serves only an opaque element at full opacity; otherwise the cache is
        // blended, with 0.5 giving an alpha of 128.
        if (!mCatalog.IsTransparent(0) && mOpacity >= 1.0)
            DrawBitmapPart(surface, mStretchCache, Core::C2DPoint(), Core::C2DPoint(), mSize);
        else
            DrawBitmapPartWithAlpha(surface, mStretchCache, Core::C2DPoint(), Core::C2DPoint(), mSize,
                                    SaturatingInt(mOpacity * 255 + 0.5));
        break;
    default:
        mCatalog.DrawImage(0, surface, area, Core::C2DPoint(), mOpacity);
        break;
    }
}

bool CImageGraphics::HitTest(const Core::C2DPoint& point)
{
    switch (mFillMode)
    {
    case 2:
        RefreshStretchCache();
        // A stretched picture is hit at every point, without asking the mask.
        return true;
    case 1:
    {
        const Core::C2DSize picture = GetImageSize();
        if (picture.width <= 0 || picture.height <= 0)
            return false;
        // The remainder of a negative number is negative in C++, so n is added and the remainder
        // taken again: -3 with 10 gives 7.
        const auto wrap = [](int v, int n) { return ((v % n) + n) % n; };
        return mCatalog.HitTest(0, Core::C2DPoint(wrap(point.x, picture.width), wrap(point.y, picture.height)),
                                Core::C2DPoint(), 0.2);
    }
    default:
        // With a mask, the strict comparison with 0.2 needs a grey of at least 52 out of 255.
        return mCatalog.HitTest(0, point, Core::C2DPoint(), 0.2);
    }
}

} // namespace Velmor::Graphics
