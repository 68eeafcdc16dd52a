/*
 * Adapts a cairo surface to the bitmap interface, with queries that look at the surface on each
 * call instead of keeping copies of its size or depth.
 */
#pragma once

#include "Velmor/Graphics/Bitmaps/IBitmap.h"

typedef struct _cairo_surface cairo_surface_t;

namespace Velmor::Graphics
{

/** A bitmap seen through a cairo image surface, on which it holds one reference. */
class CCairoBitmap final : public virtual IBitmap
{
public:
    explicit CCairoBitmap(cairo_surface_t* surface);
    ~CCairoBitmap() override;
    // A memberwise copy would drop the same reference twice.
    CCairoBitmap(const CCairoBitmap&) = delete;
    CCairoBitmap& operator=(const CCairoBitmap&) = delete;

    // No native context stands behind this bitmap, so code that needs one gets null.
    Platform::Bitmap::CBitmapContext* GetNativeHandle() const override { return nullptr; }
    Core::C2DSize GetSize() const override;
    int GetBitsPerPixel() const override;
    const void* GetPixels() const override;
    void* GetPixels() override;
    IDrawSurface* CreateDrawSurface() const override;
    IDrawSurface* CreateDrawSurface() override;
    void Clear() override;
    ISharedImage* CreateImage() const override { return nullptr; }
    const IRGBPixelAccess* CreatePixelAccess() const override;
    IRGBPixelAccess* CreatePixelAccess() override;

private:
    bool IsImage() const;
    cairo_surface_t* mSurface;
};

} // namespace Velmor::Graphics
