#pragma once

#include "Velmor/DataModel/Objects/Curves/CCurveInfo.h"
#include "Velmor/DataModel/Objects/Curves/TRecordedOverTime.h"
#include "Velmor/Math/CSweptValues.h"

namespace Velmor::DataModel::Objects
{

class CCurveFromParamOverTime;
using CCurveFromParamOverTimeBase =
    TRecordedOverTime<CCurveFromParamOverTime, const Math::IFunction&, IConstCurveInfo,
                      TIConstCaptureObject<double, IConstParamInfo>, Math::CSweptValues, CCurveInfo>;

/** The history of a parameter as a read-only curve: x runs from minus the duration to 0, in
    seconds back from the newest sample, y is the parameter's value at that time. A timer of the
    given provider samples the parameter every refresh period (while not paused) and raises
    value-changed on every tick. Sample times are seconds since construction, in double
    precision, so that weeks of running still separate samples a period apart. */
class CCurveFromParamOverTime : public CCurveFromParamOverTimeBase
{
public:
    using IConstParam = TIConstCaptureObject<double, IConstParamInfo>;

    /** Samples every 50 ms over 10 s. */
    CCurveFromParamOverTime(IConstParam* source, System::ITimerProvider* timer);

private:
    friend CCurveFromParamOverTimeBase;
    static constexpr bool kReshapeRaisesValueChanged = false;
    static void ClearHistory(Math::CSweptValues& history) noexcept { history.SetDefaultValue(0.0); }
    static void AddSample(Math::CSweptValues& history, double seconds, double value)
    {
        history.AddPoint(seconds, value);
    }
    void FollowSourceInfo();
};

} // namespace Velmor::DataModel::Objects
