/*
 * Records snapshots of a curve over time and offers them as a surface. Connecting copies the
 * curve's axes and default value and follows later changes of its info; the clock then calls Tick
 * every period, which stores the curve under the clock's time and raises value-changed. Duration
 * and refresh time together set the history size, so changing either one recomputes it.
 */
#include "Velmor/DataModel/Objects/CCaptureSurfaceFromCurveOverTime.h"

#include "Velmor/Core/IEventProvider.h"
#include "Velmor/DataModel/Objects/IConstCurveInfo.h"
#include "Velmor/DataModel/Objects/RecordingOverTime.h"
#include "Velmor/Math/CConstantFunction.h"
#include "Velmor/System/ITimerProvider.h"

namespace Velmor::DataModel::Objects
{

CCaptureSurfaceFromCurveOverTime::CCaptureSurfaceFromCurveOverTime(IConstCurve* source, System::ITimerProvider* timer)
    : mClock(timer, 100)
{
    mInfoCommand.Set(this, &CCaptureSurfaceFromCurveOverTime::OnSourceInfoChanged);
    if (source != nullptr)
        Connect(source);
    // mDurationMs is still 0 here, so this history size is provisional until SetDuration
    // recomputes it.
    SetRefreshTime(100);
    SetDuration(10000);
}

CCaptureSurfaceFromCurveOverTime::~CCaptureSurfaceFromCurveOverTime()
{
    CCaptureSurfaceFromCurveOverTime::Disconnect();
    // Disconnect drops only the source, so the clock still ticks until it is stopped here.
    mClock.Stop();
}

void CCaptureSurfaceFromCurveOverTime::Connect(IConstCurve* source)
{
    if (mSource != nullptr)
        mSource->GetObjectInfo().GetEventProvider()->PurgeListener(&mInfoCommand);
    mSource = nullptr;
    mHistory.SetDefaultValue(Math::CConstantFunction(0.0));
    mValueChanged.Notify();
    if (source == nullptr)
        return;
    mSource = source;
    OnSourceInfoChanged();
    mSource->GetObjectInfo().GetEventProvider()->AddListener(&mInfoCommand);
}

void CCaptureSurfaceFromCurveOverTime::Disconnect()
{
    Connect(nullptr);
}

void CCaptureSurfaceFromCurveOverTime::SetDuration(int milliseconds)
{
    mDurationMs = milliseconds;
    mHistory.SetDuration(milliseconds * 0.001);
    mHistory.SetHistorySize(HistorySize(milliseconds, mClock.GetPeriod()));
    mInfo.SetXInfo(MakeTimeAxis(milliseconds));
    mValueChanged.Notify();
}

void CCaptureSurfaceFromCurveOverTime::SetRefreshTime(int milliseconds)
{
    mClock.Start(milliseconds,
                 new Core::TCommand<CCaptureSurfaceFromCurveOverTime>(this, &CCaptureSurfaceFromCurveOverTime::Tick));
    mHistory.SetHistorySize(HistorySize(mDurationMs, mClock.GetPeriod()));
}

void CCaptureSurfaceFromCurveOverTime::Tick()
{
    // A paused or sourceless tick stores nothing and raises no event.
    if (!mRunning || mSource == nullptr)
        return;
    const double seconds = mClock.GetSeconds();
    mHistory.AddCurve(seconds, mSource->GetValue());
    mValueChanged.Notify();
}

void CCaptureSurfaceFromCurveOverTime::OnSourceInfoChanged()
{
    if (mSource == nullptr)
        return;
    const IConstCurveInfo& curve = mSource->GetInfo();
    mHistory.SetDefaultValue(Math::CConstantFunction(curve.GetYInfo().GetDefaultValue()));
    // The curve's axes move up by one, since the surface's x is time: curve x becomes y and curve
    // y becomes z.
    mInfo.SetYInfo(curve.GetXInfo());
    mInfo.SetZInfo(curve.GetYInfo());
}

} // namespace Velmor::DataModel::Objects
