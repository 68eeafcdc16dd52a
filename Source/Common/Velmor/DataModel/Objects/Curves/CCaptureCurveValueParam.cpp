/*
 * Builds a parameter that reads a curve at another parameter's value, with the curve's y axis as
 * its info.
 */
#include "Velmor/DataModel/Objects/Curves/CCaptureCurveValueParam.h"

namespace Velmor::DataModel::Objects
{

CCaptureCurveValueParam::CCaptureCurveValueParam(IConstCurve* curve, IConstParam* x)
    : TFunctionValueParam(&IConstCurveInfo::GetYInfo)
{
    AttachCurve(curve);
    AttachXParam(x);
}

} // namespace Velmor::DataModel::Objects
