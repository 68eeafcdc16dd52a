#pragma once

#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/System/Sync/CCriticalSection.h"
#include "Velmor/System/Threads/IThreadInvoker.h"
#include "Velmor/System/Timers/ITimerProvider.h"

#include <atomic>
#include <memory>
#include <unordered_map>

namespace Velmor::System
{

/** A timer provider whose periods are counted on the thread of an underlying provider (a message
    loop) and whose commands run on a target thread (a skin's [main thread]). At most one hand-over per
    timer is in flight; while one is pending, the next 16 ticks are skipped.
    StartTimer, StopTimer, DeliverTick and teardown run on the target thread. Provider and target
    are borrowed and must outlive this object; the timer commands stay their owners'. */
class CTimerWithThreadSynchronization : public ITimerProvider
{
public:
    class CThreadSyncCommandAdapter;

    CTimerWithThreadSynchronization(ITimerProvider* provider, IThreadInvoker* target);
    ~CTimerWithThreadSynchronization() override;

    CTimerWithThreadSynchronization(const CTimerWithThreadSynchronization&) = delete;
    CTimerWithThreadSynchronization& operator=(const CTimerWithThreadSynchronization&) = delete;

    void StartTimer(int periodMs, Core::ICommand* command) override;
    void StopTimer(Core::ICommand* command, bool destroy) override;

    /** Runs a handed-over tick of a command's timer, unless that timer has been stopped. */
    void DeliverTick(Core::ICommand* command);

private:
    friend class CThreadSyncCommandAdapter;
    class CHandOver;
    /** Hand-overs still queued on the target reach the owner only through this. */
    struct CLifeline
    {
        std::atomic<CTimerWithThreadSynchronization*> owner;
    };

    ITimerProvider* mProvider;
    IThreadInvoker* mTarget;
    // The adapters are owned; a stopped one is released by the provider's StopTimer.
    std::unordered_map<Core::ICommand*, CThreadSyncCommandAdapter*> mAdapters;
    std::shared_ptr<CLifeline> mLifeline;
};

/** Registered with the provider for one timer command; each tick hands the command over to the
    target unless an earlier hand-over is still pending. */
class CTimerWithThreadSynchronization::CThreadSyncCommandAdapter : public Core::ICommand
{
public:
    CThreadSyncCommandAdapter(Core::ICommand* command, CTimerWithThreadSynchronization& owner);

    /** One tick, on the timer provider's thread ([skin timer thread] under a skin's threaded timer). */
    void Execute() override;
    /** The hand-over arrived, on the invoker's thread. */
    void SetReady();

private:
    Core::ICommand* mCommand;
    CTimerWithThreadSynchronization& mOwner;
    bool mReady = true;
    CCriticalSection mLock;
    int mSkipped = 0;
};

} // namespace Velmor::System
