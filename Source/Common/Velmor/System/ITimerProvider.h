#pragma once

namespace Velmor::Core
{
class ICommand;
}

namespace Velmor::System
{

/** Runs commands periodically on the provider's own thread. A timer is identified by its
    command, which must not be null and is not owned. */
class ITimerProvider
{
public:
    virtual void StartTimer(int periodMs, Core::ICommand* command) = 0;
    /** Once this returns the timer never starts the command again; with destroy the command is
        then destroyed, whether or not it had a timer. */
    virtual void StopTimer(Core::ICommand* command, bool destroy) = 0;
    virtual ~ITimerProvider() = default;
};

} // namespace Velmor::System
