#pragma once

#include "Velmor/Graphics/Bitmaps/BitmapContexts.h"
#include "Velmor/Graphics/TSharedNativeRecord.h"

#include <cstdint>

namespace Velmor::Platform::Bitmap
{
enum class EColorModel;
}

namespace Velmor::Graphics
{

/** The native layout of a depth for a width; bits per component 0 means no layout. */
struct SBitmapFormat
{
    uint32_t bitmapInfo = 0;
    bool grey = false;
    int bytesPerRow = 0;
    int bitsPerComponent = 0;
};
SBitmapFormat GetBitmapFormat(int depth, const Core::C2DSize& size);

using ImageReleaseCallback = void (*)(void* argument, void* memory);

/** An image over the context's pixels (no copy) whose release callback is the given one or, when
    none is given and adopt is set, one that frees the pixel array. Without a layout for the depth,
    a copy (and when adopting the array is freed at once). When adopting, the context is released. */
NativeImageRef CreateImageFromBitmap(BitmapContextRef context, bool adopt, ImageReleaseCallback release,
                                     void* argument);
/** An image over the pixels of a bitmap record that holds a share of it until the image goes. */
NativeImageRef CreateSharedImageOfRecord(TSharedNativeRecord<BitmapContextRef>* record);
/** Hands the context over to a new image that owns its pixels. */
NativeImageRef CreateImageFromBitmapContext(BitmapContextRef context);

void ReleaseArrayCallback(void* argument, void* memory);
void ReleaseRecordCallback(void* record, void* memory);

void SaveNativeContextState(BitmapContextRef context);
void RestoreNativeContextState(BitmapContextRef context);
void ReleaseNativeImage(NativeImageRef image);

} // namespace Velmor::Graphics
