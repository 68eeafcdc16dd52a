/*
 * Checks the loaders that turn PNG and JPEG bytes into 32-bit premultiplied bitmaps, and the
 * choice of loader by file name. The tests make their own input with libpng or libjpeg, so the
 * expected pixels follow from samples written here, then load it and look at the words. Bad input
 * comes from altering good bytes: cutting a file in half, rewriting the size in a header, or
 * asking for far too many scans. A refusal shows as a null context. Where a transparency flag is
 * checked, it is preset to the opposite answer, so a loader that leaves it alone is caught.
 */
#include "Common/Velmor/Graphics/GraphicsTestSupport.h"

#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/Images/ImageFiles.h"

#include "Support/CTemporaryFolder.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace Velmor::Graphics
{
namespace
{

using Core::C2DSize;
using Testing::SPNGFixture;
using Testing::WritePNG;

// Rewrites the IHDR chunk's size and its CRC, so that only the size is wrong.
void SetPNGSize(std::vector<uint8_t>& bytes, uint32_t width, uint32_t height)
{
    // Stores a 32-bit number with the high byte first, as PNG does: 1,000,000 is 0x000F4240 and
    // becomes 00 0F 42 40.
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    // An 8-byte signature, the chunk length and the chunk type come first, so the width is at byte
    // 16 and the height at 20. The buffer needs at least 33 bytes, as the CRC ends at byte 32.
    put(16, width);
    put(20, height);
    uint32_t crc = 0xFFFFFFFFu;
    // The CRC covers the chunk's type and data but not its length: 4 + 13 bytes, from 12 to 28. It
    // is taken after both sizes are written, or libpng would reject the file for its checksum
    // instead of its size.
    for (size_t i = 12; i < 29; ++i)
    {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    put(29, ~crc);
}

// Copies the pixels into one row-major vector, so two pictures can be compared with ==. It takes
// the rows as lying back to back, width words each, and needs a context that is not null.
std::vector<uint32_t> Words(BitmapContextRef context)
{
    const C2DSize size = GetBitmapContextSize(context);
    const auto* words = static_cast<const uint32_t*>(GetBitmapContextData(context));
    return std::vector<uint32_t>(words, words + size.width * size.height);
}

class ImageFilesTests : public ::testing::Test
{
protected:
    Velmor::Testing::CTemporaryFolder mFolder;
};

// 0xA0 is 1010 0000 and 0x60 is 0110 0000: the top three bits are pixels, the rest padding. The
// single bit is widened to the full range, so 1 becomes 255 in each channel and not 1.
TEST_F(ImageFilesTests, OneBitGreyLoadsAsOpaqueBlackAndWhite)
{
    // 3 × 2 pixels: 1 0 1 / 0 1 1, packed from the high bit.
    WritePNG(mFolder / "grey.png", SPNGFixture{3, 2, 1, PNG_COLOR_TYPE_GRAY, false, {{0xA0}, {0x60}}});
    bool transparent = true;
    CBitmap bitmap(LoadPNGFile((mFolder / "grey.png").c_str(), &transparent));
    ASSERT_NE(bitmap.GetNativeHandle(), nullptr);
    EXPECT_EQ(bitmap.GetSize(), C2DSize(3, 2));
    EXPECT_FALSE(transparent);
    const uint32_t w = 0xFFFFFFFFu, b = 0xFF000000u;
    EXPECT_EQ(Words(bitmap.GetNativeHandle()), (std::vector<uint32_t>{w, b, w, b, w, w}));
}

TEST_F(ImageFilesTests, PaletteTransparencyIsPremultiplied)
{
    SPNGFixture f{2, 1, 8, PNG_COLOR_TYPE_PALETTE, false, {{0, 1}}};
    f.palette = {png_color{200, 100, 50}, png_color{10, 20, 30}};
    // The table is shorter than the palette, so entry 1 has no alpha of its own and counts as 255.
    f.paletteAlpha = {128};
    WritePNG(mFolder / "palette.png", f);
    bool transparent = false;
    CBitmap bitmap(LoadPNGFile((mFolder / "palette.png").c_str(), &transparent));
    ASSERT_NE(bitmap.GetPixels(), nullptr);
    EXPECT_TRUE(transparent);
    const auto* bytes = static_cast<const uint8_t*>(bitmap.GetPixels());
    // Bytes lie blue, green, red, alpha. With alpha 128, red 200 becomes 200 × 128 / 255 = 100.4,
    // stored as 100; green 100 gives 50 and blue 50 gives 25. Entry 1 is opaque and keeps its
    // values.
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), (std::vector<uint8_t>{25, 50, 100, 128, 30, 20, 10, 255}));
}

TEST_F(ImageFilesTests, SixteenBitAndInterlacedPicturesLoadAlike)
{
    // 16-bit RGBA, little-endian samples here: the loader keeps the top 8 bits.
    SPNGFixture deep{1, 1, 16, PNG_COLOR_TYPE_RGB_ALPHA, false, {{0x34, 0xFF, 0x12, 0x80, 0x00, 0x40, 0xFF, 0xFF}}};
    WritePNG(mFolder / "deep.png", deep);
    CBitmap deepBitmap(LoadPNGFile((mFolder / "deep.png").c_str(), nullptr));
    ASSERT_NE(deepBitmap.GetPixels(), nullptr);
    // Red is stored as 34 FF, which is 0xFF34 and keeps 0xFF; green 0x8012 keeps 0x80 and blue
    // 0x4000 keeps 0x40. Taking the low bytes would give 34, 12 and 00.
    EXPECT_EQ(Words(deepBitmap.GetNativeHandle())[0], 0xFFFF8040u);

    // Nine is one more than the 8 × 8 block of Adam7 interlacing, so the passes also meet blocks
    // cut off at the right and bottom. The largest sample is 8 × 20 = 160, so no value wraps in
    // its byte.
    SPNGFixture plain{9, 9, 8, PNG_COLOR_TYPE_RGB, false, {}};
    for (int y = 0; y < 9; ++y)
    {
        std::vector<uint8_t> row;
        for (int x = 0; x < 9; ++x)
            row.insert(row.end(), {uint8_t(x * 20), uint8_t(y * 20), uint8_t(x * y)});
        plain.rows.push_back(row);
    }
    SPNGFixture interlaced = plain;
    interlaced.interlaced = true;
    WritePNG(mFolder / "plain.png", plain);
    WritePNG(mFolder / "interlaced.png", interlaced);
    CBitmap a(LoadPNGFile((mFolder / "plain.png").c_str(), nullptr));
    CBitmap b(LoadPNGFile((mFolder / "interlaced.png").c_str(), nullptr));
    ASSERT_NE(a.GetPixels(), nullptr);
    ASSERT_NE(b.GetPixels(), nullptr);
    EXPECT_EQ(Words(a.GetNativeHandle()), Words(b.GetNativeHandle()));
    // Comparing the two pictures would not show an error they share, so the last pixel is checked
    // by value: at (8, 8) red and green are 160 and blue is 8 × 8 = 64.
    EXPECT_EQ(Words(a.GetNativeHandle())[8 * 9 + 8], 0xFF000000u | (160u << 16) | (160u << 8) | 64u);
}

TEST_F(ImageFilesTests, DamagedAndOversizedFilesGiveNothing)
{
    SPNGFixture f{4, 4, 8, PNG_COLOR_TYPE_RGB, false, std::vector<std::vector<uint8_t>>(4, std::vector<uint8_t>(12, 7))};
    WritePNG(mFolder / "whole.png", f);
    std::ifstream in(mFolder / "whole.png", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    {
        // The inner scope closes the stream, so the half file is complete before the loader opens
        // it.
        std::ofstream out(mFolder / "cut.png", std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
    }
    bool transparent = true;
    EXPECT_EQ(LoadPNGFile((mFolder / "cut.png").c_str(), &transparent), nullptr);
    EXPECT_FALSE(transparent);
    transparent = true;
    EXPECT_EQ(LoadPNGFile((mFolder / "missing.png").c_str(), &transparent), nullptr);
    EXPECT_FALSE(transparent);

    // A small file that claims 1,000,000 × 1,000,000 pixels: refused before any pixel is allocated.
    std::vector<uint8_t> huge(bytes.begin(), bytes.end());
    // One long side is refused too, although 20000 × 1 would need just 80,000 bytes; 16384 × 16384
    // would need 1 GiB at four bytes a pixel.
    for (const auto& [width, height] : std::vector<std::pair<uint32_t, uint32_t>>{
             {1000000, 1000000}, {20000, 1}, {1, 20000}, {16384, 16384}})
    {
        SetPNGSize(huge, width, height);
        EXPECT_EQ(LoadPNGData(huge.data(), huge.size(), nullptr), nullptr) << width << " x " << height;
    }
    // The same file with its true size and a fresh CRC loads.
    SetPNGSize(huge, 4, 4);
    // Loading now shows that the rewritten header and CRC are well formed. EXPECT rather than
    // ASSERT lets the test go on to free the context.
    BitmapContextRef same = LoadPNGData(huge.data(), huge.size(), nullptr);
    EXPECT_NE(same, nullptr);
    FreeBitmapContext(same);
    CBitmap fromMemory(LoadPNGData(bytes.data(), bytes.size(), nullptr));
    EXPECT_EQ(fromMemory.GetSize(), C2DSize(4, 4));
}

// Writes a JPEG of one colour, 250, 10, 10, by handing libjpeg the same row until next_scanline
// reaches the height. A failed open ends just this helper, since a fatal GoogleTest assertion
// returns from the function it stands in, which therefore has to return void.
void WriteJPEG(const std::string& path, int width, int height)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set before; the quality comes after, or it
    // would be overwritten.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    for (int x = 0; x < width; ++x)
    {
        row[3 * x] = 250;
        row[3 * x + 1] = 10;
        row[3 * x + 2] = 10;
    }
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    // Finishing writes the last buffered bytes and the end marker, so it has to come before
    // fclose.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

// A grey progressive JPEG of the given number of successive-approximation levels: one scan per
// level for DC and one per level and coefficient for AC, 64 × levels scans in all.
std::vector<uint8_t> ProgressiveJPEG(int levels)
{
    // Each scan gives its component count and indices, the first and last coefficient, then the
    // previous and the present bit position. The first level has no earlier pass, so its previous
    // position is 0: with two levels DC gets (0, 1) and then (1, 0).
    std::vector<jpeg_scan_info> scans;
    for (int al = levels - 1; al >= 0; --al)
        scans.push_back(jpeg_scan_info{1, {0}, 0, 0, al == levels - 1 ? 0 : al + 1, al});
    // The AC scans follow the DC ones because libjpeg rejects a script that sends a component's AC
    // before its DC. A level takes 63 scans here and one above, so two levels make 128 and five
    // make 320.
    for (int al = levels - 1; al >= 0; --al)
        for (int k = 1; k < 64; ++k)
            scans.push_back(jpeg_scan_info{1, {0}, k, k, al == levels - 1 ? 0 : al + 1, al});
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates one itself. Its final address and size are set by
    // jpeg_finish_compress, so they are read after that, and the caller releases the buffer with
    // free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 16;
    info.image_height = 16;
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    // jpeg_set_defaults clears the scan script, so it is set afterwards. libjpeg keeps the
    // pointer, so scans must live until compression has finished.
    info.scan_info = scans.data();
    info.num_scans = static_cast<int>(scans.size());
    jpeg_start_compress(&info, TRUE);
    // Grey 128 is the zero level of JPEG samples, so the coefficients are all 0 and even hundreds
    // of scans make a small file.
    std::vector<uint8_t> row(16, 128);
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// A small file with hundreds of scans must not keep the decoder busy: it is refused.
TEST_F(ImageFilesTests, JPEGFilesWithEndlessScansAreRefused)
{
    const std::vector<uint8_t> few = ProgressiveJPEG(2);   // 128 scans
    const std::vector<uint8_t> many = ProgressiveJPEG(5);  // 320 scans
    BitmapContextRef loaded = LoadJPEGData(few.data(), few.size(), nullptr);
    EXPECT_NE(loaded, nullptr);
    FreeBitmapContext(loaded);
    EXPECT_EQ(LoadJPEGData(many.data(), many.size(), nullptr), nullptr);
}

// A 16 × 16 colour progressive JPEG whose frame header claims the given size; the scans cover
// only the first blocks, and the decoder fills the rest as if the file were cut short.
std::vector<uint8_t> ProgressiveJPEGClaiming(int width, int height)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 16;
    info.image_height = 16;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // Must follow jpeg_set_defaults, which clears the script. The progressive script makes the
    // frame header an SOF2 marker, FF C2, which the search below looks for.
    jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(16 * 3, 200);
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    // After the marker come a 2-byte length and a 1-byte precision, so the height is at i + 5 and
    // the width at i + 7, high byte first: 700 is 02 BC. Both must fit 16 bits. The condition
    // keeps i + 8 inside the buffer.
    for (size_t i = 0; i + 8 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC2)
        {
            bytes[i + 5] = static_cast<uint8_t>(height >> 8);
            bytes[i + 6] = static_cast<uint8_t>(height);
            bytes[i + 7] = static_cast<uint8_t>(width >> 8);
            bytes[i + 8] = static_cast<uint8_t>(width);
            break;
        }
    return bytes;
}

// A progressive picture holds all its coefficients beside its pixels: together they stay within
// the bitmap budget, or the file is refused before anything is decoded.
TEST_F(ImageFilesTests, ProgressiveJPEGsStayWithinTheBitmapBudget)
{
    // Pixels take 4 bytes each. Coefficients take 2 bytes, and with colour at half size both ways
    // there are 1.5 for each pixel: 8000 × 8000 asks for 256,000,000 + 192,000,000 bytes, 1000 ×
    // 700 for about 5 million in all.
    const struct
    {
        int width, height;
        bool loads;
    } cases[] = {
        {1000, 700, true},
        // 244 MiB of pixels fit on their own, not with 183 MiB of coefficients.
        {8000, 8000, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const std::vector<uint8_t> bytes = ProgressiveJPEGClaiming(c.width, c.height);
        EXPECT_LT(bytes.size(), 2000u);
        BitmapContextRef loaded = LoadJPEGData(bytes.data(), bytes.size(), nullptr);
        EXPECT_EQ(loaded != nullptr, c.loads);
        if (loaded != nullptr)
        {
            EXPECT_EQ(GetBitmapContextSize(loaded), C2DSize(c.width, c.height));
        }
        FreeBitmapContext(loaded);
    }
}

// The loader follows the extension of the last path component, compared in lower case.
TEST_F(ImageFilesTests, TheExtensionOfTheFileNameChoosesTheLoader)
{
    SPNGFixture f{2, 2, 8, PNG_COLOR_TYPE_RGB_ALPHA, false, std::vector<std::vector<uint8_t>>(2, std::vector<uint8_t>(8, 100))};
    WritePNG(mFolder / "upper.PNG", f);
    WriteJPEG(mFolder / "photo.jpg", 16, 8);
    // The dot is in the folder's name: taking the last dot of the whole path would give the
    // extension .2/knob.
    std::filesystem::create_directory(mFolder / "v1.2");
    WriteJPEG(mFolder / "v1.2/knob", 4, 4);
    WritePNG(mFolder / "v1.2/png", f);

    struct SCase
    {
        std::string name;
        bool loads;
        bool transparent;
    };
    // Neither file in v1.2 has an extension, and of the two the JPEG loads and the PNG does not.
    // The PNG samples are all 100, alpha included, so upper.PNG counts as transparent.
    for (const SCase& c : {SCase{"upper.PNG", true, true}, SCase{"photo.jpg", true, false}, SCase{"v1.2/knob", true, false},
                           SCase{"v1.2/png", false, false}, SCase{"", false, false}})
    {
        bool transparent = !c.transparent;
        BitmapContextRef context = LoadImageFile(c.name.empty() ? "" : (mFolder / c.name).c_str(), &transparent);
        EXPECT_EQ(context != nullptr, c.loads) << c.name;
        if (c.loads)
        {
            EXPECT_EQ(transparent, c.transparent) << c.name;
        }
        FreeBitmapContext(context);
    }
    CBitmap photo(LoadImageFile((mFolder / "photo.jpg").c_str(), nullptr));
    ASSERT_EQ(photo.GetSize(), C2DSize(16, 8));
    // Row 3, column 5 in rows of 16. JPEG is lossy even at quality 100, so colours may be off by
    // 3, while alpha has to be exactly 255.
    const uint32_t pixel = Words(photo.GetNativeHandle())[3 * 16 + 5];
    EXPECT_EQ(pixel >> 24, 255u);
    EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), 250, 3);
    EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 10, 3);

    char extension[8];
    for (const auto& [path, expected] : std::vector<std::pair<const char*, const char*>>{
             {"skins/v1.2/knob", ""}, {"a/b.Svg", ".svg"}, {"plain", ""}, {".hidden/x.JPEG", ".jpeg"}})
    {
        GetPictureExtension(path, extension, sizeof(extension));
        EXPECT_STREQ(extension, expected) << path;
    }
}

} // namespace
} // namespace Velmor::Graphics
