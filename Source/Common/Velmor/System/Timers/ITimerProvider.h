#pragma once

namespace Velmor::Core
{
class ICommand;
}

namespace Velmor::System
{

/** The shortest period a timer runs at: a shorter one, 0 included, would run it at every turn
    of its thread and keep that thread busy. */
inline constexpr int kMinTimerPeriodMs = 1;

/** The period a timer asked for periodMs really runs at. */
constexpr int TimerPeriodOf(int periodMs) noexcept
{
    return periodMs < kMinTimerPeriodMs ? kMinTimerPeriodMs : periodMs;
}

/** Runs commands periodically on the provider's own thread. A timer is identified by its
    command, which must not be null and is not owned. */
class ITimerProvider
{
public:
    /** Periods below kMinTimerPeriodMs count as kMinTimerPeriodMs. */
    virtual void StartTimer(int periodMs, Core::ICommand* command) = 0;
    /** Once this returns the timer never starts the command again; with destroy the command is
        then destroyed, whether or not it had a timer. */
    virtual void StopTimer(Core::ICommand* command, bool destroy) = 0;
    virtual ~ITimerProvider() = default;
};

} // namespace Velmor::System
