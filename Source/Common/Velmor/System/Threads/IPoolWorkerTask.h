#pragma once

#include "Velmor/System/Threads/IWorkerTask.h"

namespace Velmor::System
{

/** Background work of a worker pool, created once and triggered whenever there is new work.
    Destroying the task removes it from its pool. */
class IPoolWorkerTask : public virtual IWorkerTask
{
public:
    /** Marks the task pending and wakes a worker; a trigger while pending merges into that one.
        Any thread, the audio thread included. */
    virtual void Trigger() = 0;
    /** Runs the task on the calling thread when it is pending; takes no lock. */
    virtual bool RunIfPending() = 0;
};

} // namespace Velmor::System
