#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Core/IEnable.h"
#include "Velmor/System/Timers/ITimerProvider.h"

#include <list>

namespace Velmor::System
{

/** A timer provider that multiplexes any number of periodic commands onto one timer of an
    underlying provider. Periods are rounded up to multiples of 10 ms and the underlying timer
    ticks at their greatest common divisor. A command started twice gets two timers.
    No lock: every call, and every tick, must come from the underlying provider's thread.
    The commands stay their owners'; the provider is borrowed and must outlive the registration. */
class CTimerSerializer : public Core::ICommand, public ITimerProvider, public virtual Core::IEnable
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
    };
    using CEntries = std::list<CEntry>;

    void SetBasePeriod(int basePeriod);

    CEntries mEntries;
    CEntries::iterator mCursor;
    int mBasePeriod = -1;
    ITimerProvider* mProvider;
    bool mEnabled;
    Core::CEventProvider mEnabledChanged;
};

} // namespace Velmor::System
