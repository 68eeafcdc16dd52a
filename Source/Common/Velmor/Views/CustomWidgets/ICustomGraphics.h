#pragma once

#include "Velmor/Graphics/Bitmaps/BitmapContexts.h"

#include <cstdint>

namespace Velmor::AppEngine
{

/** How a custom widget draws. A negative width or height leaves that side to the host. */
class ICustomGraphics
{
public:
    virtual std::int32_t GetWidth() = 0;
    virtual std::int32_t GetHeight() = 0;
    virtual void SetWidth(std::int32_t width) = 0;
    virtual void SetHeight(std::int32_t height) = 0;
    /** The platform's drawing context, already moved to the widget's coordinates and clipped. */
    virtual void Draw(Graphics::BitmapContextRef context) = 0;
    virtual bool IsTransparent() = 0;
    /** In widget coordinates. */
    virtual bool HitTest(std::int32_t x, std::int32_t y) = 0;
    virtual ~ICustomGraphics() = default;
};

} // namespace Velmor::AppEngine
