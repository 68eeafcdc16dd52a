/*
 * Reads and writes single pixels in raw bitmap memory of 8, 16, 24 or 32 bits. Each layout
 * supplies an element type, a row stride and the conversion to and from RGB; the template turns a
 * point into an element address and hands it to the layout. Strides count elements, not bytes,
 * because the address is reached by typed pointer arithmetic.
 */
#pragma once

#include "Velmor/Graphics/Bitmaps/IRGBPixelAccess.h"

#include <cstdint>

namespace Velmor::Graphics
{

// Pixel layouts of the native bitmaps. Grey is (r + 2g + b) / 4, the rule every conversion to
// 8 bits uses, so what is written reads back the same.

struct CDIB8MonoIterator
{
    using Element = uint8_t;
    // Rows are padded to four bytes: width 5 gives (40 + 31) >> 3 = 8, already a multiple of four.
    static int Stride(int width) { return ((width * 8 + 31) >> 3) & ~3; }
    static SRGBColor Read(const Element* p) { return SRGBColor{*p, *p, *p}; }
    static void Write(Element* p, const SRGBColor& c) { *p = static_cast<uint8_t>((c.r + 2 * c.g + c.b) / 4); }
};

struct CDIB16BGRIterator
{
    using Element = uint16_t;
    // Counted in 16-bit elements: width 3 gives 4, which is 8 bytes.
    static int Stride(int width) { return width + (width & 1); }
    static SRGBColor Read(const Element* p)
    {
        // Each channel has five bits, and the shift leaves the low three bits zero, so a full 31
        // reads as 248, not 255.
        const unsigned v = *p;
        return SRGBColor{static_cast<uint8_t>(((v >> 10) & 31) << 3), static_cast<uint8_t>(((v >> 5) & 31) << 3),
                         static_cast<uint8_t>((v & 31) << 3)};
    }
    static void Write(Element* p, const SRGBColor& c)
    {
        *p = static_cast<uint16_t>(((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3));
    }
};

struct CDIB24BGRIterator
{
    using Element = uint8_t;
    // Width 5 needs 15 bytes: (120 + 31) >> 3 = 18, and clearing the low two bits gives 16.
    static int Stride(int width) { return ((width * 24 + 31) >> 3) & ~3; }
    static constexpr int kStep = 3;
    static SRGBColor Read(const Element* p) { return SRGBColor{p[2], p[1], p[0]}; }
    static void Write(Element* p, const SRGBColor& c)
    {
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
    }
};

struct CDIB32BGRIterator
{
    using Element = uint32_t;
    static int Stride(int width) { return width; }
    static SRGBColor Read(const Element* p)
    {
        const uint32_t v = *p;
        return SRGBColor{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    }
    /** Always opaque. */
    static void Write(Element* p, const SRGBColor& c)
    {
        *p = 0xFF000000u | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
    }
};

template <class Layout>
constexpr int PixelStep()
{
    // A layout without kStep holds a whole pixel in one element.
    if constexpr (requires { Layout::kStep; })
        return Layout::kStep;
    else
        return 1;
}

/** Pixel access over memory of one layout; the memory belongs to the bitmap that made it. */
template <class Layout>
class TDIBPixelAccess final : public virtual IRGBPixelAccess
{
public:
    using Element = typename Layout::Element;

    TDIBPixelAccess(void* pixels, int width, int height)
        : mPixels(static_cast<Element*>(pixels)), mWidth(width), mHeight(height), mStride(Layout::Stride(width))
    {
    }

    SRGBColor GetPixel(const Core::C2DPoint& point) const override { return Layout::Read(At(point)); }
    void SetPixel(const Core::C2DPoint& point, const SRGBColor& color) override { Layout::Write(At(point), color); }

private:
    Element* At(const Core::C2DPoint& point) const
    {
        // Widening before the multiplication keeps large offsets from overflowing int.
        return mPixels + static_cast<int64_t>(point.y) * mStride + static_cast<int64_t>(point.x) * PixelStep<Layout>();
    }

    Element* mPixels;
    int mWidth;
    int mHeight;
    int mStride;
};

} // namespace Velmor::Graphics
