/*
 * Tests a timer that passes ticks from a provider's thread on to a target thread. For a started
 * command it registers an adapter with the provider; a tick of the adapter posts a hand-over to
 * the target, and the command runs when the target takes it. While a hand-over is undelivered,
 * further ticks are held back up to a limit, so a blocked target is not flooded. A hand-over that
 * arrives after the stop or the timer's end runs nothing.
 */
#include "Velmor/System/Timers/CTimerWithThreadSynchronization.h"

#include "Support/SchedulingFakes.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Velmor::System;
using namespace Velmor::Testing;

TEST(CTimerWithThreadSynchronization, HandsOverAtMostOncePerSeventeenTicksWhileTheTargetIsBlocked)
{
    CManualTimerProvider provider;
    CQueuedInvoker target;
    CTimerWithThreadSynchronization timer(&provider, &target);
    CFunctionCommand command;
    timer.StartTimer(25, &command);
    Velmor::Core::ICommand* adapter = provider.Only();
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(provider.PeriodOf(adapter), 25);

    std::vector<int> postedAt;
    for (int tick = 1; tick <= 40; ++tick)
    {
        const int before = target.posts;
        provider.Tick(adapter);
        if (target.posts != before)
            postedAt.push_back(tick);
    }
    // The hand-over of tick 1 is not taken during the loop, so the next 16 ticks post nothing and
    // the 17th posts again: 1 + 17 = 18, 18 + 17 = 35, and 52 lies beyond the 40 ticks.
    EXPECT_EQ(postedAt, (std::vector<int>{1, 18, 35}));
    EXPECT_EQ(command.runs, 0); // nothing runs on the provider's thread

    target.RunAll();
    EXPECT_EQ(command.runs, 3);
    timer.StopTimer(&command, false);
}

TEST(CTimerWithThreadSynchronization, ADeliveredTickMakesTheTimerReadyForTheNextOne)
{
    CManualTimerProvider provider;
    CQueuedInvoker target;
    CTimerWithThreadSynchronization timer(&provider, &target);
    CFunctionCommand command;
    timer.StartTimer(10, &command);
    Velmor::Core::ICommand* adapter = provider.Only();
    for (int tick = 0; tick < 5; ++tick)
    {
        provider.Tick(adapter);
        target.RunAll();
    }
    // Each hand-over was taken before the next tick, so none was held back.
    EXPECT_EQ(command.runs, 5);
    EXPECT_EQ(target.posts, 5);

    // A refused hand-over is not in flight: the next tick tries again.
    target.refusePosts = true;
    provider.Tick(adapter);
    target.refusePosts = false;
    provider.Tick(adapter);
    target.RunAll();
    EXPECT_EQ(command.runs, 6);
    timer.StopTimer(&command, false);
}

TEST(CTimerWithThreadSynchronization, AHandOverArrivingAfterStopRunsNothing)
{
    CManualTimerProvider provider;
    CQueuedInvoker target;
    CFunctionCommand command;
    {
        CTimerWithThreadSynchronization timer(&provider, &target);
        timer.StartTimer(10, &command);
        provider.Tick(provider.Only());
        timer.StopTimer(&command, false);
        EXPECT_TRUE(provider.timers.empty()); // the provider released the adapter
        target.RunAll();
        EXPECT_EQ(command.runs, 0);

        timer.StartTimer(10, &command);
        // Neither drained nor stopped this time: the timer is destroyed with the hand-over still
        // in the queue.
        provider.Tick(provider.Only());
    }
    // The timer is gone and unregistered; its last hand-over still waits on the target.
    EXPECT_TRUE(provider.timers.empty());
    target.RunAll();
    EXPECT_EQ(command.runs, 0);
}

TEST(CTimerWithThreadSynchronization, RestartingPassesTheNewPeriodOnAndStopCanDestroy)
{
    CManualTimerProvider provider;
    CQueuedInvoker target;
    CTimerWithThreadSynchronization timer(&provider, &target);
    bool destroyed = false;
    auto* command = new CFunctionCommand({}, &destroyed);
    timer.StartTimer(10, command);
    Velmor::Core::ICommand* adapter = provider.Only();
    timer.StartTimer(70, command);
    // The same command keeps its adapter and just the period changes.
    EXPECT_EQ(provider.Only(), adapter);
    EXPECT_EQ(provider.PeriodOf(adapter), 70);

    timer.StopTimer(command, true);
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(provider.timers.empty());

    bool otherDestroyed = false;
    // A command that was not started is destroyed all the same.
    timer.StopTimer(new CFunctionCommand({}, &otherDestroyed), true);
    EXPECT_TRUE(otherDestroyed);
    // A null command registers nothing.
    timer.StartTimer(10, nullptr);
    EXPECT_TRUE(provider.timers.empty());
}
