/*
 * Keeps reference-counted contexts and images over raw pixel buffers; it tracks geometry and
 * ownership and draws nothing itself. A context borrows its pixels, while an image can hand them
 * back through a release callback. Each context pairs a transform from user to device space with a
 * clip held in device space: ClipToRect maps a user rectangle forward to narrow the clip, and
 * GetClipBoundingBox maps the clip back. Saving and restoring move both together on a stack. The
 * reference counts are atomic, but the graphics state has no lock.
 */
#include "Platform/Bitmap/BitmapContext.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Velmor::Platform::Bitmap
{

namespace
{

// A point maps as x' = a*x + c*y + tx and y' = b*x + d*y + ty. Order matters: scaling by 2 and
// then moving by 10 gives tx = 10, the reverse gives 20.
SAffine Multiply(const SAffine& first, const SAffine& then)
{
    // Applies first, then then.
    SAffine r;
    r.a = first.a * then.a + first.b * then.c;
    r.b = first.a * then.b + first.b * then.d;
    r.c = first.c * then.a + first.d * then.c;
    r.d = first.c * then.b + first.d * then.d;
    r.tx = first.tx * then.a + first.ty * then.c + then.tx;
    r.ty = first.tx * then.b + first.ty * then.d + then.ty;
    return r;
}

// Fails, leaving out untouched, when the transform flattens the plane, as a scale of 0 does. out
// must not be m itself, which is still read after out.a is written.
bool Invert(const SAffine& m, SAffine& out)
{
    const double det = m.a * m.d - m.b * m.c;
    if (det == 0.0 || !std::isfinite(det))
        return false;
    out.a = m.d / det;
    out.b = -m.b / det;
    out.c = -m.c / det;
    out.d = m.a / det;
    // Uses the inverted a to d computed just above. For x' = 2x + 10, out.a is 0.5 and out.tx is
    // -5.
    out.tx = -(m.tx * out.a + m.ty * out.c);
    out.ty = -(m.tx * out.b + m.ty * out.d);
    return true;
}

// All four corners are mapped because a flip swaps the edges and a rotation can make any corner
// the extreme one. The result is the upright box around the shape, larger than the shape itself
// when it is rotated.
SRect BoundsOf(const SAffine& m, const SRect& r)
{
    const double xs[4] = {r.x, r.x + r.width, r.x, r.x + r.width};
    const double ys[4] = {r.y, r.y, r.y + r.height, r.y + r.height};
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    for (int i = 0; i < 4; ++i)
    {
        const double x = m.a * xs[i] + m.c * ys[i] + m.tx;
        const double y = m.b * xs[i] + m.d * ys[i] + m.ty;
        if (i == 0)
        {
            // The first corner starts the range; starting from zero would pull the origin into the
            // box.
            x1 = x2 = x;
            y1 = y2 = y;
        }
        x1 = std::min(x1, x);
        x2 = std::max(x2, x);
        y1 = std::min(y1, y);
        y2 = std::max(y2, y);
    }
    return SRect{x1, y1, x2 - x1, y2 - y1};
}

// An unsupported depth has a minimum of 0 and is refused too. Ten pixels at 24 bits need rows of
// at least 30 bytes.
bool LayoutHoldsWidth(const SContextLayout& layout)
{
    const int64_t minimum = MinimumBytesPerRow(layout.width, layout.bitsPerPixel);
    return layout.width > 0 && layout.height > 0 && minimum > 0 && layout.bytesPerRow >= minimum;
}

} // namespace

struct SGState
{
    SAffine ctm;
    SRect clip; // device space
};

// The count starts at 1 for the creator. The pixels are not freed with the context, so their owner
// must keep them alive as long as it is used.
class CBitmapContext
{
public:
    std::atomic<int> count{1};
    void* pixels = nullptr;
    SContextLayout layout;
    SGState state;
    std::vector<SGState> saved;
};

class CImage
{
public:
    std::atomic<int> count{1};
    void* pixels = nullptr;
    SContextLayout layout;
    ReleaseDataCallback release = nullptr;
    void* info = nullptr;
};

int64_t MinimumBytesPerRow(int width, int bitsPerPixel)
{
    if (width <= 0)
        return 0;
    switch (bitsPerPixel)
    {
    case 8:
        return width;
    case 16:
        // Widened before multiplying, so that a very large width cannot overflow int.
        return 2 * static_cast<int64_t>(width);
    case 24:
        return 3 * static_cast<int64_t>(width);
    case 32:
        return 4 * static_cast<int64_t>(width);
    default:
        return 0;
    }
}

// The starting transform flips y: with height 100, user y = 0 lands on device y = 100, and user y
// = 100 on 0.
ContextRef CreateContext(void* pixels, const SContextLayout& layout)
{
    if (pixels == nullptr || !LayoutHoldsWidth(layout))
        return nullptr;
    auto* context = new CBitmapContext;
    context->pixels = pixels;
    context->layout = layout;
    // Native user space has y up from the bottom-left corner.
    context->state.ctm = SAffine{1.0, 0.0, 0.0, -1.0, 0.0, static_cast<double>(layout.height)};
    context->state.clip = SRect{0.0, 0.0, static_cast<double>(layout.width), static_cast<double>(layout.height)};
    return context;
}

ContextRef RetainContext(ContextRef context)
{
    // Relaxed order is enough, since the caller already holds a reference.
    if (context != nullptr)
        context->count.fetch_add(1, std::memory_order_relaxed);
    return context;
}

void ReleaseContext(ContextRef context)
{
    // Acquire-release order makes other threads' earlier work on the context visible to the one
    // that deletes it.
    if (context != nullptr && context->count.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete context;
}

void* GetData(ContextRef context) { return context != nullptr ? context->pixels : nullptr; }

const SContextLayout& GetLayout(ContextRef context)
{
    static const SContextLayout empty;
    return context != nullptr ? context->layout : empty;
}

SAffine GetCTM(ContextRef context) { return context != nullptr ? context->state.ctm : SAffine{}; }

void ConcatCTM(ContextRef context, const SAffine& transform)
{
    // The new transform acts before the current one, in user coordinates: after TranslateCTM by
    // 10, ScaleCTM by 2 takes x = 1 to 12.
    if (context != nullptr)
        context->state.ctm = Multiply(transform, context->state.ctm);
}

void TranslateCTM(ContextRef context, double tx, double ty) { ConcatCTM(context, SAffine{1, 0, 0, 1, tx, ty}); }

void ScaleCTM(ContextRef context, double sx, double sy) { ConcatCTM(context, SAffine{sx, 0, 0, sy, 0, 0}); }

void SaveGState(ContextRef context)
{
    if (context != nullptr)
        context->saved.push_back(context->state);
}

void RestoreGState(ContextRef context)
{
    // A restore without a matching save changes nothing.
    if (context == nullptr || context->saved.empty())
        return;
    context->state = context->saved.back();
    context->saved.pop_back();
}

void ClipToRect(ContextRef context, const SRect& rect)
{
    if (context == nullptr)
        return;
    // In a fresh context of height 100, a user rectangle at y = 0 with height 20 covers device y
    // from 80 to 100.
    const SRect device = BoundsOf(context->state.ctm, rect);
    SRect& clip = context->state.clip;
    const double x1 = std::max(clip.x, device.x);
    const double y1 = std::max(clip.y, device.y);
    const double x2 = std::min(clip.x + clip.width, device.x + device.width);
    const double y2 = std::min(clip.y + clip.height, device.y + device.height);
    // The clip can only shrink here; RestoreGState is the way back to a wider one. Rectangles that
    // do not meet give a size of zero, not a negative one.
    clip = SRect{x1, y1, std::max(0.0, x2 - x1), std::max(0.0, y2 - y1)};
}

SRect GetClipBoundingBox(ContextRef context)
{
    if (context == nullptr)
        return SRect{};
    SAffine inverse;
    if (!Invert(context->state.ctm, inverse))
        return SRect{};
    return BoundsOf(inverse, context->state.clip);
}

// When this returns null, release is not called and the pixels stay with the caller.
ImageRef CreateImage(void* pixels, const SContextLayout& layout, ReleaseDataCallback release, void* info)
{
    if (pixels == nullptr || !LayoutHoldsWidth(layout))
        return nullptr;
    auto* image = new CImage;
    image->pixels = pixels;
    image->layout = layout;
    image->release = release;
    image->info = info;
    return image;
}

ImageRef CreateImageCopy(ContextRef context)
{
    if (context == nullptr)
        return nullptr;
    const SContextLayout& layout = context->layout;
    // Whole rows are copied with their padding, so the copy can keep the same layout.
    const size_t bytes = static_cast<size_t>(layout.bytesPerRow) * static_cast<size_t>(layout.height);
    void* copy = std::malloc(bytes);
    if (copy == nullptr)
        return nullptr;
    std::memcpy(copy, context->pixels, bytes);
    ImageRef image = CreateImage(copy, layout, [](void*, void* data) { std::free(data); }, nullptr);
    if (image == nullptr)
        std::free(copy);
    return image;
}

ImageRef RetainImage(ImageRef image)
{
    if (image != nullptr)
        image->count.fetch_add(1, std::memory_order_relaxed);
    return image;
}

void ReleaseImage(ImageRef image)
{
    if (image == nullptr || image->count.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Runs before the delete because info and pixels are read from the image. Without a callback
    // the pixels are left alone.
    if (image->release != nullptr)
        image->release(image->info, image->pixels);
    delete image;
}

const void* GetImageData(ImageRef image) { return image != nullptr ? image->pixels : nullptr; }

const SContextLayout& GetImageLayout(ImageRef image)
{
    static const SContextLayout empty;
    return image != nullptr ? image->layout : empty;
}

} // namespace Velmor::Platform::Bitmap
