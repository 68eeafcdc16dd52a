#pragma once

namespace Velmor::Core
{
class ICommand;
}

namespace Velmor::System
{

/** What a timer provider may offer beside its periodic timers: commands that run only when
    something woke them. A woken command runs once on the provider's thread soon after a Wake
    (however many wakes came before it ran) and never otherwise, so an object that only shows
    what changed elsewhere costs nothing while nothing changes. It is stopped as a periodic
    timer is, by ITimerProvider::StopTimer. */
class IWokenTimers
{
public:
    /** Called on the provider's thread. */
    virtual void StartWokenTimer(Core::ICommand* command) = 0;
    /** [not audio] From any thread: the woken commands run at the provider's next turn. */
    virtual void Wake() = 0;
    virtual ~IWokenTimers() = default;
};

} // namespace Velmor::System
