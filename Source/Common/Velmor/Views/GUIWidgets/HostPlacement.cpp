/*
 * Works out where a light widget lies on the screen and within the backend window that shows it.
 */
#include "Velmor/Views/GUIWidgets/HostPlacement.h"

#include "Velmor/GUI/CLightWidgetAdapter.h"

namespace Velmor::DataModel::GUIWidgets
{

bool FindHostPlacement(GUI::CLightWidget& widget, SHostPlacement& placement)
{
    // The cast also gives null for a host of another kind, which counts as not found.
    auto* host = dynamic_cast<GUI::CLightWidgetAdapter*>(widget.GetHost());
    if (host == nullptr)
        return false;
    GUI::BackendWindow window = host->GetWindow();
    Core::C2DPoint hostInWindow(0, 0);
    if (window == 0)
    {
        // A host among other widgets: its window is the tree's.
        const GUI::CWidgetWindow* view = host->GetWidgetWindow();
        if (view == nullptr || view->GetWindow() == 0)
            return false;
        window = view->GetWindow();
        hostInWindow = host->ToRoot(hostInWindow);
    }
    // Written only after every check has passed, so a false result leaves placement untouched. A
    // host at (40, 10) with the widget at (5, 6) in it gives (45, 16).
    placement.context = host->GetContext();
    placement.window = window;
    placement.widgetOnScreen = widget.GetScreenPosition();
    const Core::C2DPoint inHost = widget.GetAbsolutePosition();
    placement.widgetInWindow = Core::C2DPoint(hostInWindow.x + inHost.x, hostInWindow.y + inHost.y);
    return true;
}

} // namespace Velmor::DataModel::GUIWidgets
