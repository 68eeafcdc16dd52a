#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Core/IEnable.h"
#include "Velmor/System/Timers/ITimerProvider.h"
#include "Velmor/System/Timers/IWokenTimers.h"

#include <atomic>
#include <list>
#include <memory>

namespace Velmor::System
{

class IThreadInvoker;

/** A timer provider that multiplexes any number of periodic commands onto one timer of an
    underlying provider. Periods are rounded up to multiples of 10 ms and the underlying timer
    ticks at their greatest common divisor. A command started twice gets two timers.
    No lock: every call, and every tick, must come from the underlying provider's thread.
    The commands stay their owners'; the provider is borrowed and must outlive the registration.

    Woken commands (IWokenTimers) take no part in the ticks: a Wake from any thread posts one run
    of them all through the wake invoker, which runs on the provider's thread; while disabled
    they wait for the next wake after enabling. Runs keep a spacing: one that comes sooner after
    the last waits for the rest of it on a one-shot timer of the provider, so changes that come
    in quick succession (a host's automation, the blocks' notices) show together, at most one
    spacing after the first. Without a wake invoker they run at every tick of a
    kWokenFallbackPeriodMs timer instead. */
class CTimerSerializer : public Core::ICommand,
                         public ITimerProvider,
                         public IWokenTimers,
                         public virtual Core::IEnable
{
public:
    CTimerSerializer(ITimerProvider* provider, bool enabled);
    ~CTimerSerializer() override;

    CTimerSerializer(const CTimerSerializer&) = delete;
    CTimerSerializer& operator=(const CTimerSerializer&) = delete;

    /** One tick of the underlying timer. */
    void Execute() override;

    void StartTimer(int periodMs, Core::ICommand* command) override;
    void StopTimer(Core::ICommand* command, bool destroy) override;

    static constexpr int kWokenFallbackPeriodMs = 50;
    void StartWokenTimer(Core::ICommand* command) override;
    void Wake() override;
    /** The invoker that runs the woken commands on the provider's thread, and the spacing of
        their runs; set before the first wake and kept, it must outlive the serializer. Null:
        the fallback timer. */
    void SetWakeInvoker(IThreadInvoker* invoker, int spacingMs = 0);
    /** How many runs of the woken commands there were. */
    long long GetWokenRunCount() const { return mWokenRuns; }

    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override;
    Core::IEventProvider* GetEnabledChangedEventProvider() override;

    /** Every timer waits a full period from now. */
    void ResetElapsedTimes();
    /** Moves the registration to another provider, keeping the enabled state. */
    void SetTimerProvider(ITimerProvider* provider);

    /** The underlying timer's period in ms; -1 without timers. */
    int GetBasePeriod() const { return mBasePeriod; }

private:
    struct CEntry
    {
        Core::ICommand* command;
        int elapsed;
        int period;
        bool woken = false;
    };
    using CEntries = std::list<CEntry>;
    /** What a posted run reaches: the serializer until it goes. */
    struct SWakeState
    {
        std::atomic<bool> pending{false};
        CTimerSerializer* owner = nullptr; // the provider's thread only
    };
    class CWokenRun;
    class CDeferredRun final : public Core::ICommand
    {
    public:
        explicit CDeferredRun(CTimerSerializer& owner) : mOwner(owner) {}
        void Execute() override;

    private:
        CTimerSerializer& mOwner;
    };

    void SetBasePeriod(int basePeriod);
    void UpdateBasePeriod();
    void RunWoken();
    void RunWokenNow();
    void StopDeferredRun();

    CEntries mEntries;
    CEntries::iterator mCursor;
    int mBasePeriod = -1;
    std::shared_ptr<SWakeState> mWake;
    IThreadInvoker* mWakeInvoker = nullptr;
    int mWokenSpacingMs = 0;
    long long mLastWokenRunMs = 0; // steady clock; 0 before the first
    CDeferredRun mDeferredRun{*this};
    bool mDeferred = false;
    bool mRearming = false;
    long long mWokenRuns = 0;
    ITimerProvider* mProvider;
    bool mEnabled;
    Core::CEventProvider mEnabledChanged;
};

} // namespace Velmor::System
