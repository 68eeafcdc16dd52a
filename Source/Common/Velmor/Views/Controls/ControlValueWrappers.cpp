/*
 * Publishes viewer settings as model parameters. Each factory binds a wrapper to a getter, to a
 * setter where the parameter can be written, and to a change event where one is passed. It then
 * fills the info held by that wrapper with the id, type, range and default. The defaults are read
 * once, at creation, so they record the setting as it stood then.
 */
#include "Velmor/Views/Controls/ControlValueWrappers.h"

#include "Velmor/DataModel/Objects/ValueText/CEnumToText.h"

#include <cstring>
#include <limits>

namespace Velmor::DataModel::Controls
{

namespace
{

// Every range travels as doubles, whatever the type: a Boolean passes 0 and 1, and the largest
// 32-bit int is still exact in a double.
void FillViewerInfo(Objects::CParamInfo& info, const char* id, Objects::EParamType type, double min, double max,
                    double defaultValue)
{
    info.SetName(id);
    info.SetType(type);
    info.SetMinValue(min);
    info.SetMaxValue(max);
    info.SetDefaultValue(defaultValue);
}

} // namespace

std::unique_ptr<IConstParamObject> CreateViewerValueParam(IParamViewer& viewer, const char* id)
{
    // Only a getter is bound, so the parameter is read-only. A viewer standing at 0.25 gives a
    // default of 0.25, and nothing here updates that when it moves later.
    auto param = std::make_unique<CViewerPositionWrapper>(&viewer, &IParamViewer::GetValue,
                                                          viewer.GetValueChangedEventProvider(), viewer.GetCapture());
    FillViewerInfo(param->GetInfoForChange(), id, Objects::EParamType::Real, 0, 1, viewer.GetValue());
    return param;
}

std::unique_ptr<IParamObject> CreateViewerConfigParam(IParamViewerConfig& config, const char* name, const char* id,
                                                      double maxZoom)
{
    // std::strcmp needs real strings, so null is answered like an unknown name.
    if (name == nullptr)
        return nullptr;
    if (std::strcmp(name, "positions_count") == 0)
    {
        // No event provider is passed here, unlike for zoom and offset below.
        auto param = std::make_unique<CViewerConfigIntWrapper>(&config, &IParamViewerConfig::GetPositionsCount,
                                                               &IParamViewerConfig::SetPositionsCount);
        // -1 is what a continuous configuration reads.
        FillViewerInfo(param->GetInfoForChange(), id, Objects::EParamType::Integer, -1,
                       std::numeric_limits<int>::max(), config.GetZoomedPositionsCount());
        return param;
    }
    if (std::strcmp(name, "zoom") == 0)
    {
        auto param = std::make_unique<CViewerConfigDoubleWrapper>(
            &config, &IParamViewerConfig::GetZoom, &IParamViewerConfig::SetZoom, config.GetZoomChangedEventProvider());
        // maxZoom goes only into this info; it is not handed to the configuration.
        FillViewerInfo(param->GetInfoForChange(), id, Objects::EParamType::Real, 1, maxZoom, config.GetZoom());
        return param;
    }
    if (std::strcmp(name, "offset") == 0)
    {
        auto param =
            std::make_unique<CViewerConfigDoubleWrapper>(&config, &IParamViewerConfig::GetOffset,
                                                         &IParamViewerConfig::SetOffset, config.GetOffsetChangedEventProvider());
        FillViewerInfo(param->GetInfoForChange(), id, Objects::EParamType::Real, 0, 1, config.GetOffset());
        return param;
    }
    return nullptr;
}

std::unique_ptr<IParamObject> CreateCurveOrientationParam(ICurveViewer& viewer, const char* id)
{
    auto param =
        std::make_unique<CCurveViewerBoolWrapper>(&viewer, &ICurveViewer::IsVertical, &ICurveViewer::SetVertical);
    Objects::CParamInfo& info = param->GetInfoForChange();
    FillViewerInfo(info, id, Objects::EParamType::Boolean, 0, 1, viewer.IsVertical() ? 1 : 0);
    // The order of the names follows the numbers above: horizontal is first for 0, vertical second
    // for 1.
    info.SetValueToText(new Objects::CEnumToText("horizontal;vertical", 0), true);
    return param;
}

} // namespace Velmor::DataModel::Controls
