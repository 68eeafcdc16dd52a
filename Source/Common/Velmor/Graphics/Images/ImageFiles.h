#pragma once

#include "Velmor/Graphics/Bitmaps/BitmapContexts.h"

#include <cstddef>
#include <cstdint>

namespace Velmor::Graphics
{

// Picture loaders: a native 32-bit premultiplied context with the y axis pointing down, owned by
// the caller (normally wrapped in a CBitmap at once), or null with the transparency flag false.
// Pictures beyond the bitmap bound (kMaxBitmapSide, kMaxBitmapBytes) are refused before their
// pixels are allocated. The flag, when asked for, tells whether some pixel has alpha below 255.

/** By the extension of the file name: ".png" (any case) → PNG, ".svg" → SVG at scale 1, anything
    else → the native loader. A null or empty path gives null and leaves the flag alone. */
BitmapContextRef LoadImageFile(const char* path, bool* transparent);
BitmapContextRef LoadPNGFile(const char* path, bool* transparent);
BitmapContextRef LoadPNGData(const void* data, size_t size, bool* transparent);
/** JPEG files (recognised by their content); other formats give null. Never transparent. */
BitmapContextRef LoadNativeImageFile(const char* path, bool* transparent);
BitmapContextRef LoadJPEGData(const void* data, size_t size, bool* transparent);

/** While it lives, the picture files this thread decodes may take at most these bytes of pixels
    in all; a picture past them is refused after its header is read, before its pixels are
    decoded or allocated. Scopes nest: a picture must fit every enclosing scope and is charged to
    each (a skin's whole build, one client's load inside it). */
class CPictureDecodeBudget
{
public:
    /** What a skin's decoded pictures may take in all. */
    static constexpr int64_t kSkinBudget = int64_t(256) << 20;

    explicit CPictureDecodeBudget(int64_t bytes) noexcept;
    ~CPictureDecodeBudget();
    CPictureDecodeBudget(const CPictureDecodeBudget&) = delete;
    CPictureDecodeBudget& operator=(const CPictureDecodeBudget&) = delete;

    /** Whether the current scopes (none: yes) take a picture of these bytes; charges them if
        so, marks the scope that has no room exceeded if not. */
    static bool Take(int64_t bytes) noexcept;
    /** Whether a picture was refused by a budget on this thread since the last call (which
        forgets it): a load that failed for that is no failure to remember. */
    static bool TakeRefusal() noexcept;
    /** The same without forgetting it. */
    static bool WasRefused() noexcept;
    /** Marks a picture refused by the current scope (one already decoded that has no room). */
    static void MarkRefused() noexcept;
    /** The bytes the innermost scope was given, 0 without one. */
    static int64_t GetCurrentLimit() noexcept;
    bool WasExceeded() const noexcept { return mExceeded; }

private:
    int64_t mLimit;
    int64_t mLeft;
    bool mExceeded = false;
    CPictureDecodeBudget* mOuter;
};

/** The lower-case extension of the last path component, dot included ("" when it has none). */
void GetPictureExtension(const char* path, char* extension, size_t capacity);

} // namespace Velmor::Graphics
