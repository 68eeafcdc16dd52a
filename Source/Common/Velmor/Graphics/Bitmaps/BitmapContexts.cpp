/*
 * Allocates pixel memory, wraps it in a native bitmap context, and frees both together. The size
 * check runs before allocation, and the context and its pixels form one unit: whoever ends up with
 * the context must give it to FreeBitmapContext.
 */
#include "Velmor/Graphics/Bitmaps/BitmapContexts.h"

#include "Platform/Bitmap/BitmapContext.h"

#include <cstdlib>

namespace Velmor::Graphics
{

namespace PB = Platform::Bitmap;

// At depth 8 a width of 5 gives (40 + 31) >> 3 = 8 bytes, and at depth 16 it gives 2 * (5 + 1) =
// 12. Depth 1 is stored a byte per pixel like depth 8.
int64_t NativeBytesPerRow(int depth, int width)
{
    if (width <= 0)
        return 0;
    const int64_t w = width;
    switch (depth)
    {
    case 1:
    case 8:
        return ((w * 8 + 31) >> 3) & ~int64_t(3);
    case 16:
        return 2 * (w + (w & 1));
    case 24:
    case 32:
        return 4 * w;
    default:
        return 0;
    }
}

bool IsBitmapSizeAllowed(const Core::C2DSize& size, int depth)
{
    if (size.width <= 0 || size.height <= 0 || size.width > kMaxBitmapSide || size.height > kMaxBitmapSide)
        return false;
    // The product is 64-bit. A 16384 square at depth 8 is exactly 256 MiB and passes; at depth 32
    // it is 1 GiB and is refused.
    const int64_t bytes = NativeBytesPerRow(depth, size.width) * size.height;
    return bytes > 0 && bytes <= kMaxBitmapBytes;
}

BitmapContextRef CreateBitmapContext(const Core::C2DSize& size, int depth)
{
    if (!IsBitmapSizeAllowed(size, depth))
        return nullptr;
    PB::SContextLayout layout;
    layout.width = size.width;
    layout.height = size.height;
    // The checked side bounds a row to 65536 bytes, so it fits an int.
    layout.bytesPerRow = static_cast<int>(NativeBytesPerRow(depth, size.width));
    switch (depth)
    {
    case 1:
    case 8:
        layout.bitsPerComponent = 8;
        layout.bitsPerPixel = 8;
        layout.model = PB::EColorModel::Grey;
        layout.bitmapInfo = PB::kAlphaNone;
        break;
    case 16:
        layout.bitsPerComponent = 5;
        layout.bitsPerPixel = 16;
        layout.bitmapInfo = PB::kRGB555Little;
        break;
    // Only 24 and 32 get here, as the size check refused other depths; a 24-bit request therefore
    // reports 32 bits per pixel.
    default:
        layout.bitsPerComponent = 8;
        layout.bitsPerPixel = 32;
        layout.bitmapInfo = PB::kPremultipliedARGBLittle;
        break;
    }
    void* pixels = std::calloc(static_cast<size_t>(layout.bytesPerRow) * static_cast<size_t>(layout.height), 1);
    if (pixels == nullptr)
        return nullptr;
    BitmapContextRef context = PB::CreateContext(pixels, layout);
    // Without a context nobody else holds the pixels, so they are freed here.
    if (context == nullptr)
        std::free(pixels);
    return context;
}

BitmapContextRef CreateFlippedBitmapContext(const Core::C2DSize& size, int depth)
{
    BitmapContextRef context = CreateBitmapContext(size, depth);
    if (context != nullptr)
    {
        // Together the two steps map y to height - y: with a height of 100, y 0 lands at 100 and y
        // 100 at 0.
        PB::TranslateCTM(context, 0.0, static_cast<double>(size.height));
        PB::ScaleCTM(context, 1.0, -1.0);
    }
    return context;
}

void FreeBitmapContext(BitmapContextRef context)
{
    if (context == nullptr)
        return;
    // The pointer must be read before the context that holds it is released.
    void* pixels = PB::GetData(context);
    PB::ReleaseContext(context);
    std::free(pixels);
}

void* GetBitmapContextData(BitmapContextRef context) { return PB::GetData(context); }

Core::C2DSize GetBitmapContextSize(BitmapContextRef context)
{
    const PB::SContextLayout& layout = PB::GetLayout(context);
    return Core::C2DSize(layout.width, layout.height);
}

int GetBitmapContextBitsPerPixel(BitmapContextRef context) { return PB::GetLayout(context).bitsPerPixel; }

int GetBitmapContextBytesPerRow(BitmapContextRef context) { return PB::GetLayout(context).bytesPerRow; }

BitmapContextRef AsBitmapContext(BitmapContextRef context)
{
    return context != nullptr && PB::GetData(context) != nullptr ? context : nullptr;
}

} // namespace Velmor::Graphics
