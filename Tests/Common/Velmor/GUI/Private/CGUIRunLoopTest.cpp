/*
 * Checks the GUI run loop with the two classes that feed it: an invoker that posts commands or
 * runs them and waits, and a timer provider. Posted work waits until a test pumps the loop or has
 * the invoker run what is pending, and other threads may post while the constructing thread pumps.
 * Invoker and provider are bound to a loop with SetRunLoop, and the tests also cover the time
 * before a binding and after it ends. The fixture's loop reads a clock that is moved by hand, so
 * its timers come due without sleeping.
 */
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/GUI/Private/CGUIThreadInvoker.h"
#include "Velmor/GUI/Private/CGUITimerProvider.h"
#include "Velmor/GUI/Private/IGUIClock.h"

#include "Support/SchedulingFakes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Velmor::GUI::Private
{
namespace
{

using Testing::CFunctionCommand;

// Time stands still until a test adds to now, so a test can stop one millisecond before a timer is
// due.
class CTestClock : public IGUIClock
{
public:
    std::int64_t GetNowMs() override { return now; }
    std::int64_t now = 1000;
};

// The clock is declared before the loop that keeps its address, so it is constructed earlier and
// destroyed later.
class GUIRunLoopTest : public ::testing::Test
{
protected:
    CTestClock clock;
    CGUIRunLoop loop{&clock};
};

TEST_F(GUIRunLoopTest, ConstructingThreadHasItAsCurrentLoop)
{
    EXPECT_EQ(CGUIRunLoop::GetCurrent(), &loop);
    EXPECT_TRUE(loop.IsLoopThread());
    // Starts out non-null, so the null checked below must come from the other thread, where no
    // loop was constructed.
    CGUIRunLoop* other = &loop;
    std::thread([&other] { other = CGUIRunLoop::GetCurrent(); }).join();
    EXPECT_EQ(other, nullptr);
}

// Callers destroy what was refused (the invokers' common rule): destroying it here too freed it twice.
TEST_F(GUIRunLoopTest, PostBeforeBindingFailsAndLeavesTheCommandToTheCaller)
{
    CGUIThreadInvoker invoker;
    bool destroyed = false;
    auto* command = new CFunctionCommand({}, &destroyed);
    EXPECT_FALSE(invoker.Post(command, true));
    EXPECT_FALSE(destroyed);
    delete command;
    CFunctionCommand kept;
    // There is no loop to wait for, so Invoke has to answer false at once; waiting here would hang
    // the test.
    EXPECT_FALSE(invoker.Invoke(&kept, false));
    EXPECT_EQ(kept.runs, 0);
}

// The commands are stored as e, d, c, b, a and posted from the back, which gives a to e; the extra
// post of the last element adds a second a, hence "abcdea". A queue sorted by address or one that
// merged equal commands would give another string.
TEST_F(GUIRunLoopTest, PostsRunInPostingOrderAndTwiceForTwoPosts)
{
    CGUIThreadInvoker invoker;
    invoker.SetRunLoop(&loop);
    std::string order;
    // Allocated in reverse so that their addresses fall opposite to the posting order.
    std::vector<std::unique_ptr<CFunctionCommand>> commands;
    for (char name : std::string("edcba"))
        commands.push_back(std::make_unique<CFunctionCommand>([&order, name] { order += name; }));
    for (auto it = commands.rbegin(); it != commands.rend(); ++it)
        ASSERT_TRUE(invoker.Post(it->get(), false));
    ASSERT_TRUE(invoker.Post(commands.back().get(), false));
    // Post defers even on the loop's own thread, unlike Invoke, so nothing has run yet.
    EXPECT_EQ(order, "");
    loop.RunPending();
    EXPECT_EQ(order, "abcdea");
    EXPECT_EQ(commands.back()->runs, 2);
}

TEST_F(GUIRunLoopTest, RunPendingNowRunsOnceInPostingOrderThenRefusesPosts)
{
    CGUIThreadInvoker invoker;
    invoker.SetRunLoop(&loop);
    std::string order;
    std::vector<std::unique_ptr<CFunctionCommand>> commands;
    for (char name : std::string("zyx"))
        commands.push_back(std::make_unique<CFunctionCommand>([&order, name] { order += name; }));
    for (auto it = commands.rbegin(); it != commands.rend(); ++it)
        invoker.Post(it->get(), false);
    bool destroyed = false;
    // Posted with true, the command belongs to the invoker once it is accepted; destroyed then
    // shows that it was deleted after its run.
    invoker.Post(new CFunctionCommand([&order] { order += '!'; }, &destroyed), true);
    invoker.RunPendingNow();
    EXPECT_EQ(order, "xyz!");
    EXPECT_TRUE(destroyed);
    loop.RunPending(); // the loop's callbacks find nothing left
    EXPECT_EQ(order, "xyz!");
    // A loop is still bound, so the refusal comes from RunPendingNow having closed the invoker to
    // further posts.
    EXPECT_FALSE(invoker.Post(commands[0].get(), false));
}

TEST_F(GUIRunLoopTest, InvokeAnswersWhetherTheCommandRan)
{
    CGUIThreadInvoker invoker;
    invoker.SetRunLoop(&loop);
    CFunctionCommand discarded;
    // -1 stands for no answer yet, 0 for a command that did not run and 1 for one that ran.
    std::atomic<int> answer{-1};
    std::thread caller([&] { answer = invoker.Invoke(&discarded, false) ? 1 : 0; });
    // Discarding before the other thread has queued its command would find nothing, and with
    // nobody pumping the loop that thread would then wait forever.
    while (invoker.GetPendingCount() == 0)
        std::this_thread::yield();
    invoker.DiscardPending();
    caller.join();
    EXPECT_EQ(answer.load(), 0);
    EXPECT_EQ(discarded.runs, 0);

    CFunctionCommand ran;
    answer = -1;
    std::thread second([&] { answer = invoker.Invoke(&ran, false) ? 1 : 0; });
    // Invoke on the other thread returns only after this thread has run the command, so the loop
    // is pumped until the answer arrives; joining first would block both threads.
    while (answer.load() == -1)
        loop.RunOnce(10);
    second.join();
    EXPECT_EQ(answer.load(), 1);
    EXPECT_EQ(ran.runs, 1);
}

// On the loop thread, waiting for the queue would mean waiting for itself, so Invoke runs the
// command directly. That puts i ahead of the p posted earlier.
TEST_F(GUIRunLoopTest, InvokeOnTheLoopThreadRunsAtOnceAheadOfPosts)
{
    CGUIThreadInvoker invoker;
    invoker.SetRunLoop(&loop);
    std::string order;
    CFunctionCommand posted([&order] { order += 'p'; });
    CFunctionCommand invoked([&order] { order += 'i'; });
    invoker.Post(&posted, false);
    EXPECT_TRUE(invoker.Invoke(&invoked, false));
    loop.RunPending();
    EXPECT_EQ(order, "ip");
}

TEST_F(GUIRunLoopTest, LoopGoingAwayReleasesWaitingInvoke)
{
    CGUIThreadInvoker invoker;
    std::atomic<int> answer{-1};
    CFunctionCommand command;
    {
        CTestClock otherClock;
        auto inner = std::make_unique<CGUIRunLoop>(&otherClock);
        invoker.SetRunLoop(inner.get());
        std::thread caller([&] { answer = invoker.Invoke(&command, false) ? 1 : 0; });
        // Once the loop holds a posted entry, the other thread is inside Invoke, which is the
        // state this test needs before the loop is taken away.
        while (inner->GetPostedCount() == 0)
            std::this_thread::yield();
        // Unbinding comes before the loop is destroyed, so the invoker is not left with a pointer
        // to a dead loop. The waiting Invoke must then come back with false, or the join below
        // would hang.
        invoker.SetRunLoop(nullptr);
        inner.reset();
        caller.join();
    }
    EXPECT_EQ(answer.load(), 0);
    EXPECT_EQ(command.runs, 0);
}

TEST_F(GUIRunLoopTest, PostsFromFourThreadsAllRunOnTheLoopThread)
{
    CGUIThreadInvoker invoker;
    invoker.SetRunLoop(&loop);
    constexpr int kThreads = 4;
    constexpr int kPosts = 200;
    std::atomic<int> ran{0};
    std::atomic<int> offThread{0};
    // The fixture constructed the loop on this thread, so this is the thread every command has to
    // run on.
    const auto loopThread = std::this_thread::get_id();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kPosts; ++i)
                invoker.Post(new CFunctionCommand([&] {
                    if (std::this_thread::get_id() != loopThread)
                        ++offThread;
                    ++ran;
                }),
                             true);
        });
    // Pumping starts while the threads are still posting, so posts and runs overlap. The loop ends
    // at 4 * 200 = 800 runs, and a lost post would keep it from ending.
    while (ran.load() < kThreads * kPosts)
        loop.RunOnce(10);
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(ran.load(), kThreads * kPosts);
    EXPECT_EQ(offThread.load(), 0);
}

TEST_F(GUIRunLoopTest, TimersFollowTheClockAndARestartKeepsOne)
{
    CGUITimerProvider timers;
    timers.SetRunLoop(&loop);
    CFunctionCommand tick;
    timers.StartTimer(100, &tick);
    // Starting a timer again with the same command replaces the first one: the count stays 1 and
    // the period becomes 50, not 100.
    timers.StartTimer(50, &tick);
    EXPECT_EQ(timers.GetTimerCount(), 1);
    EXPECT_EQ(loop.GetMsUntilNextTimer(), 50);
    // The timer was started at 1000 and is due at 1050; at 1049 it must not run yet.
    clock.now += 49;
    loop.RunPending();
    EXPECT_EQ(tick.runs, 0);
    clock.now += 1;
    loop.RunPending();
    EXPECT_EQ(tick.runs, 1);
    // A missed period is skipped: one run, the next one period later.
    clock.now += 500;
    // The clock stands at 1550 and the run was due at 1100. The timer runs once, not once for each
    // period missed, and is next due at 1600.
    loop.RunPending();
    EXPECT_EQ(tick.runs, 2);
    EXPECT_EQ(loop.GetMsUntilNextTimer(), 50);
    timers.StopTimer(&tick, false);
    clock.now += 1000;
    loop.RunPending();
    EXPECT_EQ(tick.runs, 2);
    // -1 means that the loop has no timer left to wait for.
    EXPECT_EQ(loop.GetMsUntilNextTimer(), -1);

    bool destroyed = false;
    // This command never had a timer, yet passing true still hands it over to be destroyed.
    timers.StopTimer(new CFunctionCommand({}, &destroyed), true);
    EXPECT_TRUE(destroyed);
}

TEST_F(GUIRunLoopTest, TimersWaitForALoopAndMoveBetweenLoops)
{
    CGUITimerProvider timers;
    CFunctionCommand tick;
    // Without a loop the timer is only remembered, so pumping the fixture's loop does not run it
    // however far the clock moves.
    timers.StartTimer(10, &tick);
    clock.now += 100;
    loop.RunPending();
    EXPECT_EQ(tick.runs, 0);
    timers.SetRunLoop(&loop);
    clock.now += 10;
    loop.RunPending();
    EXPECT_EQ(tick.runs, 1);
    timers.SetRunLoop(nullptr);
    clock.now += 10;
    loop.RunPending();
    EXPECT_EQ(tick.runs, 1);
    // Unbinding stops the runs but keeps the timer registered with the provider.
    EXPECT_TRUE(timers.HasTimer(&tick));
}

// Woken timers: no timer of the loop at all, one run on the loop's next pass for the wakes of
// any thread before it, a wake before a loop is bound kept for the binding, and no run once
// stopped or once the provider is gone.
TEST_F(GUIRunLoopTest, WokenTimersRunOncePerPassAfterWakesFromAnyThread)
{
    // Declared outside the block so that it outlives the provider and its run count can still be
    // read at the end.
    CFunctionCommand woken;
    {
        CGUITimerProvider timers;
        timers.StartWokenTimer(&woken);
        timers.Wake();
        timers.SetRunLoop(&loop);
        EXPECT_EQ(loop.GetMsUntilNextTimer(), -1) << "nothing periodic";
        loop.RunPending();
        EXPECT_EQ(woken.runs, 1) << "the wake before the binding";

        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&timers] {
                for (int i = 0; i < 100; ++i)
                    timers.Wake();
            });
        for (std::thread& thread : threads)
            thread.join();
        // The 400 wakes from four threads leave a single entry in the loop, because a wake that
        // finds one still pending adds nothing.
        EXPECT_EQ(loop.GetPostedCount(), 1);
        loop.RunPending();
        EXPECT_EQ(woken.runs, 2);
        loop.RunPending();
        EXPECT_EQ(woken.runs, 2);

        timers.StopTimer(&woken, false);
        timers.Wake();
        loop.RunPending();
        EXPECT_EQ(woken.runs, 2);
        timers.StartWokenTimer(&woken);
        // Leaves an entry in the loop that outlives the provider. The pass after the block must
        // drop it without reaching for the destroyed provider.
        timers.Wake();
    }
    loop.RunPending(); // posted, then the provider went
    EXPECT_EQ(woken.runs, 2);
}

TEST_F(GUIRunLoopTest, TimersFireInsideAModalLoop)
{
    CGUITimerProvider timers;
    timers.SetRunLoop(&loop);
    int ticks = 0;
    bool ended = false;
    CFunctionCommand tick([&] {
        // Ends the modal loop from inside a timer run, so RunUntil can return only if timers fire
        // while it is running.
        if (++ticks == 3)
            ended = true;
    });
    timers.StartTimer(20, &tick);
    CGUIThreadInvoker invoker;
    invoker.SetRunLoop(&loop);
    // Each posted step moves the manual clock on, as time passing during a modal dialog would.
    CFunctionCommand step([&] {
        // Each step adds 20 ms, exactly the timer's period, so the timer comes due once per step.
        clock.now += 20;
        invoker.Post(&step, false);
    });
    invoker.Post(&step, false);
    loop.RunUntil([&] { return ended; });
    EXPECT_EQ(ticks, 3);
    // The last repost of step is still queued, and step is destroyed before the invoker, so the
    // queue is emptied while the command still exists.
    invoker.DiscardPending();
}

TEST_F(GUIRunLoopTest, SelfRepostingItemDoesNotStarveTimers)
{
    CGUITimerProvider timers;
    timers.SetRunLoop(&loop);
    CFunctionCommand tick;
    // Even a period of 0 gives one run in the pass and not an endless series.
    timers.StartTimer(0, &tick);
    CGUIThreadInvoker invoker;
    invoker.SetRunLoop(&loop);
    CFunctionCommand again([&] { invoker.Post(&again, false); });
    invoker.Post(&again, false);
    clock.now += 1;
    // A pass takes only what was queued when it began: again posts itself during its run, but that
    // post waits for the next pass. Without this limit RunPending would never return and the timer
    // would not get its turn.
    loop.RunPending();
    EXPECT_EQ(again.runs, 1);
    EXPECT_EQ(tick.runs, 1);
    invoker.DiscardPending();
}

} // namespace
} // namespace Velmor::GUI::Private

namespace Velmor::GUI::Private
{
namespace
{

TEST_F(GUIRunLoopTest, InvokeWaitsForTheGUIThreadSoAGUIThreadWaitingOnTheCallerStallsBoth)
{
    // Kept as it is: Invoke returns only once the GUI thread ran the command. A GUI thread that
    // meanwhile waits for the invoking thread (as a model loader that invokes and is waited for
    // does) stalls both; here the wait has a deadline, so the stall shows and then clears.
    CGUIThreadInvoker invoker;
    invoker.SetRunLoop(&loop);
    std::mutex lock;
    std::condition_variable signal;
    bool callerDone = false;
    Velmor::Testing::CFunctionCommand command;
    std::thread caller([&] {
        invoker.Invoke(&command, false);
        std::lock_guard<std::mutex> guard(lock);
        callerDone = true;
        signal.notify_all();
    });
    {
        // wait_for releases the lock while it waits, so callerDone stays false because Invoke has
        // not returned, not because the caller is stuck on the mutex.
        std::unique_lock<std::mutex> guard(lock);
        const bool finished = signal.wait_for(guard, std::chrono::milliseconds(100), [&] { return callerDone; });
        EXPECT_FALSE(finished) << "the caller cannot finish while the GUI thread waits for it";
    }
    // Pumping the loop runs the command and ends the stall; only then can the caller set
    // callerDone and be joined.
    while (command.runs == 0)
        loop.RunOnce(10);
    caller.join();
    EXPECT_TRUE(callerDone);
}

} // namespace
} // namespace Velmor::GUI::Private

namespace Velmor::GUI::Private
{
namespace
{

#ifndef NDEBUG
// Both conditions are true from the start, so a RunUntil that passes the check returns at once. If
// the check did not fire, the death test would fail instead of hanging.
TEST(GUIRunLoopDeathTest, ALoopOfOurOwnOnALoopAHostDrivesFails)
{
    // Inside a host's call it would stop the host's loop: a fault to find in debug builds.
    EXPECT_DEATH(
        {
            CGUIRunLoop loop;
            loop.SetDrivenFromOutside(true);
            loop.RunUntil([] { return true; });
        },
        "freezes the host");
    CGUIRunLoop loop;
    loop.RunUntil([] { return true; }); // a loop of our own program's: fine
    SUCCEED();
}
#endif

} // namespace
} // namespace Velmor::GUI::Private
