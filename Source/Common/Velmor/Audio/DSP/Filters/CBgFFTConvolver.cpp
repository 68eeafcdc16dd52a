/*
 * Hands the convolver's tail stage to a high-priority worker pool and joins it when asked, or runs
 * it at once in the calling thread when there is no task.
 */
#include "Velmor/Audio/DSP/Filters/CBgFFTConvolver.h"

#include "Velmor/System/Threads/CWorkerThreadsPool.h"
#include "Velmor/System/Threads/IWaitablePoolWorkerTask.h"

namespace Velmor::Audio::DSP::Filters
{

CBgFFTConvolver::CBgFFTConvolver() : mCommand(this, &CBgFFTConvolver::RunTail)
{
    mTask = System::GetHighPriorityWorkerThreadsPool().CreateWaitableTask(&mCommand, false);
}

CBgFFTConvolver::~CBgFFTConvolver()
{
    delete mTask;
}

void CBgFFTConvolver::StartBackgroundProcessing() noexcept
{
    if (mTask == nullptr)
    {
        DoBackgroundProcessing();
        return;
    }
    mTask->Trigger();
    mStarted = true;
}

void CBgFFTConvolver::WaitForBackgroundProcessing() noexcept
{
    // Without a task the tail has already finished inside StartBackgroundProcessing, so there is
    // nothing to join.
    if (mTask == nullptr || !mStarted)
        return;
    mTask->RunIfPending();
    mTask->Wait();
    mStarted = false;
}

} // namespace Velmor::Audio::DSP::Filters
