/*
 * Holds the one background worker pool of the process and the teardown that stops the worker
 * threads and frees the FFT planners' memory.
 */
#include "Velmor/Audio/DSP/ProcessResources.h"

#include "Platform/FFT/TRealFFT.h"
#include "Velmor/System/Threads/CWorkerThreadsPool.h"

namespace Velmor::Audio::DSP
{

System::CWorkerThreadsPool& GetBackgroundProcessingPool()
{
    static System::CWorkerThreadsPool pool(-1, 0.5f);
    return pool;
}

bool ReleaseProcessResources()
{
    // Each result is stored before they are combined, so a step that reports false does not keep
    // the later ones from running.
    const bool threadsStopped = System::StopProcessWideWorkerThreads();
    const bool backgroundStopped = GetBackgroundProcessingPool().StopThreadsIfIdle();
    const bool plannersReleased = Platform::FFT::ReleasePlannerMemory();
    return threadsStopped && backgroundStopped && plannersReleased;
}

} // namespace Velmor::Audio::DSP
