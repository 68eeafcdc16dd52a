#pragma once

#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"

namespace Velmor::DataModel::Controls
{

/** The model objects the controllers connect to. */
using IConstParamObject = IConstCaptureParam;
using IParamObject = ICaptureParam;
using IConstStringObject = IConstCaptureString;
using IStringObject = ICaptureString;
using IConstCurveObject = IConstCaptureCurve;
using IConstSurfaceObject = IConstCaptureSurface;

} // namespace Velmor::DataModel::Controls
