#pragma once

#include "Velmor/DataModel/Objects/Curves/IConstSurfaceInfo.h"
#include "Velmor/DataModel/Objects/Params/TFunctionValueParam.h"
#include "Velmor/Math/IBinaryFunction.h"

namespace Velmor::DataModel::Objects
{

/** A read-only parameter whose value is a surface read at two parameters' values. It raises
    value-changed whenever a source changes and computes the value only when asked; its info is
    a copy of the surface's z axis; it is in a gesture while any source is. Sources are
    borrowed: disconnect before they go. Model thread only. */
class CCaptureSurfaceValueParam : public TFunctionValueParam<Math::IBinaryFunction, IConstSurfaceInfo, 2>
{
public:
    using IConstSurface = TIConstCaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo>;

    CCaptureSurfaceValueParam(IConstSurface* surface, IConstParam* x, IConstParam* y);

    void AttachSurface(IConstSurface* surface) { AttachFunction(surface); }
    void AttachXParam(IConstParam* x) { AttachArgument(0, x); }
    void AttachYParam(IConstParam* y) { AttachArgument(1, y); }
};

} // namespace Velmor::DataModel::Objects
