/*
 * Pins down an event whose signal is used up by the wait it lets through: Set leaves one signal
 * behind, and a passing Wait takes it away. The tests go from a single thread, through a two-event
 * handshake and several waiters on one event, to a waiter that deletes the event right after
 * waking.
 */
#include "Velmor/System/Sync/CWaitableEvent.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using Velmor::System::CWaitableEvent;

TEST(CWaitableEvent, APassingWaitClearsTheSignal)
{
    CWaitableEvent event;
    event.Set();
    // The second Set adds nothing: signals do not count up, so one Wait leaves the event clear.
    event.Set();
    EXPECT_TRUE(event.IsSet());
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.IsSet());
    EXPECT_TRUE(event.Wait(0)); // waits 0 ms: true on the timeout
    EXPECT_FALSE(event.IsSet());

    CWaitableEvent initiallySet(true);
    EXPECT_TRUE(initiallySet.Wait(0));
    EXPECT_FALSE(initiallySet.IsSet());
}

TEST(CWaitableEvent, EachSetReleasesOneWaitWithoutLimit)
{
    CWaitableEvent wake, acknowledged;
    int handedOver = 0; // plain: each Set orders the write before the waiter's read
    int seen = 0;
    std::thread consumer([&] {
        for (int i = 1; i <= 100; ++i)
        {
            EXPECT_TRUE(wake.Wait(-1));
            seen = handedOver;
            acknowledged.Set();
        }
    });
    for (int i = 1; i <= 100; ++i)
    {
        handedOver = i;
        wake.Set();
        // Without this wait the next round could overwrite handedOver before the consumer has
        // copied it.
        acknowledged.Wait(-1);
        ASSERT_EQ(seen, i);
    }
    consumer.join();
    EXPECT_FALSE(wake.IsSet());
}

TEST(CWaitableEvent, ReleasesOneOfSeveralWaitersPerSet)
{
    CWaitableEvent wake, passed;
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
    {
        waiters.emplace_back([&] {
            wake.Wait(-1);
            passed.Set();
        });
    }
    for (int i = 0; i < 3; ++i)
    {
        // Three Sets in a row could merge into one signal and leave waiters blocked, so each is
        // acknowledged first.
        wake.Set();
        passed.Wait(-1);
    }
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_FALSE(wake.IsSet());
}

TEST(CWaitableEvent, WaiterMayDestroyTheEventAsSoonAsItWakes)
{
    for (int round = 0; round < 200; ++round)
    {
        auto* event = new CWaitableEvent(false);
        std::thread setter([event] { event->Set(); });
        EXPECT_TRUE(event->Wait(10000));
        // The delete may run while Set is still returning on the other thread, so Set must not
        // touch the event once it has released the waiter.
        delete event;
        setter.join();
    }
}
