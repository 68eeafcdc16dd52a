#pragma once

#include "Velmor/Audio/DSP/CAudioStream.h"
#include "Velmor/Audio/DSP/CAudioStreams.h"
#include "Velmor/Audio/DSP/CProcessContext.h"

#include <memory>
#include <vector>

namespace Velmor::Testing
{

/** Channels of samples with stream views over them, as a host hands them for one block. */
class CBlockStreams
{
public:
    CBlockStreams(int channels, int samples)
        : mSamples(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(samples), 0.0f)),
          mViews(new Audio::DSP::CAudioStream[static_cast<size_t>(channels > 0 ? channels : 1)]),
          mStreams(channels, mViews, true)
    {
        for (int c = 0; c < channels; ++c)
            mViews[c].SetView(mSamples[c].data(), samples, 0, 1, false);
    }
    std::vector<float>& operator[](int channel) { return mSamples[static_cast<size_t>(channel)]; }
    Audio::DSP::CAudioStreams& Streams() { return mStreams; }
    Audio::DSP::CAudioStream& View(int channel) { return mViews[channel]; }

private:
    std::vector<std::vector<float>> mSamples;
    Audio::DSP::CAudioStream* mViews;
    Audio::DSP::CAudioStreams mStreams;
};

inline Audio::DSP::CProcessContext MakeContext(CBlockStreams* in, CBlockStreams* out, int samples)
{
    Audio::DSP::CProcessContext context;
    context.inputs = in != nullptr ? &in->Streams() : nullptr;
    context.outputs = out != nullptr ? &out->Streams() : nullptr;
    context.samplesCount = samples;
    return context;
}

} // namespace Velmor::Testing
