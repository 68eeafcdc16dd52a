/*
 * Wraps settings of widgets as parameter objects. Each factory binds a getter and a setter of the
 * owner into a capture wrapper, then FillInfo describes the name, type, range and default. The
 * wrapper keeps a plain pointer to the owner, and the default is the owner's value at the time of
 * creation, so the widget should be set up first.
 */
#include "Velmor/Views/GUIWidgets/WidgetValueWrappers.h"

#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamButton.h"
#include "Velmor/Views/GUIWidgets/CGUIInvisibleWidgets.h"
#include "Velmor/Views/GUIWidgets/CParamScratchPad.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CPushableWidgetState.h"
#include "Velmor/DataModel/Objects/ValueText/CEnumToText.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureValueWrapper.h"

#include <limits>

namespace Velmor::DataModel::GUIWidgets
{

namespace
{

// The same type T serves for both value arguments of the wrapper, so each owner needs a getter and
// setter of exactly that type.
template <class Owner, class T>
using TParamWrapper = TCaptureValueWrapper<Owner, Objects::IConstParamInfo, Objects::CParamInfo, T, T>;

// The minimum is 0 for all parameters made here. Null labels leave the info without a text
// conversion, as the pixel ranges do.
void FillInfo(Objects::CParamInfo& info, const char* name, Objects::EParamType type, double max, double defaultValue,
              const char* labels)
{
    info.SetName(name);
    info.SetType(type);
    info.SetMinValue(0);
    info.SetMaxValue(max);
    info.SetDefaultValue(defaultValue);
    if (labels != nullptr)
        info.SetValueToText(new Objects::CEnumToText(labels, 0), true);
}

// A template because the two button classes are matched only by the names GetLoop and SetLoop. No
// change event is passed to the wrapper, unlike in CreatePushedParam.
template <class TButton>
std::unique_ptr<Controls::IParamObject> MakeLoopParam(TButton& button)
{
    auto param = std::make_unique<TParamWrapper<TButton, bool>>(&button, &TButton::GetLoop, &TButton::SetLoop);
    FillInfo(param->GetInfoForChange(), "Loop", Objects::EParamType::Boolean, 1, button.GetLoop() ? 1 : 0,
             "false;true");
    return param;
}

} // namespace

std::unique_ptr<Controls::IParamObject> CreateButtonLoopParam(CGUIImageParamButton& button)
{
    return MakeLoopParam(button);
}

std::unique_ptr<Controls::IParamObject> CreateButtonLoopParam(CGUIInvisibleParamButton& button)
{
    return MakeLoopParam(button);
}

std::unique_ptr<Controls::IParamObject> CreatePixelRangeParam(CParamScratchPad& pad, char axis, const char* id)
{
    using CWrapper = TParamWrapper<CParamScratchPad, int>;
    // The axis only selects the accessor pair; the info is filled in one place below. An unknown
    // axis leaves before anything is created.
    std::unique_ptr<CWrapper> param;
    switch (axis)
    {
    case 'x':
        param = std::make_unique<CWrapper>(&pad, &CParamScratchPad::GetXPixelRange, &CParamScratchPad::SetXPixelRange);
        break;
    case 'y':
        param = std::make_unique<CWrapper>(&pad, &CParamScratchPad::GetYPixelRange, &CParamScratchPad::SetYPixelRange);
        break;
    case 'z':
        param = std::make_unique<CWrapper>(&pad, &CParamScratchPad::GetZPixelRange, &CParamScratchPad::SetZPixelRange);
        break;
    default: return nullptr;
    }
    // Reads the default through the new wrapper, so it comes from the getter chosen above.
    FillInfo(param->GetInfoForChange(), id, Objects::EParamType::Integer, std::numeric_limits<int>::max(),
             param->GetValue(), nullptr);
    return param;
}

std::unique_ptr<Controls::IParamObject> CreatePushedParam(CPushableWidgetState& state)
{
    auto param = std::make_unique<TParamWrapper<CPushableWidgetState, bool>>(
        &state, &CPushableWidgetState::IsPushed, &CPushableWidgetState::SetPushed, &state.GetPushedChangedEvent());
    FillInfo(param->GetInfoForChange(), "Pushed", Objects::EParamType::Boolean, 1, state.IsPushed() ? 1 : 0,
             "up;down");
    return param;
}

} // namespace Velmor::DataModel::GUIWidgets
