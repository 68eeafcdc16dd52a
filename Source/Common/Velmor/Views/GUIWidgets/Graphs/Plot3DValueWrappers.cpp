/*
 * Builds capture parameters that read and write a 3-D plot object through its getter and setter,
 * then fills in their name, type, range and default. Each wrapper keeps a pointer to the object,
 * which must outlive it.
 */
#include "Velmor/Views/GUIWidgets/Graphs/Plot3DValueWrappers.h"

#include "Velmor/Views/GUIWidgets/Graphs/C3DPlotObjects.h"
#include "Velmor/DataModel/Objects/ValueText/CEnumToText.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureValueWrapper.h"

#include <limits>

namespace Velmor::DataModel::GUIWidgets
{

std::unique_ptr<ICaptureParam> CreateDrawStyleParam(C3DColorSurface& surface, const char* id)
{
    auto param = std::make_unique<CDrawStyleParam>(&surface, &C3DColorSurface::GetDrawStyle, &C3DColorSurface::SetDrawStyle);
    Objects::CParamInfo& info = param->GetInfoForChange();
    info.SetName(id);
    info.SetType(Objects::EParamType::Integer);
    // The range follows the first and last enum values and must be kept in step with the text list
    // below, whose entries are matched by position from 0.
    info.SetMinValue(static_cast<double>(E3DDrawStyle::kPoints));
    info.SetMaxValue(static_cast<double>(E3DDrawStyle::kSolid));
    info.SetDefaultValue(static_cast<double>(surface.GetDrawStyle()));
    info.SetValueToText(new Objects::CEnumToText("points;wireframe;solid", 0), true);
    return param;
}

std::unique_ptr<ICaptureParam> CreateCurvesPositionsCountParam(C3DXYZCurves& curves, const char* id)
{
    auto param = std::make_unique<CPositionsCountParam>(&curves, &C3DXYZCurves::GetPositionsCount, &C3DXYZCurves::SetPositionsCount);
    Objects::CParamInfo& info = param->GetInfoForChange();
    info.SetName(id);
    info.SetType(Objects::EParamType::Integer);
    info.SetMinValue(0);
    info.SetMaxValue(std::numeric_limits<int>::max());
    // The default is the count held at creation; later changes to the curves do not move it.
    info.SetDefaultValue(curves.GetPositionsCount());
    return param;
}

} // namespace Velmor::DataModel::GUIWidgets
