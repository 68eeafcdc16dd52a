#pragma once

#include "Velmor/Core/Geometry/C2DSize.h"

namespace Velmor::Platform::Bitmap
{
class CBitmapContext;
}

namespace Velmor::Graphics
{

class IDrawSurface;
class IRGBPixelAccess;
class ISharedImage;

/** A rectangle of pixels that can be drawn into, drawn from and read. Every Create... answer is a
    new object owned by the caller, or null. [main thread] */
class IBitmap
{
public:
    virtual Platform::Bitmap::CBitmapContext* GetNativeHandle() const = 0;
    virtual Core::C2DSize GetSize() const = 0;
    virtual int GetBitsPerPixel() const = 0;
    virtual const void* GetPixels() const = 0;
    virtual void* GetPixels() = 0;
    virtual IDrawSurface* CreateDrawSurface() const = 0;
    virtual IDrawSurface* CreateDrawSurface() = 0;
    /** Sets every pixel byte to zero. */
    virtual void Clear() = 0;
    /** An image sharing the pixels (no copy). */
    virtual ISharedImage* CreateImage() const = 0;
    virtual const IRGBPixelAccess* CreatePixelAccess() const = 0;
    virtual IRGBPixelAccess* CreatePixelAccess() = 0;
    virtual ~IBitmap() = default;
};

} // namespace Velmor::Graphics
