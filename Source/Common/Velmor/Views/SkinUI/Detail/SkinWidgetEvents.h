#pragma once

#include "Velmor/Views/SkinUI/Detail/CSkinBuildState.h"

namespace Velmor::GUI
{
class IWidgetBase;
}

namespace Velmor::Graphics
{
class I2DGraphics;
}

namespace Velmor::AppEngine::Detail
{

/** "<id>.mouse_down" reads the buttons held as 1 left + 2 right + 4 middle, so every sum up to 7
    is a value it takes. */
inline constexpr double kMouseDownMax = 7.0;

/** The behaviour attributes every placed widget shares ("visible", "auto_focus", "accept_focus",
    "enabled", "opacity") and, for an element with an "id", the widget's input published to the
    model: "<id>.mouse_over", ".mouse_position.x"/".y", ".mouse_screen_position.x"/".y",
    ".mouse_down", ".mouse_wheel_up"/"_down", ".key_pressed", ".key_released" (each with ".key"
    and ".characters"), ".focus" and ".opacity". Each is made only when the skin refers to it;
    the companions that listen to the widget are owned by the skin model, which must be cleared
    before the widget goes. The registrations stop at the first one the model refuses; the answer
    is false then. With "drag_source_ids" or "drop_target_ids" the widget also becomes a drag
    source (showing the drag image, null: none) or drop target of model objects, connected when
    the model links. */
bool SetupWidgetEvents(CSkinBuildState& state, GUI::IWidgetBase& widget, const SkinAttributes& attributes,
                       Graphics::I2DGraphics* dragImage = nullptr);

/** "opacity": a number, or a percentage when the text holds '%', clamped to 0..1; false when the
    attribute is absent or empty (the widget keeps its own). */
bool ReadOpacityAttribute(const SkinAttributes& attributes, float& opacity);

} // namespace Velmor::AppEngine::Detail
