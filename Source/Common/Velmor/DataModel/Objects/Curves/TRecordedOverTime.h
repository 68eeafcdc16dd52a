#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Events/IEventProvider.h"
#include "Velmor/Core/IRefreshTime.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/Objects/Curves/RecordingOverTime.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureObject.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureObjectWrapper.h"

namespace Velmor::System
{
class ITimerProvider;
}

namespace Velmor::DataModel::Objects
{

/** What a read-only history of a model object does whatever it records: the source, the timer,
    the time axis, pausing and the three events. Derived (CRTP) supplies, as statics because
    teardown reaches them after Derived is gone:
    - ClearHistory (history): the history's default while there is no source;
    - AddSample (history, seconds, source value): one recorded sample;
    - kReshapeRaisesValueChanged: whether a new source or duration raises value-changed;
    and, as a member, FollowSourceInfo (): the axes and the default from the source's info.
    Derived's constructor calls Start, so that the source is connected once Derived exists. The
    source and the timer provider are borrowed and must outlive the connection and the object.
    Everything runs on the provider's thread; no lock. */
template <class Derived, class TValue, class TConstInfo, class TSource, class THistory, class TInfo>
class TRecordedOverTime : public virtual TIConstCaptureObjectWrapper<TValue, TConstInfo>,
                          public virtual Core::IRefreshTime
{
public:
    using TickSource = CRecordingClock::TickSource;

    TRecordedOverTime(const TRecordedOverTime&) = delete;
    TRecordedOverTime& operator=(const TRecordedOverTime&) = delete;

    /** Null disconnects. */
    void Connect(TSource* source)
    {
        if (mSource != nullptr)
            mSource->GetObjectInfo().GetEventProvider()->PurgeListener(&mInfoCommand);
        mSource = nullptr;
        Derived::ClearHistory(mHistory);
        if constexpr (Derived::kReshapeRaisesValueChanged)
            mValueChanged.Notify();
        if (source == nullptr)
            return;
        mSource = source;
        OnSourceInfoChanged();
        mSource->GetObjectInfo().GetEventProvider()->AddListener(&mInfoCommand);
    }
    void Disconnect() override { Connect(nullptr); }
    /** Sets the window and the time axis; what was recorded is discarded. */
    void SetDuration(int milliseconds)
    {
        mDurationMs = milliseconds;
        mHistory.SetDuration(milliseconds * 0.001);
        mHistory.SetHistorySize(HistorySize(milliseconds, mClock.GetPeriod()));
        mInfo.SetXInfo(MakeTimeAxis(milliseconds));
        if constexpr (Derived::kReshapeRaisesValueChanged)
            mValueChanged.Notify();
    }
    int GetDuration() const noexcept { return mDurationMs; }
    void SetPaused(bool paused) noexcept { mRunning = !paused; }
    bool IsPaused() const noexcept { return !mRunning; }
    /** At least 1 ms; what was recorded is discarded. */
    void SetRefreshTime(int milliseconds) override
    {
        mClock.Start(milliseconds, new Core::TCommand<TRecordedOverTime>(this, &TRecordedOverTime::Tick));
        mHistory.SetHistorySize(HistorySize(mDurationMs, mClock.GetPeriod()));
    }
    int GetRefreshTime() const override { return mClock.GetPeriod(); }

    const TConstInfo& GetInfo() const override { return mInfo; }
    const IConstObjectInfo& GetObjectInfo() const override { return mInfo; }
    TValue GetValue() const override { return mHistory; }
    Core::IEventProvider* GetValueChangedEventProvider() override { return &mValueChanged; }
    Core::IEventProvider* GetBeginCaptureEventProvider() override { return &mBeginCapture; }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return &mEndCapture; }
    bool IsCapturing() const override { return false; }

    /** For the creator, which names the object. */
    TInfo& GetInfoObject() noexcept { return mInfo; }
    const THistory& GetHistory() const noexcept { return mHistory; }
    /** For callers that drive time themselves: the time origin moves to the source's now. */
    void SetTickSource(TickSource source) noexcept { mClock.SetTickSource(source); }

protected:
    TRecordedOverTime(System::ITimerProvider* timer, int periodMs) : mClock(timer, periodMs) {}
    ~TRecordedOverTime() override
    {
        TRecordedOverTime::Disconnect();
        mClock.Stop();
    }

    /** Connects to the source when there is one, then starts the timer at the period given at
        construction over a 10 s window. */
    void Start(TSource* source)
    {
        if (source != nullptr)
            Connect(source);
        SetRefreshTime(mClock.GetPeriod());
        SetDuration(10000);
    }

    TSource* mSource = nullptr;
    THistory mHistory;
    TInfo mInfo;

private:
    void Tick()
    {
        if (!mRunning || mSource == nullptr)
            return;
        Derived::AddSample(mHistory, mClock.GetSeconds(), mSource->GetValue());
        mValueChanged.Notify();
    }
    void OnSourceInfoChanged()
    {
        if (mSource != nullptr)
            static_cast<Derived&>(*this).FollowSourceInfo();
    }

    Core::CEventProvider mValueChanged;
    Core::CEventProvider mBeginCapture;
    Core::CEventProvider mEndCapture;
    int mDurationMs = 0;
    bool mRunning = true;
    CRecordingClock mClock;
    Core::TCommand<TRecordedOverTime> mInfoCommand{this, &TRecordedOverTime::OnSourceInfoChanged};
};

} // namespace Velmor::DataModel::Objects
