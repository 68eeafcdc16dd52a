#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/IRefreshTime.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureObject.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureObjectTimerProxy.h"
#include "Velmor/System/Sync/CCriticalSection.h"

#include <atomic>

namespace Velmor::System
{
class ITimerProvider;
class IWokenTimers;
}

namespace Velmor::DataModel::Objects
{

class IConstParamInfo;

/** A read-only parameter that stands for another one (its source) on the thread of a timer,
    typically the [main thread], while the source changes on any thread (the audio thread for DSP
    parameters). The source's events only set flags, without lock or allocation; each tick copies
    the source's value and gesture state and raises this proxy's events there, each at most once,
    in the order begin-capture, value-changed, end-capture. On a provider with woken timers
    (System::IWokenTimers) there is no periodic tick: each source event wakes the provider,
    which then refreshes the proxy once on its thread, so the source's events must then come
    from a thread that may post ([not audio]); a polling proxy keeps its periodic timer.

    Source and timer provider are borrowed and must outlive the proxy. GetValue, IsCapturing and
    the proxy's listeners belong to the timer's thread. */
class CConstCaptureParamTimerProxy
    : public virtual TIConstCaptureObjectTimerProxy<TIConstCaptureObject<double, IConstParamInfo>>
{
public:
    using IConstSource = TIConstCaptureObject<double, IConstParamInfo>;

    CConstCaptureParamTimerProxy(IConstSource& source, System::ITimerProvider& timerProvider);
    ~CConstCaptureParamTimerProxy() override;
    CConstCaptureParamTimerProxy(const CConstCaptureParamTimerProxy&) = delete;
    CConstCaptureParamTimerProxy& operator=(const CConstCaptureParamTimerProxy&) = delete;

    Core::IEventProvider* GetValueChangedEventProvider() override { return &mValueChanged; }
    double GetValue() const override { return mCachedValue.load(std::memory_order_relaxed); }
    const IConstParamInfo& GetInfo() const override { return mConstSource->GetInfo(); }
    const IConstObjectInfo& GetObjectInfo() const override { return mConstSource->GetObjectInfo(); }
    Core::IEventProvider* GetBeginCaptureEventProvider() override { return &mBeginCapture; }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return &mEndCapture; }
    bool IsCapturing() const override { return mCapturing.load(std::memory_order_relaxed); }

    /** Restarts the timer with the given period (at least 1 ms), also when it is unchanged. */
    void SetRefreshTime(int milliseconds) override;
    int GetRefreshTime() const override { return mRefreshTime; }

    void Refresh() override;
    void SetUpdateEnabled(bool enabled) override;

    /** The timer's command: refreshes unless paused. [main thread] in a skin, [loader thread] in a plug-in model. */
    virtual void OnTimer();

    /** A paused proxy keeps what it shows; the next tick after unpausing catches up. */
    void SetPaused(bool paused);
    bool IsPaused() const noexcept { return !mNotPaused.load(std::memory_order_relaxed); }
    /** For sources that do not notify: read the source at every tick and report only real
        differences. Called on the timer's thread. */
    void SetPollSource(bool poll);

protected:
    /** Stores what the proxy shows and raises value-changed when it differs from what it showed
        or when force is set (a NaN against anything is no difference). */
    void Publish(double value, bool force);
    bool SetPublishedCapturing(bool capturing) noexcept
    {
        return mCapturing.exchange(capturing, std::memory_order_relaxed);
    }
    /** Answers whether a source change was waiting. */
    bool TakeDirty() noexcept { return mDirty.exchange(false, std::memory_order_acquire); }

    Core::CEventProvider mValueChanged;
    Core::CEventProvider mBeginCapture;
    Core::CEventProvider mEndCapture;

private:
    void OnSourceBeginCapture();
    void OnSourceEndCapture();
    void OnSourceValueChanged();
    /** The timer for the refresh time, or the woken one. */
    void Schedule();

    std::atomic<bool> mCapturing{false};
    std::atomic<bool> mPendingCapturing{false};
    std::atomic<bool> mDirty{false};
    std::atomic<double> mCachedValue{0.0};
    IConstSource* mConstSource;
    System::ITimerProvider* mTimerProvider;
    System::IWokenTimers* mWoken; // the provider's, when it has woken timers
    Core::TCommand<CConstCaptureParamTimerProxy> mOnValueChanged;
    Core::TCommand<CConstCaptureParamTimerProxy> mOnBeginCapture;
    Core::TCommand<CConstCaptureParamTimerProxy> mOnEndCapture;
    Core::ICommand* mTimerCommand = nullptr; // owned; destroyed by StopTimer
    std::atomic<bool> mNotPaused{true};
    int mRefreshTime = Core::kDefaultRefreshPeriodMs;
    System::CCriticalSection mRefreshLock;
    bool mUpdateEnabled = true;
    std::atomic<bool> mPoll{false};
};

} // namespace Velmor::DataModel::Objects
