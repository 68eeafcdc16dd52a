#include "Velmor/Audio/Plugin/Detail/CPeriodicTasks.h"
#include "Velmor/Core/ICommand.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace Velmor::Audio::Plugin::Detail
{
namespace
{

constexpr int kTicksBeforeRefresh = CPeriodicTasks::kIdleTimeBeforeRefreshMs / CPeriodicTasks::kIdlePeriodMs;

/** The number of idle ticks until the first refresh, at most limit. */
int TicksUntilIdle(CPeriodicTasks& tasks, int limit)
{
    for (int tick = 1; tick <= limit; ++tick)
        if (tasks.BeginIdle())
        {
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
    EXPECT_EQ(TicksUntilIdle(tasks, 10), -1);
    tasks.BeginActivity();
    tasks.EndActivity();
    EXPECT_EQ(TicksUntilIdle(tasks, 100), kTicksBeforeRefresh + 1);
}

TEST(PeriodicTasksTest, NoRefreshWhileTheHostIsInsideACall)
{
    CPeriodicTasks tasks;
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
    host.join();
    EXPECT_EQ(TicksUntilIdle(tasks, 100), kTicksBeforeRefresh + 1);
}

class CCount final : public Core::ICommand
{
public:
    explicit CCount(std::atomic<int>& count) : mCount(count) {}
    void Execute() override { mCount.fetch_add(1); }

private:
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
    const int stopped = count.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(count.load(), stopped);
    tasks.Stop();
}

} // namespace
} // namespace Velmor::Audio::Plugin::Detail
