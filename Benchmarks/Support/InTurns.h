#pragma once

// Two parts of a benchmark timed in turns inside every iteration, so that both see the same
// moments of the machine: on a shared host a core's speed can change while a program runs, and two
// benchmarks run one after the other can pair a slow figure with a fast one.
#include <benchmark/benchmark.h>

#include <ctime>

namespace VelmorBench
{

/** CPU seconds on a CPU-time clock: the process's (every thread) or the calling thread's. */
inline double CPUSeconds(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID) noexcept
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

/** Each part's seconds summed over the iterations. */
struct STurnSeconds
{
    double first = 0.0;
    double second = 0.0;
};

/** Runs first, then second, in every iteration, each timed apart by now() read before, between
    and after them. Each turn should be long (hundreds of microseconds) against the clock. */
template <class TNow, class TFirst, class TSecond>
STurnSeconds TimeInTurns(benchmark::State& state, TNow&& now, TFirst&& first, TSecond&& second)
{
    STurnSeconds seconds;
    for (auto _ : state)
    {
        const double start = now();
        first();
        const double middle = now();
        second();
        const double end = now();
        seconds.first += middle - start;
        seconds.second += end - middle;
    }
    return seconds;
}

} // namespace VelmorBench
