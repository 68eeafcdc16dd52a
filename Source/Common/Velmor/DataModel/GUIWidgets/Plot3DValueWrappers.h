#pragma once

#include "Velmor/DataModel/DynamicObjectBuilders.h"

#include <memory>

namespace Velmor::DataModel::GUIWidgets
{

class C3DColorSurface;
class C3DXYZCurves;

/** "draw_style" of a colour surface: integer 1..2, "wireframe;solid" from 1; a written number
    reaches the surface unchanged. Own event and capture; the surface must outlive it. */
std::unique_ptr<ICaptureParam> CreateDrawStyleParam(C3DColorSurface& surface, const char* id);
/** "positions_count" of 3-D curves: integer 0..2147483647. Own event and capture. */
std::unique_ptr<ICaptureParam> CreateCurvesPositionsCountParam(C3DXYZCurves& curves, const char* id);

} // namespace Velmor::DataModel::GUIWidgets
