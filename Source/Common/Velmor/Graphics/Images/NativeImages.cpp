/*
 * Wraps bitmap contexts as native images and settles who frees the pixels. An image either reads
 * the context's pixels in place, with a callback run when it lets go of them, or holds a copy when
 * the depth has no direct format. Shared records lend their pixels and are kept alive by an extra
 * share.
 */
#include "Velmor/Graphics/Images/NativeImages.h"

#include "Velmor/Graphics/Bitmaps/CBitmap.h"

#include "Platform/Bitmap/BitmapContext.h"

#include <cstdlib>

namespace Velmor::Graphics
{

namespace PB = Platform::Bitmap;

// An unlisted depth returns the format as constructed; CreateImageFromBitmap takes zero bits per
// component as the sign to copy.
SBitmapFormat GetBitmapFormat(int depth, const Core::C2DSize& size)
{
    SBitmapFormat format;
    switch (depth)
    {
    case 1:
    case 8:
        format.bitmapInfo = PB::kAlphaNone;
        format.grey = true;
        format.bitsPerComponent = 8;
        break;
    case 16:
        format.bitmapInfo = PB::kRGB555Little;
        format.bitsPerComponent = 5;
        break;
    case 24:
    case 32:
        format.bitmapInfo = PB::kPremultipliedARGBLittle;
        format.bitsPerComponent = 8;
        break;
    default:
        return format;
    }
    format.bytesPerRow = static_cast<int>(NativeBytesPerRow(depth, size.width));
    return format;
}

void ReleaseArrayCallback(void*, void* memory) { std::free(memory); }

// The pixels belong to the record, so the memory pointer is ignored and one share is given back
// instead.
void ReleaseRecordCallback(void* record, void*)
{
    ReleaseBitmapRecord(static_cast<CBitmapRecord*>(record));
}

// With adopt the context is consumed, and its pixels are freed by the callback or right after
// copying. Without it the pixels must outlive an image that reads them in place. A release
// callback given by the caller takes precedence over the default.
NativeImageRef CreateImageFromBitmap(BitmapContextRef context, bool adopt, ImageReleaseCallback release,
                                     void* argument)
{
    if (context == nullptr)
        return nullptr;
    const PB::SContextLayout& layout = PB::GetLayout(context);
    const SBitmapFormat format = GetBitmapFormat(layout.bitsPerPixel, Core::C2DSize(layout.width, layout.height));
    NativeImageRef image = nullptr;
    void* pixels = PB::GetData(context);
    if (format.bitsPerComponent != 0)
    {
        ImageReleaseCallback callback = release != nullptr ? release : (adopt ? ReleaseArrayCallback : nullptr);
        image = PB::CreateImage(pixels, layout, callback, argument);
    }
    else
    {
        image = PB::CreateImageCopy(context);
        if (adopt)
            std::free(pixels);
    }
    // Comes last because layout refers to the context's own data.
    if (adopt)
        PB::ReleaseContext(context);
    return image;
}

NativeImageRef CreateSharedImageOfRecord(TSharedNativeRecord<BitmapContextRef>* record)
{
    if (record == nullptr)
        return nullptr;
    NativeImageRef image = CreateImageFromBitmap(record->handle, false, ReleaseRecordCallback, record);
    // Added only once the image exists, so a failed creation leaves the count unchanged; the
    // caller's own share keeps the record alive until then.
    if (image != nullptr)
        record->AddShare();
    return image;
}

NativeImageRef CreateImageFromBitmapContext(BitmapContextRef context)
{
    return CreateImageFromBitmap(context, true, nullptr, nullptr);
}

void SaveNativeContextState(BitmapContextRef context) { PB::SaveGState(context); }

void RestoreNativeContextState(BitmapContextRef context) { PB::RestoreGState(context); }

void ReleaseNativeImage(NativeImageRef image) { PB::ReleaseImage(image); }

} // namespace Velmor::Graphics
