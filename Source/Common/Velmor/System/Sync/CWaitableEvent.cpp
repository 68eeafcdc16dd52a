#include "Velmor/System/Sync/CWaitableEvent.h"

#include <chrono>

namespace Velmor::System
{

CWaitableEvent::CWaitableEvent(bool initiallySet) : mSignaled(initiallySet)
{
}

CWaitableEvent::~CWaitableEvent() = default;

bool CWaitableEvent::Set()
{
    // Signalled under the mutex: a waiter that wakes may destroy the event at once (a one-off
    // hand-over event on its stack), so Set must not touch it after the mutex is released.
    std::lock_guard<std::mutex> guard(mMutex);
    mSignaled = true;
    mCondition.notify_one();
    return true;
}

bool CWaitableEvent::Wait(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mMutex);
    if (mSignaled)
    {
        mSignaled = false;
        return true;
    }
    if (timeoutMs < 0)
    {
        mCondition.wait(lock, [this] { return mSignaled; });
        mSignaled = false;
    }
    else
    {
        mCondition.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return mSignaled; });
    }
    return true;
}

bool CWaitableEvent::IsSet() const
{
    std::lock_guard<std::mutex> guard(mMutex);
    return mSignaled;
}

} // namespace Velmor::System
