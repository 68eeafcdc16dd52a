#pragma once

#include "Velmor/GUI/Private/IGUIClock.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Velmor::Core
{
class ICommand;
}

namespace Velmor::GUI::Private
{

/** Work handed to a run loop from any thread. Destroyed after it ran, or unrun when the loop
    goes away first: an item that must report either outcome does so from its destructor. */
class CRunLoopItem
{
public:
    virtual void Run() = 0;
    virtual ~CRunLoopItem() = default;
};

/** The run loop of one window thread: posted items in posting order, periodic timers on a monotonic
    clock, readable descriptors, and an eventfd that posts from other threads write to wake it.
    The thread that constructs it is its thread; it is that thread's current loop until it is
    destroyed. Two drivers: RunOnce/RunUntil block in poll (programs, tests, modal loops), and an
    outside driver (a host's run loop) watches GetWakeDescriptor and the descriptors, asks
    GetMsUntilNextTimer and calls RunPending without ever blocking. Only Post and Wake may be
    called from other threads. */
class CGUIRunLoop
{
public:
    /** With a null clock the loop reads the steady clock. */
    explicit CGUIRunLoop(IGUIClock* clock = nullptr);
    ~CGUIRunLoop();
    CGUIRunLoop(const CGUIRunLoop&) = delete;
    CGUIRunLoop& operator=(const CGUIRunLoop&) = delete;

    /** The loop of the calling thread, null when the thread has none. */
    static CGUIRunLoop* GetCurrent();
    bool IsLoopThread() const;

    /** Queues the item and wakes the loop; false (item destroyed unrun) once the loop is closing. */
    bool Post(std::unique_ptr<CRunLoopItem> item);
    /** Lets the object go on the next turn: what a closing handler still runs in (a dialog, a
        menu) cannot go from inside it. */
    void PostRelease(std::shared_ptr<void> held);
    void Wake();

    /** A repeating timer whose first run is one period from now; answers its id (never 0). */
    int AddTimer(int periodMs, Core::ICommand* command);
    void RemoveTimer(int timerId);
    bool HasTimer(int timerId) const;

    /** Calls the handler on the loop thread whenever the descriptor is readable. */
    void AddDescriptor(int descriptor, std::function<void()> onReadable);
    void RemoveDescriptor(int descriptor);
    std::vector<int> GetDescriptors() const;

    /** One pass without waiting: the items posted so far, the due timers, the readable
        descriptors. Answers how many things ran. */
    int RunPending();
    /** Runs a pass; when it found nothing, waits up to maxWaitMs (-1: no bound) for a post, a
        descriptor or the next timer and runs again. */
    int RunOnce(int maxWaitMs);
    /** A loop of our own until done answers true (programs and headless tests). Timers keep
        firing inside it. Never on a loop a host drives: the host's loop would stand still while
        it runs, so debug builds fail there. */
    void RunUntil(const std::function<bool()>& done);
    /** Set while an outside driver (a host's loop) runs this loop. */
    void SetDrivenFromOutside(bool driven) { mDrivenFromOutside = driven; }
    bool IsDrivenFromOutside() const { return mDrivenFromOutside; }

    int GetWakeDescriptor() const { return mWakeFd; }
    /** -1 without timers, 0 when one is due. */
    int GetMsUntilNextTimer();
    /** When the next timer is due on the loop's clock; -1 without timers. */
    std::int64_t GetNextTimerDueMs() const;
    /** Called on the loop thread whenever a timer is added or removed: an outside driver that
        waits for the next timer sets its wait again. Empty: nobody. */
    void SetTimersChangedHandler(std::function<void()> handler) { mTimersChanged = std::move(handler); }
    std::int64_t GetNowMs();
    int GetPostedCount();

private:
    struct CTimer
    {
        std::int64_t due;
        int period;
        Core::ICommand* command;
    };

    int RunPosted();
    int RunDueTimers();
    int PollDescriptors(int waitMs);
    void DrainWake();

    IGUIClock* mClock;
    std::thread::id mThread;
    int mWakeFd = -1;
    std::mutex mPostLock;
    std::deque<std::unique_ptr<CRunLoopItem>> mPosted;
    bool mClosing = false;
    bool mDrivenFromOutside = false;
    std::map<int, CTimer> mTimers;
    int mLastTimerId = 0;
    std::map<int, std::function<void()>> mDescriptors;
    std::function<void()> mTimersChanged;
    CGUIRunLoop* mPreviousCurrent = nullptr;
};

} // namespace Velmor::GUI::Private
