/*
 * Turns PNG and JPEG files or memory blocks into 32-bit premultiplied bitmaps, and sends SVG files
 * to their renderer. A file is read whole into memory, its header is parsed, the size is checked
 * and charged to the thread's decode budgets, and only then is the bitmap created and filled. Both
 * decoders report errors by a long jump back into the decoding function, which frees what it holds
 * and gives null. Budget scopes form a per-thread chain from the innermost outwards, and a
 * separate per-thread flag remembers refusals after the scopes have ended.
 */
#include "Velmor/Graphics/Images/ImageFiles.h"

#include "Velmor/Graphics/Images/SVGRendering.h"

#include "Velmor/System/Files/COutsideFile.h"

#include "Platform/Bitmap/BitmapContext.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace Velmor::Graphics
{

namespace
{

// Innermost live scope of this thread; the others are reached through mOuter.
thread_local CPictureDecodeBudget* tBudget = nullptr;
// Stays set after the refusing scope is gone, until TakeRefusal clears it.
thread_local bool tRefused = false;

void SetFlag(bool* flag, bool value)
{
    if (flag != nullptr)
        *flag = value;
}

// Read position in a caller's memory block, which must outlive the decoding. The offset never
// exceeds the size, and ReadFromMemory relies on that.
struct SMemorySource
{
    const uint8_t* data;
    size_t size;
    size_t offset;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* source = static_cast<SMemorySource*>(png_get_io_ptr(png));
    // Written as a subtraction because offset + length could wrap. With 100 bytes and offset 90, a
    // request for 11 is refused and one for 10 passes; png_error does not return.
    if (length > source->size - source->offset)
        png_error(png, "read past the end");
    std::memcpy(out, source->data + source->offset, length);
    source->offset += length;
}

// A refused or damaged picture is the caller's to report: libpng's own messages go nowhere.
void QuietPNGError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void QuietPNGWarning(png_structp, png_const_charp) {}

// Decodes with libpng from a file or memory. The locals that live across setjmp are volatile.
BitmapContextRef DecodePNG(FILE* file, SMemorySource* memory, bool* transparent)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietPNGError, QuietPNGWarning);
    if (png == nullptr)
    {
        SetFlag(transparent, false);
        return nullptr;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        SetFlag(transparent, false);
        return nullptr;
    }
    BitmapContextRef volatile context = nullptr;
    png_bytep* volatile rows = nullptr;
    // Each libpng error and each png_error call below lands here. Context and row table start as
    // null, so the cleanup is right however far decoding got; std::free accepts null.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        std::free(rows);
        FreeBitmapContext(context);
        SetFlag(transparent, false);
        return nullptr;
    }
    // Sizes come from the file: refuse what the bitmap bound refuses before libpng allocates.
    png_set_user_limits(png, kMaxBitmapSide, kMaxBitmapSide);
    if (file != nullptr)
        png_init_io(png, file);
    else
        png_set_read_fn(png, memory, ReadFromMemory);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0, compression = 0, filter = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, &compression, &filter);
    // From here to png_read_update_info the transformations bring each colour type and depth to
    // four bytes per pixel in the order R, G, B, A, which the row check and the premultiplying
    // loop depend on.
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY)
        png_set_expand_gray_1_2_4_to_8(png);
    // A tRNS chunk marks transparent colours without an alpha channel; it becomes real alpha here,
    // so such a picture is not taken for opaque.
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (bitDepth < 8)
        png_set_packing(png);
    // Adds a fourth byte of 255 to pixels without alpha, so they count as opaque; pixels that
    // already carry alpha are left as they are.
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Lets png_read_image run all the passes of an interlaced picture into the same rows.
    if (interlace != PNG_INTERLACE_NONE)
        png_set_interlace_handling(png);
    // Makes png_get_rowbytes below report the size after the transformations instead of the size
    // in the file.
    png_read_update_info(png, info);
    const Core::C2DSize size(static_cast<int>(width), static_cast<int>(height));
    // The budget comes last, so a picture refused for its size or row length is not charged. A
    // picture of 100 x 50 charges 20000 bytes.
    if (!IsBitmapSizeAllowed(size, 32) || png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4 ||
        !CPictureDecodeBudget::Take(int64_t(width) * height * 4))
        png_error(png, "picture size refused");
    context = CreateFlippedBitmapContext(size, 32);
    if (context == nullptr)
        png_error(png, "no bitmap");
    auto* pixels = static_cast<uint8_t*>(GetBitmapContextData(context));
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (rows == nullptr)
        png_error(png, "no row table");
    // Rows are packed without padding, 4 * width bytes each, straight in the bitmap's memory; the
    // loop after decoding walks it as one run of pixels.
    for (png_uint_32 r = 0; r < height; ++r)
        rows[r] = pixels + static_cast<size_t>(r) * 4 * width;
    png_read_image(png, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(rows);

    // No libpng call follows, so nothing can jump back to the cleanup above after the row table is
    // freed.
    bool opaque = true;
    const size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < count; ++i)
    {
        uint8_t* p = pixels + 4 * i;
        const uint32_t r = p[0], g = p[1], b = p[2], a = p[3];
        opaque = opaque && a == 255;
        // Premultiplies with rounding and reorders: red 200 at alpha 128 gives (25600 + 127) / 255
        // = 100. Alpha 255 keeps a colour unchanged and alpha 0 clears it. In little-endian memory
        // the word lies as B, G, R, A.
        const uint32_t word = (a << 24) | (((r * a + 127) / 255) << 16) | (((g * a + 127) / 255) << 8)
                              | ((b * a + 127) / 255);
        std::memcpy(p, &word, 4);
    }
    SetFlag(transparent, !opaque);
    return context;
}

// The manager must stay the first member: the error handlers receive a pointer to it and cast that
// back to the whole struct.
struct SJPEGError
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg requires this handler not to return, and its default one ends the process; the jump
// gives control back to DecodeJPEG.
void ExitOnJPEGError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<SJPEGError*>(info->err)->jump, 1);
}

void IgnoreJPEGMessage(j_common_ptr) {}

// A progressive file may hold any number of scans, each a pass over the whole picture: a small
// file could keep the decoder busy for minutes. No encoder writes more than a few dozen.
constexpr int kMaxJPEGScans = 256;

// Called by libjpeg as it makes progress, so the scan count is also checked while
// jpeg_start_decompress is absorbing a multi-scan file. Scan 256 still passes, scan 257 jumps out.
void LimitJPEGScans(j_common_ptr info)
{
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaxJPEGScans)
        std::longjmp(reinterpret_cast<SJPEGError*>(info->err)->jump, 1);
}

// A file of several scans (progressive, or one component per scan) is decoded into a buffer of
// all its coefficients before the first pixel is written: a file of a few bytes may claim a
// picture whose coefficients and pixels together exceed the budget. The buffer as the decoder
// lays it out: whole blocks of 64 coefficients, rounded up to the sampling factors.
int64_t JPEGCoefficientBytes(const jpeg_decompress_struct& info)
{
    // A single-scan file needs no buffer of the whole picture's coefficients and counts as 0.
    if (!jpeg_has_multiple_scans(const_cast<jpeg_decompress_struct*>(&info)))
        return 0;
    int64_t bytes = 0;
    for (int i = 0; i < info.num_components; ++i)
    {
        const jpeg_component_info& component = info.comp_info[i];
        const auto roundUp = [](int64_t value, int64_t step) {
            return step > 0 ? (value + step - 1) / step * step : value;
        };
        // A component of 5 x 3 blocks with sampling factors 2 x 2 is counted as 6 x 4 = 24 blocks.
        // The 64-bit arithmetic keeps large claimed sizes from overflowing an int.
        bytes += roundUp(component.width_in_blocks, component.h_samp_factor) *
                 roundUp(component.height_in_blocks, component.v_samp_factor) * int64_t(sizeof(JBLOCK));
    }
    return bytes;
}

BitmapContextRef DecodeJPEG(const uint8_t* data, size_t size)
{
    if (data == nullptr || size == 0)
        return nullptr;
    jpeg_decompress_struct info;
    SJPEGError error;
    // The error manager has to be in place before jpeg_create_decompress, which may itself report
    // an error.
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = ExitOnJPEGError;
    error.manager.output_message = IgnoreJPEGMessage;
    BitmapContextRef volatile context = nullptr;
    // Reached from the error handler, the scan limit and the jumps below. The context is volatile
    // so that its value here is the one last assigned.
    if (setjmp(error.jump))
    {
        jpeg_destroy_decompress(&info);
        FreeBitmapContext(context);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_progress_mgr progress{};
    // Set after jpeg_create_decompress, which clears the struct apart from a few fields and would
    // wipe an earlier pointer.
    progress.progress_monitor = LimitJPEGScans;
    info.progress = &progress;
    info.mem->max_memory_to_use = kMaxBitmapBytes;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    const Core::C2DSize pictureSize(static_cast<int>(info.image_width), static_cast<int>(info.image_height));
    const int64_t pixelBytes = NativeBytesPerRow(32, pictureSize.width) * pictureSize.height;
    // Pixels and coefficients together must stay within the bitmap bound, but only the pixels are
    // charged to the budget, and only once the other tests have passed.
    if (!IsBitmapSizeAllowed(pictureSize, 32) || pixelBytes + JPEGCoefficientBytes(info) > kMaxBitmapBytes ||
        !CPictureDecodeBudget::Take(pixelBytes))
    {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    // The pixels take their part of the bound, so the decoder's own memory gets what remains.
    info.mem->max_memory_to_use = kMaxBitmapBytes - pixelBytes;
    // B, G, R, A bytes: the native premultiplied layout of an opaque picture.
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    // The bitmap is sized from the header, and rows are written with the output width; a mismatch
    // would write outside it.
    if (info.output_width != info.image_width || info.output_height != info.image_height || info.output_components != 4)
        std::longjmp(error.jump, 1);
    context = CreateFlippedBitmapContext(pictureSize, 32);
    if (context == nullptr)
        std::longjmp(error.jump, 1);
    auto* pixels = static_cast<uint8_t*>(GetBitmapContextData(context));
    while (info.output_scanline < info.output_height)
    {
        // output_scanline advances inside jpeg_read_scanlines, so the row address is computed
        // afresh for each call.
        JSAMPROW row = pixels + static_cast<size_t>(info.output_scanline) * 4 * info.output_width;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return context;
}

// A picture file is read whole from one descriptor: a regular file within the picture bound.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes)
{
    System::COutsideFile file = System::COutsideFile::Open(path, System::EOutsideFile::Picture);
    return file.ReadAll(bytes);
}

} // namespace

// Links the new scope in front of the current one. Scopes must end in reverse order and on the
// thread that made them, because the destructor simply restores mOuter.
CPictureDecodeBudget::CPictureDecodeBudget(int64_t bytes) noexcept : mLimit(bytes), mLeft(bytes), mOuter(tBudget)
{
    tBudget = this;
}

CPictureDecodeBudget::~CPictureDecodeBudget() { tBudget = mOuter; }

// Checks the whole chain before charging any of it, so a refusal leaves the remaining bytes
// untouched. With 100 left outside and 50 inside, 60 is refused and both stay; 40 leaves 60 and
// 10. Nothing gives bytes back when decoding fails later.
bool CPictureDecodeBudget::Take(int64_t bytes) noexcept
{
    for (CPictureDecodeBudget* budget = tBudget; budget != nullptr; budget = budget->mOuter)
        if (bytes > budget->mLeft)
        {
            budget->mExceeded = true;
            // The innermost scope is marked too, so whoever opened it learns of a refusal caused
            // by an outer one.
            tBudget->mExceeded = true;
            tRefused = true;
            return false;
        }
    for (CPictureDecodeBudget* budget = tBudget; budget != nullptr; budget = budget->mOuter)
        budget->mLeft -= bytes;
    return true;
}

bool CPictureDecodeBudget::TakeRefusal() noexcept { return std::exchange(tRefused, false); }

bool CPictureDecodeBudget::WasRefused() noexcept { return tRefused; }

// Charges nothing and marks the innermost scope alone; the thread's flag is set even without a
// scope.
void CPictureDecodeBudget::MarkRefused() noexcept
{
    if (tBudget != nullptr)
        tBudget->mExceeded = true;
    tRefused = true;
}

// The amount given at the start, not what is left of it.
int64_t CPictureDecodeBudget::GetCurrentLimit() noexcept { return tBudget != nullptr ? tBudget->mLimit : 0; }

void GetPictureExtension(const char* path, char* extension, size_t capacity)
{
    if (capacity == 0)
        return;
    extension[0] = '\0';
    if (path == nullptr)
        return;
    // The last path component only: "skins/v1.2/knob" has no extension.
    const char* name = std::strrchr(path, '/');
    name = name != nullptr ? name + 1 : path;
    const char* dot = std::strrchr(name, '.');
    if (dot == nullptr)
        return;
    // The test on i + 1 keeps room for the terminator, so an extension too long for the buffer is
    // cut. Only ASCII capitals are lowered, independent of the locale: "Knob.PNG" gives ".png".
    size_t i = 0;
    for (; dot[i] != '\0' && i + 1 < capacity; ++i)
    {
        const char c = dot[i];
        extension[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    extension[i] = '\0';
}

BitmapContextRef LoadImageFile(const char* path, bool* transparent)
{
    if (path == nullptr || *path == '\0')
        return nullptr;
    char extension[16];
    GetPictureExtension(path, extension, sizeof(extension));
    if (std::strcmp(extension, ".png") == 0)
        return LoadPNGFile(path, transparent);
    if (std::strcmp(extension, ".svg") == 0)
        return RenderSVGFileToBitmap(path, transparent, 1.0);
    return LoadNativeImageFile(path, transparent);
}

BitmapContextRef LoadPNGFile(const char* path, bool* transparent)
{
    std::vector<uint8_t> bytes;
    if (path == nullptr || !ReadWholeFile(path, bytes))
    {
        SetFlag(transparent, false);
        return nullptr;
    }
    SMemorySource source{bytes.data(), bytes.size(), 0};
    return DecodePNG(nullptr, &source, transparent);
}

BitmapContextRef LoadPNGData(const void* data, size_t size, bool* transparent)
{
    if (data == nullptr)
    {
        SetFlag(transparent, false);
        return nullptr;
    }
    // Data shorter than the 8-byte PNG signature fails at the first read and ends as null.
    SMemorySource source{static_cast<const uint8_t*>(data), size, 0};
    return DecodePNG(nullptr, &source, transparent);
}

BitmapContextRef LoadNativeImageFile(const char* path, bool* transparent)
{
    SetFlag(transparent, false);
    if (path == nullptr || *path == '\0')
        return nullptr;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes))
        return nullptr;
    // The flag is already false and a JPEG has no alpha, so none is passed on.
    return LoadJPEGData(bytes.data(), bytes.size(), nullptr);
}

BitmapContextRef LoadJPEGData(const void* data, size_t size, bool* transparent)
{
    SetFlag(transparent, false);
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Only JPEG among the formats decoded natively here: recognised by its start-of-image marker.
    if (bytes == nullptr || size < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF)
        return nullptr;
    return DecodeJPEG(bytes, size);
}

} // namespace Velmor::Graphics
