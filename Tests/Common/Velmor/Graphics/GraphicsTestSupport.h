#pragma once

#include "Velmor/Core/Commands/TArgCommand.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/Drawing/I2DGraphics.h"
#include "Velmor/Graphics/Drawing/CairoBridges.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <vector>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace Velmor::Graphics::Testing
{

/** A 32-bit bitmap of a size, cleared, with a drawing surface on it. */
struct SCanvas
{
    explicit SCanvas(int width, int height) : bitmap(Core::C2DSize(width, height), 32)
    {
        surface.reset(bitmap.CreateDrawSurface());
    }

    /** The premultiplied word 0xAARRGGBB at (x, y), after what was drawn is flushed. */
    uint32_t At(int x, int y)
    {
        surface->FlushToNative();
        uint32_t word = 0;
        std::memcpy(&word, static_cast<const uint8_t*>(bitmap.GetPixels()) + (static_cast<size_t>(y) * bitmap.GetSize().width + x) * 4, 4);
        return word;
    }

    /** Writes the picture for a look when VELMOR_GRAPHICS_SNAPSHOTS names a folder. */
    void Snapshot(const char* name)
    {
        surface->FlushToNative();
        if (const char* folder = std::getenv("VELMOR_GRAPHICS_SNAPSHOTS"))
            WriteBitmapToPNGFile(bitmap, (std::string(folder) + "/" + name + ".png").c_str());
    }

    CDIBBitmap bitmap;
    std::unique_ptr<IDrawSurface> surface;
};

constexpr uint32_t kOpaqueBlack = 0xFF000000u;

/** Counts a drawable's redraw notifications, and keeps the last rectangle, while it lives. */
class CRedrawCounter
{
public:
    explicit CRedrawCounter(I2DGraphics& graphics) : mGraphics(graphics) { mGraphics.GetRedrawEvent().AddListener(mListener); }
    ~CRedrawCounter() { mGraphics.GetRedrawEvent().PurgeListener(&mListener); }
    CRedrawCounter(const CRedrawCounter&) = delete;
    CRedrawCounter& operator=(const CRedrawCounter&) = delete;

    int count = 0;
    Core::C2DRectangle last;

private:
    void Take(const Core::C2DRectangle& rectangle)
    {
        ++count;
        last = rectangle;
    }
    I2DGraphics& mGraphics;
    Core::TArgCommand<CRedrawCounter, const Core::C2DRectangle&> mListener{this, &CRedrawCounter::Take};
};

// Writes a PNG with libpng: rows of packed samples as the colour type and depth want them.
struct SPNGFixture
{
    SPNGFixture(int w, int h, int depth, int type, bool isInterlaced, std::vector<std::vector<uint8_t>> pictureRows)
        : width(w), height(h), bitDepth(depth), colorType(type), interlaced(isInterlaced), rows(std::move(pictureRows))
    {
    }

    int width;
    int height;
    int bitDepth;
    int colorType;
    bool interlaced = false;
    std::vector<std::vector<uint8_t>> rows;
    std::vector<png_color> palette;
    std::vector<uint8_t> paletteAlpha;
};

inline void WritePNG(const std::string& path, const SPNGFixture& f)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, f.width, f.height, f.bitDepth, f.colorType,
                 f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!f.palette.empty())
        png_set_PLTE(png, info, f.palette.data(), static_cast<int>(f.palette.size()));
    if (!f.paletteAlpha.empty())
        png_set_tRNS(png, info, f.paletteAlpha.data(), static_cast<int>(f.paletteAlpha.size()), nullptr);
    png_write_info(png, info);
    if (f.bitDepth == 16)
        png_set_swap(png); // our rows hold little-endian samples
    std::vector<png_bytep> rows;
    for (const auto& row : f.rows)
        rows.push_back(const_cast<png_bytep>(row.data()));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}


} // namespace Velmor::Graphics::Testing
