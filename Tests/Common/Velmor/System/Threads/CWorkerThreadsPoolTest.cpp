/*
 * Tests a pool that runs commands on worker threads by way of task objects. Trigger marks a task
 * pending, and then either a worker or a caller of RunIfPending takes the mark and runs the
 * command; deleting the task takes it out of the pool. Threads start as tasks are created, up to
 * the pool's size, and end with the last task. Tests that need a trigger to stay pending first
 * park the single worker in a blocker, and Sync later shows that the worker has caught up.
 */
#include "Velmor/System/Threads/CWorkerThreadsPool.h"

#include "Support/SchedulingFakes.h"
#include "Velmor/System/Threads/Threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace Velmor::System;
using namespace Velmor::Testing;

namespace
{
/** A task that keeps the pool's only worker busy until released. */
struct CBlocker
{
    // The lambda keeps this, so a blocker has to stay where it was built. Members are initialised
    // in declaration order: the signals and the command exist before the task that refers to them.
    explicit CBlocker(CWorkerThreadsPool& pool)
        : command([this] {
              busy.Set();
              release.WaitFor();
          }),
          task(pool.CreateTask(&command, false))
    {
    }
    ~CBlocker()
    {
        // Setting release comes first, since deleting a task waits for a worker that is still
        // inside its command, and that worker is waiting for this signal.
        release.Set();
        delete task;
    }
    void Occupy()
    {
        task->Trigger();
        ASSERT_TRUE(busy.WaitFor());
    }

    CSignal busy, release;
    CFunctionCommand command;
    IPoolWorkerTask* task;
};

/** Returns once a worker has run a fresh waitable task, i.e. has served what was queued before. */
void Sync(CWorkerThreadsPool& pool)
{
    // Good for a pool with one worker, as in both callers; with two, the other could still be
    // inside an earlier task when the marker finishes.
    CFunctionCommand nothing;
    std::unique_ptr<IWaitablePoolWorkerTask> marker(pool.CreateWaitableTask(&nothing, false));
    marker->Trigger();
    marker->Wait();
}
} // namespace

TEST(CWorkerThreadsPool, MergesTriggersWhileTheTaskIsPending)
{
    CWorkerThreadsPool pool(1, -1.0f);
    CBlocker blocker(pool);
    std::atomic<int> runs{0};
    CFunctionCommand command([&] { ++runs; });
    std::unique_ptr<IPoolWorkerTask> task(pool.CreateTask(&command, false));
    blocker.Occupy();
    // The worker is parked, so the first trigger stays pending and the next two merge into it:
    // three triggers, one run.
    for (int i = 0; i < 3; ++i)
        task->Trigger();
    blocker.release.Set();
    Sync(pool);
    EXPECT_EQ(runs.load(), 1);
}

TEST(CWorkerThreadsPool, CreatesThreadsUpToItsSizeAndRunsEveryTask)
{
    CWorkerThreadsPool pool(2, -1.0f);
    EXPECT_EQ(pool.GetThreadCount(), 0);
    std::vector<std::unique_ptr<CFunctionCommand>> commands;
    std::vector<std::unique_ptr<IWaitablePoolWorkerTask>> tasks;
    // Thread count after creating the first, second and third task in a pool of size 2: the third
    // shares the two threads already there.
    const std::vector<int> expectedThreads = {1, 2, 2};
    for (size_t i = 0; i < 3; ++i)
    {
        commands.push_back(std::make_unique<CFunctionCommand>());
        tasks.emplace_back(pool.CreateWaitableTask(commands.back().get(), false));
        EXPECT_EQ(pool.GetThreadCount(), expectedThreads[i]);
    }
    for (auto& task : tasks)
        task->Trigger();
    for (auto& task : tasks)
        task->Wait();
    for (auto& command : commands)
        EXPECT_EQ(command->runs, 1);
}

TEST(CWorkerThreadsPool, RemovingTheLastTaskEndsTheThreadsAndANewTaskStartsOneAgain)
{
    CWorkerThreadsPool pool(3, -1.0f);
    CFunctionCommand first, second;
    auto* a = pool.CreateTask(&first, false);
    auto* b = pool.CreateTask(&second, false);
    EXPECT_EQ(pool.GetThreadCount(), 2);
    delete a;
    // Threads are not ended one by one with their tasks: with one of two tasks gone, both threads
    // remain.
    EXPECT_EQ(pool.GetThreadCount(), 2);
    EXPECT_EQ(pool.GetTaskCount(), 1);
    delete b;
    EXPECT_EQ(pool.GetThreadCount(), 0); // joined
    EXPECT_EQ(pool.GetTaskCount(), 0);

    CFunctionCommand third;
    std::unique_ptr<IWaitablePoolWorkerTask> c(pool.CreateWaitableTask(&third, false));
    EXPECT_EQ(pool.GetThreadCount(), 1);
    c->Trigger();
    c->Wait();
    EXPECT_EQ(third.runs, 1);
}

TEST(CWorkerThreadsPool, StopsItsThreadsForAnUnloadOnlyWhenNoTaskIsLeft)
{
    CWorkerThreadsPool pool(2, -1.0f);
    CFunctionCommand command;
    std::unique_ptr<IPoolWorkerTask> task(pool.CreateTask(&command, false));
    // An existing task is enough for a refusal, even one that was not triggered.
    EXPECT_FALSE(pool.StopThreadsIfIdle());
    EXPECT_EQ(pool.GetThreadCount(), 1);
    task.reset();
    // Deleting the last task has already ended the thread, so having nothing left to stop counts
    // as success.
    EXPECT_TRUE(pool.StopThreadsIfIdle());
    EXPECT_EQ(pool.GetThreadCount(), 0);
}

TEST(CWorkerThreadsPool, RunIfPendingTakesTheWorkAndTheWorkerFindsNothing)
{
    CWorkerThreadsPool pool(1, -1.0f);
    CBlocker blocker(pool);
    std::atomic<int> runs{0};
    std::thread::id ranOn;
    CFunctionCommand command([&] {
        ++runs;
        ranOn = std::this_thread::get_id();
    });
    std::unique_ptr<IPoolWorkerTask> task(pool.CreateTask(&command, false));
    EXPECT_FALSE(task->RunIfPending());
    blocker.Occupy();
    task->Trigger();
    // With the worker parked the mark is still there, and the command runs inside this call; a
    // second call finds the mark gone.
    EXPECT_TRUE(task->RunIfPending());
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_FALSE(task->RunIfPending());
    blocker.release.Set();
    Sync(pool); // the worker has consumed the trigger's count and found nothing
    EXPECT_EQ(runs.load(), 1);
}

TEST(CWorkerThreadsPool, DestroyingATaskWaitsForTheRunningWorker)
{
    CWorkerThreadsPool pool(1, -1.0f);
    CSignal entered;
    std::atomic<bool> finished{false};
    CFunctionCommand command([&] {
        entered.Set();
        // Still running when the teardown has taken the task out of the pool.
        EXPECT_TRUE(Eventually([&] { return pool.GetTaskCount() == 0; }));
        finished = true;
    });
    IPoolWorkerTask* task = pool.CreateTask(&command, false);
    task->Trigger();
    // The delete must not come before the command has begun: a task removed while still pending
    // might not run at all, and finished would stay false.
    ASSERT_TRUE(entered.WaitFor());
    delete task;
    EXPECT_TRUE(finished.load());
    EXPECT_EQ(pool.GetThreadCount(), 0);
}

TEST(CWorkerThreadsPool, APoolOfSizeZeroRunsTasksOnlyOnTheCallersThread)
{
    CWorkerThreadsPool pool(0, -1.0f);
    bool destroyed = false;
    // The task owns this command (true below), so the pointer is good until task.reset(), which
    // sets destroyed.
    auto* command = new CFunctionCommand({}, &destroyed);
    std::unique_ptr<IWaitablePoolWorkerTask> task(pool.CreateWaitableTask(command, true));
    EXPECT_EQ(pool.GetThreadCount(), 0);
    task->Trigger();
    task->Trigger();
    // Two triggers leave one pending mark, and with no worker the caller takes it: this is the
    // first of the two runs counted below, Execute the second.
    EXPECT_TRUE(task->RunIfPending());
    task->Wait();
    EXPECT_FALSE(task->RunIfPending());

    auto* asCommand = dynamic_cast<Velmor::Core::ICommand*>(task.get());
    ASSERT_NE(asCommand, nullptr);
    asCommand->Execute(); // runs directly, pending or not
    task->Wait();
    EXPECT_EQ(command->runs, 2);
    task.reset();
    EXPECT_TRUE(destroyed);

    EXPECT_EQ(pool.CreateTask(nullptr, false), nullptr);
    EXPECT_EQ(pool.CreateWaitableTask(nullptr, true), nullptr);
}

TEST(CWorkerThreadsPool, ProcessWidePoolsAreSizedFromTheProcessorCount)
{
    const int processors = GetLogicalCPUCount();
    EXPECT_EQ(GetDefaultWorkerThreadsPool().GetSize(), processors);
    EXPECT_EQ(GetHighPriorityWorkerThreadsPool().GetSize(), std::max(processors - 1, 0));
    EXPECT_EQ(&GetDefaultWorkerThreadsPool(), &GetDefaultWorkerThreadsPool());

    // The high priority may be refused to an unprivileged process; the work still runs.
    CWorkerThreadsPool& pool = GetHighPriorityWorkerThreadsPool();
    if (pool.GetSize() == 0)
        GTEST_SKIP() << "single processor: the high-priority pool has no thread";
    CFunctionCommand command;
    std::unique_ptr<IWaitablePoolWorkerTask> task(pool.CreateWaitableTask(&command, false));
    task->Trigger();
    task->Wait();
    EXPECT_EQ(command.runs, 1);
}

TEST(CWorkerThreadsPool, ConcurrentTriggersNeverRunATaskTwiceAtOnceAndTheLastTriggerRuns)
{
    CWorkerThreadsPool pool(3, -1.0f);
    constexpr int kTasks = 4;
    struct CCounter
    {
        std::atomic<bool> inFlight{false};
        std::atomic<bool> overlapped{false};
        std::atomic<int> runs{0};
        std::atomic<int> seenGeneration{0};
    };
    std::atomic<int> generation{0};
    std::vector<std::unique_ptr<CCounter>> counters;
    std::vector<std::unique_ptr<CFunctionCommand>> commands;
    std::vector<std::unique_ptr<IPoolWorkerTask>> tasks;
    for (int i = 0; i < kTasks; ++i)
    {
        counters.push_back(std::make_unique<CCounter>());
        CCounter* counter = counters.back().get();
        commands.push_back(std::make_unique<CFunctionCommand>([counter, &generation] {
            // exchange returns the former value: true means that another run of the same task had
            // not yet left.
            if (counter->inFlight.exchange(true))
                counter->overlapped = true;
            ++counter->runs;
            counter->seenGeneration = generation.load();
            counter->inFlight = false;
        }));
        tasks.emplace_back(pool.CreateTask(commands.back().get(), false));
    }
    std::vector<std::thread> triggers;
    // Three threads with 500 triggers each, dealt round the 4 tasks: 125 per thread and task, 375
    // per task, of which many may merge.
    for (int t = 0; t < 3; ++t)
        triggers.emplace_back([&] {
            for (int i = 0; i < 500; ++i)
                tasks[static_cast<size_t>(i % kTasks)]->Trigger();
        });
    for (auto& thread : triggers)
        thread.join();

    // Set after the joins and before a last trigger per task. A run that reads generation from
    // here on stores 1, so a trigger lost because a run was just ending would leave seenGeneration
    // at 0.
    generation = 1;
    for (auto& task : tasks)
        task->Trigger();
    for (int i = 0; i < kTasks; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Eventually([&] { return counters[static_cast<size_t>(i)]->seenGeneration.load() == 1; }));
        EXPECT_FALSE(counters[static_cast<size_t>(i)]->overlapped.load());
        EXPECT_GE(counters[static_cast<size_t>(i)]->runs.load(), 1);
    }
    // Tasks go before the commands and counters that their runs use; the last deletion also joins
    // the threads.
    tasks.clear();
    EXPECT_EQ(pool.GetThreadCount(), 0);
}

TEST(CWorkerThreadsPool, TasksOutlivingTheirPoolCanStillBeRunAndDestroyed)
{
    CFunctionCommand command;
    IPoolWorkerTask* task = nullptr;
    {
        CWorkerThreadsPool pool(1, -1.0f);
        task = pool.CreateTask(&command, false);
    }
    // The pool is gone, yet the task still takes the trigger as pending; with no worker left, the
    // caller runs it.
    task->Trigger();
    EXPECT_TRUE(task->RunIfPending());
    EXPECT_EQ(command.runs, 1);
    delete task;
}
