/*
 * Builds a surface object that adopts a given function as it is; for null the value holder is left
 * as the base set it up.
 */
#include "Velmor/DataModel/Objects/Curves/CCaptureSurface.h"

#include "Velmor/Math/IBinaryFunction.h"

namespace Velmor::DataModel::Objects
{

CCaptureSurface::CCaptureSurface(const Math::IBinaryFunction* function, bool owned)
{
    if (function != nullptr)
        GetValueHolder().AdoptValue(function, owned);
}

CCaptureSurface::~CCaptureSurface() = default;

} // namespace Velmor::DataModel::Objects
