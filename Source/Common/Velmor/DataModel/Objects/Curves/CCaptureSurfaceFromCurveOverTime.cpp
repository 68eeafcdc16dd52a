/*
 * Records a curve every 100 ms into a history of curves and describes it as a surface: the curve's
 * x axis becomes the surface's y axis, and its y axis the z axis.
 */
#include "Velmor/DataModel/Objects/Curves/CCaptureSurfaceFromCurveOverTime.h"

#include "Velmor/DataModel/Objects/Curves/IConstCurveInfo.h"
#include "Velmor/Math/CConstantFunction.h"

namespace Velmor::DataModel::Objects
{

CCaptureSurfaceFromCurveOverTime::CCaptureSurfaceFromCurveOverTime(IConstCurve* source, System::ITimerProvider* timer)
    : TRecordedOverTime(timer, 100)
{
    Start(source);
}

void CCaptureSurfaceFromCurveOverTime::ClearHistory(Math::CSweptCurvesFunction& history)
{
    history.SetDefaultValue(Math::CConstantFunction(0.0));
}

void CCaptureSurfaceFromCurveOverTime::FollowSourceInfo()
{
    const IConstCurveInfo& curve = mSource->GetInfo();
    // The default is a whole curve here, not a number: a y default of 0.5 gives a function that is
    // 0.5 at every input.
    mHistory.SetDefaultValue(Math::CConstantFunction(curve.GetYInfo().GetDefaultValue()));
    mInfo.SetYInfo(curve.GetXInfo());
    mInfo.SetZInfo(curve.GetYInfo());
}

} // namespace Velmor::DataModel::Objects
