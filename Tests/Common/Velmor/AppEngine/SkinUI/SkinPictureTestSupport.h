#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace Velmor::AppEngine::Testing
{

/** A film strip of kFrames frames of kFrame × kFrame pixels, one above the other. */
constexpr int kFrame = 16;
constexpr int kFrames = 5;

/** Frame k: its own colour with a mark at row k, so that no two frames share their pixels. */
inline std::uint32_t StripPixel(int x, int y)
{
    const int frame = y / kFrame;
    if (y % kFrame == frame && x < kFrame / 2)
        return 0xFFFFFFFFu;
    return 0xFF000000u | static_cast<std::uint32_t>(frame * 50) << 16 |
           static_cast<std::uint32_t>(255 - frame * 40) << 8 | 0x40u;
}

/** The strip as knob.png beside the skin file. */
inline void WriteStrip(const std::string& skinPath)
{
    cairo_surface_t* strip = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kFrame, kFrame * kFrames);
    cairo_surface_flush(strip);
    unsigned char* data = cairo_image_surface_get_data(strip);
    const int stride = cairo_image_surface_get_stride(strip);
    for (int y = 0; y < kFrame * kFrames; ++y)
        for (int x = 0; x < kFrame; ++x)
            reinterpret_cast<std::uint32_t*>(data + y * stride)[x] = StripPixel(x, y);
    cairo_surface_mark_dirty(strip);
    const std::string file = (std::filesystem::path(skinPath).parent_path() / "knob.png").string();
    ASSERT_EQ(cairo_surface_write_to_png(strip, file.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(strip);
}

/** The frame a control over the strip shows for a value of a 0…max parameter. */
inline int StripFrameOf(double value, double max)
{
    return static_cast<int>(std::lround(value / max * (kFrames - 1)));
}

/** A pixel of a drawn picture as 0xAARRGGBB (opaque pictures: alpha 0xFF). */
using PixelReader = std::function<std::uint32_t(int x, int y)>;

/** The strip's frame stands at left, top of the picture, pixel for pixel. */
inline ::testing::AssertionResult ShowsStripFrame(const PixelReader& pixel, int left, int top, int frame)
{
    for (int y = 0; y < kFrame; ++y)
        for (int x = 0; x < kFrame; ++x)
            if (pixel(left + x, top + y) != StripPixel(x, frame * kFrame + y))
                return ::testing::AssertionFailure()
                       << "frame " << frame << " differs at " << left + x << ", " << top + y << ": " << std::hex
                       << pixel(left + x, top + y) << " against " << StripPixel(x, frame * kFrame + y);
    return ::testing::AssertionSuccess();
}

/** A pixel of a cairo image surface, flushed by the caller. */
inline std::uint32_t SurfacePixel(cairo_surface_t* picture, int x, int y)
{
    const unsigned char* row = cairo_image_surface_get_data(picture) + y * cairo_image_surface_get_stride(picture);
    return reinterpret_cast<const std::uint32_t*>(row)[x];
}

/** Where pictures for people to look at go: VELMOR_ARTIFACT_DIR, else the temporary folder. */
inline std::string ArtifactPath(const std::string& name)
{
    const char* folder = std::getenv("VELMOR_ARTIFACT_DIR");
    const std::filesystem::path base = folder != nullptr && *folder != '\0'
                                           ? std::filesystem::path(folder)
                                           : std::filesystem::temp_directory_path() / "velmor-artifacts";
    std::filesystem::create_directories(base);
    return (base / name).string();
}

} // namespace Velmor::AppEngine::Testing
