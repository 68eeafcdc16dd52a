#include "Velmor/System/Sync/CEvent.h"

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

TEST(CEvent, WaiterMayDestroyTheEventAsSoonAsItWakes)
{
    // The one-off hand-over: the waiter owns the event and frees it once woken; Set must be done
    // with it by then (ThreadSanitizer and AddressSanitizer watch the window).
    for (int round = 0; round < 200; ++round)
    {
        auto* event = new CEvent(false);
        std::thread setter([event] { event->Set(); });
        EXPECT_TRUE(event->Wait(10000));
        delete event;
        setter.join();
    }
}
