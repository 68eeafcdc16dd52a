#pragma once

#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/System/Detail/CQueueNode.h"

namespace Velmor::System
{

class CMessageLoop;

/** A command that brings its own place in a message loop's queue, so that posting it to a loop
    allocates nothing (a post from the audio thread). It waits in a queue at most once: posting
    it again while it waits adds nothing, and it runs once. A loop that drops it unrun (Clear,
    teardown) calls Dropped in place of Execute. Posted with destroy-after, or to another invoker,
    it is treated as any command. It must stay alive while it is queued. */
class CPostableCommand : public Core::ICommand
{
public:
    CPostableCommand() noexcept { mQueueNode.postable = this; }
    CPostableCommand(const CPostableCommand&) = delete;
    CPostableCommand& operator=(const CPostableCommand&) = delete;

    /** Called, on the thread that drops it, instead of running it; it may destroy the command. */
    virtual void Dropped() noexcept {}

private:
    friend class CMessageLoop;
    Detail::CQueueNode mQueueNode;
};

} // namespace Velmor::System
