#pragma once

namespace Velmor::Core
{

/** Something to run later: a listener, a timer tick, a call handed to another thread.
    Owned by whoever created it; providers, timers and invokers destroy it only when asked to. */
class ICommand
{
public:
    virtual void Execute() = 0;
    virtual ~ICommand() = default;
};

} // namespace Velmor::Core
