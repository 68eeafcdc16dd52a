#pragma once

#include "Velmor/Core/Geometry/C2DPoint.h"
#include "Velmor/GUI/CGUIContext.h"

namespace Velmor::GUI
{
class CLightWidget;
}

namespace Velmor::DataModel::GUIWidgets
{

/** Where a light widget lies: the context and backend window of the host showing its tree, and
    the widget's top-left corner on the screen and in that window. */
struct SHostPlacement
{
    const GUI::CGUIContext* context = nullptr;
    GUI::BackendWindow window = 0;
    Core::C2DPoint widgetOnScreen;
    /** What takes the window as its owner (a popup menu) counts from the window's corner. */
    Core::C2DPoint widgetInWindow;
};

/** False when the widget's tree has no host showing it in a backend window. A window embedded
    in a foreign one counts from that window's corner. */
bool FindHostPlacement(GUI::CLightWidget& widget, SHostPlacement& placement);

} // namespace Velmor::DataModel::GUIWidgets
