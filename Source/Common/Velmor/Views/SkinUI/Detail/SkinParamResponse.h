#pragma once

#include "Velmor/Views/SkinUI/Detail/CSkinBuildState.h"

namespace Velmor::DataModel::Controls
{
class CActionControl;
class CCurveViewer;
class CParamControl;
class CParamTextControl;
class CParamTextViewer;
class CParamViewer;
class CParamViewerConfig;
class CStringControl;
class CStringViewer;
class CSurfaceViewer;
class ICurveViewer;
class IParamViewer;
class IParamViewerConfig;
} // namespace Velmor::DataModel::Controls

namespace Velmor::DataModel::GUIWidgets
{
class CPushableWidgetState;
}

namespace Velmor::AppEngine::Detail
{

/** How a parameter's value maps to a widget's positions, each attribute name after the prefix:
    "positions_count", "response_curve", "reverse", "zoom", "offset", "enable_positions_zoom",
    "positions_zoom_base_factor", "max_positions_zoom", "scale", "use_parameter_curve"; with an
    "id", the required sub-objects "<id>.<prefix>reverse", "positions_count", "zoom" (1 to
    "<prefix>max_zoom", default 10) and "offset". False when a publication failed; each is tried. */
bool ReadParamViewerConfigAttributes(CSkinBuildState& state, DataModel::Controls::IParamViewerConfig& config,
                                     const SkinAttributes& attributes, const char* prefix);
/** The response group on the control, "<prefix>fine_ratio" (default 10) and the control's value
    as the read-write "<id>.<prefix>value" when required. */
bool ReadParamControlAttributes(CSkinBuildState& state, DataModel::Controls::CParamControl& control,
                                const SkinAttributes& attributes, const char* prefix);
/** The response group without prefix and the read-only "<id>.value" when required. */
bool ReadParamViewerAttributes(CSkinBuildState& state, DataModel::Controls::IParamViewer& viewer,
                               const SkinAttributes& attributes);
/** The "x_" and "y_" response groups after the prefix, "orientation" ("vertical" or horizontal)
    and its "<id>.<prefix>orientation" sub-object. */
bool ReadCurveViewerAxesAttributes(CSkinBuildState& state, DataModel::Controls::ICurveViewer& viewer,
                                   const SkinAttributes& attributes, const char* prefix);
/** The response groups "x_", "y_" and "z_" after the prefix, in that order. */
bool ReadXYZConfigAttributes(CSkinBuildState& state, DataModel::Controls::IParamViewerConfig& x,
                             DataModel::Controls::IParamViewerConfig& y, DataModel::Controls::IParamViewerConfig& z,
                             const SkinAttributes& attributes, const char* prefix);

/** The connections by reference: the controller is connected at the model's link stage to the
    object the attribute <prefix><name> names (so that it may be declared further down the skin),
    and disconnected when the skin closes. An id naming nothing, or an object of another kind, is
    reported and fails the model's build; an absent attribute connects nothing and fails it too. */
void ConnectStringViewer(CSkinBuildState& state, const char* name, DataModel::Controls::CStringViewer& controller,
                         const SkinAttributes& attributes, const char* prefix);
void ConnectStringControl(CSkinBuildState& state, const char* name, DataModel::Controls::CStringControl& controller,
                          const SkinAttributes& attributes, const char* prefix);
void ConnectParamTextViewer(CSkinBuildState& state, const char* name,
                            DataModel::Controls::CParamTextViewer& controller, const SkinAttributes& attributes,
                            const char* prefix);
void ConnectParamTextControl(CSkinBuildState& state, const char* name,
                             DataModel::Controls::CParamTextControl& controller, const SkinAttributes& attributes,
                             const char* prefix);
void ConnectParamControl(CSkinBuildState& state, const char* name, DataModel::Controls::CParamControl& controller,
                         const SkinAttributes& attributes, const char* prefix);
void ConnectParamViewer(CSkinBuildState& state, const char* name, DataModel::Controls::CParamViewer& controller,
                        const SkinAttributes& attributes, const char* prefix);
void ConnectCurveViewer(CSkinBuildState& state, const char* name, DataModel::Controls::CCurveViewer& controller,
                        const SkinAttributes& attributes, const char* prefix);
void ConnectSurfaceViewer(CSkinBuildState& state, const char* name, DataModel::Controls::CSurfaceViewer& controller,
                          const SkinAttributes& attributes, const char* prefix);
/** "action_id" reads <prefix>"action" first, <prefix>"action_id" only when that is absent. */
void ConnectAction(CSkinBuildState& state, const char* name, DataModel::Controls::CActionControl& controller,
                   const SkinAttributes& attributes, const char* prefix);
/** Always <prefix>"param_info_id". */
void ConnectParamInfo(CSkinBuildState& state, DataModel::Controls::CParamViewerConfig& controller,
                      const SkinAttributes& attributes, const char* prefix);

/** "<id>.pushed", when required: the widget's pushed flag as a read-only boolean "Pushed" with
    the value texts "up;down". False only when the model refused it. */
bool ExposePushedState(CSkinBuildState& state, DataModel::GUIWidgets::CPushableWidgetState& pushable,
                       const SkinAttributes& attributes);

} // namespace Velmor::AppEngine::Detail
