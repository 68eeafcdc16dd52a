/*
 * Tests an event provider whose listeners may call back into it and whose list is used from
 * several threads. Listeners are small commands around a lambda, registered by address, that log
 * or count their runs. The tests go from changes made inside a notification, through disabled
 * notifications, to concurrent use and an addition that arrives during a pass. Plain counters are
 * used on purpose, so correct totals depend on the provider running listeners one at a time.
 */
#include "Velmor/System/Sync/CMTEventProvider.h"

#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/System/Sync/CEvent.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

using Velmor::Core::ICommand;
using Velmor::System::CEvent;
using Velmor::System::CMTEventProvider;

namespace
{

// Runs the given action on each Execute. Lambdas here capture locals by reference, so those must
// outlive the last notification.
class CActionListener : public ICommand
{
public:
    explicit CActionListener(std::function<void()> action) : mAction(std::move(action)) {}
    void Execute() override { mAction(); }
    std::function<void()> mAction;
};

} // namespace

TEST(CMTEventProvider, ListenersMayChangeTheListAndNotifyAgainFromInside)
{
    std::string log;
    CMTEventProvider provider;
    CActionListener d([&] { log += 'D'; });
    CActionListener a([&] {
        log += 'A';
        provider.Notify();
    });
    // The lambda of b needs b's own address, which is available only after construction, so it
    // captures this pointer by reference and reads it when run.
    ICommand* bPointer = nullptr;
    CActionListener b([&] {
        log += 'B';
        provider.RemoveListener(bPointer, false);
        provider.AddListener(d);
    });
    bPointer = &b;
    CActionListener c([&] { log += 'C'; });
    provider.AddListener(&a);
    provider.AddListener(&b);
    provider.AddListener(&c);
    // A logs and notifies again, which starts no second round of A. B logs, removes itself and
    // adds D; C is still reached, and D, appended during the pass, runs in it as well.
    provider.Notify();
    EXPECT_EQ(log, "ABCD");

    log.clear();
    provider.PurgeListener(&a);
    // A has been purged and B removed itself earlier, so C and D are left.
    provider.Notify();
    EXPECT_EQ(log, "CD");
}

TEST(CMTEventProvider, CountsNotificationsWhileDisabled)
{
    int runs = 0;
    CActionListener listener([&] { ++runs; });
    CMTEventProvider provider;
    provider.AddListener(&listener);
    Velmor::Core::CEventProvider& plain = provider;
    // The setter returns the previous state: true here, and false when notifications are switched
    // on again below.
    EXPECT_TRUE(plain.SetNotificationsEnabled(false));
    provider.Notify();
    provider.Notify();
    EXPECT_EQ(plain.GetSuppressedNotificationCount(), 2);
    EXPECT_FALSE(plain.AreNotificationsEnabled());
    EXPECT_FALSE(plain.SetNotificationsEnabled(true));
    // The two suppressed notifications are counted but not replayed on enabling, and enabling sets
    // the count back to 0.
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(provider.GetSuppressedNotificationCount(), 0);
}

TEST(CMTEventProvider, ConcurrentAddNotifyAndRemoveKeepTheListWhole)
{
    constexpr int threadCount = 4;
    constexpr int rounds = 300;
    CMTEventProvider provider;
    int total = 0; // plain on purpose: listeners run under the provider's lock
    std::vector<int> ownRuns(threadCount, 0);
    // Filled completely before any thread takes an element's address, since growth could move the
    // elements.
    std::vector<CActionListener> listeners;
    listeners.reserve(threadCount);
    for (int t = 0; t < threadCount; ++t)
        listeners.emplace_back([&, t] {
            ++ownRuns[t];
            ++total;
        });
    int sharedRuns = 0;
    CActionListener shared([&] { ++sharedRuns; });

    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
    {
        threads.emplace_back([&, t] {
            for (int i = 0; i < rounds; ++i)
            {
                ICommand* own = &listeners[t];
                provider.AddListener(own);
                // All four threads add and purge this one listener, in 150 of their 300 rounds, so
                // how often it runs depends on timing and no exact number is expected.
                if (i % 2 == 0)
                    provider.AddListener(shared);
                provider.Notify();
                provider.RemoveListener(own, false);
                if (i % 2 == 0)
                    provider.PurgeListener(&shared);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();

    int sum = 0;
    for (int t = 0; t < threadCount; ++t)
    {
        SCOPED_TRACE(t);
        // The count may exceed 300, because another thread's Notify can also find the listener
        // while it is registered.
        EXPECT_GE(ownRuns[t], rounds); // its own Notify always finds it
        sum += ownRuns[t];
    }
    // Each run raises one entry of ownRuns and total together; two listeners running at once could
    // lose an increment and make the sums differ.
    EXPECT_EQ(total, sum);

    const int before = total + sharedRuns;
    provider.Notify(); // every listener was taken away again
    EXPECT_EQ(total + sharedRuns, before);
}

TEST(CMTEventProvider, AnAdditionFromAnotherThreadWaitsForTheRunningNotification)
{
    CMTEventProvider provider;
    CEvent inside;
    int lateRuns = 0;
    CActionListener late([&] { ++lateRuns; });
    std::thread adder;
    bool started = false;
    CActionListener first([&] {
        // The first listener runs again in the second notification. Without this guard it would
        // start another thread that nobody joins, and destroying adder would then end the program.
        if (!started)
        {
            started = true;
            adder = std::thread([&] {
                // Waits until the pass is known to be running, so the addition is requested no
                // earlier than that.
                inside.Wait(-1);
                provider.AddListener(late);
            });
        }
        inside.Set();
    });
    int secondRuns = 0;
    CActionListener second([&] { ++secondRuns; });
    provider.AddListener(first);
    provider.AddListener(second);

    provider.Notify();
    EXPECT_EQ(secondRuns, 1);
    EXPECT_EQ(lateRuns, 0); // appended only after the pass had ended
    // Once joined, the addition has certainly happened, so the next notification must reach late
    // exactly once.
    adder.join();
    provider.Notify();
    EXPECT_EQ(lateRuns, 1);
}
