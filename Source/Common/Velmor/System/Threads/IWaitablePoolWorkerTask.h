#pragma once

#include "Velmor/System/Threads/IPoolWorkerTask.h"

namespace Velmor::System
{

/** A pool worker task whose runs can be waited for. */
class IWaitablePoolWorkerTask : public virtual IPoolWorkerTask
{
public:
    /** Blocks until the next end of a run; each run releases one wait. */
    virtual void Wait() = 0;
};

} // namespace Velmor::System
