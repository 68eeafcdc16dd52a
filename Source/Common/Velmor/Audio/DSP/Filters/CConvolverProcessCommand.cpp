/*
 * Runs one block of one channel through the convolver, picking between a plain copy, a direct run
 * and a run fed with zeros.
 */
#include "Velmor/Audio/DSP/Filters/CConvolverProcessCommand.h"

#include "Platform/Convolver/TwoStageFFTConvolver.h"
#include "Velmor/Audio/DSP/Streams/AudioStreams.h"
#include "Velmor/Audio/DSP/Streams/IAudioStream.h"

#include <algorithm>

namespace Velmor::Audio::DSP::Filters
{

void CConvolverProcessCommand::Execute() noexcept
{
    if (mInput == nullptr || mOutput == nullptr || mSamplesCount <= 0)
        return;
    if (mConvolver == nullptr)
    {
        CopyAudioStream(*mInput, *mOutput, mSamplesCount);
        return;
    }
    if (mOutput->GetStride() == 0)
        return;
    const int n = std::min(mSamplesCount, mOutput->GetSize());
    float* output = mOutput->GetDataForWriting();
    if (output == nullptr)
        return;
    if (mInput->GetStride() != 0 && mInput->GetData() != nullptr && mInput->GetSize() >= n)
    {
        mConvolver->Process(mInput->GetData(), output, n);
        return;
    }
    // An input shorter than n counts as silence too. The output buffer doubles as the zeroed
    // input, so Process has to accept one pointer for both.
    std::fill_n(output, n, 0.0f);
    mConvolver->Process(output, output, n);
}

} // namespace Velmor::Audio::DSP::Filters
