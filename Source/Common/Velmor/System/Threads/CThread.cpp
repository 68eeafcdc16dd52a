/*
 * Wraps one POSIX thread at a time, which runs the given function once. Start holds the lock from
 * creation until the handle, the flags and the priority are set, and Entry takes the same lock
 * first, so the function cannot run earlier. mJoinable says that the handle still has to be
 * released, by a join in WaitForEnd or by a detach in the destructor or the next Start.
 */
#include "Velmor/System/Threads/CThread.h"

#include "Velmor/Core/CAutoLock.h"

#include <sched.h>

namespace Velmor::System
{

CThread::CThread(ThreadFunction function, void* argument, bool startNow) : mFunction(function), mArgument(argument)
{
    if (startNow)
        Start(-1.0f);
}

CThread::~CThread()
{
    Core::CAutoLock guard(mLock);
    mFunction = nullptr;
    if (mJoinable)
        pthread_detach(mHandle);
}

int CThread::Start(float priority)
{
    Core::CAutoLock guard(mLock);
    pthread_t handle;
    const int result = pthread_create(&handle, nullptr, &CThread::Entry, this);
    if (result != 0)
        return result;
    if (mJoinable)
        pthread_detach(mHandle); // an earlier thread nobody joined: let it go
    mHandle = handle;
    mStarted = true;
    mJoinable = true;
    if (priority >= 0.0f)
    {
        int policy = 0;
        sched_param parameters{};
        if (pthread_getschedparam(handle, &policy, &parameters) == 0)
        {
            parameters.sched_priority =
                ScaleThreadPriority(priority, sched_get_priority_min(policy), sched_get_priority_max(policy));
            pthread_setschedparam(handle, policy, &parameters); // refused without privileges
        }
    }
    return 0;
}

void* CThread::Entry(void* self)
{
    auto* thread = static_cast<CThread*>(self);
    ThreadFunction function;
    void* argument;
    {
        // Waits for Start to finish, so the handle and the priority are in place; the object is
        // not touched after this block.
        Core::CAutoLock guard(thread->mLock);
        function = thread->mFunction;
        argument = thread->mArgument;
    }
    // A null argument, too, ends the thread without a call.
    if (function != nullptr && argument != nullptr)
        function(argument);
    return nullptr;
}

void CThread::Terminate()
{
    Core::CAutoLock guard(mLock);
    // A handle claimed for joining may no longer name a live thread, so it is not cancelled.
    if (mJoinable)
        pthread_cancel(mHandle);
}

bool CThread::IsCurrentThread()
{
    Core::CAutoLock guard(mLock);
    return mStarted && pthread_equal(mHandle, pthread_self()) != 0;
}

int CThread::WaitForEnd(int timeoutMs)
{
    if (timeoutMs != -1)
        return 0;
    pthread_t handle;
    {
        Core::CAutoLock guard(mLock);
        if (!mJoinable || pthread_equal(mHandle, pthread_self()) != 0)
            return 0; // nothing to join, or a thread waiting for itself
        // Claiming the join under the lock leaves a second caller nothing to join. The join itself
        // runs unlocked, as the ending thread may still want the lock, for instance in
        // IsCurrentThread.
        handle = mHandle;
        mJoinable = false;
    }
    return pthread_join(handle, nullptr);
}

ThreadHandle CThread::GetHandle()
{
    Core::CAutoLock guard(mLock);
    return mHandle;
}

} // namespace Velmor::System
