#pragma once

#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Core/Ownership/TOwnership.h"
#include "Velmor/System/Threads/CCommandThread.h"
#include "Velmor/System/Sync/CCriticalSection.h"
#include "Velmor/System/Sync/CEvent.h"
#include "Velmor/System/Threads/CPostableCommand.h"
#include "Velmor/System/Timers/CPreciseCPUWatch.h"
#include "Velmor/System/Timers/CTimerSerializer.h"
#include "Velmor/System/Sync/CWaitableEvent.h"
#include "Velmor/System/Detail/CQueueNode.h"
#include "Velmor/System/Threads/IThreadInvoker.h"
#include "Velmor/System/Timers/ITimerProvider.h"

#include <atomic>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Velmor::System
{

/** A worker thread with a queue of commands and a table of periodic timers: a thread invoker and
    a timer provider for any thread. Invoked commands run ahead of posted ones; posted commands
    run in the order posted; timers are measured on the monotonic clock and their periods start
    when their command starts. Commands may post, invoke, start and stop timers on their own loop.
    Start and Stop belong to the loop's owner; everything else may be called from any thread. */
class CMessageLoop : public IThreadInvoker, public ITimerProvider
{
public:
    CMessageLoop();
    /** Stops the thread, wakes blocked Invoke callers and drops everything queued. */
    ~CMessageLoop() override;

    CMessageLoop(const CMessageLoop&) = delete;
    CMessageLoop& operator=(const CMessageLoop&) = delete;

    /** Runs the command on the loop thread and returns once it has run (at once when called on
        the loop thread). False when the loop is stopped, or is stopped or cleared before the
        command's turn: the command has not run and stays the caller's. */
    bool Invoke(Core::ICommand* command, bool destroyAfter) override;
    /** Queues the command, also while the loop is stopped (it runs after the next Start). A
        CPostableCommand posted without destroyAfter is queued in its own place, without
        allocating, and only when it does not wait already. */
    bool Post(Core::ICommand* command, bool destroyAfter) override;
    bool IsCurrentThread() override;

    /** A command that already has a timer is restarted with the new period. */
    void StartTimer(int periodMs, Core::ICommand* command) override;
    /** Returns only after a run of the command on the loop thread has ended (unless called from
        that run). */
    void StopTimer(Core::ICommand* command, bool destroy) override;

    /** Starts the thread and returns once it runs; false when the thread cannot be created. A
        loop still running when the process ends (or its module is unloaded) is stopped then,
        before the statics made before its first start are destroyed. */
    bool Start();
    /** Ends the thread and joins it; called on the loop thread, it returns at once and the thread
        ends after the current command. Queued commands and timers stay for a later Start. */
    void Stop();
    bool IsRunning() const;

    /** Multiplexes any number of timers onto one timer of this loop; use it on the loop thread. */
    CTimerSerializer& GetTimerSerializer();

    /** How often the thread woke since it started: for a timer, a command or a stop. */
    long long GetWakeUpCount() const noexcept { return mWakeUps.load(std::memory_order_relaxed); }

    /** Commands waiting in the queue, invoked ones included. */
    int GetQueuedCommandCount();
    bool HasTimer(Core::ICommand* command);

    /** Drops every queued command (owned ones destroyed, postable ones told, none run) and every
        timer (commands kept). */
    void Clear();

private:
    class CTimerEntry;
    struct CInvokeWaiter;
    /** The loop's own queue node for a command that brings none. */
    struct CCommandEntry : Detail::CQueueNode
    {
        CCommandEntry(Core::ICommand* command, bool owned, std::shared_ptr<CInvokeWaiter> invokeWaiter);

        Core::TOwnership<Core::ICommand> command;
        // The blocked Invoke caller, if any; shared because the caller may return and leave
        // while the event that woke it is still being set.
        std::shared_ptr<CInvokeWaiter> waiter;
        bool destroyAfterInvoke;
    };
    /** Intrusive, so that a postable command is queued without allocating. */
    class CCommandQueue
    {
    public:
        void PushBack(Detail::CQueueNode& node) noexcept;
        void PushFront(Detail::CQueueNode& node) noexcept;
        Detail::CQueueNode* PopFront() noexcept;
        void Remove(Detail::CQueueNode& node) noexcept;
        Detail::CQueueNode* GetFirst() const noexcept { return mFirst; }
        int GetCount() const noexcept { return mCount; }
        void Swap(CCommandQueue& other) noexcept;

    private:
        Detail::CQueueNode* mFirst = nullptr;
        Detail::CQueueNode* mLast = nullptr;
        int mCount = 0;
    };
    using CTimerEntryPtr = std::shared_ptr<CTimerEntry>; // shared so a running entry outlives its StopTimer
    using CTimerTable = std::unordered_map<Core::ICommand*, CTimerEntryPtr>;
    // Reserved once: a list allocated a node, and freed it, every time a timer fell due.
    using CDueList = std::vector<CTimerEntryPtr>;

    void Run();
    bool RunOneCommand();
    bool RunOneDueTimer();
    int ComputeWaitTime();
    void RemoveFromDueList(const CTimerEntryPtr& entry);
    static void ReleaseWaiters(CCommandQueue& entries);
    static void DropAll(CCommandQueue& entries) noexcept;

    CCriticalSection mQueueLock;
    CCommandQueue mQueue;
    CTimerTable mTimers;
    CDueList mDue;
    CCriticalSection mTimersLock;
    std::atomic<bool> mKeepRunning{false};
    std::atomic<bool> mThreadAlive{false};
    CWaitableEvent mWakeEvent;
    CEvent mStartedEvent;
    CCommandThread mThread;
    bool mThreadNeedsJoin = false;
    int mWaitTime = -1;
    CTimerSerializer mTimerSerializer;
    std::atomic<std::thread::id> mLoopThreadId{};
    std::atomic<long long> mWakeUps{0};
};

} // namespace Velmor::System
