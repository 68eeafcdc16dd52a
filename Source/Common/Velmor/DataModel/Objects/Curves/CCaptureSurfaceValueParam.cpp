/*
 * Builds a parameter that reads a surface at two other parameters' values, with the surface's z
 * axis as its info.
 */
#include "Velmor/DataModel/Objects/Curves/CCaptureSurfaceValueParam.h"

namespace Velmor::DataModel::Objects
{

CCaptureSurfaceValueParam::CCaptureSurfaceValueParam(IConstSurface* surface, IConstParam* x, IConstParam* y)
    : TFunctionValueParam(&IConstSurfaceInfo::GetZInfo)
{
    AttachSurface(surface);
    AttachXParam(x);
    AttachYParam(y);
}

} // namespace Velmor::DataModel::Objects
