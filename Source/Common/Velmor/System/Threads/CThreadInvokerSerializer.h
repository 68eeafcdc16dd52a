#pragma once

#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Core/IRefreshTime.h"
#include "Velmor/Core/Ownership/TOwnership.h"
#include "Velmor/System/Sync/CCriticalSection.h"
#include "Velmor/System/Threads/IThreadInvoker.h"
#include "Velmor/System/Timers/ITimerProvider.h"

#include <atomic>
#include <list>
#include <memory>

namespace Velmor::System
{

/** A thread invoker that collects posted commands and hands them to a target invoker in batches:
    by posting one batch command per batch, or, with a timer provider and a refresh time other
    than 0, on that provider's periodic timer. Starts stopped: posts accumulate until Start.
    Post may come from any thread. Target and provider are borrowed and must outlive it. */
class CThreadInvokerSerializer : public IThreadInvoker, public Core::ICommand, public virtual Core::IRefreshTime
{
public:
    CThreadInvokerSerializer(IThreadInvoker* target, ITimerProvider* provider, int refreshMs);
    ~CThreadInvokerSerializer() override;

    CThreadInvokerSerializer(const CThreadInvokerSerializer&) = delete;
    CThreadInvokerSerializer& operator=(const CThreadInvokerSerializer&) = delete;

    /** Goes straight to the target; does not wait for the pending posts. */
    bool Invoke(Core::ICommand* command, bool destroyAfter) override;
    /** False while a Flush runs (the command stays the caller's). */
    bool Post(Core::ICommand* command, bool destroyAfter) override;
    bool IsCurrentThread() override;

    /** Runs one batch on the calling thread (nothing while stopped). */
    void Execute() override;

    void SetRefreshTime(int ms) override;
    int GetRefreshTime() const override;

    void Start();
    /** Keeps the pending commands. */
    void Stop();
    /** Drops the pending commands without running them. */
    void Clear();
    /** Refuses posts, runs what is pending (if started), drops the rest, accepts posts again. */
    void Flush();

private:
    class CBatch;
    /** Batches still queued on the target reach the serializer only through this. */
    struct CLifeline
    {
        CCriticalSection lock;
        CThreadInvokerSerializer* owner;
    };

    bool IsPeriodic(int refreshMs) const { return refreshMs != 0 && mProvider; }
    void Arm(int refreshMs);
    void Disarm(int refreshMs);
    void PostBatch();

    std::list<Core::TOwnership<Core::ICommand>> mPending;
    ITimerProvider* mProvider;
    IThreadInvoker* mTarget;
    CCriticalSection mListLock;
    CCriticalSection mRunLock;
    std::atomic<int> mRefreshTime;
    bool mStarted = false;
    bool mAccepting = true;
    std::shared_ptr<CLifeline> mLifeline;
};

} // namespace Velmor::System
