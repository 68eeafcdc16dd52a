/*
 * Defines the read-only view of a native image, with its handle, size and depth.
 */
#pragma once

#include "Velmor/Core/Geometry/C2DSize.h"

namespace Velmor::Platform::Bitmap
{
// Declared only, so users of this interface need no platform header.
class CImage;
}

namespace Velmor::Graphics
{

/** An immutable native image. */
class IImage
{
public:
    virtual Platform::Bitmap::CImage* GetNativeHandle() = 0;
    virtual const Platform::Bitmap::CImage* GetNativeHandle() const = 0;
    virtual Core::C2DSize GetSize() const = 0;
    virtual int GetBitsPerPixel() const = 0;
    virtual ~IImage() = default;
};

} // namespace Velmor::Graphics
