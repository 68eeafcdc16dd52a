#include "Velmor/DataModel/Objects/Params/CConstCaptureParamTimerProxy.h"

#include "Velmor/Core/CAutoLock.h"
#include "Velmor/DataModel/Objects/ValueEquality.h"
#include "Velmor/System/Timers/ITimerProvider.h"

namespace Velmor::DataModel::Objects
{

namespace
{

constexpr int DefaultRefreshTimeMs = Core::kDefaultRefreshPeriodMs;

} // namespace

CConstCaptureParamTimerProxy::CConstCaptureParamTimerProxy(IConstSource& source, System::ITimerProvider& timerProvider)
    : mCachedValue(source.GetValue()),
      mConstSource(&source),
      mTimerProvider(&timerProvider),
      mOnValueChanged(this, &CConstCaptureParamTimerProxy::OnSourceValueChanged),
      mOnBeginCapture(this, &CConstCaptureParamTimerProxy::OnSourceBeginCapture),
      mOnEndCapture(this, &CConstCaptureParamTimerProxy::OnSourceEndCapture)
{
    source.GetBeginCaptureEventProvider()->AddListener(mOnBeginCapture);
    source.GetEndCaptureEventProvider()->AddListener(mOnEndCapture);
    source.GetValueChangedEventProvider()->AddListener(mOnValueChanged);
    mTimerCommand = new Core::TCommand<CConstCaptureParamTimerProxy>(this, &CConstCaptureParamTimerProxy::OnTimer);
    mTimerProvider->StartTimer(DefaultRefreshTimeMs, mTimerCommand);
    const bool capturing = source.IsCapturing();
    mCapturing.store(capturing, std::memory_order_relaxed);
    mPendingCapturing.store(capturing, std::memory_order_relaxed);
    mRefreshTime = DefaultRefreshTimeMs;
}

CConstCaptureParamTimerProxy::~CConstCaptureParamTimerProxy()
{
    mConstSource->GetValueChangedEventProvider()->PurgeListener(&mOnValueChanged);
    mConstSource->GetBeginCaptureEventProvider()->PurgeListener(&mOnBeginCapture);
    mConstSource->GetEndCaptureEventProvider()->PurgeListener(&mOnEndCapture);
    mTimerProvider->StopTimer(mTimerCommand, true);
    mTimerCommand = nullptr;
}

void CConstCaptureParamTimerProxy::SetRefreshTime(int milliseconds)
{
    milliseconds = System::TimerPeriodOf(milliseconds);
    mTimerProvider->StopTimer(mTimerCommand, true);
    mTimerCommand = new Core::TCommand<CConstCaptureParamTimerProxy>(this, &CConstCaptureParamTimerProxy::OnTimer);
    mTimerProvider->StartTimer(milliseconds, mTimerCommand);
    mRefreshTime = milliseconds;
}

void CConstCaptureParamTimerProxy::OnTimer()
{
    if (mNotPaused.load(std::memory_order_relaxed))
        Refresh();
}

void CConstCaptureParamTimerProxy::SetUpdateEnabled(bool enabled)
{
    Core::CAutoLock guard(mRefreshLock);
    mUpdateEnabled = enabled;
}

void CConstCaptureParamTimerProxy::Publish(double value, bool force)
{
    const double shown = mCachedValue.exchange(value, std::memory_order_relaxed);
    if (force || !ParamFloatEquals()(value, shown))
        mValueChanged.Notify();
}

void CConstCaptureParamTimerProxy::Refresh()
{
    Core::CAutoLock guard(mRefreshLock);
    if (!mUpdateEnabled)
        return;

    const bool capturing = mPendingCapturing.load(std::memory_order_acquire);
    const bool wasCapturing = SetPublishedCapturing(capturing);
    if (capturing && !wasCapturing)
        mBeginCapture.Notify();

    const bool poll = mPoll.load(std::memory_order_relaxed);
    if (TakeDirty() || poll)
        Publish(mConstSource->GetValue(), !poll);

    if (!capturing && wasCapturing)
        mEndCapture.Notify();
}

} // namespace Velmor::DataModel::Objects
