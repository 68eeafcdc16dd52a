#pragma once

#include "Velmor/GUI/Private/IGUIBackend.h"

#include <cairo.h>

#include <cstdint>

namespace Velmor::GUI::TestSupport
{

/** The premultiplied ARGB pixel of an image surface, after pending drawing. */
inline std::uint32_t PixelAt(cairo_surface_t* surface, int x, int y)
{
    cairo_surface_flush(surface);
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const std::uint32_t*>(row)[x];
}

/** Mouse input of a backend window; presses and releases are of the left button. */
inline Private::SBackendInput MouseInput(Private::BackendWindow window, Private::EBackendInput kind, int x, int y,
                                         std::uint32_t buttons = 0)
{
    Private::SBackendInput input;
    input.kind = kind;
    input.window = window;
    input.x = x;
    input.y = y;
    const bool button = kind == Private::EBackendInput::kButtonDown || kind == Private::EBackendInput::kButtonUp;
    input.button = button ? 0 : -1;
    input.buttons = buttons;
    return input;
}

} // namespace Velmor::GUI::TestSupport
