#pragma once

#include "Velmor/Core/Geometry/C2DPoint.h"

#include <cstdint>

namespace Velmor::Graphics
{

/** An RGB byte triple. */
struct SRGBColor
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    constexpr bool operator==(const SRGBColor& other) const noexcept = default;
};

/** Reads and writes single pixels of a bitmap as RGB bytes. The caller keeps points inside. */
class IRGBPixelAccess
{
public:
    virtual SRGBColor GetPixel(const Core::C2DPoint& point) const = 0;
    virtual void SetPixel(const Core::C2DPoint& point, const SRGBColor& color) = 0;
    virtual ~IRGBPixelAccess() = default;
};

} // namespace Velmor::Graphics
