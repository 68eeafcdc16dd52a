/*
 * Records a parameter every 50 ms into a history read as a curve; the parameter's info describes
 * the y axis and its default is the history's default value.
 */
#include "Velmor/DataModel/Objects/Curves/CCurveFromParamOverTime.h"

#include "Velmor/DataModel/Objects/Params/CParamInfo.h"

namespace Velmor::DataModel::Objects
{

CCurveFromParamOverTime::CCurveFromParamOverTime(IConstParam* source, System::ITimerProvider* timer)
    : TRecordedOverTime(timer, 50)
{
    Start(source);
}

void CCurveFromParamOverTime::FollowSourceInfo()
{
    const IConstParamInfo& info = mSource->GetInfo();
    mInfo.SetYInfo(info);
    mHistory.SetDefaultValue(info.GetDefaultValue());
}

} // namespace Velmor::DataModel::Objects
