#pragma once

namespace Velmor::System
{
class CPostableCommand;
}

namespace Velmor::System::Detail
{

/** A place in a message loop's command queue; every field is guarded by that loop's queue
    lock. */
struct CQueueNode
{
    CQueueNode* previous = nullptr;
    CQueueNode* next = nullptr;
    bool queued = false;
    // The command that carries this node; null for the loop's own entries.
    CPostableCommand* postable = nullptr;
};

} // namespace Velmor::System::Detail
