/*
 * Limits each write to the info's current range before the base class stores it, and passes the
 * current value to UpdateValue when the info changes.
 */
#include "Velmor/DataModel/Objects/Params/CMTCaptureParam.h"

#include "Velmor/Core/Events/IEventProvider.h"

namespace Velmor::DataModel::Objects
{

CMTCaptureParam::CMTCaptureParam(Core::ILock* lock) : CBase(lock), mInfoListener(this, &CMTCaptureParam::OnInfoChanged)
{
    GetValueHolder().SetValue(0.0);
    GetInfoObject().GetEventProvider()->AddListener(mInfoListener);
}

CMTCaptureParam::~CMTCaptureParam()
{
    // The listener is this class's member and is destroyed before the base, so it has to be
    // unregistered here.
    GetInfoObject().GetEventProvider()->PurgeListener(&mInfoListener);
}

void CMTCaptureParam::DoSetValue(double value)
{
    // Both comparisons are false for NaN, which the equality rule then refuses to store.
    const CParamInfo& info = GetInfoObject();
    // The maximum is applied last and wins in an inverted range: with minimum 5 and maximum 2,
    // writing 3 gives 5, then 2.
    if (info.GetMinValue() > value)
        value = info.GetMinValue();
    if (info.GetMaxValue() < value)
        value = info.GetMaxValue();
    CBase::DoSetValue(value);
}

void CMTCaptureParam::OnInfoChanged()
{
    UpdateValue(GetValue());
}

} // namespace Velmor::DataModel::Objects
