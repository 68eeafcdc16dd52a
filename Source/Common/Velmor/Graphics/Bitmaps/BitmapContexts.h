#pragma once

#include "Velmor/Core/Geometry/C2DSize.h"

#include <cstdint>

namespace Velmor::Platform::Bitmap
{
class CBitmapContext;
class CImage;
} // namespace Velmor::Platform::Bitmap

namespace Velmor::Graphics
{

using BitmapContextRef = Platform::Bitmap::CBitmapContext*;
using NativeImageRef = Platform::Bitmap::CImage*;

/** The largest bitmap made: sizes come from files and skins, so a side above this or a pixel
    array above kMaxBitmapBytes is refused before anything is allocated. */
constexpr int kMaxBitmapSide = 16384;
constexpr int64_t kMaxBitmapBytes = int64_t(256) << 20;

/** Bytes per row of the native layout of a depth: 1, 8 → grey bytes in rows of a multiple of 4;
    16 → RGB555 words, even width; 24, 32 → premultiplied 0xAARRGGBB words. 0 for other depths. */
int64_t NativeBytesPerRow(int depth, int width);

/** Whether a bitmap of that size and depth has a native layout within the bounds above. */
bool IsBitmapSizeAllowed(const Core::C2DSize& size, int depth);

/** A new context over zeroed memory it allocated (freed with FreeBitmapContext); y axis up. */
BitmapContextRef CreateBitmapContext(const Core::C2DSize& size, int depth);
/** The same with the y axis pointing down from the top-left corner. */
BitmapContextRef CreateFlippedBitmapContext(const Core::C2DSize& size, int depth);
/** Releases a context of CreateBitmapContext and frees its pixel memory. */
void FreeBitmapContext(BitmapContextRef context);

void* GetBitmapContextData(BitmapContextRef context);
Core::C2DSize GetBitmapContextSize(BitmapContextRef context);
int GetBitmapContextBitsPerPixel(BitmapContextRef context);
int GetBitmapContextBytesPerRow(BitmapContextRef context);
BitmapContextRef AsBitmapContext(BitmapContextRef context);

} // namespace Velmor::Graphics
