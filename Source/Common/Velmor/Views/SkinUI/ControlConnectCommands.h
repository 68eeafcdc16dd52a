#pragma once

#include "Velmor/AppEngine/Connect/TConnectByRefCommand.h"
#include "Velmor/Views/Controls/CActionControl.h"
#include "Velmor/Views/Controls/CCurveViewer.h"
#include "Velmor/Views/Controls/CParamControl.h"
#include "Velmor/Views/Controls/CParamTextControl.h"
#include "Velmor/Views/Controls/CParamTextViewer.h"
#include "Velmor/Views/Controls/CParamViewer.h"
#include "Velmor/Views/Controls/CStringViewer.h"

namespace Velmor::AppEngine
{

/** The connect commands through which a skin binds its controllers to the model objects named
    by its attributes ("param_id", "string_id", "curve_id", "surface_id", "action",
    "param_info_id"), run at the model's link stage. */
using CStringViewerConnectCommand =
    TConnectByRefCommand<DataModel::Controls::CStringViewer, DataModel::Controls::IConstStringObject>;
using CStringControlConnectCommand =
    TConnectByRefCommand<DataModel::Controls::CStringControl, DataModel::Controls::IStringObject>;
using CParamTextViewerConnectCommand =
    TConnectByRefCommand<DataModel::Controls::CParamTextViewer, DataModel::Controls::IConstParamObject>;
using CParamControlConnectCommand =
    TConnectByRefCommand<DataModel::Controls::CParamControl, DataModel::Controls::IParamObject>;
using CParamViewerConnectCommand =
    TConnectByRefCommand<DataModel::Controls::CParamViewer, DataModel::Controls::IConstParamObject>;
using CCurveViewerConnectCommand =
    TConnectByRefCommand<DataModel::Controls::CCurveViewer, DataModel::Controls::IConstCurveObject>;
using CSurfaceViewerConnectCommand =
    TConnectByRefCommand<DataModel::Controls::CSurfaceViewer, DataModel::Controls::IConstSurfaceObject>;
using CParamTextControlConnectCommand =
    TConnectByRefCommand<DataModel::Controls::CParamTextControl, DataModel::Controls::IParamObject>;
using CActionControlConnectCommand =
    TConnectByRefCommand<DataModel::Controls::CActionControl, DataModel::Objects::IConstAction>;
using CParamViewerConfigConnectCommand =
    TConnectByRefCommand<DataModel::Controls::CParamViewerConfig, DataModel::Objects::IConstParamInfo>;

} // namespace Velmor::AppEngine
