// CURVE and SURFACE: writable model curves and surfaces, starting as a constant of their last axis.

#include "Velmor/AppEngine/CSkinModelFactory.h"

#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/DataModel/Objects/CCaptureCurve.h"
#include "Velmor/DataModel/Objects/CCaptureSurface.h"
#include "Velmor/DataModel/Objects/CCurveInfo.h"
#include "Velmor/DataModel/Objects/CSurfaceInfo.h"
#include "Velmor/Math/CConstantBinaryFunction.h"
#include "Velmor/Math/CConstantFunction.h"

namespace Velmor::AppEngine
{

bool CSkinModelFactory::CreateCurve(const Attributes& attributes)
{
    const char* id = nullptr;
    bool create = false;
    // Two cases leave here: a missing or empty id returns false, while a valid id that nobody
    // requires returns true, since skipping it is not an error.
    if (!CheckObjectId(attributes, "Cannot create curve, id field is empty.", id, create) || !create)
        return !create && id != nullptr && *id != '\0';
    auto* curve = new DataModel::Objects::CCaptureCurve();
    auto& info = curve->GetInfoObject();
    bool ok = ReadObjectInfoAttributes(info, attributes, "");
    // The axes are read even if the attributes before them failed, so that all errors of the
    // element show up in one run.
    ok = ReadCurveAxes(attributes, info) && ok;
    // Must follow ReadCurveAxes, which may change the default of the y axis. With a y default of
    // 0.5 the curve starts at 0.5 for every x.
    curve->SetValue(Math::CConstantFunction(info.GetYInfo().GetDefaultValue()));
    ok = mModel->AddCurve(id, curve, mRequiredIds, true) && ok;
    RegisterFlags(attributes, id);
    return ok;
}

bool CSkinModelFactory::CreateSurface(const Attributes& attributes)
{
    const char* id = nullptr;
    bool create = false;
    // Same rule as in CreateCurve: an unneeded surface succeeds, one without an id fails.
    if (!CheckObjectId(attributes, "Cannot create surface, id field is empty.", id, create) || !create)
        return !create && id != nullptr && *id != '\0';
    auto* surface = new DataModel::Objects::CCaptureSurface();
    auto& info = surface->GetInfoObject();
    bool ok = ReadObjectInfoAttributes(info, attributes, "");
    ok = ReadSurfaceAxes(attributes, info) && ok;
    // Here z is the value axis, so its default, read just above, fills the whole surface.
    surface->SetValue(Math::CConstantBinaryFunction(info.GetZInfo().GetDefaultValue()));
    ok = mModel->AddSurface(id, surface, mRequiredIds, true) && ok;
    RegisterFlags(attributes, id);
    return ok;
}

} // namespace Velmor::AppEngine
