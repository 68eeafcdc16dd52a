#pragma once

#include <condition_variable>
#include <mutex>

namespace Velmor::System
{

/** An event that stays set until reset: every waiter passes while it is set. Used for one
    synchronous hand-over: create it unset, hand a command to another thread, wait without limit;
    the other thread sets it once the command has run. Timeouts are in milliseconds, a negative
    one waits without limit. */
class CEvent
{
public:
    explicit CEvent(bool initiallySet = false);
    virtual ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    /** Wakes every waiter. */
    bool Set();
    bool Reset();
    /** True when set or when the timeout passed; a wait without limit returns only once set. */
    bool Wait(int timeoutMs);
    bool IsSet() const;

private:
    mutable std::mutex mMutex;
    std::condition_variable mCondition;
    bool mSignaled;
};

} // namespace Velmor::System
