#pragma once

#include <cstdint>

namespace Velmor::Platform::Bitmap
{

enum class EColorModel
{
    Grey,
    RGB
};

/** Bitmap info words of the three native layouts. */
constexpr uint32_t kAlphaNone = 0;
constexpr uint32_t kRGB555Little = 0x1006;
constexpr uint32_t kPremultipliedARGBLittle = 0x2002;

/** An affine map: x' = a x + c y + tx, y' = b x + d y + ty. */
struct SAffine
{
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0, tx = 0.0, ty = 0.0;
};

struct SRect
{
    double x = 0.0, y = 0.0, width = 0.0, height = 0.0;
};

/** A drawing context over pixel memory that belongs to its creator: the memory outlives the
    context. The pixel rows are stored top row first; the transformation maps user space to that
    top-down pixel space, so a new context has the y axis pointing up (origin at the bottom-left
    corner) until it is flipped. Reference counted; the count is atomic, everything else belongs
    to one thread. */
class CBitmapContext;
using ContextRef = CBitmapContext*;

struct SContextLayout
{
    int width = 0;
    int height = 0;
    int bitsPerComponent = 0;
    int bitsPerPixel = 0;
    int bytesPerRow = 0;
    EColorModel model = EColorModel::RGB;
    uint32_t bitmapInfo = 0;
};

/** A new context (count 1) over pixels, or null for a null pointer or a layout whose rows do not
    hold width pixels. */
ContextRef CreateContext(void* pixels, const SContextLayout& layout);
ContextRef RetainContext(ContextRef context);
void ReleaseContext(ContextRef context);

void* GetData(ContextRef context);
const SContextLayout& GetLayout(ContextRef context);

SAffine GetCTM(ContextRef context);
void ConcatCTM(ContextRef context, const SAffine& transform);
void TranslateCTM(ContextRef context, double tx, double ty);
void ScaleCTM(ContextRef context, double sx, double sy);
void SaveGState(ContextRef context);
/** Pops a saved state; nothing when none is saved. */
void RestoreGState(ContextRef context);
/** Intersects the clip with the bounding box of the user-space rectangle. */
void ClipToRect(ContextRef context, const SRect& rect);
/** The clip box in user space. */
SRect GetClipBoundingBox(ContextRef context);

/** An image over pixel memory: a record of the layout and a release callback, run once with its
    argument and the pixels when the last reference goes, on whichever thread drops it. */
class CImage;
using ImageRef = CImage*;
using ReleaseDataCallback = void (*)(void* info, void* data);

/** A new image (count 1); null for a null pointer or a layout too small for its width. */
ImageRef CreateImage(void* pixels, const SContextLayout& layout, ReleaseDataCallback release, void* info);
/** A new image over a copy of the context's pixels. */
ImageRef CreateImageCopy(ContextRef context);
ImageRef RetainImage(ImageRef image);
void ReleaseImage(ImageRef image);
const void* GetImageData(ImageRef image);
const SContextLayout& GetImageLayout(ImageRef image);

/** Bytes per row that hold width pixels of the depth: 0 for an unknown depth. */
int64_t MinimumBytesPerRow(int width, int bitsPerPixel);

} // namespace Velmor::Platform::Bitmap
