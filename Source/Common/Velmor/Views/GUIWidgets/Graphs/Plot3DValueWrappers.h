#pragma once

#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/Views/GUIWidgets/Graphs/C3DPlotObjects.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureValueWrapper.h"

#include <memory>

namespace Velmor::DataModel::GUIWidgets
{

/** What the creators below make, for callers that adjust their info. */
using CDrawStyleParam = TCaptureValueWrapper<C3DColorSurface, Objects::IConstParamInfo, Objects::CParamInfo, E3DDrawStyle, int>;
using CPositionsCountParam = TCaptureValueWrapper<C3DXYZCurves, Objects::IConstParamInfo, Objects::CParamInfo, int, int>;

/** "draw_style" of a colour surface: integer 0..2, "points;wireframe;solid" from 0, so that every
    style the surface may hold reads within the range; a written number reaches the surface
    unchanged. Own event and capture; the surface must outlive it. */
std::unique_ptr<ICaptureParam> CreateDrawStyleParam(C3DColorSurface& surface, const char* id);
/** "positions_count" of 3-D curves: integer 0..2147483647. Own event and capture. */
std::unique_ptr<ICaptureParam> CreateCurvesPositionsCountParam(C3DXYZCurves& curves, const char* id);

} // namespace Velmor::DataModel::GUIWidgets
