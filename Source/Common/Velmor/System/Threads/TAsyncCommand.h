#pragma once

#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/System/Threads/IThreadInvoker.h"

namespace Velmor::System
{

/** A member-function command that runs later on an invoker's thread: Execute posts the inner
    command (kept, not destroyed after it ran) and returns at once. The object and the invoker
    are borrowed; whoever owns the invoker's queue decides what becomes of a post pending at
    teardown. */
template <class T>
class TAsyncCommand : public Core::ICommand
{
public:
    TAsyncCommand(T* object, typename Core::TCommand<T>::Method method, IThreadInvoker& invoker)
        : mCall(object, method), mInvoker(invoker)
    {
    }

    void Execute() override { (void)mInvoker.Post(&mCall, false); }

private:
    Core::TCommand<T> mCall;
    IThreadInvoker& mInvoker;
};

} // namespace Velmor::System
