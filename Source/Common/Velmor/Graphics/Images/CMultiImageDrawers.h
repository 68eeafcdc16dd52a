#pragma once

#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/Graphics/Images/CImageCatalog.h"

namespace Velmor::Graphics
{

/** Largest width and largest height over the entries of the catalogs, each taken separately. */
Core::C2DSize GetMaxImageSize(const CImageCatalog& catalog);

/** One whole image of a catalog, chosen by index (a button's or switch's state). */
class CMultiImageDrawer : public C2DGraphicsBase
{
public:
    void Draw(IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint& point) override;
    bool SetOpacity(double opacity) override;
    bool IsTransparent() override { return mCatalog.IsTransparent(mImageIndex); }

    CDynamicImageCatalog& GetCatalog() { return mCatalog; }
    void SetImageIndex(int index);
    Core::C2DSize GetMaxImageSize() const { return Graphics::GetMaxImageSize(mCatalog); }
    void FitSizeToImages() { SetSize(GetMaxImageSize()); }

private:
    CDynamicImageCatalog mCatalog;
    int mImageIndex = 0;
    double mOpacity = 1.0;
};

/** One frame of a film strip (frames stacked top to bottom, or left to right), the strip chosen
    by index from a catalog. */
class CMultiFilmStripDrawer : public C2DGraphicsBase
{
public:
    void Draw(IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint& point) override;
    bool SetOpacity(double opacity) override;
    bool IsTransparent() override { return mCatalog.IsTransparent(mImageIndex); }

    CDynamicImageCatalog& GetCatalog() { return mCatalog; }
    /** The count comes from the skin and divides: counts below 1 act as 1. */
    void SetFrameCount(int count) { mFrameCount = count; }
    void SetVertical(bool vertical) { mVertical = vertical ? 1 : 0; }
    void SetImageIndex(int index);
    void SetFrameIndex(int index);
    void FitSizeToFrames();

private:
    int FrameCount() const { return mFrameCount < 1 ? 1 : mFrameCount; }

    CDynamicImageCatalog mCatalog;
    int mFrameCount = 1;
    int mVertical = 1;
    int mImageIndex = 0;
    int mFrameIndex = 0;
    double mOpacity = 1.0;
};

} // namespace Velmor::Graphics
