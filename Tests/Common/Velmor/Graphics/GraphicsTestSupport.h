#pragma once

#include "Velmor/Graphics/CSharedBitmap.h"
#include "Velmor/Graphics/CairoBridges.h"
#include "Velmor/Graphics/IDrawSurface.h"

#include <cstdint>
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

} // namespace Velmor::Graphics::Testing
