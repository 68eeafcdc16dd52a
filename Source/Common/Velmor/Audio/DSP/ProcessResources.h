#pragma once

namespace Velmor::System
{
class CWorkerThreadsPool;
}

namespace Velmor::Audio::DSP
{

/** The process-wide pool of the background jobs: one thread per logical processor. */
System::CWorkerThreadsPool& GetBackgroundProcessingPool();

/** What a module built on the DSP framework gives back before it is unloaded, once no processor
    of it is alive: joins the worker threads of the process-wide pools and releases the FFT
    planners' memory. False when something was still in use and stayed. [main thread] */
bool ReleaseProcessResources();

} // namespace Velmor::Audio::DSP
