#pragma once

#include "Velmor/Core/Geometry/C2DPoint.h"
#include "Velmor/GUI/CLightWidget.h"

namespace Velmor::GUI::Private
{

/** The topmost widget under the point, children before their parent, that accept takes: shown
    children whose rectangle holds the point are searched from the last (topmost) to the first. */
template <class Accept>
CLightWidget* FindLightWidgetUnder(CLightWidget& widget, Core::C2DPoint point, const Accept& accept)
{
    for (int i = widget.GetChildCount() - 1; i >= 0; --i)
    {
        CLightWidget* child = widget.GetChild(i);
        if (child == nullptr || !child->IsShown())
            continue;
        const Core::C2DPoint origin = child->GetPosition();
        const Core::C2DSize size = child->GetSize();
        if (point.x < origin.x || point.y < origin.y || point.x >= origin.x + size.width || point.y >= origin.y + size.height)
            continue;
        if (CLightWidget* found = FindLightWidgetUnder(*child, Core::C2DPoint(point.x - origin.x, point.y - origin.y), accept))
            return found;
    }
    return accept(widget, point) ? &widget : nullptr;
}

} // namespace Velmor::GUI::Private
