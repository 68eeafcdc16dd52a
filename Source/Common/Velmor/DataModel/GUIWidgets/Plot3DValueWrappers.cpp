/*
 * Presents single properties of 3-D plot objects as parameters. Each builder binds a getter and
 * setter pair to the object, then fills in the parameter's name, type, range and default before
 * handing it to the caller, who owns it.
 */
#include "Velmor/DataModel/GUIWidgets/Plot3DValueWrappers.h"

#include "Velmor/DataModel/GUIWidgets/C3DPlotObjects.h"
#include "Velmor/DataModel/Objects/CEnumToText.h"
#include "Velmor/DataModel/Objects/CParamInfo.h"
#include "Velmor/DataModel/TCaptureValueWrapper.h"

#include <limits>

namespace Velmor::DataModel::GUIWidgets
{

std::unique_ptr<ICaptureParam> CreateDrawStyleParam(C3DColorSurface& surface, const char* id)
{
    using CWrapper =
        TCaptureValueWrapper<C3DColorSurface, Objects::IConstParamInfo, Objects::CParamInfo, E3DDrawStyle, int>;
    auto param = std::make_unique<CWrapper>(&surface, &C3DColorSurface::GetDrawStyle, &C3DColorSurface::SetDrawStyle);
    Objects::CParamInfo& info = param->GetInfoForChange();
    info.SetName(id);
    info.SetType(Objects::EParamType::Integer);
    info.SetMinValue(1);
    info.SetMaxValue(2);
    // The default is the style the surface has at this moment; later changes of style do not move
    // it.
    info.SetDefaultValue(static_cast<double>(surface.GetDrawStyle()));
    // Numbering from 1 matches the minimum above: 1 reads as wireframe and 2 as solid.
    info.SetValueToText(new Objects::CEnumToText("wireframe;solid", 1), true);
    return param;
}

std::unique_ptr<ICaptureParam> CreateCurvesPositionsCountParam(C3DXYZCurves& curves, const char* id)
{
    using CWrapper = TCaptureValueWrapper<C3DXYZCurves, Objects::IConstParamInfo, Objects::CParamInfo, int, int>;
    // The wrapper works through this raw pointer, so the curves must outlive the parameter.
    auto param =
        std::make_unique<CWrapper>(&curves, &C3DXYZCurves::GetPositionsCount, &C3DXYZCurves::SetPositionsCount);
    Objects::CParamInfo& info = param->GetInfoForChange();
    info.SetName(id);
    info.SetType(Objects::EParamType::Integer);
    info.SetMinValue(0);
    // The largest int leaves the count without a practical limit, and a double still holds it
    // exactly.
    info.SetMaxValue(std::numeric_limits<int>::max());
    info.SetDefaultValue(curves.GetPositionsCount());
    return param;
}

} // namespace Velmor::DataModel::GUIWidgets
