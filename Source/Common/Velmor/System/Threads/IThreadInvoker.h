#pragma once

namespace Velmor::Core
{
class ICommand;
}

namespace Velmor::System
{

/** Runs commands on one particular thread. Callable from any thread unless an implementation
    says otherwise. */
class IThreadInvoker
{
public:
    /** Runs the command on the invoker's thread and returns once it has run; called on that
        thread, runs it at once, ahead of anything queued. With destroyAfter the command is
        destroyed after it ran. */
    virtual bool Invoke(Core::ICommand* command, bool destroyAfter) = 0;
    /** Hands the command over without waiting. A refused command (false) is neither run nor
        destroyed and stays the caller's. */
    virtual bool Post(Core::ICommand* command, bool destroyAfter) = 0;
    virtual bool IsCurrentThread() = 0;
    virtual ~IThreadInvoker() = default;
};

} // namespace Velmor::System
