/*
 * Opens an OpenGL context without a window by trying EGL platforms in turn, keeps a pbuffer of the
 * wanted size for it, and copies rendered frames out as premultiplied pixels. The displays are
 * opened once and shared by the whole process under a lock, while context and surface belong to
 * one CContext. A caller makes the context current at a size, draws, reads the pixels while it is
 * still current, then releases it. Resizing replaces the pbuffer, so a frame must be read before
 * the size changes.
 */
#include "Platform/OffscreenGL/OffscreenGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Velmor::Platform::OffscreenGL
{

namespace
{

// The order is the order in which Create tries the platforms. The values also index kPlatformNames
// and the arrays in GetDisplay, so kPlatformCount must stay last.
enum EPlatform
{
    kSurfaceless,
    kDevice,
    kXDisplay,
    kPlatformCount
};

constexpr std::array<const char*, kPlatformCount> kPlatformNames = {"surfaceless", "device", "x11"};

// Matches whole names in a space-separated list: a hit counts only when it starts the list or
// follows a space, and ends at a space or the terminator. Thus "EGL_EXT_platform" is not found
// inside "EGL_EXT_platform_base". A null list, which EGL gives when it has no client extensions,
// holds nothing.
bool HasExtension(const char* list, const char* name)
{
    if (list == nullptr)
        return false;
    const std::size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + length, name))
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}

// Apart from the device case, which has to probe, the display comes back uninitialized and
// GetDisplay initializes it.
EGLDisplay OpenPlatformDisplay(EPlatform platform)
{
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // Both checks are needed: eglGetProcAddress may return a pointer even for a function the
    // implementation does not support.
    if (getDisplay == nullptr || !HasExtension(client, "EGL_EXT_platform_base"))
        return EGL_NO_DISPLAY;
    switch (platform)
    {
    case kSurfaceless:
        if (!HasExtension(client, "EGL_MESA_platform_surfaceless"))
            return EGL_NO_DISPLAY;
        return getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    case kDevice:
    {
        auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
        if (queryDevices == nullptr || !HasExtension(client, "EGL_EXT_platform_device"))
            return EGL_NO_DISPLAY;
        // At most eight devices are considered.
        std::array<EGLDeviceEXT, 8> devices{};
        EGLint count = 0;
        if (queryDevices(static_cast<EGLint>(devices.size()), devices.data(), &count) != EGL_TRUE)
            return EGL_NO_DISPLAY;
        for (EGLint i = 0; i < count; ++i)
        {
            EGLDisplay display = getDisplay(EGL_PLATFORM_DEVICE_EXT, devices[static_cast<std::size_t>(i)], nullptr);
            // A listed device may still fail to initialize, so each is tried until one works.
            // GetDisplay initializes the result again, which EGL allows on a display that is
            // already initialized.
            if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr) == EGL_TRUE)
                return display;
        }
        return EGL_NO_DISPLAY;
    }
    case kXDisplay:
        // The driver opens its own connection to $DISPLAY; without one there is nothing to try.
        if (std::getenv("DISPLAY") == nullptr || !HasExtension(client, "EGL_EXT_platform_xcb"))
            return EGL_NO_DISPLAY;
        return getDisplay(EGL_PLATFORM_XCB_EXT, EGL_DEFAULT_DISPLAY, nullptr);
    default:
        return EGL_NO_DISPLAY;
    }
}

/** Each platform's display is opened once for the process and never terminated. */
EGLDisplay GetDisplay(EPlatform platform)
{
    static std::mutex lock;
    static std::array<EGLDisplay, kPlatformCount> displays{};
    static std::array<bool, kPlatformCount> tried{};
    std::lock_guard guard(lock);
    if (!tried[platform])
    {
        // Set before the attempt, so a failure is remembered too and a platform that does not work
        // costs its probing once.
        tried[platform] = true;
        EGLDisplay display = OpenPlatformDisplay(platform);
        if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr) != EGL_TRUE)
            display = EGL_NO_DISPLAY;
        displays[platform] = display;
    }
    return displays[platform];
}

EGLint ConfigAttribute(EGLDisplay display, EGLConfig config, EGLint name)
{
    EGLint value = 0;
    eglGetConfigAttrib(display, config, name, &value);
    return value;
}

/** The first config with 8-bit RGBA, pbuffers and desktop OpenGL that meets the format (the
    driver lists deeper colour first, which our read-back does not want). */
EGLConfig ChooseConfig(EGLDisplay display, const SPixelFormat& format)
{
    // EGL takes the colour, depth and sample sizes as minimums, so the configs returned can exceed
    // them; the loop below insists on exactly 8 bits per channel.
    const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                 EGL_PBUFFER_BIT,
                                 EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_BIT,
                                 EGL_RED_SIZE,
                                 8,
                                 EGL_GREEN_SIZE,
                                 8,
                                 EGL_BLUE_SIZE,
                                 8,
                                 EGL_ALPHA_SIZE,
                                 8,
                                 EGL_DEPTH_SIZE,
                                 format.depthBits,
                                 EGL_SAMPLE_BUFFERS,
                                 format.samples > 0 ? 1 : 0,
                                 EGL_SAMPLES,
                                 format.samples,
                                 EGL_NONE};
    std::array<EGLConfig, 256> configs{};
    EGLint count = 0;
    if (eglChooseConfig(display, attributes, configs.data(), static_cast<EGLint>(configs.size()), &count) != EGL_TRUE)
        return nullptr;
    for (EGLint i = 0; i < count; ++i)
    {
        EGLConfig config = configs[static_cast<std::size_t>(i)];
        if (ConfigAttribute(display, config, EGL_RED_SIZE) == 8 && ConfigAttribute(display, config, EGL_GREEN_SIZE) == 8 &&
            ConfigAttribute(display, config, EGL_BLUE_SIZE) == 8 && ConfigAttribute(display, config, EGL_ALPHA_SIZE) == 8)
            return config;
    }
    return nullptr;
}

} // namespace

// Platforms are the outer loop: the last format on an earlier platform wins over the first format
// on a later one. An empty list of formats gives null.
std::unique_ptr<CContext> CContext::Create(std::span<const SPixelFormat> formats)
{
    for (int p = 0; p < kPlatformCount; ++p)
    {
        const auto platform = static_cast<EPlatform>(p);
        EGLDisplay display = GetDisplay(platform);
        if (display == EGL_NO_DISPLAY || eglBindAPI(EGL_OPENGL_API) != EGL_TRUE)
            continue;
        for (const SPixelFormat& format : formats)
        {
            EGLConfig config = ChooseConfig(display, format);
            if (config == nullptr)
                continue;
            EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
            if (context == EGL_NO_CONTEXT)
                continue;
            // The fields are filled before the surface is tried, so when MakeSurface fails the
            // destructor destroys the context and the next format starts afresh.
            std::unique_ptr<CContext> made(new CContext);
            made->mDisplay = display;
            made->mConfig = config;
            made->mContext = context;
            made->mFormat = format;
            made->mPlatformName = kPlatformNames[static_cast<std::size_t>(p)];
            if (made->MakeSurface(1, 1))
                return made;
        }
    }
    return nullptr;
}

CContext::~CContext()
{
    // Only a context current on the calling thread is released here. The display is left open
    // because other contexts share it.
    if (eglGetCurrentContext() == mContext)
        Release();
    if (mSurface != nullptr)
        eglDestroySurface(mDisplay, mSurface);
    eglDestroyContext(mDisplay, mContext);
}

// The new pbuffer is created before the old one goes, so a failure leaves the old surface and its
// size in place. After a replacement the context is no longer current on this thread; MakeCurrent
// binds it again.
bool CContext::MakeSurface(int width, int height)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (mSurface != nullptr && width == mWidth && height == mHeight)
        return true;
    const EGLint attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(mDisplay, mConfig, attributes);
    if (surface == EGL_NO_SURFACE)
        return false;
    if (mSurface != nullptr)
    {
        if (eglGetCurrentContext() == mContext)
            Release();
        eglDestroySurface(mDisplay, mSurface);
    }
    mSurface = surface;
    mWidth = width;
    mHeight = height;
    return true;
}

bool CContext::MakeCurrent(int width, int height)
{
    if (!MakeSurface(width, height))
        return false;
    eglBindAPI(EGL_OPENGL_API);
    return eglMakeCurrent(mDisplay, mSurface, mSurface, mContext) == EGL_TRUE;
}

void CContext::Release()
{
    // Releasing acts on the thread's bound API.
    eglBindAPI(EGL_OPENGL_API);
    eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

void CContext::ReadPixels(int width, int height, std::span<std::uint32_t> words)
{
    // Nothing is read or written when the size is empty or the span too short; the caller gets no
    // sign of it.
    if (width < 1 || height < 1 || words.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return;
    // Rows must lie without gaps, since the code below takes each row as exactly width words.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // BGRA bytes are the little-endian word 0xAARRGGBB.
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, words.data());
    // OpenGL delivers the bottom row first, so rows are swapped in pairs from the outside in; with
    // height 3, rows 0 and 2 change places and row 1 stays.
    const auto w = static_cast<std::size_t>(width);
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(words.begin() + static_cast<std::ptrdiff_t>(top * w), words.begin() + static_cast<std::ptrdiff_t>((top + 1) * w),
                         words.begin() + static_cast<std::ptrdiff_t>(bottom * w));
    // Blending over the transparent clear leaves alpha as a squared coverage, below the colour.
    for (std::size_t i = 0, n = w * static_cast<std::size_t>(height); i < n; ++i)
    {
        const std::uint32_t word = words[i];
        // For 0x80FF4020 alpha is 0x80, so red 0xFF drops to 0x80 and the word becomes 0x80804020.
        const std::uint32_t a = word >> 24;
        const std::uint32_t r = std::min((word >> 16) & 0xFFu, a);
        const std::uint32_t g = std::min((word >> 8) & 0xFFu, a);
        const std::uint32_t b = std::min(word & 0xFFu, a);
        words[i] = a << 24 | r << 16 | g << 8 | b;
    }
}

} // namespace Velmor::Platform::OffscreenGL
