#pragma once

#include "Velmor/Core/Commands/ICommand.h"

namespace Velmor::Platform::Convolver
{
class TwoStageFFTConvolver;
}

namespace Velmor::Audio::DSP
{
class IAudioStream;
}

namespace Velmor::Audio::DSP::Filters
{

/** One channel's convolution for one block, run by a pool task or by the audio thread itself:
    without a convolver the input passes unchanged; a constant (stride 0) input counts as silence
    so the response's tail still plays out. Nothing without an input or output stream. */
class CConvolverProcessCommand final : public Core::ICommand
{
public:
    void Set(IAudioStream* input, IAudioStream* output, Platform::Convolver::TwoStageFFTConvolver* convolver,
             int samplesCount) noexcept
    {
        mInput = input;
        mOutput = output;
        mConvolver = convolver;
        mSamplesCount = samplesCount;
    }
    Platform::Convolver::TwoStageFFTConvolver* GetConvolver() const noexcept { return mConvolver; }

    void Execute() noexcept override;

private:
    IAudioStream* mInput = nullptr;
    IAudioStream* mOutput = nullptr;
    Platform::Convolver::TwoStageFFTConvolver* mConvolver = nullptr;
    int mSamplesCount = 0;
};

} // namespace Velmor::Audio::DSP::Filters
