#pragma once

#include "Velmor/Views/Controls/ControlTypes.h"

#include <memory>

namespace Velmor::DataModel::GUIWidgets
{

class CGUIImageParamButton;
class CGUIInvisibleParamButton;
class CParamScratchPad;
class CPushableWidgetState;

// Settings of widgets that a skin publishes as model parameters. The owner must outlive the
// parameter; writes go straight to the owner, with no range check.

/** "loop": the button's loop flag, boolean "Loop" with the texts "false;true"; it notifies after
    its own writes only. */
std::unique_ptr<Controls::IParamObject> CreateButtonLoopParam(CGUIImageParamButton& button);
std::unique_ptr<Controls::IParamObject> CreateButtonLoopParam(CGUIInvisibleParamButton& button);

/** "x_pixel_range", "y_pixel_range" or "z_pixel_range" (the axis 'x', 'y' or 'z'): integer
    0 to 2147483647 named by the full id, the present range as its default; null for another
    axis. */
std::unique_ptr<Controls::IParamObject> CreatePixelRangeParam(CParamScratchPad& pad, char axis, const char* id);

/** "pushed": the widget's pushed flag, boolean "Pushed" with the texts "up;down"; it notifies
    with the pushed-changed event, so only real changes. */
std::unique_ptr<Controls::IParamObject> CreatePushedParam(CPushableWidgetState& state);

} // namespace Velmor::DataModel::GUIWidgets
