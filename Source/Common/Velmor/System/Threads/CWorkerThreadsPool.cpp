/*
 * Runs triggered tasks on worker threads that are started as tasks are added. Trigger sets a
 * task's pending flag and posts the shared semaphore; a woken worker searches the task array for a
 * set flag, clears it and runs that task under the task's own lock. A semaphore count is only a
 * wake-up, the flag decides whether there is work. The pool lock guards the threads and changes to
 * the array and is taken before the task lock, which workers hold while choosing. Removing the
 * last task joins the workers.
 */
#include "Velmor/System/Threads/CWorkerThreadsPool.h"

#include "Velmor/Core/CAutoLock.h"
#include "Velmor/System/Threads/Threads.h"

#include <algorithm>
#include <cerrno>
#include <climits>

namespace Velmor::System
{

// ---------------------------------------------------------------------------------------------
// Tasks

CWorkerThreadsPool::CWorkerTask::CWorkerTask(CWorkerThreadsPool& pool, Core::ICommand* command, bool owned)
    : mPool(&pool), mCommand(command, owned)
{
}

CWorkerThreadsPool::CWorkerTask::~CWorkerTask()
{
    RemoveFromPool();
}

void CWorkerThreadsPool::CWorkerTask::RemoveFromPool()
{
    // The exchange lets only the first call remove the task: a waitable task's destructor calls
    // this, and the base destructor then calls it again.
    if (CWorkerThreadsPool* pool = mPool.exchange(nullptr))
        pool->RemoveTask(this);
}

void CWorkerThreadsPool::CWorkerTask::Trigger()
{
    // Three triggers before a run make one run. The flag is cleared before the command starts, so
    // a trigger during the run causes another.
    if (mPending.exchange(1, std::memory_order_acq_rel) != 0)
        return; // merged into the pending trigger
    if (CWorkerThreadsPool* pool = mPool.load())
        pool->Signal();
}

bool CWorkerThreadsPool::CWorkerTask::RunIfPending()
{
    // Takes the work from the workers; the semaphore count stays behind, and the worker it wakes
    // may find nothing to do.
    if (mPending.exchange(0, std::memory_order_acq_rel) == 0)
        return false;
    Run();
    return true;
}

void CWorkerThreadsPool::CWorkerTask::Run()
{
    if (Core::ICommand* command = mCommand.Get())
        command->Execute();
}

void CWorkerThreadsPool::CWorkerTask::Execute()
{
    // Runs at once and leaves the pending flag alone, so an earlier trigger still gets its own
    // run.
    if (Core::ICommand* command = mCommand.Get())
        command->Execute();
}

CWorkerThreadsPool::CWaitableWorkerTask::CWaitableWorkerTask(CWorkerThreadsPool& pool, Core::ICommand* command,
                                                             bool owned)
    : CWorkerTask(pool, command, owned)
{
    (void)sem_init(&mDone, 0, 0);
}

CWorkerThreadsPool::CWaitableWorkerTask::~CWaitableWorkerTask()
{
    // Before the semaphore goes: a worker running the task still posts it.
    RemoveFromPool();
    (void)sem_destroy(&mDone);
}

void CWorkerThreadsPool::CWaitableWorkerTask::Run()
{
    // Each finished run adds one count and each Wait takes one: after two runs, two Waits return
    // without blocking.
    CWorkerTask::Run();
    (void)sem_post(&mDone);
}

void CWorkerThreadsPool::CWaitableWorkerTask::Execute()
{
    CWorkerTask::Execute();
    (void)sem_post(&mDone);
}

void CWorkerThreadsPool::CWaitableWorkerTask::Wait()
{
    // A signal handler can interrupt the wait before the task has run, so it is resumed.
    while (sem_wait(&mDone) != 0 && errno == EINTR)
    {
    }
}

// ---------------------------------------------------------------------------------------------
// Worker threads

CWorkerThreadsPool::CPoolWorkerThread::CPoolWorkerThread(CWorkerThreadsPool& pool)
    : mThread(this, false, false), mPool(pool)
{
}

CWorkerThreadsPool::CPoolWorkerThread::~CPoolWorkerThread()
{
    if (mStarted)
        mThread.WaitForEnd(-1);
}

int CWorkerThreadsPool::CPoolWorkerThread::Start(float priority)
{
    // Set before the thread exists, so that it is in place when the worker looks at it, and taken
    // back when creation fails.
    mRunning = true;
    const int result = mThread.Start(priority);
    mStarted = result == 0;
    if (!mStarted)
        mRunning = false;
    return result;
}

void CWorkerThreadsPool::CPoolWorkerThread::Execute()
{
    while (mPool.WaitForWork(*this))
        mPool.RunOnePendingTask();
}

// ---------------------------------------------------------------------------------------------
// Pool

CWorkerThreadsPool::CWorkerThreadsPool(int threadCount, float priority)
    : mSize(threadCount < 0 ? GetLogicalCPUCount() : threadCount), mPriority(priority)
{
    (void)sem_init(&mWork, 0, 0);
    // AddTask never goes beyond mSize workers, so adding one does not reallocate.
    mThreads.reserve(static_cast<size_t>(mSize));
}

CWorkerThreadsPool::~CWorkerThreadsPool()
{
    CTaskArray* tasks = nullptr;
    {
        Core::CAutoLock poolLock(mPoolLock);
        // The workers read the array, so they are joined before it is taken away.
        StopAllThreads();
        {
            Core::CAutoLock taskLock(mTaskLock);
            tasks = mTasks;
            mTasks = nullptr;
            mTaskCount = 0;
        }
        // Tasks that outlive the pool must not reach it any more.
        if (tasks)
            for (int i = 0; i < tasks->count; ++i)
                tasks->items[i]->mPool = nullptr;
    }
    delete tasks;
    (void)sem_destroy(&mWork);
}

IPoolWorkerTask* CWorkerThreadsPool::CreateTask(Core::ICommand* command, bool owned)
{
    if (!command)
        return nullptr;
    auto* task = new CWorkerTask(*this, command, owned);
    AddTask(task);
    return task;
}

IWaitablePoolWorkerTask* CWorkerThreadsPool::CreateWaitableTask(Core::ICommand* command, bool owned)
{
    if (!command)
        return nullptr;
    auto* task = new CWaitableWorkerTask(*this, command, owned);
    AddTask(task);
    return task;
}

bool CWorkerThreadsPool::StopThreadsIfIdle()
{
    Core::CAutoLock poolLock(mPoolLock);
    // The array exists only while there are tasks: RemoveTask drops it with the last one.
    if (mTasks != nullptr)
        return false;
    StopAllThreads();
    return true;
}

int CWorkerThreadsPool::GetThreadCount()
{
    Core::CAutoLock lock(mPoolLock);
    return static_cast<int>(mThreads.size());
}

void CWorkerThreadsPool::AddTask(CWorkerTask* task)
{
    CTaskArray* replaced = nullptr;
    {
        Core::CAutoLock poolLock(mPoolLock);
        const int count = mTasks ? mTasks->count : 0;
        task->mIndex = count;
        if (!mTasks || mTasks->count == mTasks->capacity)
        {
            // Grows from 0 to 2, then to 6 and 14 slots. The copy is made under the pool lock
            // alone, so workers are held up only while the pointer is swapped.
            auto* larger = new CTaskArray(2 * count + 2);
            if (mTasks)
                std::copy(mTasks->items.get(), mTasks->items.get() + count, larger->items.get());
            larger->items[count] = task;
            larger->count = count + 1;
            Core::CAutoLock taskLock(mTaskLock);
            replaced = mTasks;
            mTasks = larger;
            mTaskCount = larger->count;
        }
        else
        {
            Core::CAutoLock taskLock(mTaskLock);
            mTasks->items[count] = task;
            mTasks->count = count + 1;
            mTaskCount = mTasks->count;
        }

        const int tasks = count + 1;
        // One worker per task up to mSize: with mSize 4, the first four tasks add one each and the
        // fifth adds none. If tasks drop from four to two, the next one finds enough workers.
        if (static_cast<int>(mThreads.size()) < tasks && mSize >= tasks)
        {
            auto* worker = new CPoolWorkerThread(*this);
            if (worker->Start(mPriority) == 0)
                mThreads.push_back(worker);
            else
                delete worker;
        }
    }
    // Workers read the array only under the task lock, so after the swap none can still be using
    // the old one.
    delete replaced;
}

void CWorkerThreadsPool::RemoveTask(CWorkerTask* task)
{
    CTaskArray* detached = nullptr;
    {
        Core::CAutoLock poolLock(mPoolLock);
        if (mTasks && task->mIndex >= 0 && task->mIndex < mTasks->count)
        {
            Core::CAutoLock taskLock(mTaskLock);
            if (mTasks->count > 1)
            {
                // Closes the gap and keeps order and indexes in step: removing index 1 of A, B, C,
                // D moves C to 1 and D to 2.
                for (int i = task->mIndex; i + 1 < mTasks->count; ++i)
                {
                    mTasks->items[i] = mTasks->items[i + 1];
                    mTasks->items[i]->mIndex = i;
                }
                --mTasks->count;
                mTaskCount = mTasks->count;
            }
            else
            {
                detached = mTasks;
                mTasks = nullptr;
                mTaskCount = 0;
            }
        }
        task->mIndex = -1;
        {
            // A worker that is running the task finishes first.
            Core::CAutoLock running(task->mLock);
        }
        // A pool without tasks keeps no threads; the next AddTask starts them again.
        if (!mTasks)
            StopAllThreads();
    }
    delete detached;
}

void CWorkerThreadsPool::StopAllThreads()
{
    if (mThreads.empty())
        return;
    // All stop requests come before the first count. Any worker may take any count, and one not
    // yet told to stop would use it up and leave another asleep.
    for (CPoolWorkerThread* worker : mThreads)
        worker->RequestStop();
    for (std::size_t i = 0; i < mThreads.size(); ++i)
        (void)sem_post(&mWork);
    for (CPoolWorkerThread* worker : mThreads)
        delete worker; // joins
    mThreads.clear();
}

void CWorkerThreadsPool::Signal()
{
    // Without workers nobody takes the counts: past the semaphore's bound a post only fails.
    (void)sem_post(&mWork);
}

bool CWorkerThreadsPool::WaitForWork(const CPoolWorkerThread& worker)
{
    while (sem_wait(&mWork) != 0 && errno == EINTR)
    {
    }
    // A count for work and a count for stopping look alike; only this answer tells them apart.
    return worker.IsRunning();
}

void CWorkerThreadsPool::RunOnePendingTask()
{
    CWorkerTask* task = nullptr;
    {
        Core::CAutoLock taskLock(mTaskLock);
        const int count = mTasks ? mTasks->count : 0;
        // Starts after the last slot tried, so a task triggered often cannot starve the others:
        // with four tasks and the cursor at 2, the order is 3, 0, 1, 2.
        for (int tried = 0; tried < count && !task; ++tried)
        {
            mCursor = (mCursor + 1 >= count || mCursor + 1 < 0) ? 0 : mCursor + 1;
            CWorkerTask* candidate = mTasks->items[mCursor];
            if (candidate->mPending.exchange(0, std::memory_order_acq_rel) != 0)
                task = candidate;
        }
        if (!task)
            return; // a RunIfPending elsewhere took the work
        // Taken before the task lock is released, so RemoveTask cannot slip in between choosing
        // the task and running it.
        task->mLock.Lock();
    }
    task->Run();
    task->mLock.Unlock();
}

// ---------------------------------------------------------------------------------------------
// Process-wide pools

CWorkerThreadsPool& GetDefaultWorkerThreadsPool()
{
    static CWorkerThreadsPool pool(GetLogicalCPUCount(), 0.5f);
    return pool;
}

CWorkerThreadsPool& GetHighPriorityWorkerThreadsPool()
{
    // On a single CPU this gives 0 workers, and a triggered task stays pending until RunIfPending
    // is called; with 8 CPUs there are up to 7.
    static CWorkerThreadsPool pool(std::max(GetLogicalCPUCount() - 1, 0), 1.0f);
    return pool;
}

bool StopProcessWideWorkerThreads()
{
    // Asked in a statement of its own, so that a busy default pool does not keep the other pool's
    // idle threads from being stopped.
    const bool defaultStopped = GetDefaultWorkerThreadsPool().StopThreadsIfIdle();
    return GetHighPriorityWorkerThreadsPool().StopThreadsIfIdle() && defaultStopped;
}

} // namespace Velmor::System
