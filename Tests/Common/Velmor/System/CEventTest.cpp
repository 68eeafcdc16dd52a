/*
 * Checks an event that stays set until it is reset, so one Set lets through threads that wait
 * already as well as those that come later. The thread tests also rely on it to order memory
 * between threads.
 */
#include "Velmor/System/CEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using Velmor::System::CEvent;

TEST(CEvent, StaysSetUntilReset)
{
    CEvent event(true);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(event.Wait(0));
        EXPECT_TRUE(event.IsSet());
    }
    EXPECT_TRUE(event.Reset());
    EXPECT_FALSE(event.IsSet());
    EXPECT_TRUE(event.Wait(0)); // the timeout passed
    EXPECT_FALSE(event.IsSet());
}

TEST(CEvent, OneSetReleasesEveryWaiter)
{
    CEvent event;
    std::atomic<int> passed{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
    {
        waiters.emplace_back([&] {
            EXPECT_TRUE(event.Wait(-1));
            ++passed;
        });
    }
    // Some waiters may not have reached Wait yet; they still pass, because the event remains set.
    EXPECT_TRUE(event.Set());
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(passed, 3);
}

TEST(CEvent, HandsOverWhatTheOtherThreadWrote)
{
    CEvent done;
    int result = 0; // plain: the event orders the write before the read
    std::thread worker([&] {
        result = 42;
        done.Set();
    });
    EXPECT_TRUE(done.Wait(-1));
    EXPECT_EQ(result, 42);
    worker.join();
}
