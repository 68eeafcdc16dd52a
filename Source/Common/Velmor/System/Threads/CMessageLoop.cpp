#include "Velmor/System/Threads/CMessageLoop.h"

#include "Velmor/Core/CAutoLock.h"
#include "Velmor/Core/Commands/TCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>

namespace Velmor::System
{

/** One periodic timer. Period and watch are guarded by the timers lock; the entry's own lock is
    held while its command runs. */
class CMessageLoop::CTimerEntry
{
public:
    CTimerEntry(Core::ICommand* timerCommand, uint64_t periodTicks) : period(periodTicks), command(timerCommand) {}

    CPreciseCPUWatch watch;
    uint64_t period;
    Core::ICommand* command;
    CCriticalSection lock;
    std::atomic<bool> stopped{false}; // set once it has left the table; it must not run again
};

/** What a blocked Invoke waits for. */
struct CMessageLoop::CInvokeWaiter
{
    CEvent done{false};
    bool ran = false;
};

CMessageLoop::CCommandEntry::CCommandEntry(Core::ICommand* entryCommand, bool owned,
                                           std::shared_ptr<CInvokeWaiter> invokeWaiter)
    : command(entryCommand, owned && !invokeWaiter),
      waiter(std::move(invokeWaiter)),
      destroyAfterInvoke(owned && waiter)
{
}

void CMessageLoop::CCommandQueue::PushBack(Detail::CQueueNode& node) noexcept
{
    node.previous = mLast;
    node.next = nullptr;
    (mLast != nullptr ? mLast->next : mFirst) = &node;
    mLast = &node;
    node.queued = true;
    ++mCount;
}

void CMessageLoop::CCommandQueue::PushFront(Detail::CQueueNode& node) noexcept
{
    node.previous = nullptr;
    node.next = mFirst;
    (mFirst != nullptr ? mFirst->previous : mLast) = &node;
    mFirst = &node;
    node.queued = true;
    ++mCount;
}

Detail::CQueueNode* CMessageLoop::CCommandQueue::PopFront() noexcept
{
    Detail::CQueueNode* node = mFirst;
    if (node != nullptr)
        Remove(*node);
    return node;
}

void CMessageLoop::CCommandQueue::Remove(Detail::CQueueNode& node) noexcept
{
    (node.previous != nullptr ? node.previous->next : mFirst) = node.next;
    (node.next != nullptr ? node.next->previous : mLast) = node.previous;
    node.previous = nullptr;
    node.next = nullptr;
    node.queued = false;
    --mCount;
}

void CMessageLoop::CCommandQueue::Swap(CCommandQueue& other) noexcept
{
    std::swap(mFirst, other.mFirst);
    std::swap(mLast, other.mLast);
    std::swap(mCount, other.mCount);
}

namespace
{
uint64_t PeriodTicks(const CPreciseCPUWatch& clock, int periodMs)
{
    return clock.MillisecondsToTicks(static_cast<double>(TimerPeriodOf(periodMs)));
}

/** The loops whose threads run. When the process ends (or the module holding this code is
    unloaded) with loops nobody stopped, an instance a host never released, their threads are
    stopped first: one running on would read the statics being destroyed around it. The lock has
    no destructor to run and the list lives only while a loop runs, so both are there for a
    static destructor's Stop and a module unloaded with every loop stopped leaves nothing. */
std::mutex gRunningLock;
std::vector<CMessageLoop*>* gRunning = nullptr;

void StopRunningLoopsAtExit()
{
    std::vector<CMessageLoop*> loops;
    {
        const std::lock_guard<std::mutex> guard(gRunningLock);
        if (gRunning != nullptr)
            loops = *gRunning;
    }
    for (CMessageLoop* loop : loops)
        loop->Stop();
}

/** False when the handler could not be registered: the loop then stops with its owner only. */
bool AddRunningLoop(CMessageLoop* loop)
{
    const std::lock_guard<std::mutex> guard(gRunningLock);
    if (gRunning == nullptr)
    {
        // Registered again whenever the first of a set of running loops starts: the handler runs
        // before the destructors of every static made before it (the module's shared tables, a
        // host's own), those made while no loop ran included.
        if (std::atexit(StopRunningLoopsAtExit) != 0)
            return false;
        gRunning = new std::vector<CMessageLoop*>;
    }
    gRunning->push_back(loop);
    return true;
}

void ForgetRunningLoop(CMessageLoop* loop)
{
    const std::lock_guard<std::mutex> guard(gRunningLock);
    if (gRunning == nullptr)
        return;
    gRunning->erase(std::remove(gRunning->begin(), gRunning->end(), loop), gRunning->end());
    if (gRunning->empty())
    {
        delete gRunning;
        gRunning = nullptr;
    }
}
} // namespace

CMessageLoop::CMessageLoop()
    : mWakeEvent(false),
      mStartedEvent(false),
      mThread(new Core::TCommand<CMessageLoop>(this, &CMessageLoop::Run), true, false),
      mTimerSerializer(this, true)
{
    mTimers.reserve(16);
    mTimers.max_load_factor(1.0f);
    mDue.reserve(16);
}

CMessageLoop::~CMessageLoop()
{
    Stop();
    Clear(); // also tells the postable commands still queued, which may hold themselves alive for it
}

bool CMessageLoop::Start()
{
    if (mThreadAlive.load() && mKeepRunning.load())
        return true;
    if (mThreadNeedsJoin)
    {
        // The previous thread was stopped from inside and may still be finishing.
        mThread.WaitForEnd(-1);
        mThreadNeedsJoin = false;
    }
    {
        Core::CAutoLock lock(mQueueLock);
        mKeepRunning = true;
    }
    if (mThread.Start(-1.0f) != 0)
    {
        Core::CAutoLock lock(mQueueLock);
        mKeepRunning = false;
        return false;
    }
    mThreadNeedsJoin = true;
    mStartedEvent.Wait(-1);
    (void)AddRunningLoop(this);
    return true;
}

void CMessageLoop::Stop()
{
    ForgetRunningLoop(this);
    CCommandQueue waiting;
    {
        Core::CAutoLock lock(mQueueLock);
        mKeepRunning = false;
        // Nobody would run these any more: hand the blocked callers their commands back.
        for (Detail::CQueueNode* node = mQueue.GetFirst(); node != nullptr;)
        {
            Detail::CQueueNode* next = node->next;
            if (node->postable == nullptr && static_cast<CCommandEntry*>(node)->waiter)
            {
                mQueue.Remove(*node);
                waiting.PushBack(*node);
            }
            node = next;
        }
    }
    ReleaseWaiters(waiting);
    DropAll(waiting); // commands of Invoke callers are never owned here
    mWakeEvent.Set();
    if (IsCurrentThread() || !mThreadNeedsJoin)
        return;
    mThread.WaitForEnd(-1);
    mThreadNeedsJoin = false;
}

bool CMessageLoop::IsRunning() const
{
    return mThreadAlive.load();
}

bool CMessageLoop::IsCurrentThread()
{
    return mLoopThreadId.load() == std::this_thread::get_id();
}

bool CMessageLoop::Invoke(Core::ICommand* command, bool destroyAfter)
{
    if (!command)
        return false;
    if (IsCurrentThread())
    {
        command->Execute();
        if (destroyAfter)
            delete command;
        return true;
    }
    auto waiter = std::make_shared<CInvokeWaiter>();
    auto entry = std::make_unique<CCommandEntry>(command, destroyAfter, waiter);
    {
        Core::CAutoLock lock(mQueueLock);
        if (!mKeepRunning)
            return false;
        mQueue.PushFront(*entry.release());
    }
    mWakeEvent.Set();
    waiter->done.Wait(-1);
    return waiter->ran;
}

bool CMessageLoop::Post(Core::ICommand* command, bool destroyAfter)
{
    if (!command)
        return false;
    auto* postable = destroyAfter ? nullptr : dynamic_cast<CPostableCommand*>(command);
    if (postable != nullptr)
    {
        {
            Core::CAutoLock lock(mQueueLock);
            if (!postable->mQueueNode.queued)
                mQueue.PushBack(postable->mQueueNode);
        }
        mWakeEvent.Set();
        return true;
    }
    auto entry = std::make_unique<CCommandEntry>(command, destroyAfter, nullptr);
    {
        Core::CAutoLock lock(mQueueLock);
        mQueue.PushBack(*entry.release());
    }
    mWakeEvent.Set();
    return true;
}

void CMessageLoop::StartTimer(int periodMs, Core::ICommand* command)
{
    if (!command)
        return;
    {
        Core::CAutoLock lock(mTimersLock);
        CTimerEntryPtr& entry = mTimers[command];
        if (entry)
            RemoveFromDueList(entry); // restarted: a pending run is dropped
        else
            entry = std::make_shared<CTimerEntry>(command, 0);
        entry->period = PeriodTicks(entry->watch, periodMs);
        entry->watch.Start();
    }
    mWakeEvent.Set();
}

void CMessageLoop::StopTimer(Core::ICommand* command, bool destroy)
{
    CTimerEntryPtr entry;
    {
        Core::CAutoLock lock(mTimersLock);
        const auto found = mTimers.find(command);
        if (found != mTimers.end())
        {
            entry = found->second;
            mTimers.erase(found);
            RemoveFromDueList(entry);
            entry->stopped = true;
        }
    }
    if (entry)
    {
        // Outside the timers lock, so a running command may still start and stop timers.
        Core::CAutoLock running(entry->lock);
    }
    entry.reset();
    if (destroy && command)
        delete command;
}

CTimerSerializer& CMessageLoop::GetTimerSerializer()
{
    return mTimerSerializer;
}

int CMessageLoop::GetQueuedCommandCount()
{
    Core::CAutoLock lock(mQueueLock);
    return mQueue.GetCount();
}

bool CMessageLoop::HasTimer(Core::ICommand* command)
{
    Core::CAutoLock lock(mTimersLock);
    return mTimers.count(command) != 0;
}

void CMessageLoop::Clear()
{
    CCommandQueue dropped;
    {
        Core::CAutoLock lock(mQueueLock);
        dropped.Swap(mQueue);
    }
    ReleaseWaiters(dropped);
    DropAll(dropped);

    CTimerTable timers;
    {
        Core::CAutoLock lock(mTimersLock);
        timers.swap(mTimers);
        mDue.clear();
        for (auto& [command, entry] : timers)
            entry->stopped = true;
    }
    for (auto& [command, entry] : timers)
        Core::CAutoLock running(entry->lock);
}

void CMessageLoop::ReleaseWaiters(CCommandQueue& entries)
{
    for (Detail::CQueueNode* node = entries.GetFirst(); node != nullptr; node = node->next)
    {
        if (node->postable != nullptr)
            continue;
        auto& entry = *static_cast<CCommandEntry*>(node);
        if (!entry.waiter)
            continue;
        entry.waiter->ran = false;
        entry.waiter->done.Set();
        entry.waiter.reset();
    }
}

void CMessageLoop::DropAll(CCommandQueue& entries) noexcept
{
    while (Detail::CQueueNode* node = entries.PopFront())
    {
        if (node->postable != nullptr)
            node->postable->Dropped();
        else
            delete static_cast<CCommandEntry*>(node); // destroys an owned command
    }
}

void CMessageLoop::RemoveFromDueList(const CTimerEntryPtr& entry)
{
    const auto found = std::find(mDue.begin(), mDue.end(), entry);
    if (found != mDue.end())
        mDue.erase(found);
}

void CMessageLoop::Run()
{
    mLoopThreadId = std::this_thread::get_id();
    mThreadAlive = true;
    mStartedEvent.Set();
    for (;;)
    {
        // A timer found due by the last scan runs now: no sleep, no wake-up.
        if (mWaitTime != 0)
        {
            mWakeEvent.Wait(mWaitTime);
            mWakeUps.fetch_add(1, std::memory_order_relaxed);
        }
        bool stopping = false;
        for (;;)
        {
            if (!mKeepRunning)
            {
                stopping = true;
                break;
            }
            const bool ranCommand = RunOneCommand();
            const bool ranTimer = RunOneDueTimer();
            if (!ranCommand && !ranTimer)
                break;
        }
        if (stopping || !mKeepRunning)
            break;
        mWaitTime = ComputeWaitTime();
        if (!mKeepRunning)
            break;
    }
    mStartedEvent.Reset();
    mLoopThreadId = std::thread::id();
    mThreadAlive = false;
}

bool CMessageLoop::RunOneCommand()
{
    Detail::CQueueNode* node = nullptr;
    {
        Core::CAutoLock lock(mQueueLock);
        node = mQueue.PopFront();
    }
    if (node == nullptr)
        return false;
    if (node->postable != nullptr)
    {
        // Out of the queue before it runs, so that it may be posted again meanwhile; it may also
        // destroy itself, so nothing of it is touched afterwards.
        node->postable->Execute();
        return true;
    }
    const std::unique_ptr<CCommandEntry> entry(static_cast<CCommandEntry*>(node));
    Core::ICommand* command = entry->command.Get();
    command->Execute();
    if (const std::shared_ptr<CInvokeWaiter> waiter = std::move(entry->waiter))
    {
        if (entry->destroyAfterInvoke)
            delete command;
        waiter->ran = true;
        waiter->done.Set();
    }
    return true; // leaving scope destroys an owned posted command
}

bool CMessageLoop::RunOneDueTimer()
{
    CTimerEntryPtr entry;
    {
        Core::CAutoLock lock(mTimersLock);
        if (mDue.empty())
            return false;
        entry = std::move(mDue.front());
        mDue.erase(mDue.begin());
        entry->watch.Start(); // the next period counts from this run
    }
    Core::CAutoLock running(entry->lock);
    if (!entry->stopped)
        entry->command->Execute();
    return true;
}

int CMessageLoop::ComputeWaitTime()
{
    const uint64_t scanStart = CPreciseCPUWatch::GetCurrentTicks();
    bool anyTimer = false;
    uint64_t minimum = std::numeric_limits<uint64_t>::max();
    CPreciseCPUWatch clock;
    {
        Core::CAutoLock lock(mTimersLock);
        for (auto& [command, entry] : mTimers)
        {
            anyTimer = true;
            const uint64_t now = CPreciseCPUWatch::GetCurrentTicks();
            const uint64_t elapsed = entry->watch.GetElapsedTicks();
            uint64_t remaining = entry->period > elapsed ? entry->period - elapsed : 0;
            if (remaining == 0)
            {
                // Reads 0 elapsed while queued, so it is not found due twice.
                entry->watch.ResetAt(now);
                mDue.push_back(entry);
            }
            minimum = std::min(minimum, remaining + (now - scanStart));
        }
        if (!mDue.empty())
            minimum = 0;
    }
    if (!anyTimer)
        return -1;
    const uint64_t now = CPreciseCPUWatch::GetCurrentTicks();
    const uint64_t wakeAt = scanStart + minimum;
    const uint64_t rest = wakeAt > now ? wakeAt - now : 0;
    // Rounded up: waking early would only spin until the timer is due.
    const double ms = std::ceil(clock.TicksToMilliseconds(rest));
    return ms >= static_cast<double>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                      : static_cast<int>(ms);
}

} // namespace Velmor::System
