/*
 * Implements bitmaps as thin objects over a counted record that holds the native context. Sharing
 * hands out another object on the same record, and the last release frees the context if the
 * record owns it. Changing the handle or size moves one object to a new record and leaves the
 * other sharers on the old pixels, whereas changes made inside the record reach them all.
 */
#include "Velmor/Graphics/Bitmaps/CBitmap.h"

#include "Velmor/Graphics/Images/CSharedImage.h"
#include "Velmor/Graphics/Drawing/CairoBridges.h"
#include "Velmor/Graphics/Drawing/CairoDrawSurface.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/Images/NativeImages.h"
#include "Velmor/Graphics/Bitmaps/TDIBPixelAccess.h"

#include <cairo.h>

#include <cstring>

namespace Velmor::Graphics
{

void ReleaseBitmapRecord(CBitmapRecord* record)
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last share; with
    // two sharers the first release reads 2 and stops here.
    if (record == nullptr || record->shareCount.fetch_sub(1, std::memory_order_seq_cst) != 1)
        return;
    if (record->ownsHandle)
        FreeBitmapContext(record->handle);
    delete record;
}

void ClearBitmapPixels(void* pixels, const Core::C2DSize& size, int depth)
{
    const int64_t row = NativeBytesPerRow(depth, size.width);
    if (pixels == nullptr || row <= 0 || size.height <= 0)
        return;
    std::memset(pixels, 0, static_cast<size_t>(row * size.height));
}

// The caller owns the accessor. It gets a bare pointer and no share of the record, so it must not
// be used after the pixels are freed. Depth 1 has no accessor.
IRGBPixelAccess* CreatePixelAccessFor(void* pixels, const Core::C2DSize& size, int depth)
{
    if (pixels == nullptr)
        return nullptr;
    switch (depth)
    {
    case 8:
        return new TDIBPixelAccess<CDIB8MonoIterator>(pixels, size.width, size.height);
    case 16:
        return new TDIBPixelAccess<CDIB16BGRIterator>(pixels, size.width, size.height);
    case 24:
        return new TDIBPixelAccess<CDIB24BGRIterator>(pixels, size.width, size.height);
    case 32:
        return new TDIBPixelAccess<CDIB32BGRIterator>(pixels, size.width, size.height);
    default:
        return nullptr;
    }
}

CBitmap::CBitmap(BitmapContextRef context) : mRecord(new CBitmapRecord(context)) {}

CBitmap::~CBitmap() { ReleaseBitmapRecord(mRecord); }

BitmapContextRef CBitmap::GetNativeHandle() const { return mRecord->handle; }

Core::C2DSize CBitmap::GetSize() const { return GetBitmapContextSize(mRecord->handle); }

int CBitmap::GetBitsPerPixel() const { return GetBitmapContextBitsPerPixel(mRecord->handle); }

const void* CBitmap::GetPixels() const { return GetBitmapContextData(AsBitmapContext(mRecord->handle)); }

void* CBitmap::GetPixels() { return GetBitmapContextData(AsBitmapContext(mRecord->handle)); }

IDrawSurface* CBitmap::CreateDrawSurface() const
{
    if (mRecord->handle == nullptr)
        return nullptr;
    cairo_surface_t* surface = CreateCairoSurfaceForBitmapContext(*this);
    if (surface == nullptr)
        return nullptr;
    cairo_t* cr = CreateCairoContextForBitmapSurface(surface, mRecord->handle);
    // Drops this function's own reference; a cairo context holds one on its target surface.
    cairo_surface_destroy(surface);
    if (cr == nullptr)
        return nullptr;
    IDrawSurface* result = new CairoDrawSurface(cr);
    // The draw surface must hold its own reference to the context by now, since this one ends
    // here.
    cairo_destroy(cr);
    return result;
}

// The cast picks the const overload; without it this would call itself without end.
IDrawSurface* CBitmap::CreateDrawSurface() { return static_cast<const CBitmap*>(this)->CreateDrawSurface(); }

void CBitmap::Clear() { ClearBitmapPixels(GetPixels(), GetSize(), GetBitsPerPixel()); }

ISharedImage* CBitmap::CreateImage() const { return new CSharedImage(CreateSharedImageOfRecord(mRecord)); }

const IRGBPixelAccess* CBitmap::CreatePixelAccess() const
{
    return CreatePixelAccessFor(const_cast<void*>(GetPixels()), GetSize(), GetBitsPerPixel());
}

IRGBPixelAccess* CBitmap::CreatePixelAccess() { return CreatePixelAccessFor(GetPixels(), GetSize(), GetBitsPerPixel()); }

void CBitmap::SetNativeHandle(BitmapContextRef context)
{
    // The old record goes first, so the context passed in must not be the one it holds: a last
    // share would free it before the new record took it over.
    ReleaseBitmapRecord(mRecord);
    mRecord = new CBitmapRecord(context);
}

void CBitmap::Resize(const Core::C2DSize& size)
{
    if (size.width <= 0 || size.height <= 0)
    {
        SetNativeHandle(nullptr);
        return;
    }
    if (size == GetSize())
        return;
    // The depth is read as an argument, before SetNativeHandle drops the old context. The old
    // picture is not carried over.
    SetNativeHandle(CreateFlippedBitmapContext(size, GetBitsPerPixel()));
}

ISharedBitmap* CSharedBitmap::Share()
{
    // The share is counted here on behalf of the new object, whose destructor gives it back.
    mRecord->AddShare();
    return new CSharedBitmap(mRecord);
}

const ISharedBitmap* CSharedBitmap::Share() const { return const_cast<CSharedBitmap*>(this)->Share(); }

int CSharedBitmap::GetShareCount() const { return mRecord->shareCount.load(); }

CDIBBitmap::CDIBBitmap(const Core::C2DSize& size, int depth) : mDepth(depth)
{
    // A refused size leaves a null handle, and mDepth then still tells the requested depth.
    SetNativeHandle(CreateFlippedBitmapContext(size, depth));
}

int CDIBBitmap::GetBitsPerPixel() const
{
    // Picks up the depth the context really has: a bitmap asked for with 24 bits answers 32, one
    // asked for with 1 answers 8. The value is kept for when the handle is gone, so that Resize
    // can still make pixels of that depth.
    if (mRecord->handle != nullptr)
        const_cast<CDIBBitmap*>(this)->mDepth = GetBitmapContextBitsPerPixel(mRecord->handle);
    return mDepth;
}

BitmapContextRef CBitmapAdapter::Detach()
{
    BitmapContextRef context = mRecord->handle;
    // Clears the handle in the shared record, so other bitmaps on it lose the context too, and the
    // final release finds nothing to free. The caller now has to free the context.
    mRecord->handle = nullptr;
    return context;
}

// The flag lives in the record, so it holds for the other sharers as well and decides what the
// last release does.
void CBitmapAdapter::SetOwnsNativeHandle(bool owns) { mRecord->ownsHandle = owns; }

} // namespace Velmor::Graphics
