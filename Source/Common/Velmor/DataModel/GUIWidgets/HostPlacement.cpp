/*
 * Finds where a light widget lies on the screen, and in which backend window, by adding up offsets
 * from the widget outwards. The placement is written only on success; a widget whose host is no
 * adapter, or has no window yet, gives false.
 */
#include "Velmor/DataModel/GUIWidgets/HostPlacement.h"

#include "Velmor/GUI/CLightWidgetAdapter.h"

namespace Velmor::DataModel::GUIWidgets
{

bool FindHostPlacement(GUI::CLightWidget& widget, SHostPlacement& placement)
{
    auto* host = dynamic_cast<GUI::CLightWidgetAdapter*>(widget.GetHost());
    if (host == nullptr)
        return false;
    Core::C2DPoint inWindow = widget.GetAbsolutePosition();
    GUI::Private::BackendWindow window = host->GetWindow();
    if (window == 0)
    {
        // A host among other widgets: its window is the tree's.
        const GUI::CWidgetWindow* view = host->GetWidgetWindow();
        if (view == nullptr || view->GetWindow() == 0)
            return false;
        window = view->GetWindow();
        // The widget's position is relative to its host here, so the host's own offset in the tree
        // is added.
        const Core::C2DPoint origin = host->ToRoot(Core::C2DPoint(0, 0));
        inWindow = Core::C2DPoint(inWindow.x + origin.x, inWindow.y + origin.y);
    }
    GUI::Private::IGUIBackend& backend = host->GetBackend();
    Core::C2DPoint screen = inWindow;
    // Child windows keep their frames in their parent's coordinates.
    int depth = 0;
    // A widget at (10, 10) in a child window at (5, 20) of a top window at (100, 100) ends at
    // (115, 130). The depth limit ends the walk should the parent chain form a loop.
    for (GUI::Private::BackendWindow w = window; w != 0 && depth < 64; w = backend.GetParentWindow(w), ++depth)
    {
        const GUI::Private::SBackendRect frame = backend.GetWindowFrame(w);
        screen = Core::C2DPoint(screen.x + frame.x, screen.y + frame.y);
    }
    placement.backend = &backend;
    placement.window = window;
    placement.widgetOnScreen = screen;
    return true;
}

} // namespace Velmor::DataModel::GUIWidgets
