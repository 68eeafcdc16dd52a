#pragma once

#include "Velmor/Graphics/Bitmaps/BitmapContexts.h"
#include "Velmor/Graphics/Bitmaps/IBitmap.h"
#include "Velmor/Graphics/TSharedNativeRecord.h"

namespace Velmor::Graphics
{

using CBitmapRecord = TSharedNativeRecord<BitmapContextRef>;

/** Releases one share of a bitmap record; the last one frees an owned context and its pixels. */
void ReleaseBitmapRecord(CBitmapRecord* record);

/** A bitmap over a native bitmap context, through a record shared by every bitmap and image that
    shows the same pixels. [main thread]; the share count is atomic. */
class CBitmap : public virtual IBitmap
{
public:
    explicit CBitmap(BitmapContextRef context = nullptr);
    ~CBitmap() override;
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    BitmapContextRef GetNativeHandle() const override;
    Core::C2DSize GetSize() const override;
    int GetBitsPerPixel() const override;
    const void* GetPixels() const override;
    void* GetPixels() override;
    IDrawSurface* CreateDrawSurface() const override;
    IDrawSurface* CreateDrawSurface() override;
    void Clear() override;
    ISharedImage* CreateImage() const override;
    const IRGBPixelAccess* CreatePixelAccess() const override;
    IRGBPixelAccess* CreatePixelAccess() override;

    /** Drops this bitmap's share and takes a new record for the context (which it owns). */
    virtual void SetNativeHandle(BitmapContextRef context);

    /** New zeroed pixels of that size at the current depth; none for a side below 1; nothing when
        the size is the current one. */
    void Resize(const Core::C2DSize& size);

protected:
    explicit CBitmap(CBitmapRecord* record) : mRecord(record) {}
    CBitmapRecord* mRecord;
};

/** Zeroes the rows of pixels of a depth and size; nothing for unknown depths. */
void ClearBitmapPixels(void* pixels, const Core::C2DSize& size, int depth);
/** A pixel accessor of the layout of the depth, or null. */
IRGBPixelAccess* CreatePixelAccessFor(void* pixels, const Core::C2DSize& size, int depth);

} // namespace Velmor::Graphics
