/*
 * Presents a cairo surface through the bitmap interface: size, depth, pixels, clearing, drawing
 * and pixel access. The size, depth and pixel queries and Clear first check for an image surface
 * and otherwise answer empty, zero or null or do nothing, while drawing needs just a non-null
 * surface. Pixel access is built from the answers of those queries.
 */
#include "Velmor/Graphics/Bitmaps/CCairoBitmap.h"

#include "Velmor/Graphics/Bitmaps/CBitmap.h"
#include "Velmor/Graphics/Drawing/CairoDrawSurface.h"

#include <cairo.h>

#include <cstring>

namespace Velmor::Graphics
{

CCairoBitmap::CCairoBitmap(cairo_surface_t* surface) : mSurface(cairo_surface_reference(surface)) {}

CCairoBitmap::~CCairoBitmap() { cairo_surface_destroy(mSurface); }

bool CCairoBitmap::IsImage() const
{
    return mSurface != nullptr && cairo_surface_get_type(mSurface) == CAIRO_SURFACE_TYPE_IMAGE;
}

Core::C2DSize CCairoBitmap::GetSize() const
{
    if (!IsImage())
        return Core::C2DSize();
    return Core::C2DSize(cairo_image_surface_get_width(mSurface), cairo_image_surface_get_height(mSurface));
}

int CCairoBitmap::GetBitsPerPixel() const
{
    if (!IsImage())
        return 0;
    switch (cairo_image_surface_get_format(mSurface))
    {
    case CAIRO_FORMAT_ARGB32:
        return 32;
    case CAIRO_FORMAT_RGB24:
    case CAIRO_FORMAT_RGB30:
        return 24;
    case CAIRO_FORMAT_A8:
        return 8;
    case CAIRO_FORMAT_A1:
        return 1;
    case CAIRO_FORMAT_RGB16_565:
        return 16;
    default:
        return 0;
    }
}

const void* CCairoBitmap::GetPixels() const { return IsImage() ? cairo_image_surface_get_data(mSurface) : nullptr; }

void* CCairoBitmap::GetPixels() { return IsImage() ? cairo_image_surface_get_data(mSurface) : nullptr; }

IDrawSurface* CCairoBitmap::CreateDrawSurface() const
{
    if (mSurface == nullptr)
        return nullptr;
    // cairo_create answers an error context rather than null when it fails, so the status decides,
    // and the context has to be destroyed on both paths.
    cairo_t* cr = cairo_create(mSurface);
    IDrawSurface* result = nullptr;
    if (cairo_status(cr) == CAIRO_STATUS_SUCCESS)
        result = new CairoDrawSurface(cr);
    cairo_destroy(cr);
    return result;
}

// The cast picks the const overload; without it this method would call itself without end.
IDrawSurface* CCairoBitmap::CreateDrawSurface() { return static_cast<const CCairoBitmap*>(this)->CreateDrawSurface(); }

void CCairoBitmap::Clear()
{
    if (!IsImage())
        return;
    // Drawing that cairo still holds back must land before the bytes are zeroed, and cairo must be
    // told afterwards that they changed outside its own calls.
    cairo_surface_flush(mSurface);
    // cairo's own stride: an A1 row is shorter than a native grey row.
    const size_t bytes = static_cast<size_t>(cairo_image_surface_get_stride(mSurface))
                         * static_cast<size_t>(cairo_image_surface_get_height(mSurface));
    if (unsigned char* pixels = cairo_image_surface_get_data(mSurface))
        std::memset(pixels, 0, bytes);
    cairo_surface_mark_dirty(mSurface);
}

const IRGBPixelAccess* CCairoBitmap::CreatePixelAccess() const
{
    return CreatePixelAccessFor(const_cast<void*>(GetPixels()), GetSize(), GetBitsPerPixel());
}

IRGBPixelAccess* CCairoBitmap::CreatePixelAccess()
{
    return CreatePixelAccessFor(GetPixels(), GetSize(), GetBitsPerPixel());
}

} // namespace Velmor::Graphics
