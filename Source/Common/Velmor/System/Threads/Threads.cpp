/*
 * Wraps the pthread and sysconf calls for thread identity, joining, processor count and priority
 * scaling in plain functions.
 */
#include "Velmor/System/Threads/Threads.h"

#include <unistd.h>

namespace Velmor::System
{

ThreadHandle GetCurrentThreadHandle()
{
    return pthread_self();
}

int JoinThread(ThreadHandle thread)
{
    return pthread_join(thread, nullptr);
}

bool AreThreadHandlesEqual(ThreadHandle first, ThreadHandle second)
{
    return pthread_equal(first, second) != 0;
}

int32_t GetLogicalCPUCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf answers -1 on failure, which counts as one processor.
    return count > 0 ? static_cast<int32_t>(count) : 1;
}

int ScaleThreadPriority(float priority, int minimum, int maximum)
{
    if (priority > 1.0f)
        priority = 1.0f;
    // With bounds 1 and 99, priority 0.5 gives 1 + 49 = 50.
    return minimum + static_cast<int>(static_cast<float>(maximum - minimum) * priority);
}

} // namespace Velmor::System
