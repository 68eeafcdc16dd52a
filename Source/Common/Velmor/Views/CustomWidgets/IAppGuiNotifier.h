#pragma once

#include <cstdint>

namespace Velmor::AppEngine
{

/** What a custom widget asks of the light widget hosting it. */
class IAppGuiNotifier
{
public:
    /** A redraw of that rectangle, in widget coordinates. */
    virtual void Invalidate(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) = 0;
    /** The custom graphics' size changed. */
    virtual void NotifySizeChanged() = 0;
    virtual ~IAppGuiNotifier() = default;
};

} // namespace Velmor::AppEngine
