/*
 * Tests the thread wrapper: start, join, restart, priorities and cancelling. A thread function
 * gets a single void pointer, through which a test hands in a record on its own stack for the
 * thread to fill. WaitForEnd(-1) joins, so the plain fields of a record are read after it, and the
 * record outlives the thread.
 */
#include "Velmor/System/Threads/CThread.h"

#include "Velmor/System/Sync/CEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

using Velmor::System::CEvent;
using Velmor::System::CThread;
using Velmor::System::ThreadHandle;

namespace
{

struct SRun
{
    CThread* thread = nullptr;
    int runs = 0;
    bool wasCurrentThread = false;
    bool handleMatched = false;
    int priority = -1;
    int policy = -1;
};

void RecordRun(void* argument)
{
    auto* run = static_cast<SRun*>(argument);
    ++run->runs;
    // With immediate start the thread may run before the test could set this pointer, so such a
    // run is only counted.
    if (run->thread == nullptr)
        return;
    // This and the handle comparison hold only if Start has stored the handle before the function
    // body gets going.
    run->wasCurrentThread = run->thread->IsCurrentThread();
    run->handleMatched =
        Velmor::System::AreThreadHandlesEqual(run->thread->GetHandle(), Velmor::System::GetCurrentThreadHandle());
    sched_param parameters{};
    pthread_getschedparam(pthread_self(), &run->policy, &parameters);
    run->priority = parameters.sched_priority;
}

struct SBlocked
{
    CEvent release;
    // Atomic because the test reads it while the thread may still be running.
    std::atomic<bool> finished{false};
};

void WaitForRelease(void* argument)
{
    auto* blocked = static_cast<SBlocked*>(argument);
    blocked->release.Wait(-1);
    blocked->finished = true;
}

void PauseUntilCancelled(void*)
{
    // pause is a POSIX cancellation point, so a cancel request can end this loop, which has no
    // other way out.
    for (;;)
        pause();
}

} // namespace

TEST(CThread, RunsTheFunctionOnItsOwnThreadWithTheHandleInPlace)
{
    SRun run;
    // Created without starting, because run.thread must point at the object before RecordRun reads
    // it.
    CThread thread(&RecordRun, &run, false);
    run.thread = &thread;
    EXPECT_FALSE(thread.IsCurrentThread());
    ASSERT_EQ(thread.Start(-1.0f), 0);
    EXPECT_EQ(thread.WaitForEnd(-1), 0);
    EXPECT_EQ(run.runs, 1);
    EXPECT_TRUE(run.wasCurrentThread);
    EXPECT_TRUE(run.handleMatched);
    EXPECT_FALSE(thread.IsCurrentThread());
}

TEST(CThread, StartsNowWhenAskedAndAgainAfterItWasJoined)
{
    SRun run;
    CThread thread(&RecordRun, &run, false);
    run.thread = &thread;
    ASSERT_EQ(thread.Start(-1.0f), 0);
    EXPECT_EQ(thread.WaitForEnd(-1), 0);
    // The join above has finished the first run, which leaves the same object free to start a
    // second thread.
    ASSERT_EQ(thread.Start(-1.0f), 0);
    EXPECT_EQ(thread.WaitForEnd(-1), 0);
    EXPECT_EQ(run.runs, 2);

    SRun immediate;
    CThread startedNow(&RecordRun, &immediate, true);
    EXPECT_EQ(startedNow.WaitForEnd(-1), 0);
    EXPECT_EQ(immediate.runs, 1);
}

TEST(CThread, OnlyAnUnlimitedWaitJoins)
{
    SBlocked blocked;
    CThread thread(&WaitForRelease, &blocked, true);
    EXPECT_EQ(thread.WaitForEnd(1000), 0); // would hang here if it joined
    EXPECT_EQ(thread.WaitForEnd(0), 0);
    // The thread is still blocked, so the 0 returned by the two limited waits does not mean that
    // it has ended.
    EXPECT_FALSE(blocked.finished);
    blocked.release.Set();
    EXPECT_EQ(thread.WaitForEnd(-1), 0);
    EXPECT_TRUE(blocked.finished);
    EXPECT_EQ(thread.WaitForEnd(-1), 0); // nothing left to join
}

TEST(CThread, WaitingForAThreadNeverStartedReturnsAtOnce)
{
    SRun run;
    CThread thread(&RecordRun, &run, false);
    EXPECT_EQ(thread.WaitForEnd(-1), 0);
    EXPECT_EQ(run.runs, 0);
}

TEST(CThread, AnyPriorityStartsTheThreadEvenWhenTheSchedulerRefusesIt)
{
    for (float priority : {-1.0f, 0.0f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(priority);
        SRun run;
        CThread thread(&RecordRun, &run, false);
        run.thread = &thread;
        ASSERT_EQ(thread.Start(priority), 0);
        EXPECT_EQ(thread.WaitForEnd(-1), 0);
        EXPECT_EQ(run.runs, 1);
        // The limits are asked for the policy the thread really got, so they hold whether or not
        // the wish was granted.
        EXPECT_GE(run.priority, sched_get_priority_min(run.policy));
        EXPECT_LE(run.priority, sched_get_priority_max(run.policy));
    }
}

TEST(CThread, TerminateCancelsABlockedThread)
{
    int unused = 0;
    CThread thread(&PauseUntilCancelled, &unused, true);
    thread.Terminate();
    // The function never returns by itself, so this join comes back only because Terminate has
    // ended the thread.
    EXPECT_EQ(thread.WaitForEnd(-1), 0);
}
