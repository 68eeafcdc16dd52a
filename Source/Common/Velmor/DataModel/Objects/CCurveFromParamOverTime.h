#pragma once

#include "Velmor/Core/CEventProvider.h"
#include "Velmor/Core/IRefreshTime.h"
#include "Velmor/Core/TCommand.h"
#include "Velmor/DataModel/Objects/CCurveInfo.h"
#include "Velmor/DataModel/Objects/RecordingOverTime.h"
#include "Velmor/DataModel/TIConstCaptureObject.h"
#include "Velmor/DataModel/TIConstCaptureObjectWrapper.h"
#include "Velmor/Math/CSweptValues.h"

#include <cstdint>

namespace Velmor::System
{
class ITimerProvider;
}

namespace Velmor::DataModel::Objects
{

/** The history of a parameter as a read-only curve: x runs from minus the duration to 0, in
    seconds back from the newest sample, y is the parameter's value at that time. A timer of the
    given provider samples the parameter every refresh period (while not paused) and raises
    value-changed on every tick. Sample times are seconds since construction, in double
    precision, so that weeks of running still separate samples a period apart.

    The parameter and the timer provider are borrowed and must outlive the connection and the
    object. Everything runs on the provider's thread; no lock. */
class CCurveFromParamOverTime : public virtual TIConstCaptureObjectWrapper<const Math::IFunction&, IConstCurveInfo>,
                                public virtual Core::IRefreshTime
{
public:
    using IConstParam = TIConstCaptureObject<double, IConstParamInfo>;
    using TickSource = CRecordingClock::TickSource;

    /** Samples every 50 ms over 10 s. */
    CCurveFromParamOverTime(IConstParam* source, System::ITimerProvider* timer);
    ~CCurveFromParamOverTime() override;
    CCurveFromParamOverTime(const CCurveFromParamOverTime&) = delete;
    CCurveFromParamOverTime& operator=(const CCurveFromParamOverTime&) = delete;

    /** Null disconnects. */
    void Connect(IConstParam* source);
    void Disconnect() override;
    /** Sets the window and the time axis; the recorded samples are discarded. */
    void SetDuration(int milliseconds);
    int GetDuration() const noexcept { return mDurationMs; }
    void SetPaused(bool paused) noexcept { mRunning = !paused; }
    bool IsPaused() const noexcept { return !mRunning; }
    /** At least 1 ms; the recorded samples are discarded. */
    void SetRefreshTime(int milliseconds) override;
    int GetRefreshTime() const override { return mClock.GetPeriod(); }

    const IConstCurveInfo& GetInfo() const override { return mInfo; }
    const IConstObjectInfo& GetObjectInfo() const override { return mInfo; }
    const Math::IFunction& GetValue() const override { return mHistory; }
    Core::IEventProvider* GetValueChangedEventProvider() override { return &mValueChanged; }
    Core::IEventProvider* GetBeginCaptureEventProvider() override { return &mBeginCapture; }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return &mEndCapture; }
    bool IsCapturing() const override { return false; }

    /** For the creator, which names the object. */
    CCurveInfo& GetInfoObject() noexcept { return mInfo; }
    const Math::CSweptValues& GetHistory() const noexcept { return mHistory; }
    /** For callers that drive time themselves: the time origin moves to the source's now. */
    void SetTickSource(TickSource source) noexcept { mClock.SetTickSource(source); }

private:
    void Tick();
    void OnSourceInfoChanged();

    IConstParam* mSource = nullptr;
    Core::CEventProvider mValueChanged;
    Core::CEventProvider mBeginCapture;
    Core::CEventProvider mEndCapture;
    Math::CSweptValues mHistory;
    CCurveInfo mInfo;
    int mDurationMs = 0;
    bool mRunning = true;
    CRecordingClock mClock;
    Core::TCommand<CCurveFromParamOverTime> mInfoCommand;
};

} // namespace Velmor::DataModel::Objects
