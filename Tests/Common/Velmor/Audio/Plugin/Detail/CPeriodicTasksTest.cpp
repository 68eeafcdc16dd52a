/*
 * Exercises CPeriodicTasks in two ways. The first two tests leave the loop unstarted and call
 * BeginIdle and EndIdle by hand, so they count ticks and depend on no clock. The other two start
 * the loop, give it counting commands, and compare the counts and the sleep flag over real time,
 * with margins for a slow machine.
 */
#include "Velmor/Audio/Plugin/Detail/CPeriodicTasks.h"
#include "Velmor/Core/Commands/ICommand.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace Velmor::Audio::Plugin::Detail
{
namespace
{

// A delay that is no multiple of the period loses its fraction here, so the tests expect whole
// ticks.
constexpr int kTicksBeforeRefresh = CPeriodicTasks::kIdleTimeBeforeRefreshMs / CPeriodicTasks::kIdlePeriodMs;

/** The number of idle ticks until the first refresh, at most limit. */
int TicksUntilIdle(CPeriodicTasks& tasks, int limit)
{
    // A result of 1 means the very first call was let through. On -1, exactly limit ticks have
    // been spent, and they count towards the wait of a later call.
    for (int tick = 1; tick <= limit; ++tick)
        if (tasks.BeginIdle())
        {
            // Closes only a BeginIdle that returned true; a refused tick has nothing to end.
            tasks.EndIdle();
            return tick;
        }
    return -1;
}

TEST(PeriodicTasksTest, TheIdleRefreshWaitsUntilBlocksStayAway)
{
    CPeriodicTasks tasks;
    // Blocks are taken to come from the start.
    EXPECT_EQ(TicksUntilIdle(tasks, 100), kTicksBeforeRefresh);
    // Once idle, every tick refreshes until a block comes.
    EXPECT_EQ(TicksUntilIdle(tasks, 1), 1);

    tasks.BeginActivity();
    tasks.EndActivity();
    EXPECT_EQ(TicksUntilIdle(tasks, 100), kTicksBeforeRefresh + 1);

    // A block in the middle of the wait starts it again.
    tasks.BeginActivity();
    tasks.EndActivity();
    // Holds only while kTicksBeforeRefresh is at least 10. If the next block did not restart the
    // wait, these ten ticks would shorten the count that follows.
    EXPECT_EQ(TicksUntilIdle(tasks, 10), -1);
    tasks.BeginActivity();
    tasks.EndActivity();
    EXPECT_EQ(TicksUntilIdle(tasks, 100), kTicksBeforeRefresh + 1);
}

TEST(PeriodicTasksTest, NoRefreshWhileTheHostIsInsideACall)
{
    CPeriodicTasks tasks;
    // The promises fix the order: ticking starts only after BeginActivity has run, and EndActivity
    // waits until ticking is over.
    std::promise<void> inside;
    std::promise<void> leave;
    std::thread host([&] {
        tasks.BeginActivity();
        inside.set_value();
        leave.get_future().wait();
        tasks.EndActivity();
    });
    inside.get_future().wait();
    EXPECT_EQ(TicksUntilIdle(tasks, 4 * kTicksBeforeRefresh), -1);
    leave.set_value();
    // Joining first makes sure EndActivity has run before the wait is counted again.
    host.join();
    EXPECT_EQ(TicksUntilIdle(tasks, 100), kTicksBeforeRefresh + 1);
}

class CCount final : public Core::ICommand
{
public:
    explicit CCount(std::atomic<int>& count) : mCount(count) {}
    void Execute() override { mCount.fetch_add(1); }

private:
    // A reference, so the counter must outlive the loop; the tests declare it before their
    // CPeriodicTasks, which is then destroyed first.
    std::atomic<int>& mCount;
};

TEST(PeriodicTasksTest, TasksRunOnTheLoopUntilStopped)
{
    std::atomic<int> count{0};
    CPeriodicTasks tasks;
    tasks.Start();
    tasks.Add(5, new CCount(count));
    const auto start = std::chrono::steady_clock::now();
    while (count.load() < 3 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(count.load(), 3);
    tasks.Stop();
    // Read after Stop has returned: a run still under way or started later would raise the count
    // during the pause.
    const int stopped = count.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(count.load(), stopped);
    tasks.Stop();
}

/** Polls until the loop's sleep is as asked, at most timeout. */
bool WaitForSleep(const CPeriodicTasks& tasks, bool asleep, std::chrono::milliseconds timeout)
{
    const auto start = std::chrono::steady_clock::now();
    // The state is tested before the deadline, so a change during the last pause still counts.
    while (tasks.IsAsleep() != asleep)
    {
        if (std::chrono::steady_clock::now() - start > timeout)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(PeriodicTasksTest, AQuietLoopSleepsAndWakesForWhatNeedsIt)
{
    const struct
    {
        const char* name;
        void (*wake)(CPeriodicTasks&);
        std::chrono::milliseconds within; // a block is seen by the sleeping watch
    } cases[] = {
        {"reader", [](CPeriodicTasks& t) { t.AddReader(); }, std::chrono::milliseconds(200)},
        {"wake", [](CPeriodicTasks& t) { t.Wake(); }, std::chrono::milliseconds(200)},
        {"block",
         [](CPeriodicTasks& t) {
             // A block may be noticed only at the next wake-up, hence a limit of one sleep period
             // plus 300 ms.
             t.BeginActivity();
             t.EndActivity();
         },
         std::chrono::milliseconds(CPeriodicTasks::kSleepPeriodMs + 300)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::atomic<int> idle{0};
        std::atomic<int> other{0};
        CPeriodicTasks tasks;
        tasks.Start();
        tasks.AddIdle(new CCount(idle));
        tasks.Add(CPeriodicTasks::kIdlePeriodMs, new CCount(other));
        const auto sleepWithin = std::chrono::milliseconds(CPeriodicTasks::kIdleTimeBeforeSleepMs + 1000);
        ASSERT_TRUE(WaitForSleep(tasks, true, sleepWithin));

        // Asleep, the loop wakes about once a period and still runs the other tasks then.
        const long long wakeUps = tasks.GetWakeUpCount();
        const int idleBefore = idle.load();
        const int otherBefore = other.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(CPeriodicTasks::kSleepPeriodMs + 100));
        // The pause is slightly longer than one period, so it can span two wake-ups.
        EXPECT_LE(tasks.GetWakeUpCount() - wakeUps, 2);
        EXPECT_EQ(idle.load(), idleBefore);
        EXPECT_GE(other.load(), otherBefore + 1);

        c.wake(tasks);
        ASSERT_TRUE(WaitForSleep(tasks, false, c.within));
        const int woken = idle.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(10 * CPeriodicTasks::kIdlePeriodMs));
        // Ten periods pass, but five runs are enough, which tolerates late ticks.
        EXPECT_GE(idle.load(), woken + 5);
        if (tasks.GetReaderCount() > 0)
        {
            // A reader keeps it awake past the quiet time; without it, it sleeps again.
            std::this_thread::sleep_for(std::chrono::milliseconds(CPeriodicTasks::kIdleTimeBeforeSleepMs + 200));
            EXPECT_FALSE(tasks.IsAsleep());
            // Balances the AddReader of the "reader" case; otherwise the final wait for sleep
            // would time out.
            tasks.RemoveReader();
        }
        EXPECT_TRUE(WaitForSleep(tasks, true, sleepWithin));
        tasks.Stop();
    }
}

} // namespace
} // namespace Velmor::Audio::Plugin::Detail
