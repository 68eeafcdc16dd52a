/*
 * Translates a window element's attributes into flag bits, and flag bits into a backend style mask
 * with the state of the standard buttons. GetWindowFlags reads the attributes through a lookup
 * function, and its result has the form that GetWindowStyle takes. Neither function keeps state.
 */
#include "Velmor/Views/Widgets/WindowStyle.h"

#include <cstring>

namespace Velmor::GUI::Widgets
{

SWindowStyle GetWindowStyle(std::uint32_t flags)
{
    SWindowStyle style;
    if (flags & kWindowFlagClosable)
        style.styleMask |= 2;
    if (flags & kWindowFlagMiniaturizable)
        style.styleMask |= 4;
    // Either flag is enough for the resizable bit, so a zoomable window gets it without asking for
    // resizing.
    if (flags & (kWindowFlagZoomable | kWindowFlagResizable))
        style.styleMask |= 8;
    if (flags & kWindowFlagTitled)
        style.styleMask |= 1;
    if (flags & kWindowFlagFloating)
    {
        style.styleMask |= 16;
        style.panel = true;
    }
    // Without the zoomable bit a panel hides its buttons from zoom down to what the flags keep;
    // any other window only disables zoom.
    if ((flags & kWindowFlagZoomable) == 0)
    {
        // Relies on the floating test above having set panel. A floating window with only the
        // closable flag hides zoom and miniaturize but keeps close.
        if (style.panel)
        {
            style.zoomShown = false;
            if ((flags & kWindowFlagMiniaturizable) == 0)
            {
                style.miniaturizeShown = false;
                if ((flags & kWindowFlagClosable) == 0)
                    style.closeShown = false;
            }
        }
        else
            style.zoomEnabled = false;
    }
    return style;
}

std::uint32_t GetWindowFlags(const std::function<const char*(const char*)>& attribute)
{
    // A missing or unrecognised value is neither false nor true, so the default stands: "no"
    // leaves enable_close on, and "yes" leaves floating off. The comparison is case-sensitive.
    const auto isFalse = [&](const char* name) {
        const char* value = attribute(name);
        return value != nullptr && (std::strcmp(value, "false") == 0 || std::strcmp(value, "0") == 0);
    };
    const auto isTrue = [&](const char* name) {
        const char* value = attribute(name);
        return value != nullptr && (std::strcmp(value, "true") == 0 || std::strcmp(value, "1") == 0);
    };
    // Attributes tested with isFalse are on by default, those tested with isTrue off. With only
    // enable_titlebar="0" the result is 1 + 2 + 4 + 16 = 23.
    std::uint32_t flags = 0;
    if (!isFalse("enable_close"))
        flags |= kWindowFlagClosable;
    if (!isFalse("enable_minimize"))
        flags |= kWindowFlagMiniaturizable;
    if (!isFalse("enable_maximize"))
        flags |= kWindowFlagZoomable;
    if (isTrue("borderless"))
        flags |= kWindowFlagBorderless;
    if (!isFalse("enable_sys_menu"))
        flags |= kWindowFlagSystemMenu;
    if (!isFalse("enable_titlebar"))
        flags |= kWindowFlagTitled;
    if (isTrue("floating"))
        flags |= kWindowFlagFloating;
    if (isTrue("enable_resize"))
        flags |= kWindowFlagResizable;
    return flags;
}

} // namespace Velmor::GUI::Widgets
