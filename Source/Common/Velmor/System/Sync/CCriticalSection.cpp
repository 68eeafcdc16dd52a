#include "Velmor/System/Sync/CCriticalSection.h"

namespace Velmor::System
{

CCriticalSection::CCriticalSection()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
    if (pthread_mutex_init(&mMutex, &attributes) != 0)
    {
        // Priority inheritance is refused on some systems: a recursive lock without it still
        // gives the exclusion callers rely on.
        pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_NONE);
        pthread_mutex_init(&mMutex, &attributes);
    }
    pthread_mutexattr_destroy(&attributes);
}

CCriticalSection::~CCriticalSection()
{
    pthread_mutex_destroy(&mMutex);
}

void CCriticalSection::Lock()
{
    pthread_mutex_lock(&mMutex);
}

void CCriticalSection::Unlock()
{
    pthread_mutex_unlock(&mMutex);
}

bool CCriticalSection::TryLock()
{
    return pthread_mutex_trylock(&mMutex) == 0;
}

} // namespace Velmor::System
