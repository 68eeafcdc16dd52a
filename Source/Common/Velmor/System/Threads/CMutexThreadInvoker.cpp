/*
 * Runs each command on the calling thread under one lock, with Post and Invoke sharing one path.
 */
#include "Velmor/System/Threads/CMutexThreadInvoker.h"

#include "Velmor/Core/CAutoLock.h"
#include "Velmor/Core/Commands/ICommand.h"

namespace Velmor::System
{

bool CMutexThreadInvoker::Invoke(Core::ICommand* command, bool destroyAfter)
{
    if (command == nullptr)
        return false;
    {
        Core::CAutoLock guard(mLock);
        command->Execute();
    }
    // Past the locked block, so the command's destructor runs without the lock.
    if (destroyAfter)
        delete command;
    return true;
}

bool CMutexThreadInvoker::Post(Core::ICommand* command, bool destroyAfter)
{
    return Invoke(command, destroyAfter);
}

} // namespace Velmor::System
