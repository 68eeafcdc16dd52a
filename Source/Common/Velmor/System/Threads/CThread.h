#pragma once

#include "Velmor/System/Sync/CCriticalSection.h"
#include "Velmor/System/Threads/Threads.h"

namespace Velmor::System
{

/** A POSIX thread that runs a function with an argument. The owner stops and joins it
    (WaitForEnd(-1)) before destroying the object; a thread never joined is detached then.
    Start may be called again once the previous thread has ended. */
class CThread
{
public:
    using ThreadFunction = void (*)(void* argument);

    CThread(ThreadFunction function, void* argument, bool startNow);
    virtual ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    /** Creates the thread; answers the POSIX result (0 on success). A priority in 0 … 1 maps
        onto the scheduler's range for the thread's policy; a negative one keeps the default.
        Priorities are best effort: a refusal (an unprivileged process) leaves the thread
        running at its default. */
    virtual int Start(float priority);
    /** Cancels the thread at its next cancellation point. */
    virtual void Terminate();
    virtual bool IsCurrentThread();
    /** Only -1 waits: it joins the thread (at once when none runs). Any other timeout answers 0
        without waiting. */
    virtual int WaitForEnd(int timeoutMs);
    virtual ThreadHandle GetHandle();

private:
    static void* Entry(void* self);

    CCriticalSection mLock; // the handle is stored before the function starts
    ThreadFunction mFunction;
    void* mArgument;
    ThreadHandle mHandle{};
    bool mStarted = false;
    bool mJoinable = false;
};

} // namespace Velmor::System
