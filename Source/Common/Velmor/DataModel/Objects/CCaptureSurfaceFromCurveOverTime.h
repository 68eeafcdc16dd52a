#pragma once

#include "Velmor/Core/CEventProvider.h"
#include "Velmor/Core/IRefreshTime.h"
#include "Velmor/Core/TCommand.h"
#include "Velmor/DataModel/Objects/CSurfaceInfo.h"
#include "Velmor/DataModel/Objects/RecordingOverTime.h"
#include "Velmor/DataModel/TIConstCaptureObject.h"
#include "Velmor/DataModel/TIConstCaptureObjectWrapper.h"
#include "Velmor/Math/CSweptCurvesFunction.h"

#include <cstdint>

namespace Velmor::System
{
class ITimerProvider;
}

namespace Velmor::DataModel::Objects
{

/** The history of a curve as a read-only surface: x is time (from minus the duration to 0, in
    seconds back from the newest sample), y the curve's own x axis; the value at (x, y) is the
    curve's value at y as it was -x seconds before the newest sample. A timer of the given
    provider records a copy of the curve every refresh period (while not paused) and raises
    value-changed on every tick. Sample times are kept in double precision.

    The curve and the timer provider are borrowed and must outlive the connection and the
    object. Everything runs on the provider's thread; no lock. */
class CCaptureSurfaceFromCurveOverTime
    : public virtual TIConstCaptureObjectWrapper<const Math::IBinaryFunction&, IConstSurfaceInfo>,
      public virtual Core::IRefreshTime
{
public:
    using IConstCurve = TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo>;
    using TickSource = CRecordingClock::TickSource;

    /** Records every 100 ms over 10 s. */
    CCaptureSurfaceFromCurveOverTime(IConstCurve* source, System::ITimerProvider* timer);
    ~CCaptureSurfaceFromCurveOverTime() override;
    CCaptureSurfaceFromCurveOverTime(const CCaptureSurfaceFromCurveOverTime&) = delete;
    CCaptureSurfaceFromCurveOverTime& operator=(const CCaptureSurfaceFromCurveOverTime&) = delete;

    /** Null disconnects. */
    void Connect(IConstCurve* source);
    void Disconnect() override;
    /** Sets the window and the time axis; the recorded curves are discarded. */
    void SetDuration(int milliseconds);
    int GetDuration() const noexcept { return mDurationMs; }
    void SetPaused(bool paused) noexcept { mRunning = !paused; }
    bool IsPaused() const noexcept { return !mRunning; }
    /** At least 1 ms; the recorded curves are discarded. */
    void SetRefreshTime(int milliseconds) override;
    int GetRefreshTime() const override { return mClock.GetPeriod(); }

    const IConstSurfaceInfo& GetInfo() const override { return mInfo; }
    const IConstObjectInfo& GetObjectInfo() const override { return mInfo; }
    const Math::IBinaryFunction& GetValue() const override { return mHistory; }
    Core::IEventProvider* GetValueChangedEventProvider() override { return &mValueChanged; }
    Core::IEventProvider* GetBeginCaptureEventProvider() override { return &mBeginCapture; }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return &mEndCapture; }
    bool IsCapturing() const override { return false; }

    /** For the creator, which names the object. */
    CSurfaceInfo& GetInfoObject() noexcept { return mInfo; }
    const Math::CSweptCurvesFunction& GetHistory() const noexcept { return mHistory; }
    /** For callers that drive time themselves: the time origin moves to the source's now. */
    void SetTickSource(TickSource source) noexcept { mClock.SetTickSource(source); }

private:
    void Tick();
    void OnSourceInfoChanged();

    IConstCurve* mSource = nullptr;
    Core::CEventProvider mValueChanged;
    Core::CEventProvider mBeginCapture;
    Core::CEventProvider mEndCapture;
    Math::CSweptCurvesFunction mHistory;
    CSurfaceInfo mInfo;
    int mDurationMs = 0;
    bool mRunning = true;
    CRecordingClock mClock;
    Core::TCommand<CCaptureSurfaceFromCurveOverTime> mInfoCommand;
};

} // namespace Velmor::DataModel::Objects
