#pragma once

#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/Graphics/Images/CImageCatalog.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"

namespace Velmor::Graphics
{

/** A drawable showing one picture normally (0), tiled (1) or stretched (2) over its size. A
    stretched picture is scaled once into a cache of the drawable's size. [main thread] */
class CImageGraphics : public C2DGraphicsBase
{
public:
    CImageGraphics();

    void Draw(IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint& point) override;
    bool SetOpacity(double opacity) override;
    bool IsTransparent() override { return mCatalog.IsTransparent(0); }

    void SetImage(const ISharedBitmap* picture, const ISharedBitmap* mask);
    void SetAlphaImage(const ISharedBitmap* picture, const ISharedBitmap* mask, uint32_t alpha);
    void SetFillMode(int mode);
    Core::C2DSize GetImageSize() const { return mCatalog.GetImageSize(0); }
    void FitSizeToImage() { SetSize(GetImageSize()); }

private:
    bool RefreshStretchCache();

    CImageCatalog mCatalog{1};
    int mFillMode = 0;
    CDIBBitmap mStretchCache{Core::C2DSize(), 32};
    bool mCacheDirty = false;
    double mOpacity = 1.0;
};

} // namespace Velmor::Graphics
