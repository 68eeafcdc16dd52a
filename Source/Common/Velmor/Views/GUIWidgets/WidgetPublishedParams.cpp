#include "Velmor/Views/GUIWidgets/WidgetPublishedParams.h"

namespace Velmor::DataModel::GUIWidgets
{

std::unique_ptr<Controls::IParamObject> CreateControlValueParam(Controls::CParamControl& control, const char* fullId)
{
    Controls::IParamControl& owner = control;
    auto param = std::make_unique<CControlValueWrapper>(&owner, &Controls::IParamViewer::GetValue,
                                                        &Controls::IParamControl::SetValue,
                                                        control.GetValueChangedEventProvider(), &owner);
    Objects::CParamInfo& info = param->GetInfoForChange();
    info.SetName(fullId);
    // Real, not integer: an integer info would quantize the position to 0 or 1 wherever the info
    // is applied (links, restored states, texts typed), though the position is continuous.
    info.SetType(Objects::EParamType::Real);
    info.SetMinValue(0);
    info.SetMaxValue(1);
    info.SetDefaultValue(control.GetValue());
    return param;
}

} // namespace Velmor::DataModel::GUIWidgets
