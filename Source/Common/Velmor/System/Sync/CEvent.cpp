#include "Velmor/System/Sync/CEvent.h"

#include <chrono>

namespace Velmor::System
{

CEvent::CEvent(bool initiallySet) : mSignaled(initiallySet)
{
}

CEvent::~CEvent() = default;

bool CEvent::Set()
{
    // Signalled under the mutex: a waiter that wakes may destroy the event at once (a one-off
    // hand-over event on its stack), so Set must not touch it after the mutex is released.
    std::lock_guard<std::mutex> guard(mMutex);
    mSignaled = true;
    mCondition.notify_all();
    return true;
}

bool CEvent::Reset()
{
    std::lock_guard<std::mutex> guard(mMutex);
    mSignaled = false;
    return true;
}

bool CEvent::Wait(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mMutex);
    if (timeoutMs < 0)
        mCondition.wait(lock, [this] { return mSignaled; });
    else
        mCondition.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return mSignaled; });
    return true;
}

bool CEvent::IsSet() const
{
    std::lock_guard<std::mutex> guard(mMutex);
    return mSignaled;
}

} // namespace Velmor::System
