#pragma once

#include "Velmor/DataModel/Objects/Curves/CSurfaceInfo.h"
#include "Velmor/DataModel/Objects/Curves/TRecordedOverTime.h"
#include "Velmor/Math/CSweptCurvesFunction.h"

namespace Velmor::DataModel::Objects
{

class CCaptureSurfaceFromCurveOverTime;
using CCaptureSurfaceFromCurveOverTimeBase =
    TRecordedOverTime<CCaptureSurfaceFromCurveOverTime, const Math::IBinaryFunction&, IConstSurfaceInfo,
                      TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo>, Math::CSweptCurvesFunction,
                      CSurfaceInfo>;

/** The history of a curve as a read-only surface: x is time (from minus the duration to 0, in
    seconds back from the newest sample), y the curve's own x axis; the value at (x, y) is the
    curve's value at y as it was -x seconds before the newest sample. A timer of the given
    provider records a copy of the curve every refresh period (while not paused) and raises
    value-changed on every tick. Sample times are kept in double precision. */
class CCaptureSurfaceFromCurveOverTime : public CCaptureSurfaceFromCurveOverTimeBase
{
public:
    using IConstCurve = TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo>;

    /** Records every 100 ms over 10 s. */
    CCaptureSurfaceFromCurveOverTime(IConstCurve* source, System::ITimerProvider* timer);

private:
    friend CCaptureSurfaceFromCurveOverTimeBase;
    static constexpr bool kReshapeRaisesValueChanged = true;
    static void ClearHistory(Math::CSweptCurvesFunction& history);
    static void AddSample(Math::CSweptCurvesFunction& history, double seconds, const Math::IFunction& curve)
    {
        history.AddCurve(seconds, curve);
    }
    void FollowSourceInfo();
};

} // namespace Velmor::DataModel::Objects
