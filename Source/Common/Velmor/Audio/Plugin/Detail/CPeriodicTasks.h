#pragma once

#include "Velmor/System/CMessageLoop.h"

#include <atomic>
#include <thread>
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
    blocks stayed away for kIdleTimeBeforeRefreshMs. */
class CPeriodicTasks final
{
public:
    /** The period of the idle task, and how long blocks stay away before it refreshes. */
    static constexpr int kIdlePeriodMs = 50;
    static constexpr int kIdleTimeBeforeRefreshMs = 1500;

    CPeriodicTasks() = default;
    CPeriodicTasks(const CPeriodicTasks&) = delete;
    CPeriodicTasks& operator=(const CPeriodicTasks&) = delete;
    ~CPeriodicTasks() { Stop(); }

    System::CMessageLoop& GetLoop() noexcept { return mLoop; }
    void Start() { mLoop.Start(); }
    /** Runs task on the loop every periodMs; the loop owns it. */
    void Add(int periodMs, Core::ICommand* task);
    /** Stops the tasks, in the order they were added, then the loop; idempotent. */
    void Stop();

    /** [audio or main thread] Around a block or a setup. */
    void BeginActivity(std::memory_order order = std::memory_order_relaxed) noexcept
    {
        mProcessed.store(true, order);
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

    System::CMessageLoop mLoop;
    std::vector<Core::ICommand*> mTasks;
    bool mStopped = false;
    std::atomic<bool> mProcessed{false};
    std::atomic<int> mBusy{0};
    std::atomic<bool> mIdleRunning{false};
    // The flag: blocks are coming. Until the first idle refresh, they are taken to come.
    std::atomic<bool> mActive{true};
    int mIdleCounter = 0;
};

} // namespace Velmor::Audio::Plugin::Detail
