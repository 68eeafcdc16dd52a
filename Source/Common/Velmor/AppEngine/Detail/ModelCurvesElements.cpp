// CURVE and SURFACE: writable model curves and surfaces, starting as a constant of their last axis.

#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/Detail/ModelElements.h"

#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/DataModel/Objects/Curves/CCaptureCurve.h"
#include "Velmor/DataModel/Objects/Curves/CCaptureSurface.h"
#include "Velmor/DataModel/Objects/Curves/CCurveInfo.h"
#include "Velmor/DataModel/Objects/Curves/CSurfaceInfo.h"
#include "Velmor/Math/CConstantBinaryFunction.h"
#include "Velmor/Math/CConstantFunction.h"

namespace Velmor::AppEngine
{

namespace Detail
{

// Creates the curve only if CheckObjectId finds its id among the required ids. An empty id makes
// the call fail, while an id that was not required counts as success and creates nothing.
bool CreateCurve(const Attributes& attributes, CModelBuildState& state)
{
    const char* id = nullptr;
    bool create = false;
    if (!state.CheckObjectId(attributes, "Cannot create curve, id field is empty.", id, create) || !create)
        return !create && id != nullptr && *id != '\0';
    auto* curve = new DataModel::Objects::CCaptureCurve();
    auto& info = curve->GetInfoObject();
    bool ok = state.ReadObjectInfoAttributes(info, attributes, "");
    // The call stands left of &&, so the axes are read even after a failed attribute read, and
    // that earlier failure still reaches the result.
    ok = ReadCurveAxes(state, attributes, info) && ok;
    // Must follow ReadCurveAxes, which fills the Y info whose default becomes the constant.
    curve->SetValue(Math::CConstantFunction(info.GetYInfo().GetDefaultValue()));
    ok = state.mModel->AddCurve(id, curve, state.mRequiredIds, true) && ok;
    state.RegisterFlags(attributes, id);
    return ok;
}

// Follows the same steps and return rules as CreateCurve, with two input axes and Z as the value
// axis.
bool CreateSurface(const Attributes& attributes, CModelBuildState& state)
{
    const char* id = nullptr;
    bool create = false;
    if (!state.CheckObjectId(attributes, "Cannot create surface, id field is empty.", id, create) || !create)
        return !create && id != nullptr && *id != '\0';
    auto* surface = new DataModel::Objects::CCaptureSurface();
    auto& info = surface->GetInfoObject();
    bool ok = state.ReadObjectInfoAttributes(info, attributes, "");
    ok = ReadSurfaceAxes(state, attributes, info) && ok;
    // The starting value is the Z default, so the axes have to be read first.
    surface->SetValue(Math::CConstantBinaryFunction(info.GetZInfo().GetDefaultValue()));
    ok = state.mModel->AddSurface(id, surface, state.mRequiredIds, true) && ok;
    state.RegisterFlags(attributes, id);
    return ok;
}

} // namespace Detail
} // namespace Velmor::AppEngine
