/*
 * Builds a curve object whose value holder starts with a function adopted without a further clone:
 * the caller's own, or a clone of the shared identity function.
 */
#include "Velmor/DataModel/Objects/Curves/CCaptureCurve.h"

#include "Velmor/Math/FunctionsLibrary.h"
#include "Velmor/Math/TFunction.h"

namespace Velmor::DataModel::Objects
{

CCaptureCurve::CCaptureCurve(const Math::IFunction* function, bool owned)
{
    // The owned flag counts only for a given function; the identity clone is made here, so it is
    // adopted as owned whatever the caller passed.
    if (function != nullptr)
        GetValueHolder().AdoptValue(function, owned);
    else
        GetValueHolder().AdoptValue(Math::TFunction<&Math::FunctionsLibrary::Identity>::GetInstance()->Clone(), true);
}

CCaptureCurve::~CCaptureCurve() = default;

} // namespace Velmor::DataModel::Objects
