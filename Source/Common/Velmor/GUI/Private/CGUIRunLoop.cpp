/*
 * Runs posted items, timers and descriptor handlers on one thread, sleeping in poll between
 * passes. Post puts an item in a locked queue and writes to an eventfd that is polled beside the
 * registered descriptors, so a post from another thread ends the wait. RunPending makes one pass
 * without waiting; RunOnce adds a bounded wait and RunUntil repeats it. Only the queue and its
 * closing flag are under the lock; timers and descriptors have none and belong to the loop thread.
 */
#include "Velmor/GUI/Private/CGUIRunLoop.h"

#include "Velmor/Core/Commands/ICommand.h"

#include <cassert>
#include <cerrno>
#include <chrono>
#include <limits>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace Velmor::GUI::Private
{

namespace
{
thread_local CGUIRunLoop* tCurrentRunLoop = nullptr;
}

// Loops on one thread nest: the new one becomes current and remembers the one before, which the
// destructor puts back. The eventfd is non-blocking, so draining it when nothing was written
// returns at once.
CGUIRunLoop::CGUIRunLoop(IGUIClock* clock)
    : mClock(clock), mThread(std::this_thread::get_id()), mWakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      mPreviousCurrent(tCurrentRunLoop)
{
    tCurrentRunLoop = this;
}

CGUIRunLoop::~CGUIRunLoop()
{
    std::deque<std::unique_ptr<CRunLoopItem>> left;
    {
        // Closing is set and the queue emptied in one locked step, so no item can slip in
        // afterwards. The items are destroyed outside the lock, because a destructor that posts
        // would otherwise lock the same mutex again.
        std::lock_guard<std::mutex> lock(mPostLock);
        mClosing = true;
        left.swap(mPosted);
    }
    left.clear(); // unrun items report it from their destructors
    if (tCurrentRunLoop == this)
        tCurrentRunLoop = mPreviousCurrent;
    if (mWakeFd >= 0)
        close(mWakeFd);
}

CGUIRunLoop* CGUIRunLoop::GetCurrent()
{
    return tCurrentRunLoop;
}

bool CGUIRunLoop::IsLoopThread() const
{
    return std::this_thread::get_id() == mThread;
}

bool CGUIRunLoop::Post(std::unique_ptr<CRunLoopItem> item)
{
    if (!item)
        return false;
    std::lock_guard<std::mutex> lock(mPostLock);
    if (mClosing)
        return false;
    const bool wasEmpty = mPosted.empty();
    mPosted.push_back(std::move(item));
    // A queue that holds items has its wake-up written already, or the loop is running it and
    // wakes itself for what is left (RunPosted). The wake-up is written under the lock: once the
    // item is in, the loop may be destroyed by another thread the moment the lock is free.
    if (wasEmpty)
        Wake();
    return true;
}

void CGUIRunLoop::Wake()
{
    if (mWakeFd < 0)
        return;
    const std::uint64_t one = 1;
    // A full counter still leaves the descriptor readable, which is all a wake needs.
    [[maybe_unused]] const ssize_t written = write(mWakeFd, &one, sizeof one);
}

// One read takes the whole counter: after three wakes it yields 3 and leaves 0, so many wakes cost
// a single pass.
void CGUIRunLoop::DrainWake()
{
    std::uint64_t count = 0;
    if (mWakeFd >= 0)
        [[maybe_unused]] const ssize_t got = read(mWakeFd, &count, sizeof count);
}

// Run does nothing; the reference goes when the item is destroyed after its turn. On a closing
// loop Post refuses the item, and the reference is dropped at once.
void CGUIRunLoop::PostRelease(std::shared_ptr<void> held)
{
    struct CRelease final : CRunLoopItem
    {
        explicit CRelease(std::shared_ptr<void> object) : held(std::move(object)) {}
        void Run() override {}
        std::shared_ptr<void> held;
    };
    Post(std::make_unique<CRelease>(std::move(held)));
}

int CGUIRunLoop::AddTimer(int periodMs, Core::ICommand* command)
{
    // A negative period counts as 0: such a timer is due immediately and then again 1 ms after
    // each pass that runs it. The command is not owned and must live until the timer is removed.
    const int period = periodMs < 0 ? 0 : periodMs;
    const int id = ++mLastTimerId;
    mTimers[id] = CTimer{GetNowMs() + period, period, command};
    if (mTimersChanged)
        mTimersChanged();
    return id;
}

void CGUIRunLoop::RemoveTimer(int timerId)
{
    if (mTimers.erase(timerId) != 0 && mTimersChanged)
        mTimersChanged();
}

bool CGUIRunLoop::HasTimer(int timerId) const
{
    return mTimers.count(timerId) != 0;
}

void CGUIRunLoop::AddDescriptor(int descriptor, std::function<void()> onReadable)
{
    // A second handler for the same descriptor replaces the first.
    mDescriptors[descriptor] = std::move(onReadable);
}

void CGUIRunLoop::RemoveDescriptor(int descriptor)
{
    mDescriptors.erase(descriptor);
}

std::vector<int> CGUIRunLoop::GetDescriptors() const
{
    std::vector<int> descriptors;
    for (const auto& entry : mDescriptors)
        descriptors.push_back(entry.first);
    return descriptors;
}

std::int64_t CGUIRunLoop::GetNowMs()
{
    if (mClock != nullptr)
        return mClock->GetNowMs();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int CGUIRunLoop::GetPostedCount()
{
    std::lock_guard<std::mutex> lock(mPostLock);
    return static_cast<int>(mPosted.size());
}

std::int64_t CGUIRunLoop::GetNextTimerDueMs() const
{
    if (mTimers.empty())
        return -1;
    std::int64_t next = std::numeric_limits<std::int64_t>::max();
    for (const auto& entry : mTimers)
        next = std::min(next, entry.second.due);
    return next;
}

int CGUIRunLoop::GetMsUntilNextTimer()
{
    if (mTimers.empty())
        return -1;
    const std::int64_t wait = GetNextTimerDueMs() - GetNowMs();
    if (wait <= 0)
        return 0;
    // An overdue timer gives 0, and a wait too long for an int is cut to the largest one, which
    // merely wakes the loop early.
    return wait > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(wait);
}

int CGUIRunLoop::RunPosted()
{
    // Only what was posted before the pass: an item that posts again runs in the next pass, so a
    // self-reposting item cannot starve timers and input.
    int count = 0;
    {
        std::lock_guard<std::mutex> lock(mPostLock);
        count = static_cast<int>(mPosted.size());
    }
    int ran = 0;
    for (; ran < count; ++ran)
    {
        std::unique_ptr<CRunLoopItem> item;
        {
            std::lock_guard<std::mutex> lock(mPostLock);
            // An item that runs the loop itself may already have taken the items counted here.
            if (mPosted.empty())
                break;
            item = std::move(mPosted.front());
            mPosted.pop_front();
        }
        // Run is called without the lock, so the item may post to this loop.
        item->Run();
    }
    // Post writes a wake-up only into an empty queue. With two items queued, a third posted by the
    // first finds one still waiting and writes none, so the pass does it here.
    if (GetPostedCount() > 0)
        Wake();
    return ran;
}

int CGUIRunLoop::RunDueTimers()
{
    // Each timer due at the start of the pass runs once; a missed period is skipped, not caught up.
    const std::int64_t now = GetNowMs();
    // Ids are collected first because a command may add or remove timers, which would upset a walk
    // over the map.
    std::vector<int> due;
    for (const auto& entry : mTimers)
        if (entry.second.due <= now)
            due.push_back(entry.first);
    int ran = 0;
    for (int id : due)
    {
        auto found = mTimers.find(id);
        if (found == mTimers.end())
            continue; // stopped by an earlier timer of this pass
        // Set before the command runs, since the command may remove its own timer and leave the
        // iterator dangling. A timer of period 100 due at 1000 but reached at 1350 runs once and
        // is next due at 1450.
        found->second.due = now + (found->second.period > 0 ? found->second.period : 1);
        if (found->second.command != nullptr)
        {
            found->second.command->Execute();
            ++ran;
        }
    }
    return ran;
}

int CGUIRunLoop::PollDescriptors(int waitMs)
{
    std::vector<pollfd> fds;
    if (mWakeFd >= 0)
        fds.push_back(pollfd{mWakeFd, POLLIN, 0});
    for (const auto& entry : mDescriptors)
        fds.push_back(pollfd{entry.first, POLLIN, 0});
    if (fds.empty())
        return 0;
    int result = 0;
    do
        result = poll(fds.data(), fds.size(), waitMs);
    while (result < 0 && errno == EINTR);
    if (result <= 0)
        return 0;
    int ran = 0;
    for (const pollfd& fd : fds)
    {
        // Hang-ups and errors reach the handler too; poll reports them unasked and would otherwise
        // return at once each time with nobody acting on them.
        if ((fd.revents & (POLLIN | POLLHUP | POLLERR)) == 0)
            continue;
        if (fd.fd == mWakeFd)
        {
            DrainWake();
            continue;
        }
        auto found = mDescriptors.find(fd.fd);
        if (found == mDescriptors.end())
            continue; // removed by an earlier handler
        // A copy, so that a handler removing its own descriptor does not destroy the function it
        // is running in.
        const std::function<void()> handler = found->second;
        if (handler)
            handler();
        ++ran;
    }
    return ran;
}

int CGUIRunLoop::RunPending()
{
    return PollDescriptors(0) + RunPosted() + RunDueTimers();
}

int CGUIRunLoop::RunOnce(int maxWaitMs)
{
    const int ran = RunPending();
    if (ran > 0 || maxWaitMs == 0)
        return ran;
    // A post may have come in after the pass looked at the queue; it is run without waiting.
    if (GetPostedCount() > 0)
        return RunPending();
    int wait = GetMsUntilNextTimer();
    // The shorter bound wins, and -1 means none: a timer in 200 ms with a limit of 50 waits 50,
    // with a limit of -1 it waits 200, and without timers the limit alone counts.
    if (wait < 0 || (maxWaitMs >= 0 && maxWaitMs < wait))
        wait = maxWaitMs;
    PollDescriptors(wait < 0 ? -1 : wait);
    return RunPosted() + RunDueTimers();
}

void CGUIRunLoop::RunUntil(const std::function<bool()>& done)
{
    assert(!mDrivenFromOutside && "a nested loop inside a host's call freezes the host");
    // The condition is tested only between passes, and a pass may sleep without bound, so whatever
    // makes it true must also wake the loop.
    while (!done())
        RunOnce(-1);
}

} // namespace Velmor::GUI::Private
