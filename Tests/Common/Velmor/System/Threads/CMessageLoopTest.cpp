/*
 * Exercises the message loop with real threads: commands posted to it or invoked on it, timers it
 * runs, and stopping, clearing and restarting. CMessageLoop waits for Start, while
 * CMessageLoopThread runs as soon as it is constructed. Where order matters, a test holds the loop
 * inside a command between two signals, or calls Drain, which posts a marker and waits until it
 * has run. Commands leave their traces in a log, counters or flags that the test reads afterwards.
 */
#include "Velmor/System/Threads/CMessageLoop.h"
#include "Velmor/System/Threads/CMessageLoopThread.h"
#include "Velmor/System/Threads/CPostableCommand.h"

#include "Support/AllocationCounter.h"
#include "Support/SchedulingFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Velmor::System;
using namespace Velmor::Testing;

namespace
{
// The lambda copies text, so the caller's string may be gone when the command runs; the log is
// held by reference and must outlive the command.
CFunctionCommand* Appender(CLog& log, std::string text)
{
    return new CFunctionCommand([&log, text] { log.Add(text); });
}

// Returns once everything posted to the loop so far has run.
bool Drain(CMessageLoop& loop)
{
    // Posts run in posting order, so the marker's run shows that the earlier ones have ended.
    // Commands which those posted in turn may land behind the marker and need a second Drain.
    CSignal done;
    loop.Post(new CFunctionCommand([&] { done.Set(); }), true);
    return done.WaitFor();
}

/** Logs its runs; counts how often a loop dropped it. */
class CLoggingPostable : public CPostableCommand
{
public:
    CLoggingPostable(CLog& log, std::string text) : mLog(log), mText(std::move(text)) {}
    void Execute() override { mLog.Add(mText); }
    // Called in place of Execute when the loop lets go of a queued command without running it.
    void Dropped() noexcept override { ++dropped; }

    std::atomic<int> dropped{0};

private:
    CLog& mLog;
    std::string mText;
};

} // namespace

TEST(CMessageLoop, RunsCommandsPostedBeforeStartInPostingOrder)
{
    CMessageLoop loop;
    CLog log;
    for (const char* text : {"a", "b", "c"})
        EXPECT_TRUE(loop.Post(Appender(log, text), true));
    EXPECT_FALSE(loop.IsRunning());
    ASSERT_TRUE(loop.Start());
    EXPECT_TRUE(loop.IsRunning());
    ASSERT_TRUE(Drain(loop));
    EXPECT_EQ(log.Items(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(CMessageLoop, InvokeOnTheLoopThreadRunsAtOnceAheadOfTheQueue)
{
    CMessageLoopThread loop;
    CLog log;
    bool answer = false;
    loop.Post(new CFunctionCommand([&] {
                  loop.Post(Appender(log, "posted"), true);
                  EXPECT_TRUE(loop.IsCurrentThread());
                  // The loop is busy with this very command, so waiting for the queue here would
                  // never end. Invoke therefore runs its command in place, ahead of "posted",
                  // which has to wait until the outer command returns.
                  answer = loop.Invoke(Appender(log, "invoked"), true);
                  log.Add("after invoke");
              }),
              true);
    ASSERT_TRUE(Drain(loop));
    ASSERT_TRUE(Drain(loop)); // and what the command posted
    EXPECT_TRUE(answer);
    EXPECT_EQ(log.Items(), (std::vector<std::string>{"invoked", "after invoke", "posted"}));
    EXPECT_FALSE(loop.IsCurrentThread());
}

TEST(CMessageLoop, AnInvokeFromAnotherThreadOvertakesWaitingPosts)
{
    CMessageLoopThread loop;
    CLog log;
    CSignal busy, release;
    // This command holds the loop until release is set, so the posts and the invoke below gather
    // behind it and their order is decided by the queue alone.
    loop.Post(new CFunctionCommand([&] {
                  busy.Set();
                  release.WaitFor();
              }),
              true);
    ASSERT_TRUE(busy.WaitFor());
    for (const char* text : {"p1", "p2", "p3"})
        loop.Post(Appender(log, text), true);
    bool invoked = false;
    std::thread invoker([&] { invoked = loop.Invoke(Appender(log, "invoked"), true); });
    // Four means the three posts plus the invoke; the busy command has already left the queue.
    // Releasing the loop sooner could let the posts run before the invoke has arrived.
    ASSERT_TRUE(Eventually([&] { return loop.GetQueuedCommandCount() == 4; }));
    release.Set();
    invoker.join();
    EXPECT_TRUE(invoked);
    ASSERT_TRUE(Drain(loop));
    EXPECT_EQ(log.Items(), (std::vector<std::string>{"invoked", "p1", "p2", "p3"}));
}

TEST(CMessageLoop, InvokeWithDestroyAfterHasRunAndDestroyedTheCommandOnReturn)
{
    CMessageLoopThread loop;
    bool destroyed = false;
    std::atomic<int> runs{0};
    // Invoke returns only after the loop has run and destroyed the command, which is why destroyed
    // can be a plain bool read right afterwards.
    EXPECT_TRUE(loop.Invoke(new CFunctionCommand([&] { ++runs; }, &destroyed), true));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(destroyed);
}

TEST(CMessageLoop, InvokeOnALoopThatIsNotRunningReturnsFalseAtOnce)
{
    CMessageLoop neverStarted;
    bool destroyed = false;
    auto* command = new CFunctionCommand({}, &destroyed);
    EXPECT_FALSE(neverStarted.Invoke(command, true));
    EXPECT_EQ(command->runs, 0);
    EXPECT_FALSE(destroyed); // refused: still ours

    CMessageLoopThread stopped;
    stopped.Stop();
    // A loop that ran and was stopped refuses just like one never started, and again leaves the
    // command with the caller, who deletes it below.
    EXPECT_FALSE(stopped.Invoke(command, true));
    EXPECT_EQ(command->runs, 0);
    delete command;
}

TEST(CMessageLoop, StopAndClearWakeCallersBlockedInInvoke)
{
    for (const bool useStop : {false, true})
    {
        SCOPED_TRACE(useStop ? "Stop" : "Clear");
        CMessageLoopThread loop;
        CSignal busy, release;
        loop.Post(new CFunctionCommand([&] {
                      busy.Set();
                      release.WaitFor();
                  }),
                  true);
        ASSERT_TRUE(busy.WaitFor());

        // The command lives on the stack and is passed with false, so the loop must neither delete
        // it nor hold on to it once Invoke has returned.
        CFunctionCommand command;
        CSignal returned;
        // Starts as true so that the false expected at the end can only come from Invoke.
        bool answer = true;
        std::thread invoker([&] {
            answer = loop.Invoke(&command, false);
            returned.Set();
        });
        // The one queued command is the waiting invoke. Acting before it is queued would test
        // something else: Stop would lead to a plain refusal, and Clear would find nothing, so
        // that the command would run after release.
        ASSERT_TRUE(Eventually([&] { return loop.GetQueuedCommandCount() == 1; }));
        std::thread stopper([&] {
            if (useStop)
                loop.Stop(); // joins only after the busy command ends
            else
                loop.Clear();
        });
        // The caller learns before the loop is free again that its command will not run.
        EXPECT_TRUE(returned.WaitFor());
        release.Set();
        stopper.join();
        invoker.join();
        EXPECT_FALSE(answer);
        EXPECT_EQ(command.runs, 0);
        EXPECT_EQ(loop.GetQueuedCommandCount(), 0);
    }
}

TEST(CMessageLoop, StopFromACommandEndsTheLoopAfterThatCommandAndStartResumes)
{
    CMessageLoopThread loop;
    CLog log;
    CSignal stopReturned;
    loop.Post(new CFunctionCommand([&] {
                  // Called on the loop's own thread, Stop cannot join that thread, so it returns
                  // while this command is still running. The loop ends once the command does and
                  // leaves "later" in the queue.
                  loop.Stop();
                  stopReturned.Set();
                  log.Add("stopper");
              }),
              true);
    loop.Post(Appender(log, "later"), true);
    ASSERT_TRUE(stopReturned.WaitFor());
    // stopReturned is set before "stopper" is logged, so the test also waits for the loop to end
    // before it reads the log.
    ASSERT_TRUE(Eventually([&] { return !loop.IsRunning(); }));
    EXPECT_EQ(log.Items(), (std::vector<std::string>{"stopper"}));

    ASSERT_TRUE(loop.Start());
    ASSERT_TRUE(Drain(loop));
    EXPECT_EQ(log.Items(), (std::vector<std::string>{"stopper", "later"}));
}

TEST(CMessageLoop, StopKeepsQueuedCommandsAndTimersForTheNextStart)
{
    CMessageLoopThread loop;
    loop.Stop();
    EXPECT_FALSE(loop.IsRunning());
    CLog log;
    std::atomic<int> ticks{0};
    CFunctionCommand timer([&] { ++ticks; });
    loop.Post(Appender(log, "queued"), true);
    // The timer is registered while the loop stands still; its ticks begin with the next Start.
    loop.StartTimer(0, &timer);

    ASSERT_TRUE(loop.Start());
    ASSERT_TRUE(Drain(loop));
    EXPECT_EQ(log.Items(), (std::vector<std::string>{"queued"}));
    EXPECT_TRUE(Eventually([&] { return ticks.load() >= 3; }));
    // timer is declared after loop and so is destroyed before it; the loop has to let go of it
    // while it still exists.
    loop.StopTimer(&timer, false);
}

TEST(CMessageLoop, PostedCommandsAreDestroyedAfterRunningOrWhenCleared)
{
    // The flags stand outside the inner scope because the loop's destructor still causes a write
    // to droppedDestroyed.
    bool ranAndDestroyed = false;
    bool droppedDestroyed = false;
    std::atomic<int> droppedRuns{0};
    {
        CMessageLoopThread loop;
        loop.Post(new CFunctionCommand({}, &ranAndDestroyed), true);
        ASSERT_TRUE(Drain(loop));
        // Drain is enough here because the loop destroys a posted command before it runs the next
        // one.
        EXPECT_TRUE(ranAndDestroyed);
        loop.Stop();
        loop.Post(new CFunctionCommand([&] { ++droppedRuns; }, &droppedDestroyed), true);
    }
    EXPECT_TRUE(droppedDestroyed);
    EXPECT_EQ(droppedRuns, 0);
}

TEST(CMessageLoop, APostableCommandWaitsOnceInPostingOrder)
{
    CMessageLoop loop;
    CLog log;
    CLoggingPostable postable(log, "p");
    EXPECT_TRUE(loop.Post(Appender(log, "a"), true));
    EXPECT_TRUE(loop.Post(&postable, false));
    EXPECT_TRUE(loop.Post(Appender(log, "b"), true));
    EXPECT_TRUE(loop.Post(&postable, false)); // waits already
    // The count is 3, for a, p and b: the second post of p is answered with true but keeps the
    // place it already has between a and b.
    EXPECT_EQ(loop.GetQueuedCommandCount(), 3);
    ASSERT_TRUE(loop.Start());
    ASSERT_TRUE(Drain(loop));
    EXPECT_TRUE(loop.Post(&postable, false)); // out of the queue once run: queued again
    ASSERT_TRUE(Drain(loop));
    EXPECT_EQ(log.Items(), (std::vector<std::string>{"a", "p", "b", "p"}));
    EXPECT_EQ(postable.dropped, 0);
}

TEST(CMessageLoop, PostableCommandsStillQueuedAreToldWhenClearedOrDestroyed)
{
    CLog log;
    CLoggingPostable cleared(log, "cleared");
    CLoggingPostable destroyed(log, "destroyed");
    {
        CMessageLoop loop;
        loop.Post(&cleared, false);
        loop.Clear();
        EXPECT_EQ(cleared.dropped, 1);
        loop.Post(&cleared, false); // a dropped command may be posted again
        loop.Post(&destroyed, false);
        loop.Post(&destroyed, false);
    }
    // One drop came from Clear, the other from the loop's destructor after the command had been
    // posted again.
    EXPECT_EQ(cleared.dropped, 2);
    // Posted twice, the command waited only once and so is told only once.
    EXPECT_EQ(destroyed.dropped, 1);
    EXPECT_TRUE(log.Items().empty());
}

TEST(CMessageLoop, RunsTimersPeriodicallyBetweenQueuedCommands)
{
    CMessageLoopThread loop;
    std::atomic<int> fast{0}, slow{0};
    CFunctionCommand fastTimer([&] { ++fast; });
    CFunctionCommand slowTimer([&] { ++slow; });
    loop.StartTimer(5, &fastTimer);
    loop.StartTimer(20, &slowTimer);
    EXPECT_TRUE(loop.HasTimer(&fastTimer));
    // At 5 ms against 20 ms the fast timer falls due about four times for each slow run. The
    // comparison below asks only for at least as many, so that a busy machine does not fail it.
    ASSERT_TRUE(Eventually([&] { return slow.load() >= 3; }));
    // The slow timer stops first: until the second call only fast can still grow, which cannot
    // upset the comparison.
    loop.StopTimer(&slowTimer, false);
    loop.StopTimer(&fastTimer, false);
    EXPECT_FALSE(loop.HasTimer(&fastTimer));
    // A timer due more often never runs less often than a slower one.
    EXPECT_GE(fast.load(), slow.load());

    // Once stopped, timers never run again.
    const int fastAfterStop = fast.load();
    // Two more passes through the queue give a leftover timer run the chance to show itself.
    ASSERT_TRUE(Drain(loop));
    ASSERT_TRUE(Drain(loop));
    EXPECT_EQ(fast.load(), fastAfterStop);
}

// Every plug-in instance's loop runs its refresh timers many times a second: queueing a due
// timer allocates nothing on the loop's thread.
TEST(CMessageLoop, RunsDueTimersWithoutAllocatingOnItsThread)
{
    CMessageLoopThread loop;
    std::array<std::int64_t, 6> counts{};
    std::atomic<int> runs{0};
    CFunctionCommand timer([&] {
        const int run = runs.load();
        if (run >= static_cast<int>(counts.size()))
            return;
        counts[static_cast<std::size_t>(run)] = GetThreadAllocationCount();
        // Stored after the array entry is written: the test thread reads counts only once runs has
        // reached 6, and by then the entries are complete. Further runs return early and leave the
        // array alone.
        runs.store(run + 1);
    });
    loop.StartTimer(1, &timer);
    ASSERT_TRUE(Eventually([&] { return runs.load() >= static_cast<int>(counts.size()); }));
    loop.StopTimer(&timer, false);
    // The first run may follow the loop's own start; between the later ones nothing allocated.
    EXPECT_EQ(counts.back(), counts[1]);
}

TEST(CMessageLoop, APeriodBelowOneMillisecondRunsAtMostOncePerMillisecond)
{
    CMessageLoopThread loop;
    for (const int period : {0, -1})
    {
        SCOPED_TRACE(period);
        std::atomic<int> runs{0};
        CFunctionCommand timer([&] { ++runs; });
        // The clock is read before StartTimer and after StopTimer, so the measured span covers the
        // timer's whole life. A span of 30 ms allows 31 runs; the extra one makes up for a run at
        // the very start and for the fraction the cast cuts off.
        const auto start = std::chrono::steady_clock::now();
        loop.StartTimer(period, &timer);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        loop.StopTimer(&timer, false);
        const auto elapsedMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        // Run at every turn, the loop would spin thousands of times in that while.
        EXPECT_LE(runs.load(), elapsedMs + 1);
    }
}

TEST(CMessageLoop, RestartingATimerReplacesItsPeriodInsteadOfAddingASecondTimer)
{
    CMessageLoopThread loop;
    std::atomic<int> runs{0};
    CFunctionCommand timer([&] { ++runs; });
    loop.StartTimer(0, &timer); // due every millisecond
    ASSERT_TRUE(Eventually([&] { return runs.load() >= 2; }));
    // The new period is an hour, far beyond the length of this test, so a further run could only
    // come from the old period.
    loop.StartTimer(3600 * 1000, &timer);
    ASSERT_TRUE(Drain(loop)); // a run that was under way has ended
    const int runsAfterRestart = runs.load();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(Drain(loop));
    EXPECT_EQ(runs.load(), runsAfterRestart);
    loop.StopTimer(&timer, false);
}

TEST(CMessageLoop, StopTimerWaitsForTheRunningCommand)
{
    CMessageLoopThread loop;
    CSignal entered;
    std::atomic<bool> finished{false};
    std::atomic<int> runs{0};
    // Built in two steps because the lambda refers to timer itself and needs the object to exist
    // first.
    CFunctionCommand timer;
    timer = CFunctionCommand([&] {
        // A second run would only be counted; the final check of runs then shows that there was
        // none.
        if (++runs > 1)
            return;
        entered.Set();
        // Still running when StopTimer has taken the timer out of the table.
        EXPECT_TRUE(Eventually([&] { return !loop.HasTimer(&timer); }));
        finished = true;
    });
    loop.StartTimer(0, &timer);
    ASSERT_TRUE(entered.WaitFor());
    // StopTimer takes the timer out of the table first and then waits for the run in progress. The
    // other order would stall: the command ends only when it sees the timer gone, or when
    // Eventually gives up.
    loop.StopTimer(&timer, false);
    EXPECT_TRUE(finished.load());
    ASSERT_TRUE(Drain(loop));
    EXPECT_EQ(runs.load(), 1);
}

TEST(CMessageLoop, TimerCommandsMayStopTheirOwnAndOtherTimers)
{
    CMessageLoopThread loop;
    std::atomic<int> otherRuns{0};
    CFunctionCommand other([&] { ++otherRuns; });
    CSignal done;
    bool* selfDestroyed = new bool(false);
    auto* self = new CFunctionCommand();
    *self = CFunctionCommand(
        [&, self] {
            CSignal* finished = &done; // the captures die with the command
            loop.StopTimer(&other, false);
            loop.StartTimer(1000 * 3600, &other);
            loop.StopTimer(&other, false);
            // StopTimer must not wait for the running command here, as it does for other threads:
            // that command is the caller, and the wait would never end.
            loop.StopTimer(self, true); // destroys this very command
            finished->Set();
        },
        selfDestroyed);
    loop.StartTimer(0, self);
    loop.StartTimer(3600 * 1000, &other);
    ASSERT_TRUE(done.WaitFor());
    // done is set from inside the timer's command; Drain returns only when the loop has moved on
    // from it.
    ASSERT_TRUE(Drain(loop));
    EXPECT_TRUE(*selfDestroyed);
    EXPECT_FALSE(loop.HasTimer(&other));
    EXPECT_EQ(otherRuns.load(), 0);
    delete selfDestroyed;
}

TEST(CMessageLoop, StopTimerWithDestroyDestroysACommandWithoutTimer)
{
    CMessageLoop loop;
    bool destroyed = false;
    // The destroy flag counts even when no timer is found, so a caller can hand over a command
    // without asking HasTimer first.
    loop.StopTimer(new CFunctionCommand({}, &destroyed), true);
    EXPECT_TRUE(destroyed);
}

TEST(CMessageLoop, KeepsEachThreadsOrderUnderConcurrentPostsAndInvokes)
{
    CMessageLoopThread loop;
    constexpr int kThreads = 4;
    constexpr int kPerThread = 200;
    std::vector<std::vector<int>> seen(kThreads); // touched only on the loop thread
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
            {
                // t and i are captured by value because the command may run after the loop
                // variables have moved on.
                auto* command = new CFunctionCommand([&seen, t, i] { seen[t].push_back(i); });
                // Values of i that end in 9 are invoked and the others posted, which makes 20
                // invokes and 180 posts for each thread.
                if (i % 10 == 9)
                    EXPECT_TRUE(loop.Invoke(command, true)); // also waits for this thread's earlier posts
                else
                    EXPECT_TRUE(loop.Post(command, true));
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // After the joins nobody else posts, so this marker stands behind the remaining commands and
    // seen can be read without a lock.
    ASSERT_TRUE(Drain(loop));
    for (int t = 0; t < kThreads; ++t)
    {
        SCOPED_TRACE(t);
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPerThread));
        // Invokes overtake posts, so only the posted commands keep their order.
        std::vector<int> posted;
        for (int value : seen[t])
            if (value % 10 != 9)
                posted.push_back(value);
        EXPECT_TRUE(std::is_sorted(posted.begin(), posted.end()));
    }
}

TEST(CMessageLoop, OwnTimerSerializerTicksOnTheLoop)
{
    CMessageLoopThread loop;
    std::atomic<int> runs{0};
    CSignal ticked;
    CFunctionCommand command([&] {
        // The second run is awaited, not the first, to show that the timer repeats.
        if (++runs == 2)
            ticked.Set();
    });
    CTimerSerializer& serializer = loop.GetTimerSerializer();
    // The serializer's timers are started and stopped on the loop thread, so neither step can
    // overlap a tick, and each has taken effect when Invoke returns.
    loop.Invoke(new CFunctionCommand([&] { serializer.StartTimer(10, &command); }), true);
    ASSERT_TRUE(ticked.WaitFor());
    loop.Invoke(new CFunctionCommand([&] { serializer.StopTimer(&command, false); }), true);
    // With its last timer gone, the serializer has also given up the timer it held on the loop.
    EXPECT_FALSE(loop.HasTimer(&serializer));
}

namespace
{
// Kept where the leak check sees them: the loop of an instance nobody released.
CMessageLoop* gKeptLoop = nullptr;
CFunctionCommand* gKeptTick = nullptr;
} // namespace

// A loop nobody stopped (an instance a host never released) stops when the process ends, before
// the statics made before it started are destroyed: its timer never runs on what they were.
TEST(CMessageLoop, ALoopLeftRunningStopsBeforeTheStaticsGoAtExit)
{
    // Process exit is tried out in a forked child, whose exit code reports the result: 0 when all
    // went well, 3 when the loop did not start, 5 when the timer ran too late.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        struct SRead
        {
            std::atomic<bool> alive{true};
            ~SRead()
            {
                alive = false;
                // Long enough for a timer of 1 ms to come round many times.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        };
        // Made before the loop starts on purpose. Static destructors and exit handlers run in
        // reverse order of registration, so whatever is registered after this line runs ahead of
        // ~SRead.
        static SRead read;
        gKeptLoop = new CMessageLoop;
        gKeptTick = new CFunctionCommand([] {
            // _Exit ends the process at once, without further destructors, so code 5 reaches the
            // parent even though exit is already under way.
            if (!read.alive.load())
                std::_Exit(5);
        });
        gKeptLoop->StartTimer(1, gKeptTick);
        if (!gKeptLoop->Start())
            std::_Exit(3);
        // Gives the 1 ms timer time to get going, so that exit meets a loop in active use.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code has a meaning only for a child that exited by itself, so this is checked
    // before it is read.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "5: the loop's timer ran after the static it reads was destroyed";
}
