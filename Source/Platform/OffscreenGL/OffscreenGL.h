#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace Velmor::Platform::OffscreenGL
{

/** What a context's frame buffer must offer; samples 0 means no multisampling. Colour is always
    8 bits per channel with alpha. */
struct SPixelFormat
{
    int depthBits = 32;
    int samples = 0;
};

/** An OpenGL context (compatibility profile) with a pbuffer it renders into, on a process-wide
    EGL display that stays open (drivers keep caches that closing would leak). Current on one
    thread at a time; made current and released around each use. */
class CContext
{
public:
    /** On the first platform that offers one of the formats, tried in order; null when no
        platform or format works. */
    static std::unique_ptr<CContext> Create(std::span<const SPixelFormat> formats);
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    /** Makes the context current on this thread with a pbuffer of the size (at least 1 x 1),
        remade when the size differs; false when that fails. */
    bool MakeCurrent(int width, int height);
    /** Leaves no context current on this thread. */
    void Release();
    /** Waits for the frame and copies it, top row first, as 32-bit words 0xAARRGGBB, the colour
        clamped to alpha so the words are valid premultiplied pixels. Current context only; the
        span holds width x height words. */
    void ReadPixels(int width, int height, std::span<std::uint32_t> words);

    /** The format that was chosen and the platform's name ("surfaceless", "device", "x11"). */
    SPixelFormat GetFormat() const { return mFormat; }
    const char* GetPlatformName() const { return mPlatformName; }

private:
    CContext() = default;
    bool MakeSurface(int width, int height);

    void* mDisplay = nullptr;
    void* mConfig = nullptr;
    void* mContext = nullptr;
    void* mSurface = nullptr;
    int mWidth = 0;
    int mHeight = 0;
    SPixelFormat mFormat;
    const char* mPlatformName = "";
};

} // namespace Velmor::Platform::OffscreenGL
