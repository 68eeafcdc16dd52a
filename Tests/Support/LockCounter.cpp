#include "Support/LockCounter.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>

// The replacement counts, then hands the call to the next definition in the process (the C
// library's, or a sanitizer's). The C library's own locks call it internally and are not counted:
// only code of the program and of the libraries it loads is, which is what a test looks at.

namespace
{
thread_local std::int64_t tLocks = 0;

using MutexLock = int (*)(pthread_mutex_t*);

MutexLock NextLock() noexcept
{
    void* found = dlsym(RTLD_NEXT, "pthread_mutex_lock");
    if (found == nullptr)
    {
        std::fputs("LockCounter: no pthread_mutex_lock to forward to\n", stderr);
        std::abort();
    }
    return reinterpret_cast<MutexLock>(found);
}
} // namespace

std::int64_t Velmor::Testing::GetThreadLockCount() noexcept
{
    return tLocks;
}

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    static const MutexLock next = NextLock();
    ++tLocks;
    return next(mutex);
}
