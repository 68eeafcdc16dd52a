/*
 * Holds a value of its own in front of a parameter and lets a time link carry it there. SetValue
 * changes the own value and notifies; the link has this object as its source and the parameter as
 * its destination. Changes of the parameter come back through OnParamValueChanged, which adopts
 * those that neither SetValue nor a link step caused.
 */
#include "Velmor/DataModel/Objects/Params/CCaptureParamAnimation.h"

#include "Velmor/Core/Events/IEventProvider.h"

namespace Velmor::DataModel::Objects
{

CCaptureParamAnimation::CCaptureParamAnimation(System::ITimerProvider* timer, IParam* param)
    : mLink(timer, nullptr, nullptr)
{
    mParamValueCommand.Set(this, &CCaptureParamAnimation::OnParamValueChanged);
    mParamInfoCommand.Set(this, &CCaptureParamAnimation::OnParamInfoChanged);
    mLink.SetDuration(mDurationMs);
    mLink.SetEnabled(true);
    if (param != nullptr)
        Connect(param);
}

CCaptureParamAnimation::~CCaptureParamAnimation()
{
    CCaptureParamAnimation::Disconnect();
}

void CCaptureParamAnimation::Disconnect()
{
    // The listeners go first, so that nothing the link does to the parameter below comes back
    // here.
    if (mParam != nullptr)
    {
        mParam->GetValueChangedEventProvider()->PurgeListener(&mParamValueCommand);
        mParam->GetObjectInfo().GetEventProvider()->PurgeListener(&mParamInfoCommand);
        mParam = nullptr;
    }
    // Disabled while the parameter is still its destination, the link ends the gesture it began
    // on it: a parameter left behind must not stay in an edit that nobody will end.
    mLink.SetEnabled(false);
    mLink.SetDestination(nullptr);
    mLink.SetSource(nullptr);
    // Enabled again so that the link is ready for the next Connect.
    mLink.SetEnabled(true);
}

void CCaptureParamAnimation::Connect(IParam* param)
{
    Disconnect();
    if (param == nullptr)
        return;
    mInfo.CopyFrom(param->GetInfo());
    mLink.SetDestination(param);
    // Adopts the parameter's value while the link has no source yet, so that this object's
    // notification does not start from a connected link.
    SetValue(param->GetValue());
    mLink.SetSource(this);
    mParam = param;
    param->GetValueChangedEventProvider()->AddListener(&mParamValueCommand);
    param->GetObjectInfo().GetEventProvider()->AddListener(&mParamInfoCommand);
}

void CCaptureParamAnimation::SetValue(double value)
{
    // A listener may write the parameter during Notify. The event that returns then finds the flag
    // set and does not overwrite the own value.
    mSettingOwnValue = true;
    // A NaN fails both comparisons and is never stored.
    if (value < mValue || value > mValue)
    {
        mValue = value;
        mValueChanged.Notify();
    }
    mSettingOwnValue = false;
}

void CCaptureParamAnimation::BeginCapture()
{
    if (mCapturing)
        return;
    mCapturing = true;
    mBeginCapture.Notify();
}

void CCaptureParamAnimation::EndCapture()
{
    if (!mCapturing)
        return;
    mCapturing = false;
    mEndCapture.Notify();
}

void CCaptureParamAnimation::SetEnabled(bool enabled)
{
    if (enabled == mAnimate)
        return;
    mAnimate = enabled;
    // The chosen duration is kept while animating is off: 250 becomes 0 in the link and 250 again
    // when switched back on.
    mLink.SetDuration(enabled ? mDurationMs : 0);
    mEnabledChanged.Notify();
}

void CCaptureParamAnimation::SetDuration(int milliseconds)
{
    mDurationMs = milliseconds;
    if (mAnimate)
        mLink.SetDuration(milliseconds);
}

void CCaptureParamAnimation::OnParamValueChanged()
{
    // Without the stepping test, an animation towards 1.0 would pull the own value back to an
    // intermediate 0.4.
    if (mSettingOwnValue || mLink.IsStepping() || mParam == nullptr)
        return;
    SetValue(mParam->GetValue());
}

void CCaptureParamAnimation::OnParamInfoChanged()
{
    if (mParam != nullptr)
        mInfo.CopyFrom(mParam->GetInfo());
}

} // namespace Velmor::DataModel::Objects
