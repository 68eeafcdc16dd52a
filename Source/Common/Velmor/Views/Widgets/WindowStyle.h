#pragma once

#include <cstdint>
#include <functional>

namespace Velmor::GUI::Widgets
{

/** Bits of a skin window's style flags. */
enum : std::uint32_t
{
    kWindowFlagClosable = 1u << 0,
    kWindowFlagMiniaturizable = 1u << 1,
    kWindowFlagZoomable = 1u << 2,
    kWindowFlagBorderless = 1u << 3,
    kWindowFlagSystemMenu = 1u << 4,
    kWindowFlagTitled = 1u << 5,
    kWindowFlagFloating = 1u << 6,
    kWindowFlagResizable = 1u << 7,
};

/** What a window of some style flags shows: the backend's style mask (titled 1, closable 2,
    miniaturizable 4, resizable 8, utility 16) and the state of its standard buttons. */
struct SWindowStyle
{
    std::int32_t styleMask = 0;
    bool panel = false;
    bool zoomEnabled = true;
    bool zoomShown = true;
    bool miniaturizeShown = true;
    bool closeShown = true;
};
SWindowStyle GetWindowStyle(std::uint32_t flags);

/** The flags of a window element from its attributes ("false" or "0" is false, "true" or "1"
    true; the lookup answers null for a missing attribute). No attribute gives 55. */
std::uint32_t GetWindowFlags(const std::function<const char*(const char*)>& attribute);

} // namespace Velmor::GUI::Widgets
