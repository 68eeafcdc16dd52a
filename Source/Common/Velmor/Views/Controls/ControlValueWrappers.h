#pragma once

#include "Velmor/Views/Controls/ICurveViewer.h"
#include "Velmor/Views/Controls/IParamViewer.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureValueWrapper.h"

#include <memory>

namespace Velmor::DataModel::Controls
{

/** Viewer settings published as model parameters: a meter's displayed position, a viewer
    configuration's positions count, zoom and offset, a curve viewer's orientation. The owner
    must outlive the wrapper. */
using CViewerPositionWrapper =
    TConstCaptureValueWrapper<IParamViewer, Objects::IConstParamInfo, Objects::CParamInfo, double>;
using CViewerConfigIntWrapper =
    TCaptureValueWrapper<IParamViewerConfig, Objects::IConstParamInfo, Objects::CParamInfo, int, int>;
using CViewerConfigDoubleWrapper =
    TCaptureValueWrapper<IParamViewerConfig, Objects::IConstParamInfo, Objects::CParamInfo, double, double>;
using CCurveViewerBoolWrapper = TCaptureValueWrapper<ICurveViewer, Objects::IConstParamInfo, Objects::CParamInfo, bool, bool>;

/** "value": the meter's position, 0 to 1, with the viewer's value event and the capture state of
    the parameter it shows. */
std::unique_ptr<IConstParamObject> CreateViewerValueParam(IParamViewer& viewer, const char* id);
/** "positions_count" (-1, continuous, to the largest int), "zoom" (1 to maxZoom) or "offset" of a
    configuration; null for another name. */
std::unique_ptr<IParamObject> CreateViewerConfigParam(IParamViewerConfig& config, const char* name, const char* id,
                                                      double maxZoom = 10.0);
/** "orientation": true when the curve viewer is vertical. */
std::unique_ptr<IParamObject> CreateCurveOrientationParam(ICurveViewer& viewer, const char* id);

} // namespace Velmor::DataModel::Controls
