#pragma once

#include "Velmor/Views/Controls/CParamControl.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureValueWrapper.h"

#include <memory>

namespace Velmor::DataModel::GUIWidgets
{

/** A parameter control's normalized position as a model parameter: writes go through the
    control (clamped to 0..1, applied while it is enabled and connected) and its gestures are the
    control's own. A NaN (from a link or a script) writes nothing rather than the maximum. */
class CControlValueWrapper final
    : public TCaptureValueWrapper<Controls::IParamControl, Objects::IConstParamInfo, Objects::CParamInfo, double,
                                  double, Controls::IParamViewer>
{
public:
    using TCaptureValueWrapper::TCaptureValueWrapper;
    void SetValue(double value) override
    {
        if (value == value)
            TCaptureValueWrapper::SetValue(value);
    }
};

/** "<id>.value" of a widget's parameter control; the owner must outlive it. */
std::unique_ptr<Controls::IParamObject> CreateControlValueParam(Controls::CParamControl& control, const char* fullId);

} // namespace Velmor::DataModel::GUIWidgets
