#pragma once

#include "Velmor/System/Sync/CCriticalSection.h"
#include "Velmor/System/Threads/IThreadInvoker.h"

namespace Velmor::System
{

/** A thread invoker without a thread of its own: it runs every command at once on the calling
    thread, under one lock, so commands from any thread exclude each other and whoever else
    takes GetLock. */
class CMutexThreadInvoker : public IThreadInvoker
{
public:
    CMutexThreadInvoker() = default;
    ~CMutexThreadInvoker() override = default;

    /** Runs the command under the lock, then destroys it when asked. A null command is refused. */
    bool Invoke(Core::ICommand* command, bool destroyAfter) override;
    /** The same as Invoke: the command has run when this returns. */
    bool Post(Core::ICommand* command, bool destroyAfter) override;
    bool IsCurrentThread() override { return true; }

    Core::ILock& GetLock() { return mLock; }

private:
    CCriticalSection mLock;
};

} // namespace Velmor::System
