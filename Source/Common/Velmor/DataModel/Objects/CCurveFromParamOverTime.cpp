/*
 * Records a parameter against time: the clock calls Tick, which adds the source's current value at
 * the clock's time to the history and raises value-changed. Connect swaps the source and follows
 * its info, which supplies the y axis and the default value. Duration and refresh time both feed
 * the history size, so each setter recomputes it.
 */
#include "Velmor/DataModel/Objects/CCurveFromParamOverTime.h"

#include "Velmor/Core/IEventProvider.h"
#include "Velmor/DataModel/Objects/CParamInfo.h"
#include "Velmor/DataModel/Objects/RecordingOverTime.h"
#include "Velmor/System/ITimerProvider.h"

namespace Velmor::DataModel::Objects
{

CCurveFromParamOverTime::CCurveFromParamOverTime(IConstParam* source, System::ITimerProvider* timer) : mClock(timer, 50)
{
    mInfoCommand.Set(this, &CCurveFromParamOverTime::OnSourceInfoChanged);
    if (source != nullptr)
        Connect(source);
    // SetDuration comes last, so the final history size reflects both the started clock's period
    // and the 10 s window.
    SetRefreshTime(50);
    SetDuration(10000);
}

CCurveFromParamOverTime::~CCurveFromParamOverTime()
{
    CCurveFromParamOverTime::Disconnect();
    mClock.Stop();
}

void CCurveFromParamOverTime::Connect(IConstParam* source)
{
    if (mSource != nullptr)
        mSource->GetObjectInfo().GetEventProvider()->PurgeListener(&mInfoCommand);
    mSource = nullptr;
    // Zero serves as the default until a new source supplies its own, and stays after a
    // disconnect.
    mHistory.SetDefaultValue(0.0);
    if (source == nullptr)
        return;
    mSource = source;
    OnSourceInfoChanged();
    mSource->GetObjectInfo().GetEventProvider()->AddListener(&mInfoCommand);
}

void CCurveFromParamOverTime::Disconnect()
{
    Connect(nullptr);
}

void CCurveFromParamOverTime::SetDuration(int milliseconds)
{
    mDurationMs = milliseconds;
    mHistory.SetDuration(milliseconds * 0.001);
    mHistory.SetHistorySize(HistorySize(milliseconds, mClock.GetPeriod()));
    mInfo.SetXInfo(MakeTimeAxis(milliseconds));
}

void CCurveFromParamOverTime::SetRefreshTime(int milliseconds)
{
    mClock.Start(milliseconds, new Core::TCommand<CCurveFromParamOverTime>(this, &CCurveFromParamOverTime::Tick));
    mHistory.SetHistorySize(HistorySize(mDurationMs, mClock.GetPeriod()));
}

void CCurveFromParamOverTime::Tick()
{
    // Without a source or while not running, a tick adds no point and raises no event.
    if (!mRunning || mSource == nullptr)
        return;
    const double seconds = mClock.GetSeconds();
    mHistory.AddPoint(seconds, mSource->GetValue());
    mValueChanged.Notify();
}

void CCurveFromParamOverTime::OnSourceInfoChanged()
{
    if (mSource == nullptr)
        return;
    const IConstParamInfo& info = mSource->GetInfo();
    mInfo.SetYInfo(info);
    mHistory.SetDefaultValue(info.GetDefaultValue());
}

} // namespace Velmor::DataModel::Objects
