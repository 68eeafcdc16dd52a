#pragma once

#include <cstdint>

namespace Velmor::System
{

/** A stopwatch on the host's monotonic tick counter. Ticks convert to time through a timebase
    (numerator / denominator nanoseconds per tick) read once at construction. Not thread-safe. */
class CPreciseCPUWatch
{
public:
    CPreciseCPUWatch();
    virtual ~CPreciseCPUWatch() = default;

    void Start();
    void Stop();
    bool IsRunning() const { return mRunning; }

    /** Ticks from the last start to now while running, else to the last stop. */
    uint64_t GetElapsedTicks() const;
    double GetElapsedNanoseconds() const { return TicksToNanoseconds(GetElapsedTicks()); }
    double GetElapsedMilliseconds() const { return TicksToMilliseconds(GetElapsedTicks()); }

    /** Running from the given tick count on. */
    void StartAt(uint64_t ticks);
    /** Stopped with start = stop = ticks, so it reads 0 elapsed. */
    void ResetAt(uint64_t ticks);

    double TicksToNanoseconds(uint64_t ticks) const;
    double TicksToMilliseconds(uint64_t ticks) const;
    /** Truncated to whole ticks. */
    uint64_t MillisecondsToTicks(double ms) const;

    /** The monotonic counter now. */
    static uint64_t GetCurrentTicks();
    /** The monotonic clock now, in nanoseconds. */
    static uint64_t GetCurrentNanoseconds();

private:
    uint64_t mStart = 0;
    uint64_t mStop = 0;
    bool mRunning = false;
    uint32_t mNumerator = 1;
    uint32_t mDenominator = 1;
};

} // namespace Velmor::System
