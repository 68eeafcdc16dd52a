#pragma once

#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Core/Ownership/TOwnership.h"
#include "Velmor/System/Threads/CThread.h"

namespace Velmor::System
{

/** A thread that runs one command's Execute once. An owned command is destroyed with the thread
    object, which must have been joined first. */
class CCommandThread : public CThread
{
public:
    CCommandThread(Core::ICommand* command, bool owned, bool startNow);
    ~CCommandThread() override;

private:
    static void Run(void* self);

    Core::TOwnership<Core::ICommand> mCommand;
};

} // namespace Velmor::System
