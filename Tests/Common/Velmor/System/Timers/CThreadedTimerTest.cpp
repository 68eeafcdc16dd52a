/*
 * Tests a timer whose own loop thread keeps time but whose commands run on another thread. When a
 * command is due, the loop posts a hand-over to the target's queue, and the command runs when the
 * target drains it. Disabling ends the loop, and hand-overs still queued at a stop or a teardown
 * run nothing.
 */
#include "Velmor/System/Timers/CThreadedTimer.h"

#include "Support/SchedulingFakes.h"

#include <gtest/gtest.h>

using namespace Velmor::System;
using namespace Velmor::Testing;

// The test thread plays the target thread: it runs the hand-overs the loop posts to the queue.

TEST(CThreadedTimer, RunsTimerCommandsOnTheInvokersThread)
{
    CQueuedInvoker target;
    CThreadedTimer timer(&target, true);
    CFunctionCommand command;
    timer.StartTimer(5, &command);
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(target.WaitForPost());
        target.RunAll();
    }
    EXPECT_EQ(command.runs, 3); // counted only on this thread
    // Stopping comes before disabling, and the queue is drained afterwards, so a hand-over posted
    // in between would show up as a fourth run.
    timer.StopTimer(&command, false);
    timer.SetEnabled(false);
    target.RunAll();
    EXPECT_EQ(command.runs, 3); // a hand-over after StopTimer runs nothing
}

TEST(CThreadedTimer, ACommandStartedWhileDisabledFirstRunsAfterEnabling)
{
    CQueuedInvoker target;
    CThreadedTimer timer(&target, false);
    EXPECT_FALSE(timer.IsEnabled());
    CFunctionCommand command;
    timer.StartTimer(5, &command);
    EXPECT_EQ(target.Pending(), 0u);

    timer.SetEnabled(true);
    ASSERT_TRUE(target.WaitForPost());
    target.RunAll();
    EXPECT_EQ(command.runs, 1);
    timer.StopTimer(&command, false);
    timer.SetEnabled(false);
}

TEST(CThreadedTimer, DisablingStopsTheTicksAndEnablingResumesThem)
{
    CQueuedInvoker target;
    CThreadedTimer timer(&target, true);
    int notifications = 0;
    CFunctionCommand onEnabledChanged([&] { ++notifications; });
    timer.GetEnabledChangedEventProvider()->AddListener(&onEnabledChanged);
    CFunctionCommand command;
    timer.StartTimer(5, &command);
    ASSERT_TRUE(target.WaitForPost());

    timer.SetEnabled(true);
    EXPECT_EQ(notifications, 0);

    timer.SetEnabled(false); // the loop thread has ended when this returns
    const int postsWhileDisabled = target.posts.load();
    target.RunAll();
    EXPECT_EQ(target.posts.load(), postsWhileDisabled);

    const int runsBefore = command.runs;
    timer.SetEnabled(true);
    ASSERT_TRUE(target.WaitForPost());
    target.RunAll();
    EXPECT_GT(command.runs, runsBefore);
    // One for disabling, one for enabling; setting the value it already had sent none.
    EXPECT_EQ(notifications, 2);

    // Purged before the last SetEnabled, which would otherwise notify again, and before the
    // listener, declared after the timer, is destroyed.
    timer.GetEnabledChangedEventProvider()->PurgeListener(&onEnabledChanged);
    timer.StopTimer(&command, false);
    timer.SetEnabled(false);
}

TEST(CThreadedTimer, HandOversLeftOnTheTargetAfterTeardownRunNothing)
{
    // Queue and command are declared outside the block because they must outlive the timer: the
    // queue is drained after it is gone.
    CQueuedInvoker target;
    CFunctionCommand command;
    {
        CThreadedTimer timer(&target, true);
        timer.StartTimer(5, &command);
        ASSERT_TRUE(target.WaitForPost());
    }
    target.RunAll();
    EXPECT_EQ(command.runs, 0);
}
