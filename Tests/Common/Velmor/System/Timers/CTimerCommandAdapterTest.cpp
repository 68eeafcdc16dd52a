/*
 * Tests an adapter that limits how often a command runs by tying it to a timer. Execute just marks
 * the command as due, and the next tick of the adapter's timer command runs it and clears the
 * mark. The adapter registers with the provider on construction, restarts the timer when the
 * refresh time is set, and unregisters on destruction.
 */
#include "Velmor/System/Timers/CTimerCommandAdapter.h"

#include "Support/SchedulingFakes.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Velmor::System;
using namespace Velmor::Testing;

TEST(CTimerCommandAdapter, RunsTheCommandAtMostOncePerTick)
{
    CManualTimerProvider provider;
    CFunctionCommand command;
    CTimerCommandAdapter adapter(&provider, &command, false);
    Velmor::Core::ICommand* timerCommand = provider.Only();
    ASSERT_NE(timerCommand, nullptr);
    // 50 ms is the period used until SetRefreshTime is called.
    EXPECT_EQ(provider.PeriodOf(timerCommand), 50);
    EXPECT_EQ(adapter.GetRefreshTime(), 50);

    provider.Tick(timerCommand);
    EXPECT_EQ(command.runs, 0);
    for (int i = 0; i < 5; ++i)
        adapter.Execute();
    EXPECT_EQ(command.runs, 0);
    // The five calls left one mark: the first tick runs the command and takes it, the second finds
    // nothing.
    provider.Tick(timerCommand);
    provider.Tick(timerCommand);
    EXPECT_EQ(command.runs, 1);
}

TEST(CTimerCommandAdapter, SetRefreshTimeReplacesTheTimerEvenForTheSamePeriod)
{
    CManualTimerProvider provider;
    CFunctionCommand command;
    CTimerCommandAdapter adapter(&provider, &command, false);
    // Periods below 1 ms count as 1 ms: they would keep the timer's thread busy.
    const struct
    {
        int asked;
        int used;
    } periods[] = {{20, 20}, {20, 20}, {0, 1}, {-3, 1}};
    for (const auto& period : periods)
    {
        SCOPED_TRACE(period.asked);
        const int stopsBefore = provider.stops;
        adapter.SetRefreshTime(period.asked);
        // A stop is counted even for 20 after 20, so an unchanged period is no shortcut.
        EXPECT_EQ(provider.stops, stopsBefore + 1);
        ASSERT_NE(provider.Only(), nullptr);
        EXPECT_EQ(provider.PeriodOf(provider.Only()), period.used);
        EXPECT_EQ(adapter.GetRefreshTime(), period.used);
    }
    adapter.Execute();
    provider.Tick(provider.Only());
    EXPECT_EQ(command.runs, 1);
}

TEST(CTimerCommandAdapter, TeardownUnregistersAndReleasesAnOwnedCommand)
{
    CManualTimerProvider provider;
    bool destroyed = false;
    {
        CTimerCommandAdapter adapter(&provider, new CFunctionCommand({}, &destroyed), true);
        EXPECT_EQ(provider.timers.size(), 1u);
    }
    EXPECT_TRUE(provider.timers.empty());
    EXPECT_TRUE(destroyed);
}

TEST(CTimerCommandAdapter, MarksFromAnotherThreadAreSeenByTheNextTick)
{
    CManualTimerProvider provider;
    CFunctionCommand command;
    CTimerCommandAdapter adapter(&provider, &command, false);
    std::thread marker([&] { adapter.Execute(); });
    // Joined before the tick, so the mark is certain to come first.
    marker.join();
    provider.Tick(provider.Only());
    EXPECT_EQ(command.runs, 1);
}
