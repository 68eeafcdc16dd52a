#pragma once

#include "Velmor/Core/Geometry/C2DPoint.h"

#include <string>

namespace Velmor::GUI
{

/** A tooltip registered with a widget: answers its text for a point of the widget, read each time
    the tooltip is about to show. */
class ITooltipSource
{
public:
    /** False when the point is not the tooltip's. */
    virtual bool GetTooltipText(Core::C2DPoint point, std::string& text) = 0;
    /** The widget it was registered with is being deleted. */
    virtual void OnTooltipWidgetGone() {}
    virtual ~ITooltipSource() = default;
};

} // namespace Velmor::GUI
