#pragma once

#include "Velmor/Core/CAutoLock.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/IRefreshTime.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/Detail/ProxyValueCache.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureObject.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureObjectTimerProxy.h"
#include "Velmor/System/Sync/CCriticalSection.h"
#include "Velmor/System/Timers/ITimerProvider.h"
#include "Velmor/System/Timers/IWokenTimers.h"

#include <atomic>

namespace Velmor::DataModel
{

/** The timer thread's copy of a curve, string, surface or custom property (T the value type,
    IInfo the info) that changes on another thread. The source's events only set atomic flags;
    each tick (50 ms unless changed) publishes the net gesture change and at most one
    value-changed, in the order begin, value, end. The value is copied lazily: the first read
    after a published change clones the source's value, so a tick costs nothing without readers.
    On a provider with woken timers (System::IWokenTimers) there is no periodic tick: each source
    event wakes the provider, which refreshes the proxy once on its thread; the source's events
    must then come from a thread that may post ([not audio]).
    Source and timer provider are borrowed and must outlive the proxy. Everything but the source
    listeners runs on the timer's thread. */
template <class T, class IInfo>
class TConstCaptureObjectTimerProxy : public virtual TIConstCaptureObjectTimerProxy<TIConstCaptureObject<T, IInfo>>
{
public:
    using IConstSource = TIConstCaptureObject<T, IInfo>;
    static constexpr int kDefaultRefreshTimeMs = Core::kDefaultRefreshPeriodMs;

    TConstCaptureObjectTimerProxy(IConstSource& source, System::ITimerProvider& timerProvider)
        : mSource(&source), mTimerProvider(&timerProvider),
          mWoken(dynamic_cast<System::IWokenTimers*>(&timerProvider))
    {
        source.GetBeginCaptureEventProvider()->AddListener(mOnBeginCapture);
        source.GetEndCaptureEventProvider()->AddListener(mOnEndCapture);
        source.GetValueChangedEventProvider()->AddListener(mOnValueChanged);
        StartTimer(kDefaultRefreshTimeMs);
        const bool capturing = source.IsCapturing();
        mCapturing = capturing;
        mPendingCapturing.store(capturing, std::memory_order_relaxed);
    }

    ~TConstCaptureObjectTimerProxy() override
    {
        mSource->GetBeginCaptureEventProvider()->PurgeListener(&mOnBeginCapture);
        mSource->GetEndCaptureEventProvider()->PurgeListener(&mOnEndCapture);
        mSource->GetValueChangedEventProvider()->PurgeListener(&mOnValueChanged);
        mTimerProvider->StopTimer(mTimerCommand, true);
    }

    TConstCaptureObjectTimerProxy(const TConstCaptureObjectTimerProxy&) = delete;
    TConstCaptureObjectTimerProxy& operator=(const TConstCaptureObjectTimerProxy&) = delete;

    Core::IEventProvider* GetValueChangedEventProvider() override { return &mValueChanged; }

    T GetValue() const override
    {
        if (!mCache.IsEmpty())
            return mCache.Get();
        return mCache.Fill(mSource->GetValue());
    }

    const IInfo& GetInfo() const override { return mSource->GetInfo(); }
    const IConstObjectInfo& GetObjectInfo() const override { return mSource->GetObjectInfo(); }
    Core::IEventProvider* GetBeginCaptureEventProvider() override { return &mBeginCapture; }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return &mEndCapture; }
    bool IsCapturing() const override { return mCapturing; }

    /** Restarts the timer with the period (at least 1 ms), also when it is unchanged. */
    void SetRefreshTime(int milliseconds) override
    {
        mTimerProvider->StopTimer(mTimerCommand, true);
        StartTimer(milliseconds);
    }
    int GetRefreshTime() const override { return mRefreshTime; }

    /** Publishes one value-changed when the source changed since the last one. */
    void Refresh() override
    {
        Core::CAutoLock guard(mLock);
        if (!mUpdateEnabled)
            return;
        if (!mDirty.exchange(false, std::memory_order_acq_rel))
            return;
        mCache.Clear();
        mValueChanged.Notify();
    }

    void SetUpdateEnabled(bool enabled) override
    {
        {
            Core::CAutoLock guard(mLock);
            mUpdateEnabled = enabled;
        }
        if (enabled)
            WakeProvider();
    }

    /** The timer's command: [main thread] in a skin, [loader thread] in a plug-in model. */
    virtual void OnRefreshTimer()
    {
        if (!mTimerEnabled)
            return;
        const bool before = mCapturing;
        const bool now = mPendingCapturing.load(std::memory_order_acquire);
        mCapturing = now;
        if (now && !before)
            mBeginCapture.Notify();
        Refresh();
        if (before && !now && !mCapturing)
            mEndCapture.Notify();
    }

    /** A paused proxy publishes nothing; the flags keep what arrives for the next tick. */
    void SetPaused(bool paused)
    {
        mTimerEnabled = !paused;
        if (!paused)
            WakeProvider();
    }
    bool IsPaused() const noexcept { return !mTimerEnabled; }

protected:
    IConstSource& GetSource() const noexcept { return *mSource; }
    /** The writable form's write path: the cache takes the source's new value and the change
        the write raised is consumed. */
    void TakeWrittenValue()
    {
        mCache.Clear();
        (void)mCache.Fill(mSource->GetValue());
        mDirty.store(false, std::memory_order_release);
    }
    /** Sets the published gesture state; answers the previous one. */
    bool SetCapturing(bool capturing) noexcept
    {
        const bool before = mCapturing;
        mCapturing = capturing;
        return before;
    }

    Core::CEventProvider mValueChanged;
    Core::CEventProvider mBeginCapture;
    Core::CEventProvider mEndCapture;

private:
    void StartTimer(int milliseconds)
    {
        milliseconds = System::TimerPeriodOf(milliseconds);
        mTimerCommand =
            new Core::TCommand<TConstCaptureObjectTimerProxy>(this, &TConstCaptureObjectTimerProxy::OnRefreshTimer);
        mRefreshTime = milliseconds;
        if (mWoken != nullptr)
        {
            mWoken->StartWokenTimer(mTimerCommand);
            mWoken->Wake(); // what changed before shows without waiting for the next change
        }
        else
            mTimerProvider->StartTimer(milliseconds, mTimerCommand);
    }
    void WakeProvider()
    {
        if (mWoken != nullptr)
            mWoken->Wake();
    }

    // The source's listeners, on whatever thread the source notifies: flags, and the wake.
    void OnSourceValueChanged()
    {
        mDirty.store(true, std::memory_order_release);
        WakeProvider(); // runs already posted take it
    }
    void OnSourceBeginCapture()
    {
        mPendingCapturing.store(true, std::memory_order_release);
        WakeProvider();
    }
    void OnSourceEndCapture()
    {
        mPendingCapturing.store(false, std::memory_order_release);
        WakeProvider();
    }

    std::atomic<bool> mDirty{false};
    bool mCapturing = false;
    std::atomic<bool> mPendingCapturing{false};
    mutable Detail::TProxyValueCache<T> mCache;
    IConstSource* mSource;
    System::ITimerProvider* mTimerProvider;
    System::IWokenTimers* mWoken; // the provider's, when it has woken timers
    Core::ICommand* mTimerCommand = nullptr; // destroyed by StopTimer
    Core::TCommand<TConstCaptureObjectTimerProxy> mOnValueChanged{this,
                                                                  &TConstCaptureObjectTimerProxy::OnSourceValueChanged};
    Core::TCommand<TConstCaptureObjectTimerProxy> mOnBeginCapture{this,
                                                                  &TConstCaptureObjectTimerProxy::OnSourceBeginCapture};
    Core::TCommand<TConstCaptureObjectTimerProxy> mOnEndCapture{this,
                                                                &TConstCaptureObjectTimerProxy::OnSourceEndCapture};
    bool mTimerEnabled = true;
    int mRefreshTime = kDefaultRefreshTimeMs;
    System::CCriticalSection mLock;
    bool mUpdateEnabled = true;
};

} // namespace Velmor::DataModel
