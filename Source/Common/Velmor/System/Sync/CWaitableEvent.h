#pragma once

#include <condition_variable>
#include <mutex>

namespace Velmor::System
{

/** An event that resets itself when a waiter passes: each Set releases one wait. The wake-up
    signal of the message loop and of the worker pools. Timeouts are in milliseconds, a negative
    one waits without limit. */
class CWaitableEvent
{
public:
    explicit CWaitableEvent(bool initiallySet = false);
    virtual ~CWaitableEvent();
    CWaitableEvent(const CWaitableEvent&) = delete;
    CWaitableEvent& operator=(const CWaitableEvent&) = delete;

    /** Wakes one waiter. */
    bool Set();
    /** True when set or when the timeout passed. A set event is cleared by the wait that finds it
        set or that waits without limit; a timed wait woken by Set leaves it set, so the next
        wait passes at once and clears it. */
    bool Wait(int timeoutMs);
    bool IsSet() const;

private:
    mutable std::mutex mMutex;
    std::condition_variable mCondition;
    bool mSignaled;
};

} // namespace Velmor::System
