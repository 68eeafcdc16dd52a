#include "Velmor/DataModel/Objects/CCaptureSurfaceValueParam.h"

#include "Velmor/Core/IEventProvider.h"
#include "Velmor/DataModel/Objects/IConstSurfaceInfo.h"
#include "Velmor/Math/IBinaryFunction.h"

namespace Velmor::DataModel::Objects
{

CCaptureSurfaceValueParam::CCaptureSurfaceValueParam(IConstSurface* surface, IConstParam* x, IConstParam* y)
{
    mValueCommand.Set(this, &CCaptureSurfaceValueParam::OnSourceValueChanged);
    mInfoCommand.Set(this, &CCaptureSurfaceValueParam::OnSurfaceInfoChanged);
    mSurfaceBeginCommand.Set(this, &CCaptureSurfaceValueParam::OnSurfaceBeginCapture);
    mSurfaceEndCommand.Set(this, &CCaptureSurfaceValueParam::OnSurfaceEndCapture);
    mXBeginCommand.Set(this, &CCaptureSurfaceValueParam::OnXBeginCapture);
    mXEndCommand.Set(this, &CCaptureSurfaceValueParam::OnXEndCapture);
    mYBeginCommand.Set(this, &CCaptureSurfaceValueParam::OnYBeginCapture);
    mYEndCommand.Set(this, &CCaptureSurfaceValueParam::OnYEndCapture);
    AttachSurface(surface);
    AttachXParam(x);
    AttachYParam(y);
}

CCaptureSurfaceValueParam::~CCaptureSurfaceValueParam()
{
    CCaptureSurfaceValueParam::Disconnect();
}

void CCaptureSurfaceValueParam::Disconnect()
{
    AttachSurface(nullptr);
    AttachXParam(nullptr);
    AttachYParam(nullptr);
}

double CCaptureSurfaceValueParam::GetValue() const
{
    if (mSurface == nullptr || mX == nullptr || mY == nullptr)
        return mInfo.GetDefaultValue();
    return mSurface->GetValue().Evaluate(mX->GetValue(), mY->GetValue());
}

void CCaptureSurfaceValueParam::AttachSurface(IConstSurface* surface)
{
    if (mSurface != nullptr)
    {
        mSurface->GetValueChangedEventProvider()->PurgeListener(&mValueCommand);
        mSurface->GetBeginCaptureEventProvider()->PurgeListener(&mSurfaceBeginCommand);
        mSurface->GetEndCaptureEventProvider()->PurgeListener(&mSurfaceEndCommand);
        mSurface->GetObjectInfo().GetEventProvider()->PurgeListener(&mInfoCommand);
        SetCaptured(mSurfaceCaptured, false); // a detached source's gesture no longer counts
    }
    mSurface = surface;
    if (mSurface == nullptr)
        return;
    mInfo.CopyFrom(mSurface->GetInfo().GetZInfo());
    mSurface->GetValueChangedEventProvider()->AddListener(&mValueCommand);
    mSurface->GetBeginCaptureEventProvider()->AddListener(&mSurfaceBeginCommand);
    mSurface->GetEndCaptureEventProvider()->AddListener(&mSurfaceEndCommand);
    mSurface->GetObjectInfo().GetEventProvider()->AddListener(&mInfoCommand);
}

void CCaptureSurfaceValueParam::AttachXParam(IConstParam* x)
{
    AttachParam(mX, x, mXCaptured, mXBeginCommand, mXEndCommand);
}

void CCaptureSurfaceValueParam::AttachYParam(IConstParam* y)
{
    AttachParam(mY, y, mYCaptured, mYBeginCommand, mYEndCommand);
}

void CCaptureSurfaceValueParam::AttachParam(IConstParam*& held, IConstParam* param, bool& captured,
                                            Core::ICommand& begin, Core::ICommand& end)
{
    if (held != nullptr)
    {
        held->GetValueChangedEventProvider()->PurgeListener(&mValueCommand);
        held->GetBeginCaptureEventProvider()->PurgeListener(&begin);
        held->GetEndCaptureEventProvider()->PurgeListener(&end);
        SetCaptured(captured, false);
    }
    held = param;
    if (held == nullptr)
        return;
    held->GetValueChangedEventProvider()->AddListener(&mValueCommand);
    held->GetBeginCaptureEventProvider()->AddListener(&begin);
    held->GetEndCaptureEventProvider()->AddListener(&end);
}

void CCaptureSurfaceValueParam::OnSurfaceInfoChanged()
{
    if (mSurface != nullptr)
        mInfo.CopyFrom(mSurface->GetInfo().GetZInfo());
}

void CCaptureSurfaceValueParam::SetCaptured(bool& flag, bool captured)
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
