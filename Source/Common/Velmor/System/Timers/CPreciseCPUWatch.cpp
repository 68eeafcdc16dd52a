/*
 * Measures elapsed time as the difference of two readings of the monotonic clock. Starting stores
 * one reading and stopping another, and the conversions scale the difference by the timebase.
 * StartAt and ResetAt take the reading from the caller, so several watches can share one.
 */
#include "Velmor/System/Timers/CPreciseCPUWatch.h"

#include <time.h>

namespace Velmor::System
{

// The counter is CLOCK_MONOTONIC in nanoseconds, so the timebase is 1 / 1.
CPreciseCPUWatch::CPreciseCPUWatch() = default;

uint64_t CPreciseCPUWatch::GetCurrentTicks()
{
    return GetCurrentNanoseconds();
}

uint64_t CPreciseCPUWatch::GetCurrentNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

void CPreciseCPUWatch::Start()
{
    StartAt(GetCurrentTicks());
}

void CPreciseCPUWatch::Stop()
{
    mStop = GetCurrentTicks();
    mRunning = false;
}

void CPreciseCPUWatch::StartAt(uint64_t ticks)
{
    mStart = ticks;
    mRunning = true;
}

void CPreciseCPUWatch::ResetAt(uint64_t ticks)
{
    mStart = ticks;
    mStop = ticks;
    mRunning = false;
}

uint64_t CPreciseCPUWatch::GetElapsedTicks() const
{
    // While running, each call reads the clock anew; once stopped, the answer stays the same.
    return (mRunning ? GetCurrentTicks() : mStop) - mStart;
}

double CPreciseCPUWatch::TicksToNanoseconds(uint64_t ticks) const
{
    return static_cast<double>(ticks) * mNumerator / mDenominator;
}

double CPreciseCPUWatch::TicksToMilliseconds(uint64_t ticks) const
{
    // At timebase 1 / 1, 2500000 ticks give 2.5 ms.
    return static_cast<double>(ticks) * mNumerator / (static_cast<double>(mDenominator) * 1e6);
}

uint64_t CPreciseCPUWatch::MillisecondsToTicks(double ms) const
{
    return static_cast<uint64_t>(ms * 1e6 * mDenominator / mNumerator);
}

} // namespace Velmor::System
