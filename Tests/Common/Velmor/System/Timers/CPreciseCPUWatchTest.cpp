/*
 * Tests a stopwatch that counts ticks of one nanosecond: a new watch stands at zero, a running one
 * does not go back, and a stopped one keeps its last reading. The start tick can also be set by
 * hand, which gives a known elapsed time without sleeping.
 */
#include "Velmor/System/Timers/CPreciseCPUWatch.h"

#include <gtest/gtest.h>

using namespace Velmor::System;

TEST(CPreciseCPUWatch, ANewWatchIsStoppedAtZero)
{
    CPreciseCPUWatch watch;
    EXPECT_FALSE(watch.IsRunning());
    EXPECT_EQ(watch.GetElapsedTicks(), 0u);
}

TEST(CPreciseCPUWatch, MeasuresFromStartToStopAndFreezesWhenStopped)
{
    CPreciseCPUWatch watch;
    watch.Start();
    EXPECT_TRUE(watch.IsRunning());
    const uint64_t first = watch.GetElapsedTicks();
    const uint64_t second = watch.GetElapsedTicks();
    EXPECT_GE(second, first); // monotonic, never backwards
    watch.Stop();
    EXPECT_FALSE(watch.IsRunning());
    const uint64_t stopped = watch.GetElapsedTicks();
    EXPECT_GE(stopped, second);
    EXPECT_EQ(watch.GetElapsedTicks(), stopped);
}

TEST(CPreciseCPUWatch, ExplicitTickCountsAndConversions)
{
    CPreciseCPUWatch watch;
    const uint64_t now = CPreciseCPUWatch::GetCurrentTicks();
    watch.ResetAt(now);
    EXPECT_FALSE(watch.IsRunning());
    EXPECT_EQ(watch.GetElapsedTicks(), 0u);
    // The start is put 1000 ms before now, so at least that much has passed already.
    watch.StartAt(now - watch.MillisecondsToTicks(1000.0));
    EXPECT_GE(watch.GetElapsedMilliseconds(), 1000.0);

    // One millisecond is 1000000 ticks and fractions are dropped: 0.0000015 ms is 1.5 ticks and
    // gives 1.
    const struct
    {
        double ms;
        uint64_t ticks;
    } cases[] = {{0.0, 0u}, {1.0, 1000000u}, {15.0, 15000000u}, {0.0000015, 1u}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(watch.MillisecondsToTicks(c.ms), c.ticks);
    }
    EXPECT_DOUBLE_EQ(watch.TicksToMilliseconds(2500000), 2.5);
    EXPECT_DOUBLE_EQ(watch.TicksToNanoseconds(2500000), 2500000.0);
}
