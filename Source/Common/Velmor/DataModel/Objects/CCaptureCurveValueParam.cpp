/*
 * Evaluates a curve at the current value of another parameter each time it is asked, and caches no
 * result. The curve sits in slot 0 and x in slot 1 of the shared source tracker, which forwards
 * their value and gesture events. A separate listener on the curve's object info refreshes the
 * copied y-axis info.
 */
#include "Velmor/DataModel/Objects/CCaptureCurveValueParam.h"

#include "Velmor/Core/IEventProvider.h"
#include "Velmor/DataModel/Objects/IConstCurveInfo.h"
#include "Velmor/Math/IFunction.h"

namespace Velmor::DataModel::Objects
{

CCaptureCurveValueParam::CCaptureCurveValueParam(IConstCurve* curve, IConstParam* x)
    : mValueCommand(this, &CCaptureCurveValueParam::OnSourceValueChanged),
      mInfoCommand(this, &CCaptureCurveValueParam::OnCurveInfoChanged),
      mSources(2, mValueCommand, mBeginCapture, mEndCapture)
{
    AttachCurve(curve);
    AttachXParam(x);
}

CCaptureCurveValueParam::~CCaptureCurveValueParam()
{
    CCaptureCurveValueParam::Disconnect();
}

void CCaptureCurveValueParam::Disconnect()
{
    AttachCurve(nullptr);
    AttachXParam(nullptr);
}

double CCaptureCurveValueParam::GetValue() const
{
    if (mCurve == nullptr || mX == nullptr)
        return mInfo.GetDefaultValue();
    return mCurve->GetValue().Evaluate(mX->GetValue());
}

void CCaptureCurveValueParam::AttachCurve(IConstCurve* curve)
{
    // Must come before mCurve is overwritten, since the old curve's info events are reached only
    // through it.
    if (mCurve != nullptr)
        mCurve->GetObjectInfo().GetEventProvider()->PurgeListener(&mInfoCommand);
    mSources.Attach(0, curve);
    mCurve = curve;
    // After a detach the last copied info stays, so GetValue then returns the previous curve's
    // default.
    if (mCurve == nullptr)
        return;
    mInfo.CopyFrom(mCurve->GetInfo().GetYInfo());
    mCurve->GetObjectInfo().GetEventProvider()->AddListener(&mInfoCommand);
}

void CCaptureCurveValueParam::AttachXParam(IConstParam* x)
{
    mSources.Attach(1, x);
    mX = x;
}

void CCaptureCurveValueParam::OnCurveInfoChanged()
{
    if (mCurve != nullptr)
        mInfo.CopyFrom(mCurve->GetInfo().GetYInfo());
}

} // namespace Velmor::DataModel::Objects
