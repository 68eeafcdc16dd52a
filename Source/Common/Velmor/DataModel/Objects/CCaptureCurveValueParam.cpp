#include "Velmor/DataModel/Objects/CCaptureCurveValueParam.h"

#include "Velmor/Core/IEventProvider.h"
#include "Velmor/DataModel/Objects/IConstCurveInfo.h"
#include "Velmor/Math/IFunction.h"

namespace Velmor::DataModel::Objects
{

CCaptureCurveValueParam::CCaptureCurveValueParam(IConstCurve* curve, IConstParam* x)
{
    mValueCommand.Set(this, &CCaptureCurveValueParam::OnSourceValueChanged);
    mInfoCommand.Set(this, &CCaptureCurveValueParam::OnCurveInfoChanged);
    mCurveBeginCommand.Set(this, &CCaptureCurveValueParam::OnCurveBeginCapture);
    mCurveEndCommand.Set(this, &CCaptureCurveValueParam::OnCurveEndCapture);
    mXBeginCommand.Set(this, &CCaptureCurveValueParam::OnXBeginCapture);
    mXEndCommand.Set(this, &CCaptureCurveValueParam::OnXEndCapture);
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
    if (mCurve != nullptr)
    {
        mCurve->GetValueChangedEventProvider()->PurgeListener(&mValueCommand);
        mCurve->GetBeginCaptureEventProvider()->PurgeListener(&mCurveBeginCommand);
        mCurve->GetEndCaptureEventProvider()->PurgeListener(&mCurveEndCommand);
        mCurve->GetObjectInfo().GetEventProvider()->PurgeListener(&mInfoCommand);
        SetCaptured(mCurveCaptured, false); // a detached source's gesture no longer counts
    }
    mCurve = curve;
    if (mCurve == nullptr)
        return;
    mInfo.CopyFrom(mCurve->GetInfo().GetYInfo());
    mCurve->GetValueChangedEventProvider()->AddListener(&mValueCommand);
    mCurve->GetBeginCaptureEventProvider()->AddListener(&mCurveBeginCommand);
    mCurve->GetEndCaptureEventProvider()->AddListener(&mCurveEndCommand);
    mCurve->GetObjectInfo().GetEventProvider()->AddListener(&mInfoCommand);
}

void CCaptureCurveValueParam::AttachXParam(IConstParam* x)
{
    if (mX != nullptr)
    {
        mX->GetValueChangedEventProvider()->PurgeListener(&mValueCommand);
        mX->GetBeginCaptureEventProvider()->PurgeListener(&mXBeginCommand);
        mX->GetEndCaptureEventProvider()->PurgeListener(&mXEndCommand);
        SetCaptured(mXCaptured, false);
    }
    mX = x;
    if (mX == nullptr)
        return;
    mX->GetValueChangedEventProvider()->AddListener(&mValueCommand);
    mX->GetBeginCaptureEventProvider()->AddListener(&mXBeginCommand);
    mX->GetEndCaptureEventProvider()->AddListener(&mXEndCommand);
}

void CCaptureCurveValueParam::OnCurveInfoChanged()
{
    if (mCurve != nullptr)
        mInfo.CopyFrom(mCurve->GetInfo().GetYInfo());
}

void CCaptureCurveValueParam::SetCaptured(bool& flag, bool captured)
{
    const bool wasCapturing = IsCapturing();
    if (flag == captured)
        return;
    flag = captured;
    if (captured && !wasCapturing)
        mBeginCapture.Notify();
    else if (!captured && wasCapturing && !IsCapturing())
        mEndCapture.Notify();
}

} // namespace Velmor::DataModel::Objects
