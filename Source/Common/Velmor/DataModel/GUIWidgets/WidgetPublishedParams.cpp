/*
 * Publishes a control's value and a widget's pushed flag as parameters with an info of their own.
 * Reads and writes go through the methods of the control or state, and their existing events
 * announce changes, so both objects must outlive the parameters made from them.
 */
#include "Velmor/DataModel/GUIWidgets/WidgetPublishedParams.h"

#include "Velmor/DataModel/Objects/CEnumToText.h"

namespace Velmor::DataModel::GUIWidgets
{

std::unique_ptr<Controls::IParamObject> CreateControlValueParam(Controls::CParamControl& control, const char* fullId)
{
    // The getter and setter are methods of the control's interfaces, so the wrapper gets the
    // interface and not the concrete class.
    Controls::IParamControl& owner = control;
    auto param = std::make_unique<CControlValueWrapper>(&owner, &Controls::IParamViewer::GetValue,
                                                        &Controls::IParamControl::SetValue,
                                                        control.GetValueChangedEventProvider(), &owner);
    Objects::CParamInfo& info = param->GetInfoForChange();
    info.SetName(fullId);
    // Real, not integer: an integer info would round the default (and whatever goes through the
    // info) to 0 or 1, though the position is continuous.
    info.SetType(Objects::EParamType::Real);
    info.SetMinValue(0);
    info.SetMaxValue(1);
    // Taken once, at creation: the default is the position the control has now.
    info.SetDefaultValue(control.GetValue());
    return param;
}

std::unique_ptr<Controls::IParamObject> CreatePushedParam(CPushableWidgetState& state)
{
    auto param = std::make_unique<CPushedStateWrapper>(&state, &CPushableWidgetState::IsPushed,
                                                       &CPushableWidgetState::SetPushed, &state.GetPushedChangedEvent());
    Objects::CParamInfo& info = param->GetInfoForChange();
    info.SetName("Pushed");
    info.SetType(Objects::EParamType::Boolean);
    info.SetMinValue(0);
    info.SetMaxValue(1);
    info.SetDefaultValue(state.IsPushed() ? 1 : 0);
    // Numbering starts at 0 to match the flag, so 0 reads as up and 1 as down.
    info.SetValueToText(new Objects::CEnumToText("up;down", 0), true);
    return param;
}

} // namespace Velmor::DataModel::GUIWidgets
