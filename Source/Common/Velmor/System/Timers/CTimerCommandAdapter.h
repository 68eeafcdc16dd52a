#pragma once

#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Core/IRefreshTime.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Core/Ownership/TOwnership.h"
#include "Velmor/System/Sync/CChangeBits.h"
#include "Velmor/System/Timers/ITimerProvider.h"
#include "Velmor/System/Timers/IWokenTimers.h"

namespace Velmor::System
{

/** Coalesces executions of a command: executing the adapter (from any thread) only marks it,
    and a periodic timer runs the wrapped command at most once per period, on the timer's thread.
    Registered with its provider, which is borrowed and must outlive it, from construction to
    teardown; the wrapped command is owned when the creator says so. On a provider with woken
    timers there is no period: an execution wakes the provider (so it then comes from a thread
    that may post, [not audio]) and the command runs once on its next turn. */
class CTimerCommandAdapter : public Core::ICommand, public virtual Core::IRefreshTime
{
public:
    static constexpr int kDefaultRefreshMs = Core::kDefaultRefreshPeriodMs;

    CTimerCommandAdapter(ITimerProvider* provider, Core::ICommand* command, bool owned);
    ~CTimerCommandAdapter() override;

    CTimerCommandAdapter(const CTimerCommandAdapter&) = delete;
    CTimerCommandAdapter& operator=(const CTimerCommandAdapter&) = delete;

    /** Marks the command pending; returns at once. */
    void Execute() override;

    /** Re-registers the timer (at least 1 ms), also when the period is unchanged. */
    void SetRefreshTime(int ms) override;
    int GetRefreshTime() const override;

    /** On the timer provider's thread: runs the command if it was marked since the last tick. */
    virtual void OnTimer();

private:
    using CTimerCommand = Core::TCommand<CTimerCommandAdapter>;

    CChangeBits mPending;
    ITimerProvider* mProvider;
    Core::TOwnership<Core::ICommand> mCommand;
    /** Registers the timer command for the refresh time, or woken. */
    void Schedule();

    CTimerCommand* mTimerCommand; // owned, registered with the provider
    IWokenTimers* mWoken;
    bool mEnabled = true;
    int mRefreshTime = kDefaultRefreshMs;
};

} // namespace Velmor::System
