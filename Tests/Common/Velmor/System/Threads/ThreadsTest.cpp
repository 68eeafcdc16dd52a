/*
 * Tests the thread helpers: how a priority from 0 to 1 is placed in a scheduler's range, how
 * thread handles compare and join, and how the logical processors are counted.
 */
#include "Velmor/System/Threads/Threads.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Velmor::System;

TEST(ScaleThreadPriority, MapsZeroToOneOntoTheSchedulerRangeTruncating)
{
    // The fraction is taken of the span above the minimum and the result cut off: 0.3 over 1 to 99
    // gives 1 + 29.4 = 30.4, so 30. Above 1.0 the maximum holds, as for 2.0.
    const struct
    {
        float priority;
        int minimum, maximum, expected;
    } cases[] = {
        {0.0f, 1, 99, 1},  {1.0f, 1, 99, 99}, {0.5f, 1, 99, 50}, {0.3f, 1, 99, 30},
        {0.5f, 1, 32, 16}, {0.5f, 0, 0, 0},   {2.0f, 1, 99, 99},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.priority);
        EXPECT_EQ(ScaleThreadPriority(c.priority, c.minimum, c.maximum), c.expected);
    }
}

TEST(Threads, HandlesCompareAndJoin)
{
    const ThreadHandle self = GetCurrentThreadHandle();
    EXPECT_TRUE(AreThreadHandlesEqual(self, GetCurrentThreadHandle()));

    // Written by the new thread and read after the join, which orders the two.
    ThreadHandle seen{};
    pthread_t other;
    ASSERT_EQ(pthread_create(
                  &other, nullptr,
                  [](void* argument) -> void* {
                      *static_cast<ThreadHandle*>(argument) = GetCurrentThreadHandle();
                      return nullptr;
                  },
                  &seen),
              0);
    EXPECT_EQ(JoinThread(other), 0);
    EXPECT_TRUE(AreThreadHandlesEqual(seen, other));
    EXPECT_FALSE(AreThreadHandlesEqual(seen, self));
}

TEST(Threads, CountsTheLogicalProcessors)
{
    const int count = GetLogicalCPUCount();
    EXPECT_GE(count, 1);
    // The library returns 0 when it cannot tell the count.
    if (std::thread::hardware_concurrency() != 0)
    {
        EXPECT_EQ(count, static_cast<int>(std::thread::hardware_concurrency()));
    }
}
