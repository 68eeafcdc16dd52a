#pragma once

#include "Platform/Convolver/TwoStageFFTConvolver.h"
#include "Velmor/Core/Commands/TCommand.h"

namespace Velmor::System
{
class IWaitablePoolWorkerTask;
}

namespace Velmor::Audio::DSP::Filters
{

/** A two-stage convolver whose tail stage runs as a waitable task of the processing pool: started
    when a tail block is queued, joined when its result is due. Made and destroyed off the audio
    thread; destroying it waits for a running tail. */
class CBgFFTConvolver final : public Platform::Convolver::TwoStageFFTConvolver
{
public:
    CBgFFTConvolver();
    ~CBgFFTConvolver() override;

protected:
    void StartBackgroundProcessing() noexcept override;
    void WaitForBackgroundProcessing() noexcept override;

private:
    void RunTail() noexcept { DoBackgroundProcessing(); }

    System::IWaitablePoolWorkerTask* mTask = nullptr;
    Core::TCommand<CBgFFTConvolver> mCommand;
    bool mStarted = false;
};

} // namespace Velmor::Audio::DSP::Filters
