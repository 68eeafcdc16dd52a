#pragma once

#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Core/Ownership/TOwnership.h"
#include "Velmor/System/Threads/CCommandThread.h"
#include "Velmor/System/Sync/CCriticalSection.h"
#include "Velmor/System/Threads/IPoolWorkerTask.h"
#include "Velmor/System/Threads/IWaitablePoolWorkerTask.h"

#include <semaphore.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Velmor::System
{

/** Runs background work for modules that must not do it on the audio thread. Worker threads are
    created as tasks are added, up to the pool size, and all end when the last task is removed.
    A task never runs on two workers at once, and the search for work starts after the task
    served last, so busy tasks do not starve the others. Triggering a task, running it and waiting
    for it take no lock (POSIX semaphores), so the audio thread may do all three. Lock order: pool lock, task lock, a task's
    own lock (held while it runs); so a running task must not create or destroy tasks of its pool. */
class CWorkerThreadsPool
{
public:
    class CWorkerTask;
    class CWaitableWorkerTask;
    class CPoolWorkerThread;

    /** threadCount < 0: the logical processor count; 0: a pool that never creates threads.
        priority: 0 … 1 for the worker threads (best effort); negative keeps the default. */
    CWorkerThreadsPool(int threadCount, float priority);
    /** Stops the threads. Tasks still registered are not destroyed; they no longer reach the pool. */
    virtual ~CWorkerThreadsPool();

    CWorkerThreadsPool(const CWorkerThreadsPool&) = delete;
    CWorkerThreadsPool& operator=(const CWorkerThreadsPool&) = delete;

    /** Null for a null command. The caller owns the task and destroys it to remove it. */
    virtual IPoolWorkerTask* CreateTask(Core::ICommand* command, bool owned);
    virtual IWaitablePoolWorkerTask* CreateWaitableTask(Core::ICommand* command, bool owned);

    /** Joins the worker threads when no task is registered (as a module does before it is
        unloaded); false, and nothing stopped, while a task is. */
    bool StopThreadsIfIdle();

    int GetSize() const { return mSize; }
    int GetThreadCount();
    /** Takes no lock, so a running task may ask too. */
    int GetTaskCount() const { return mTaskCount.load(); }

private:
    struct CTaskArray
    {
        explicit CTaskArray(int arrayCapacity)
            : capacity(arrayCapacity), items(std::make_unique<CWorkerTask*[]>(arrayCapacity))
        {
        }
        int capacity;
        int count = 0;
        std::unique_ptr<CWorkerTask*[]> items;
    };

    void AddTask(CWorkerTask* task);
    void RemoveTask(CWorkerTask* task);
    void StopAllThreads();
    void Signal();
    /** [worker thread] Waits for a count; false when the worker is to end. */
    bool WaitForWork(const CPoolWorkerThread& worker);
    /** [worker thread] */
    void RunOnePendingTask();

    int mCursor = -1;
    CTaskArray* mTasks = nullptr;
    std::atomic<int> mTaskCount{0};
    CCriticalSection mTaskLock;
    CCriticalSection mPoolLock;
    std::vector<CPoolWorkerThread*> mThreads;
    int mSize;
    sem_t mWork; // one count per trigger, and one per worker to stop
    float mPriority;
};

/** A task of a pool: a command that the pool's workers run when triggered. Executing it as a
    command runs the command directly on the calling thread, outside the pool. */
class CWorkerThreadsPool::CWorkerTask : public virtual IPoolWorkerTask, public Core::ICommand
{
public:
    CWorkerTask(CWorkerThreadsPool& pool, Core::ICommand* command, bool owned);
    /** Waits for a worker that runs it, then releases an owned command. */
    ~CWorkerTask() override;

    void Trigger() override;
    bool RunIfPending() override;
    virtual void Run();
    void Execute() override;

protected:
    /** Leaves the pool, waiting for a worker that runs the task; derived tasks call it first. */
    void RemoveFromPool();

private:
    friend class CWorkerThreadsPool;

    std::atomic<CWorkerThreadsPool*> mPool;
    int mIndex = -1;
    std::atomic<int32_t> mPending{0};
    Core::TOwnership<Core::ICommand> mCommand;
    CCriticalSection mLock; // held by a worker while it runs the task
};

/** A task whose runs each give one count that Wait takes: a wait follows each trigger. */
class CWorkerThreadsPool::CWaitableWorkerTask : public virtual IWaitablePoolWorkerTask, public CWorkerTask
{
public:
    CWaitableWorkerTask(CWorkerThreadsPool& pool, Core::ICommand* command, bool owned);
    ~CWaitableWorkerTask() override;

    void Run() override;
    void Execute() override;
    void Wait() override;

private:
    sem_t mDone;
};

/** One worker thread of a pool; destroying it joins the thread, whose running flag the pool has
    cleared. */
class CWorkerThreadsPool::CPoolWorkerThread : public Core::ICommand
{
public:
    explicit CPoolWorkerThread(CWorkerThreadsPool& pool);
    ~CPoolWorkerThread() override;

    /** Starts the thread; the POSIX result. */
    int Start(float priority);
    void RequestStop() { mRunning = false; }
    bool IsRunning() const { return mRunning; }

    /** [worker thread] The worker loop. */
    void Execute() override;

private:
    CCommandThread mThread;
    std::atomic<bool> mRunning{false};
    bool mStarted = false;
    CWorkerThreadsPool& mPool;
};

/** The process-wide pool of background work: one thread per logical processor, priority 0.5. */
CWorkerThreadsPool& GetDefaultWorkerThreadsPool();
/** The process-wide pool of urgent background work: one thread fewer than the logical processors
    (none on a single processor), priority 1. */
CWorkerThreadsPool& GetHighPriorityWorkerThreadsPool();
/** StopThreadsIfIdle on both process-wide pools; false while either has a task. */
bool StopProcessWideWorkerThreads();

} // namespace Velmor::System
