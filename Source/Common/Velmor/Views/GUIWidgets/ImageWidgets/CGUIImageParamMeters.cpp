/*
 * Wires up the two read-only meters: each connects its graphics once its members exist, turns
 * mouse sensitivity off, and disconnects in the destructor body, while the graphics member is
 * still alive.
 */
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamMeters.h"

namespace Velmor::DataModel::GUIWidgets
{

CGUIImageParamLinearMeter::CGUIImageParamLinearMeter(Controls::IConstParamObject* param)
    : mViewer(param), mGraphics(mViewer, *this)
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUIImageParamLinearMeter::~CGUIImageParamLinearMeter()
{
    DisconnectGraphics();
}

CGUIImageParamMeter::CGUIImageParamMeter(Controls::IConstParamObject* param)
    : mViewer(param), mState(*this), mGraphics(mViewer, mState)
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUIImageParamMeter::~CGUIImageParamMeter()
{
    DisconnectGraphics();
}

} // namespace Velmor::DataModel::GUIWidgets
