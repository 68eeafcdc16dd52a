#pragma once

#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/CWidget.h"

namespace Velmor::Audio::PluginHost
{

/** The backend window a slot's skin widget shows in: its own window when the skin opened in a
    window of its own (whose native window answers 0), else the window it lies in; 0 without one.
    What a slot puts beside the skin (menus, its editor, its dialogs) is owned by it. [main thread] */
inline GUI::NativeHandle GetSlotWidgetWindow(const GUI::CWidget* widget)
{
    if (widget == nullptr)
        return 0;
    if (const auto* adapter = dynamic_cast<const GUI::CLightWidgetAdapter*>(widget);
        adapter != nullptr && adapter->GetWindow() != 0)
        return adapter->GetWindow();
    return widget->GetNativeWindow();
}

} // namespace Velmor::Audio::PluginHost
