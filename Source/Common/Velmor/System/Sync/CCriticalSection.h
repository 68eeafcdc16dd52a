#pragma once

#include "Velmor/Core/ILock.h"

#include <pthread.h>

namespace Velmor::System
{

/** A recursive lock with priority inheritance, so that the audio thread may take locks that
    lower-priority threads also hold. A thread may take it again while holding it and must
    release it as often. */
class CCriticalSection : public virtual Core::ILock
{
public:
    CCriticalSection();
    ~CCriticalSection() override;
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    void Lock() override;
    void Unlock() override;
    /** Never waits: true when the lock was taken. */
    virtual bool TryLock();

private:
    pthread_mutex_t mMutex;
};

} // namespace Velmor::System
