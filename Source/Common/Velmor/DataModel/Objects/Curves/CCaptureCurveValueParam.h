#pragma once

#include "Velmor/DataModel/Objects/Curves/IConstCurveInfo.h"
#include "Velmor/DataModel/Objects/Params/TFunctionValueParam.h"
#include "Velmor/Math/IFunction.h"

namespace Velmor::DataModel::Objects
{

/** A read-only parameter whose value is a curve read at another parameter's value (say the gain
    a transfer curve gives at the current input level). It raises value-changed whenever either
    source changes and computes the value only when asked; its info is a copy of the curve's y
    axis; it is in a gesture while any source is. Sources are borrowed: disconnect before they
    go. Model thread only. */
class CCaptureCurveValueParam : public TFunctionValueParam<Math::IFunction, IConstCurveInfo, 1>
{
public:
    using IConstCurve = TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo>;

    CCaptureCurveValueParam(IConstCurve* curve, IConstParam* x);

    void AttachCurve(IConstCurve* curve) { AttachFunction(curve); }
    void AttachXParam(IConstParam* x) { AttachArgument(0, x); }
};

} // namespace Velmor::DataModel::Objects
