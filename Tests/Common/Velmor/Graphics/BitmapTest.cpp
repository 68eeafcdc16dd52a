/*
 * Checks how bitmaps lay out, share and give up their pixel memory. A test builds a bitmap over a
 * native context or a cairo surface, writes through the raw pixels or a pixel access, then
 * compares bytes, sizes and share counts. Pixel memory belongs to the native context: bitmaps,
 * shares and images hold on to it, while an adapter can be told to leave it to its caller. Sizes
 * or depths that can't be stored yield a null handle, which the tests check in place of an error.
 */
#include "Velmor/Graphics/Bitmaps/BitmapContexts.h"
#include "Velmor/Graphics/Bitmaps/CCairoBitmap.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/Images/CSharedImage.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"
#include "Velmor/Graphics/Bitmaps/IRGBPixelAccess.h"
#include "Velmor/Graphics/Images/NativeImages.h"

#include "Platform/Bitmap/BitmapContext.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>

namespace Velmor::Graphics
{
namespace
{

using Core::C2DPoint;
using Core::C2DSize;

TEST(BitmapTests, RowsFollowTheLayoutOfTheDepth)
{
    // Rows are padded to a multiple of 4 bytes. For a width of 5, depth 8 needs 5 bytes and takes
    // 8, depth 16 needs 10 and takes 12. Depth 1 is stored as 8 bits and depth 24 as 32 bits (5 ×
    // 4 = 20), so the depth reported can differ from the one asked for.
    struct SCase
    {
        int depth;
        int bytesPerRow;
        int reported;
    };
    for (const SCase& c : {SCase{1, 8, 8}, SCase{8, 8, 8}, SCase{16, 12, 16}, SCase{24, 20, 32}, SCase{32, 20, 32}})
    {
        CDIBBitmap bitmap(C2DSize(5, 3), c.depth);
        ASSERT_NE(bitmap.GetPixels(), nullptr) << c.depth;
        EXPECT_EQ(GetBitmapContextBytesPerRow(bitmap.GetNativeHandle()), c.bytesPerRow) << c.depth;
        EXPECT_EQ(bitmap.GetBitsPerPixel(), c.reported) << c.depth;
        EXPECT_EQ(bitmap.GetSize(), C2DSize(5, 3));
    }
}

TEST(BitmapTests, AnEmptyBitmapKeepsItsDepthUntilResized)
{
    // One zero side makes the whole size (0, 0); the depth is still remembered, so the later
    // Resize can create 32-bit pixels.
    CDIBBitmap bitmap(C2DSize(0, 10), 32);
    EXPECT_EQ(bitmap.GetNativeHandle(), nullptr);
    EXPECT_EQ(bitmap.GetSize(), C2DSize(0, 0));
    EXPECT_EQ(bitmap.GetBitsPerPixel(), 32);
    EXPECT_EQ(bitmap.GetPixels(), nullptr);
    EXPECT_EQ(bitmap.CreateDrawSurface(), nullptr);
    EXPECT_EQ(bitmap.CreatePixelAccess(), nullptr);
    // With no context behind it, Clear has nothing to write and must simply return.
    bitmap.Clear();
    bitmap.Resize(C2DSize(10, 10));
    ASSERT_NE(bitmap.GetPixels(), nullptr);
    const auto* bytes = static_cast<const uint8_t*>(bitmap.GetPixels());
    // 10 × 10 pixels of 4 bytes are 400 bytes, and a new context starts zeroed.
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(bytes[i], 0);

    // No layout exists for 12 bits, so even a valid size leaves the handle null, both on
    // construction and on Resize.
    CDIBBitmap odd(C2DSize(4, 4), 12);
    EXPECT_EQ(odd.GetNativeHandle(), nullptr);
    odd.Resize(C2DSize(8, 8));
    EXPECT_EQ(odd.GetNativeHandle(), nullptr);
}

TEST(BitmapTests, ResizeKeepsPixelsOnlyAtTheSameSize)
{
    CDIBBitmap bitmap(C2DSize(4, 4), 32);
    static_cast<uint8_t*>(bitmap.GetPixels())[0] = 7;
    bitmap.Resize(C2DSize(4, 4));
    EXPECT_EQ(static_cast<uint8_t*>(bitmap.GetPixels())[0], 7);
    // A different size gives fresh zeroed pixels rather than a copy of the old ones, so pointers
    // from GetPixels must be fetched again after a Resize.
    bitmap.Resize(C2DSize(5, 4));
    EXPECT_EQ(static_cast<uint8_t*>(bitmap.GetPixels())[0], 0);
    bitmap.Resize(C2DSize(0, 4));
    EXPECT_EQ(bitmap.GetPixels(), nullptr);
}

// Sizes come from files and skins: the pixel array is computed in 64 bits and bounded.
TEST(BitmapTests, SizesBeyondTheBoundAreRefusedBeforeAllocating)
{
    // Each side has its own limit, and so has the total: the largest square passes both side
    // checks, but 16,384 × 16,384 × 4 bytes is 1 GiB.
    for (const C2DSize& size : {C2DSize(kMaxBitmapSide + 1, 1), C2DSize(1, kMaxBitmapSide + 1),
                                C2DSize(1000000, 1000000), C2DSize(kMaxBitmapSide, kMaxBitmapSide), C2DSize(-5, 5)})
    {
        CDIBBitmap bitmap(size, 32);
        EXPECT_EQ(bitmap.GetNativeHandle(), nullptr) << size.width << " x " << size.height;
    }
    // 16,384 × 4,096 × 4 bytes is exactly 256 MiB: allowed; one row more is not.
    EXPECT_TRUE(IsBitmapSizeAllowed(C2DSize(kMaxBitmapSide, 4096), 32));
    EXPECT_FALSE(IsBitmapSizeAllowed(C2DSize(kMaxBitmapSide, 4097), 32));
    // At one byte a pixel the same square is exactly 256 MiB, so the bound is inclusive and
    // depends on the depth.
    EXPECT_TRUE(IsBitmapSizeAllowed(C2DSize(kMaxBitmapSide, kMaxBitmapSide), 8));
}

TEST(BitmapTests, PixelAccessWritesAndReadsEachLayout)
{
    struct SCase
    {
        int depth;
        SRGBColor written;
        SRGBColor read;
        std::vector<uint8_t> stored;
    };
    // 32-bit pixels are stored as blue, green, red, alpha, with alpha set to 255. In 16 bits a
    // channel keeps its top five: 255 >> 3 = 31, read back as 31 × 8 = 248, and white is the word
    // 0x7FFF, low byte first.
    const SCase cases[] = {
        {32, {200, 100, 50}, {200, 100, 50}, {50, 100, 200, 255}},
        {8, {200, 100, 50}, {112, 112, 112}, {112}},
        {16, {255, 255, 255}, {248, 248, 248}, {0xFF, 0x7F}},
        {24, {200, 100, 50}, {200, 100, 50}, {50, 100, 200, 255}},
    };
    for (const SCase& c : cases)
    {
        CDIBBitmap bitmap(C2DSize(3, 2), c.depth);
        std::unique_ptr<IRGBPixelAccess> access(bitmap.CreatePixelAccess());
        ASSERT_NE(access, nullptr) << c.depth;
        access->SetPixel(C2DPoint(1, 1), c.written);
        EXPECT_EQ(access->GetPixel(C2DPoint(1, 1)), c.read) << c.depth;
        // Pixel (1, 1) lies one row and one pixel in, which also shows that the top row comes
        // first in memory. The step uses the reported depth, as depth 24 takes 4 bytes a pixel.
        // For 16 bits and a width of 3, a row is 8 bytes, so the offset is 8 + 2 = 10.
        const int row = GetBitmapContextBytesPerRow(bitmap.GetNativeHandle());
        const int step = bitmap.GetBitsPerPixel() / 8;
        const auto* at = static_cast<const uint8_t*>(bitmap.GetPixels()) + row + step;
        EXPECT_EQ(std::vector<uint8_t>(at, at + c.stored.size()), c.stored) << c.depth;
        EXPECT_EQ(access->GetPixel(C2DPoint(0, 0)), SRGBColor{}) << c.depth;
    }
}

TEST(BitmapTests, SharesAndImagesKeepThePixelsAlive)
{
    auto* bitmap = new CDIBBitmap(C2DSize(2, 2), 32);
    static_cast<uint8_t*>(bitmap->GetPixels())[0] = 9;
    std::unique_ptr<ISharedBitmap> share(bitmap->Share());
    std::unique_ptr<ISharedImage> image(bitmap->CreateImage());
    // The bitmap, its share and its image each count as one holder, so deleting the bitmap leaves
    // two and the pixels remain.
    EXPECT_EQ(bitmap->GetShareCount(), 3);
    EXPECT_EQ(image->GetSize(), C2DSize(2, 2));
    EXPECT_EQ(image->GetBitsPerPixel(), 32);
    delete bitmap;
    EXPECT_EQ(share->GetShareCount(), 2);
    EXPECT_EQ(static_cast<const uint8_t*>(share->GetPixels())[0], 9);
    share.reset();
    EXPECT_EQ(static_cast<const uint8_t*>(Platform::Bitmap::GetImageData(image->GetNativeHandle()))[0], 9);
    // The last share goes with the image, released on another thread.
    std::thread([&image] { image.reset(); }).join();
}

TEST(BitmapTests, AnAdapterLeavesAForeignContextAlone)
{
    BitmapContextRef context = CreateFlippedBitmapContext(C2DSize(2, 2), 32);
    {
        // Two ways to keep an adapter from freeing the context: clear its ownership flag, or
        // Detach, which also empties its handle. The context must outlive both adapters, because
        // the test reads it and frees it itself.
        CBitmapAdapter adapter(context);
        adapter.SetOwnsNativeHandle(false);
    }
    {
        CBitmapAdapter adapter(context);
        EXPECT_EQ(adapter.Detach(), context);
        EXPECT_EQ(adapter.GetNativeHandle(), nullptr);
    }
    EXPECT_NE(GetBitmapContextData(context), nullptr);
    FreeBitmapContext(context);
}

TEST(BitmapTests, CairoBitmapsReportTheirSurface)
{
    // The test keeps its own reference to the surface and drops it only after the bitmap is gone.
    cairo_surface_t* a8 = cairo_image_surface_create(CAIRO_FORMAT_A8, 5, 3);
    {
        CCairoBitmap bitmap(a8);
        EXPECT_EQ(bitmap.GetBitsPerPixel(), 8);
        EXPECT_EQ(bitmap.GetSize(), C2DSize(5, 3));
        std::unique_ptr<IRGBPixelAccess> access(bitmap.CreatePixelAccess());
        ASSERT_NE(access, nullptr);
        access->SetPixel(C2DPoint(4, 2), SRGBColor{255, 255, 255});
        EXPECT_EQ(access->GetPixel(C2DPoint(4, 2)).r, 255);
        // The access was made before Clear and must see its effect, so both work on the surface's
        // own pixels and not on a copy.
        bitmap.Clear();
        EXPECT_EQ(access->GetPixel(C2DPoint(4, 2)).r, 0);
        EXPECT_EQ(bitmap.CreateImage(), nullptr);
    }
    cairo_surface_destroy(a8);
    // A recording surface holds drawing commands, not pixels, and this one has no bounds, so size,
    // depth and pixel pointer all come back empty.
    cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    {
        CCairoBitmap bitmap(recording);
        EXPECT_EQ(bitmap.GetSize(), C2DSize(0, 0));
        EXPECT_EQ(bitmap.GetBitsPerPixel(), 0);
        EXPECT_EQ(bitmap.GetPixels(), nullptr);
    }
    cairo_surface_destroy(recording);
}

TEST(BitmapTests, ImagesOfDepthsWithoutALayoutAreCopies)
{
    const SBitmapFormat grey = GetBitmapFormat(8, C2DSize(5, 1));
    EXPECT_TRUE(grey.grey);
    EXPECT_EQ(grey.bytesPerRow, 8);
    EXPECT_EQ(GetBitmapFormat(16, C2DSize(5, 1)).bytesPerRow, 12);
    // Zero bits per component is how the format says that a depth has no layout.
    EXPECT_EQ(GetBitmapFormat(12, C2DSize(5, 1)).bitsPerComponent, 0);
    NativeImageRef image = CreateImageFromBitmapContext(CreateFlippedBitmapContext(C2DSize(3, 3), 32));
    ASSERT_NE(image, nullptr);
    ReleaseNativeImage(image);
    EXPECT_EQ(CreateImageFromBitmap(nullptr, true, nullptr, nullptr), nullptr);
}

} // namespace
} // namespace Velmor::Graphics
