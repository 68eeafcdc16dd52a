#pragma once

#include <cstdint>
#include <pthread.h>

namespace Velmor::System
{

using ThreadHandle = pthread_t;

ThreadHandle GetCurrentThreadHandle();
/** Waits for the end of that thread; answers the POSIX result. Joins a thread only once, and
    never one owned by a CThread (its WaitForEnd does that). */
int JoinThread(ThreadHandle thread);
bool AreThreadHandlesEqual(ThreadHandle first, ThreadHandle second);
/** The number of logical processors online; 1 when the system does not tell. */
int32_t GetLogicalCPUCount();

/** The scheduling priority that a thread priority in 0 … 1 stands for, between the scheduler's
    bounds of a policy: minimum + (maximum − minimum) × priority, truncated. Above 1 counts as 1. */
int ScaleThreadPriority(float priority, int minimum, int maximum);

} // namespace Velmor::System
