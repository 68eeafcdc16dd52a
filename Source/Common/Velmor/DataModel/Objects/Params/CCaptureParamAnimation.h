#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/IEnable.h"
#include "Velmor/Core/IRefreshTime.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Core/TIConnect.h"
#include "Velmor/DataModel/IDisconnectAndPause.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParamTimeLink.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObjectWrapper.h"

namespace Velmor::System
{
class ITimerProvider;
}

namespace Velmor::DataModel::Objects
{

/** A parameter in front of another: a value written to it reaches the connected parameter
    gradually over the duration (its own value changes at once), while changes made to the
    connected parameter by anyone else show in it at once, without an animation. Gestures are
    repeated on the connected parameter; the end of one only when the animation is over.

    The timer provider and the connected parameter are borrowed and must outlive the animation
    (or the parameter be disconnected first). Runs on the thread that notifies the parameter and
    on the timer's thread; no lock. */
class CCaptureParamAnimation : public virtual TICaptureObjectWrapper<double, IConstParamInfo>,
                               public virtual Core::TIConnect<TICaptureObject<double, IConstParamInfo>*>,
                               public virtual Core::IEnable,
                               public virtual IDisconnectAndPause,
                               public virtual Core::IRefreshTime
{
public:
    using IParam = TICaptureObject<double, IConstParamInfo>;

    CCaptureParamAnimation(System::ITimerProvider* timer, IParam* param);
    ~CCaptureParamAnimation() override;
    CCaptureParamAnimation(const CCaptureParamAnimation&) = delete;
    CCaptureParamAnimation& operator=(const CCaptureParamAnimation&) = delete;

    void Disconnect() override;
    void Connect(IParam* param) override;
    const IConstParamInfo& GetInfo() const override { return mInfo; }
    const IConstObjectInfo& GetObjectInfo() const override { return mInfo; }
    double GetValue() const override { return mValue; }
    void SetValue(double value) override;
    void BeginCapture() override;
    void EndCapture() override;
    Core::IEventProvider* GetValueChangedEventProvider() override { return &mValueChanged; }
    Core::IEventProvider* GetBeginCaptureEventProvider() override { return &mBeginCapture; }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return &mEndCapture; }
    bool IsCapturing() const override { return mCapturing; }
    /** Animating on or off; off, written values reach the parameter at once. */
    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override { return mAnimate; }
    Core::IEventProvider* GetEnabledChangedEventProvider() override { return &mEnabledChanged; }
    void SetRefreshTime(int milliseconds) override { mLink.SetRefreshTime(milliseconds); }
    int GetRefreshTime() const override { return mLink.GetRefreshTime(); }
    void Pause(bool paused) override { mLink.Pause(paused); }

    void SetDuration(int milliseconds);
    int GetDuration() const noexcept { return mDurationMs; }
    IParam* GetConnectedParam() const noexcept { return mParam; }
    /** For callers that drive time themselves (see the time link). */
    void SetTickSource(CCaptureParamTimeLink::TickSource source) noexcept { mLink.SetTickSource(source); }
    bool IsAnimating() const noexcept { return mLink.IsAnimating(); }

private:
    void OnParamValueChanged();
    void OnParamInfoChanged();

    CParamInfo mInfo;
    double mValue = 0.0;
    bool mCapturing = false;
    bool mAnimate = true;
    int mDurationMs = 250;
    Core::CEventProvider mValueChanged;
    Core::CEventProvider mBeginCapture;
    Core::CEventProvider mEndCapture;
    Core::CEventProvider mEnabledChanged;
    CCaptureParamTimeLink mLink;
    Core::TCommand<CCaptureParamAnimation> mParamValueCommand;
    Core::TCommand<CCaptureParamAnimation> mParamInfoCommand;
    bool mSettingOwnValue = false;
    IParam* mParam = nullptr;
};

} // namespace Velmor::DataModel::Objects
