/*
 * Connects native bitmap contexts and bitmaps with cairo. A 32-bit context is wrapped directly,
 * while 8 and 16 bits go through an ARGB32 copy that is written back by FlushConvertedSurface or
 * when the surface dies. The surface carries its native context as user data, which lets
 * GetNativeContext and GetTargetBitmap find it again from a cairo context. Other functions carry
 * transformation and clip across, write PNG data and measure text.
 */
#include "Velmor/Graphics/Drawing/CairoBridges.h"

#include "Velmor/Graphics/Bitmaps/CCairoBitmap.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/Drawing/CairoDrawSurface.h"
#include "Velmor/Graphics/Fonts/IDrawFont.h"

#include "Platform/Bitmap/BitmapContext.h"

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace Velmor::Graphics
{

namespace PB = Platform::Bitmap;

namespace
{

// The native context a cairo surface draws into (the key's address is what matters).
const cairo_user_data_key_t kContextKey{};
// The conversion record of a surface drawing through an ARGB32 copy.
const cairo_user_data_key_t kConversionKey{};

// The buffer rows are packed without padding. The record owns the malloc'ed buffer and one
// reference on the context; EndConversion gives both up.
struct SConversion
{
    BitmapContextRef context;
    uint32_t* buffer;
    int width;
    int height;
};

// Widens one native pixel to opaque ARGB32. A depth other than 8 is read as 5-5-5, so callers pass
// just 8 or 16: 0x7C00 has red 31, which becomes 248 and gives 0xFFF80000.
uint32_t ExpandNative(const uint8_t* row, int x, int depth)
{
    if (depth == 8)
    {
        const uint32_t v = row[x];
        return 0xFF000000u | (v << 16) | (v << 8) | v;
    }
    const unsigned w = reinterpret_cast<const uint16_t*>(row)[x];
    return 0xFF000000u | ((((w >> 10) & 31u) << 3) << 16) | ((((w >> 5) & 31u) << 3) << 8) | ((w & 31u) << 3);
}

// Drops alpha and reverses ExpandNative for untouched pixels: grey v gives (v + 2v + v) / 4 = v,
// and five-bit channels come back unchanged because their low three bits were zero. A drawn colour
// is reduced, so 200, 100, 50 becomes grey 112.
void StoreNative(uint8_t* row, int x, int depth, uint32_t p)
{
    const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    if (depth == 8)
        row[x] = static_cast<uint8_t>((r + 2 * g + b) / 4);
    else
        reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

void WriteBack(const SConversion& conversion)
{
    const PB::SContextLayout& layout = PB::GetLayout(conversion.context);
    auto* pixels = static_cast<uint8_t*>(PB::GetData(conversion.context));
    for (int y = 0; y < conversion.height; ++y)
    {
        uint8_t* row = pixels + static_cast<size_t>(y) * layout.bytesPerRow;
        const uint32_t* source = conversion.buffer + static_cast<size_t>(y) * conversion.width;
        for (int x = 0; x < conversion.width; ++x)
            StoreNative(row, x, layout.bitsPerPixel, source[x]);
    }
}

void EndConversion(void* data)
{
    auto* conversion = static_cast<SConversion*>(data);
    // The pixels go back first, while both the buffer and the context are still alive.
    WriteBack(*conversion);
    std::free(conversion->buffer);
    PB::ReleaseContext(conversion->context);
    delete conversion;
}

void ReleaseContextData(void* data) { PB::ReleaseContext(static_cast<BitmapContextRef>(data)); }

} // namespace

cairo_surface_t* CreateCairoSurfaceForContext(BitmapContextRef context)
{
    if (AsBitmapContext(context) == nullptr)
        return nullptr;
    const PB::SContextLayout& layout = PB::GetLayout(context);
    cairo_surface_t* surface = nullptr;
    if (layout.bitsPerPixel == 32)
    {
        surface = cairo_image_surface_create_for_data(static_cast<unsigned char*>(PB::GetData(context)),
                                                      CAIRO_FORMAT_ARGB32, layout.width, layout.height,
                                                      layout.bytesPerRow);
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        {
            cairo_surface_destroy(surface);
            return nullptr;
        }
    }
    else if (layout.bitsPerPixel == 8 || layout.bitsPerPixel == 16)
    {
        // cairo has no grey-8 or RGB555 target: draw into an ARGB32 copy, written back at the end.
        const size_t count = static_cast<size_t>(layout.width) * static_cast<size_t>(layout.height);
        auto* buffer = static_cast<uint32_t*>(std::malloc(count * 4));
        if (buffer == nullptr)
            return nullptr;
        const auto* pixels = static_cast<const uint8_t*>(PB::GetData(context));
        for (int y = 0; y < layout.height; ++y)
            for (int x = 0; x < layout.width; ++x)
                buffer[static_cast<size_t>(y) * layout.width + x] =
                    ExpandNative(pixels + static_cast<size_t>(y) * layout.bytesPerRow, x, layout.bitsPerPixel);
        surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(buffer), CAIRO_FORMAT_ARGB32,
                                                      layout.width, layout.height, layout.width * 4);
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        {
            cairo_surface_destroy(surface);
            std::free(buffer);
            return nullptr;
        }
        auto* conversion = new SConversion{PB::RetainContext(context), buffer, layout.width, layout.height};
        if (cairo_surface_set_user_data(surface, &kConversionKey, conversion, EndConversion) != CAIRO_STATUS_SUCCESS)
        {
            // The record was not attached, so destroying the surface does not run EndConversion;
            // it is called by hand, after the surface that points into the buffer is gone.
            cairo_surface_destroy(surface);
            EndConversion(conversion);
            return nullptr;
        }
    }
    else
        return nullptr;
    if (cairo_surface_set_user_data(surface, &kContextKey, PB::RetainContext(context), ReleaseContextData)
        != CAIRO_STATUS_SUCCESS)
    {
        // On failure cairo does not run the callback, so the reference just taken is dropped by
        // hand. A conversion attached earlier holds its own and still ends with the surface.
        PB::ReleaseContext(context);
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return surface;
}

cairo_surface_t* CreateCairoSurfaceForBitmapContext(const IBitmap& bitmap)
{
    return CreateCairoSurfaceForContext(bitmap.GetNativeHandle());
}

void FlushConvertedSurface(cairo_surface_t* surface)
{
    if (surface == nullptr)
        return;
    // Finishes pending drawing so the copy is current, then stores it while the surface stays
    // usable. A 32-bit surface has no record and needs just the flush.
    cairo_surface_flush(surface);
    if (auto* conversion = static_cast<SConversion*>(cairo_surface_get_user_data(surface, &kConversionKey)))
        WriteBack(*conversion);
}

// Wraps the bitmap's own memory for 1, 8 and 32 bits. That surface holds no reference on the
// bitmap, so the pixels must outlive it. Other depths, missing pixels or a failed surface fall
// back to the native context, which serves 16 bits through the converted copy.
cairo_surface_t* CreateCairoSurfaceForBitmap(const IBitmap& bitmap, cairo_surface_t*)
{
    void* pixels = const_cast<void*>(bitmap.GetPixels());
    if (pixels != nullptr)
    {
        cairo_format_t format = CAIRO_FORMAT_INVALID;
        switch (bitmap.GetBitsPerPixel())
        {
        case 1:
            format = CAIRO_FORMAT_A1;
            break;
        case 8:
            // The bytes act as alpha coverage here, unlike the context route, which expands them
            // to opaque grey.
            format = CAIRO_FORMAT_A8;
            break;
        case 32:
            format = CAIRO_FORMAT_ARGB32;
            break;
        default:
            break;
        }
        if (format != CAIRO_FORMAT_INVALID)
        {
            const Core::C2DSize size = bitmap.GetSize();
            cairo_surface_t* surface =
                cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels), format, size.width,
                                                    size.height, cairo_format_stride_for_width(format, size.width));
            if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
                return surface;
            cairo_surface_destroy(surface);
        }
    }
    return CreateCairoSurfaceForBitmapContext(bitmap);
}

cairo_t* CreateCairoContextForBitmapSurface(cairo_surface_t* surface, BitmapContextRef context)
{
    cairo_t* cr = cairo_create(surface);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
    {
        cairo_destroy(cr);
        return nullptr;
    }
    if (context != nullptr)
    {
        // The native transformation maps user space to top-down pixels, as cairo's does: a flipped
        // context is the identity here and is not flipped again.
        const PB::SAffine m = PB::GetCTM(context);
        const PB::SRect clip = PB::GetClipBoundingBox(context);
        cairo_matrix_t matrix;
        cairo_matrix_init(&matrix, m.a, m.b, m.c, m.d, m.tx, m.ty);
        cairo_set_matrix(cr, &matrix);
        const PB::SContextLayout& layout = PB::GetLayout(context);
        // A box that covers the whole layout needs no clip: for 100 by 50 pixels, (0, 0, 100, 50)
        // adds none, while (10, 0, 90, 50) does. The rectangle passes through the matrix just set.
        if (cairo_status(cr) == CAIRO_STATUS_SUCCESS
            && (clip.width < layout.width || clip.height < layout.height || clip.x > 0 || clip.y > 0))
        {
            cairo_rectangle(cr, clip.x, clip.y, clip.width, clip.height);
            cairo_clip(cr);
        }
    }
    return cr;
}

cairo_t* CreateCairoContextForNativeContext(BitmapContextRef context, int width, int height)
{
    if (context == nullptr)
        return nullptr;
    const PB::SAffine m = PB::GetCTM(context);
    // Magnitudes are taken so a flip keeps its sign: a = 2, d = -2 gives sx = sy = 2 and leaves 1
    // and -1 in the context. The zero test avoids dividing by zero, as with a quarter turn. The
    // context keeps this change after the call.
    const double sx = std::fabs(m.a), sy = std::fabs(m.d);
    const bool scaled = m.a != 0.0 && m.d != 0.0;
    if (scaled)
        PB::ScaleCTM(context, 1.0 / sx, 1.0 / sy);
    // A negative side is taken from the clip box of the context (in its unscaled user space).
    if (width < 0 || height < 0)
    {
        const PB::SRect box = PB::GetClipBoundingBox(context);
        if (width < 0)
            width = static_cast<int>(box.x + box.width);
        if (height < 0)
            height = static_cast<int>(box.y + box.height);
    }
    cairo_surface_t* surface = CreateCairoSurfaceForContext(context);
    if (surface == nullptr)
        return nullptr;
    cairo_t* cr = CreateCairoContextForBitmapSurface(surface, context);
    // The native scale, taken out of the context's transformation above, becomes cairo's device
    // scale: a user unit is a point of the view while the pixels stay device pixels.
    if (cr != nullptr && scaled)
        cairo_surface_set_device_scale(surface, sx, sy);
    if (cr != nullptr)
    {
        // Drawing stays inside the view's own width and height.
        cairo_matrix_t matrix;
        cairo_get_matrix(cr, &matrix);
        // The identity keeps a flip or offset from moving the rectangle; the saved matrix is put
        // back afterwards. The device scale still applies, so width 100 at scale 2 covers 200
        // pixels.
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, 0, 0, std::max(width, 0), std::max(height, 0));
        cairo_clip(cr);
        cairo_set_matrix(cr, &matrix);
    }
    // The cairo context holds its own reference, so the surface, and with it any write-back, lasts
    // until the context lets go of it.
    cairo_surface_destroy(surface);
    return cr;
}

// The answer is borrowed: the surface's user data keeps the reference.
BitmapContextRef GetNativeContext(cairo_t* cr)
{
    if (cr == nullptr)
        return nullptr;
    cairo_surface_t* target = cairo_get_target(cr);
    return target != nullptr ? static_cast<BitmapContextRef>(cairo_surface_get_user_data(target, &kContextKey))
                             : nullptr;
}

IBitmap* GetTargetBitmap(cairo_t* cr)
{
    if (cr == nullptr)
        return nullptr;
    cairo_surface_t* target = cairo_get_target(cr);
    if (target == nullptr || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    if (BitmapContextRef context = GetNativeContext(cr))
    {
        // The adapter leaves the context alone at teardown, since the surface's user data holds
        // the reference. It wraps native memory, which receives a converted surface's drawing at
        // write-back, not before.
        auto* adapter = new CBitmapAdapter(context);
        adapter->SetOwnsNativeHandle(false);
        return adapter;
    }
    return new CCairoBitmap(target);
}

void ApplyCairoTransformToNativeContext(cairo_t* cr, BitmapContextRef context)
{
    if (cr == nullptr || context == nullptr)
        return;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (cairo_surface_t* target = cairo_get_target(cr))
    {
        double sx = 1.0, sy = 1.0, ox = 0.0, oy = 0.0;
        cairo_surface_get_device_scale(target, &sx, &sy);
        cairo_surface_get_device_offset(target, &ox, &oy);
        cairo_matrix_t d;
        cairo_matrix_init(&d, sx, 0.0, 0.0, sy, ox, oy);
        // The device step comes second: with offset 10 in the matrix and device scale 2, x = 5
        // goes to 15 and then to 30.
        cairo_matrix_multiply(&m, &m, &d);
    }
    // The native context's transformation is replaced by cairo's (both map to top-down pixels).
    const PB::SAffine current = PB::GetCTM(context);
    PB::SAffine inverse;
    const double det = current.a * current.d - current.b * current.c;
    // A degenerate transformation cannot be inverted, so the context is left unchanged.
    if (det == 0.0)
        return;
    inverse.a = current.d / det;
    inverse.b = -current.b / det;
    inverse.c = -current.c / det;
    inverse.d = current.a / det;
    inverse.tx = -(current.tx * inverse.a + current.ty * inverse.c);
    inverse.ty = -(current.tx * inverse.b + current.ty * inverse.d);
    // Concatenation builds on the current transformation, so its inverse has to come first,
    // reducing it to the identity before cairo's is put in. For scale 2 and offset 10, the inverse
    // is scale 0.5 and offset -5.
    PB::ConcatCTM(context, inverse);
    PB::ConcatCTM(context, PB::SAffine{m.xx, m.yx, m.xy, m.yy, m.x0, m.y0});
}

void ClipNativeContextToCairoClip(cairo_t* cr, BitmapContextRef context)
{
    if (cr == nullptr || context == nullptr)
        return;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // The extents are a bounding box in cairo's user space, so a clip of several pieces reaches
    // the context as one rectangle.
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    if (x2 - x1 <= 0.0 || y2 - y1 <= 0.0)
        return;
    PB::ClipToRect(context, PB::SRect{x1, y1, x2 - x1, y2 - y1});
}

bool WriteBitmapToPNGFile(const IBitmap& bitmap, const char* path)
{
    if (path == nullptr)
        return false;
    cairo_surface_t* surface = CreateCairoSurfaceForBitmap(bitmap, nullptr);
    if (surface == nullptr)
        return false;
    const bool written = cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

bool WriteBitmapToPNGStream(const IBitmap& bitmap, std::FILE* file)
{
    if (file == nullptr)
        return false;
    cairo_surface_t* surface = CreateCairoSurfaceForBitmap(bitmap, nullptr);
    if (surface == nullptr)
        return false;
    const auto write = [](void* closure, const unsigned char* data, unsigned int length) {
        // A short write is turned into a cairo error, so the function answers false.
        return std::fwrite(data, 1, length, static_cast<std::FILE*>(closure)) == length ? CAIRO_STATUS_SUCCESS
                                                                                        : CAIRO_STATUS_WRITE_ERROR;
    };
    const bool written = cairo_surface_write_to_png_stream(surface, write, file) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    // Buffered bytes can still fail on their way out, so the flush is part of the result. The file
    // stays open for the caller.
    return written && std::fflush(file) == 0;
}

Core::C2DDoubleRectangle MeasureText(const char* text, const IFont* font, IDrawSurface* surface)
{
    CDIBBitmap* bitmap = nullptr;
    IDrawSurface* temporary = nullptr;
    // Measuring needs a surface but no visible pixels, so a tiny temporary one serves when the
    // caller has none.
    if (surface == nullptr)
    {
        bitmap = new CDIBBitmap(Core::C2DSize(2, 2), 32);
        temporary = bitmap->CreateDrawSurface();
        surface = temporary;
    }
    Core::C2DDoubleRectangle extents;
    if (surface != nullptr)
    {
        // Saving the state keeps the font chosen here from staying selected on the caller's
        // surface.
        surface->SaveState();
        if (font != nullptr)
            surface->GetFont().SelectFont(font);
        extents = surface->GetFont().GetTextExtents(text, kTextAsTypographicLine);
        surface->RestoreState();
    }
    // The surface goes before the bitmap it draws into. Both are null when the caller supplied a
    // surface, and deleting null does nothing.
    delete temporary;
    delete bitmap;
    return extents;
}

} // namespace Velmor::Graphics
