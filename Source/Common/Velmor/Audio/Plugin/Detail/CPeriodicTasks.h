#pragma once

#include "Velmor/System/CLockableBool.h"
#include "Velmor/System/CMessageLoop.h"

#include <atomic>
#include <vector>

namespace Velmor::Core
{
class ICommand;
}

namespace Velmor::Audio::Plugin::Detail
{

/** The internals' message loop with its periodic tasks, and the activity lock between the
    host's processing (setup and blocks) and the idle refresh the loop runs when no blocks come:
    held by the host's thread around each call, its flag telling whether blocks are coming. */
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
        mActivity.Lock();
        mActivity.SetValue(true);
    }
    void EndActivity(std::memory_order order = std::memory_order_relaxed) noexcept
    {
        mActivity.Unlock();
        mProcessed.store(true, order);
    }

    /** [loop thread] One idle tick: true, holding the activity lock, when no block came for
        kIdleTimeBeforeRefreshMs and the host is not processing; EndIdle then lets go. */
    bool BeginIdle();
    void EndIdle() { mActivity.Unlock(); }

private:
    System::CMessageLoop mLoop;
    std::vector<Core::ICommand*> mTasks;
    bool mStopped = false;
    std::atomic<bool> mProcessed{false};
    // The flag: blocks are coming. Until the first idle refresh, they are taken to come.
    System::CLockableBool mActivity{true};
    int mIdleCounter = 0;
};

} // namespace Velmor::Audio::Plugin::Detail
