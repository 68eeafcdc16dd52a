#include "Velmor/System/Threads/CCommandThread.h"

namespace Velmor::System
{

CCommandThread::CCommandThread(Core::ICommand* command, bool owned, bool startNow)
    : CThread(&CCommandThread::Run, this, false), mCommand(command, owned)
{
    // Started here, not by the base: the command must be in place before the thread reads it.
    if (startNow)
        Start(-1.0f);
}

CCommandThread::~CCommandThread() = default;

void CCommandThread::Run(void* self)
{
    if (Core::ICommand* command = static_cast<CCommandThread*>(self)->mCommand.Get())
        command->Execute();
}

} // namespace Velmor::System
