#pragma once

#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Core/IRefreshTime.h"
#include "Velmor/System/Sync/CCriticalSection.h"
#include "Velmor/System/Threads/CMessageLoop.h"
#include "Velmor/System/Threads/CPostableCommand.h"

#include <atomic>
#include <thread>
#include <memory>
#include <vector>

namespace Velmor::Core
{
class ICommand;
}

namespace Velmor::Audio::Plugin::Detail
{

/** The internals' message loop with its periodic tasks, and the activity hand-over between the
    host's processing (setup and blocks) and the idle refresh the loop runs when no blocks come,
    with its flag telling whether blocks are coming. The host's side takes no lock: it marks
    itself busy and waits only for an idle refresh already under way, which starts only after
    blocks stayed away for kIdleTimeBeforeRefreshMs.

    The loop sleeps while nothing needs it: once no block came and nothing read the outputs for
    kIdleTimeBeforeSleepMs, the tasks' timers stop and one watch runs every kSleepPeriodMs in
    their place (it runs the other tasks once and wakes the loop when blocks came). A reader (an
    open editor) keeps the loop awake; Wake brings the tasks back at once, for at least
    kIdleTimeBeforeSleepMs. */
class CPeriodicTasks final
{
public:
    /** The period of the idle task, and how long blocks stay away before it refreshes. */
    static constexpr int kIdlePeriodMs = Core::kDefaultRefreshPeriodMs;
    static constexpr int kIdleTimeBeforeRefreshMs = 1500;
    /** Quiet time before sleeping: the idle refresh after the last block has run by then. */
    static constexpr int kIdleTimeBeforeSleepMs = kIdleTimeBeforeRefreshMs + 2 * kIdlePeriodMs;
    static constexpr int kSleepPeriodMs = 1000;

    CPeriodicTasks();
    CPeriodicTasks(const CPeriodicTasks&) = delete;
    CPeriodicTasks& operator=(const CPeriodicTasks&) = delete;
    ~CPeriodicTasks() { Stop(); }

    System::CMessageLoop& GetLoop() noexcept { return mLoop; }
    void Start() { mLoop.Start(); }
    /** Runs task on the loop every periodMs, while awake, and once a watch period while asleep;
        the loop owns it unless owned is false (then it outlives Stop). */
    void Add(int periodMs, Core::ICommand* task, bool owned = true);
    /** Runs the idle task every kIdlePeriodMs while awake; the loop owns it. One at most. */
    void AddIdle(Core::ICommand* task);
    /** Stops the loop, then the tasks in the order they were added; idempotent. */
    void Stop();

    /** [main thread] Something reads the outputs (an open editor): the loop stays awake. */
    void AddReader();
    void RemoveReader() noexcept { mReaders.fetch_sub(1); }
    int GetReaderCount() const noexcept { return mReaders.load(); }
    /** [main thread] Work came (a host's change or a restored state while no block comes):
        the tasks run again now when they sleep. A preset the loop loads calls it there too. */
    void Wake();
    bool IsAsleep() const noexcept { return mAsleep.load(); }
    /** [loop thread] From the idle task: it has work left for its next ticks (an edit gesture
        to end, outputs to publish), so the quiet time starts again. */
    void KeepAwake() noexcept { mKeepAwake = true; }
    long long GetWakeUpCount() const noexcept { return mLoop.GetWakeUpCount(); }

    /** [audio or main thread] Around a block or a setup. */
    void BeginActivity(std::memory_order order = std::memory_order_relaxed) noexcept
    {
        mProcessed.store(true, order);
        mBlockSeen.store(true, std::memory_order_relaxed);
        // Busy first, then the look at the refresh: the loop does the same the other way round,
        // so at most one of the two goes on.
        mBusy.fetch_add(1, std::memory_order_seq_cst);
        while (mIdleRunning.load(std::memory_order_seq_cst))
            std::this_thread::yield();
        mActive.store(true, std::memory_order_seq_cst);
    }
    void EndActivity(std::memory_order order = std::memory_order_relaxed) noexcept
    {
        mBusy.fetch_sub(1, std::memory_order_seq_cst);
        mProcessed.store(true, order);
    }

    /** [loop thread] One idle tick: true, with the refresh marked under way, when no block came
        for kIdleTimeBeforeRefreshMs and the host is not processing; EndIdle then lets go. */
    bool BeginIdle();
    void EndIdle() noexcept { mIdleRunning.store(false, std::memory_order_seq_cst); }

private:
    /** Marks the refresh under way unless the host's side is busy. */
    bool TryBeginIdle() noexcept;

    struct CTask
    {
        int periodMs;
        Core::ICommand* timer;   // what the loop's timer runs
        Core::ICommand* command; // what the watch runs while asleep; null for the idle task
        bool owned;
    };
    /** Posted to wake the loop: allocates nothing. */
    class CWakeCommand final : public System::CPostableCommand
    {
    public:
        explicit CWakeCommand(CPeriodicTasks& tasks) : mTasks(tasks) {}
        void Execute() override { mTasks.WakeUp(); }

    private:
        CPeriodicTasks& mTasks;
    };

    /** The task list as it stands, taken under its lock. */
    std::vector<CTask> CopyTasks();
    void RunIdleTick();
    void RunWatch();
    void Sleep();
    void WakeUp();

    // Before the loop, which tells a wake still queued at its end.
    CWakeCommand mWakeCommand;
    std::unique_ptr<Core::ICommand> mIdleTask;
    Core::TCommand<CPeriodicTasks> mIdleTick;
    Core::TCommand<CPeriodicTasks> mWatch;
    System::CMessageLoop mLoop;
    // The tasks and their timers' state: a format adds its tasks while the loop runs.
    System::CCriticalSection mTasksLock;
    std::vector<CTask> mTasks;
    bool mStopped = false;
    std::atomic<bool> mProcessed{false};
    std::atomic<int> mBusy{0};
    std::atomic<bool> mIdleRunning{false};
    // Set by every block; the loop takes it to decide on sleeping and waking.
    std::atomic<bool> mBlockSeen{false};
    std::atomic<int> mReaders{0};
    std::atomic<bool> mAsleep{false};
    std::atomic<bool> mQuietWake{false}; // a wake while awake: the quiet time starts again
    int mQuietTicks = 0;                 // loop thread
    bool mKeepAwake = false;             // loop thread
    // The flag: blocks are coming. Until the first idle refresh, they are taken to come.
    std::atomic<bool> mActive{true};
    int mIdleCounter = 0;
};

} // namespace Velmor::Audio::Plugin::Detail
