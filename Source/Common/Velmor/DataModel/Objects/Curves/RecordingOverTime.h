#pragma once

#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/System/Timers/CPreciseCPUWatch.h"
#include "Velmor/System/Timers/ITimerProvider.h"

#include <cstdint>

namespace Velmor::DataModel::Objects
{

// Shared by the objects that record a model object over time.

/** The time axis of a history: "time" in seconds, from minus the duration to 0. */
inline CParamInfo MakeTimeAxis(int durationMs)
{
    return CParamInfo(EParamType::Real, "time", "s", nullptr, nullptr, -durationMs * 0.001, 0.0, 0.0);
}

/** How many samples a window holds at a period (at least 1 ms). */
inline int HistorySize(int durationMs, int periodMs)
{
    return durationMs > 0 ? durationMs / periodMs : 0;
}

/** The sampling clock of a recording: a periodic timer of the given provider (none: the owner
    ticks by hand) and the seconds since the time origin, in double precision, so that weeks of
    running still separate samples a period apart. The provider is borrowed. */
class CRecordingClock
{
public:
    using TickSource = std::uint64_t (*)();

    CRecordingClock(System::ITimerProvider* timer, int periodMs) noexcept : mTimer(timer), mPeriodMs(periodMs)
    {
        SetTickSource(nullptr);
    }
    ~CRecordingClock() { Stop(); }
    CRecordingClock(const CRecordingClock&) = delete;
    CRecordingClock& operator=(const CRecordingClock&) = delete;

    /** Restarts the timer with tick (owned) every period, at least 1 ms. */
    void Start(int periodMs, Core::ICommand* tick)
    {
        Stop();
        mPeriodMs = System::TimerPeriodOf(periodMs);
        mTick = tick;
        if (mTimer != nullptr)
            mTimer->StartTimer(mPeriodMs, mTick);
    }
    /** Stops the timer and destroys the tick command (the provider does, when there is one). */
    void Stop()
    {
        if (mTick == nullptr)
            return;
        if (mTimer != nullptr)
            mTimer->StopTimer(mTick, true);
        else
            delete mTick;
        mTick = nullptr;
    }
    int GetPeriod() const noexcept { return mPeriodMs; }

    /** The clock's ticks (null: the precise CPU watch); the time origin moves to its now. */
    void SetTickSource(TickSource source) noexcept
    {
        mTickSource = source != nullptr ? source : &System::CPreciseCPUWatch::GetCurrentTicks;
        mStartTicks = mTickSource();
        mWatch.StartAt(mStartTicks);
    }
    double GetSeconds() const { return mWatch.TicksToMilliseconds(mTickSource() - mStartTicks) * 0.001; }

private:
    System::ITimerProvider* mTimer;
    Core::ICommand* mTick = nullptr;
    int mPeriodMs;
    System::CPreciseCPUWatch mWatch;
    TickSource mTickSource = nullptr;
    std::uint64_t mStartTicks = 0;
};

} // namespace Velmor::DataModel::Objects
