#pragma once

#include "Velmor/Audio/DSP/AudioData/CAudioData.h"

namespace Velmor::Audio::Testing
{

/** Separate channels of n samples; sample k of channel c is (c + 1) × 0.01 × (k % 50) − c. */
inline CAudioData* MakeAudioData(int channels, int n, double rate)
{
    auto* data = new CAudioData();
    data->SetSampleRate(rate);
    data->SetSamplesCount(n);
    data->SetChannelsCount(channels);
    for (int c = 0; c < channels; ++c)
    {
        float* buffer = new float[n > 0 ? n : 1]();
        for (int k = 0; k < n; ++k)
            buffer[k] = float((c + 1) * 0.01 * (k % 50) - c);
        data->GetChannel(c) = DSP::CAudioStream(buffer, n, 0, 1, true);
    }
    return data;
}

/** The same samples, all channels viewing one interleaved buffer (owned by channel 0). */
inline CAudioData* MakeInterleavedAudioData(int channels, int n, double rate)
{
    auto* data = new CAudioData();
    data->SetSampleRate(rate);
    data->SetSamplesCount(n);
    data->SetChannelsCount(channels);
    float* buffer = new float[size_t(channels * n)]();
    for (int c = 0; c < channels; ++c)
    {
        for (int k = 0; k < n; ++k)
            buffer[k * channels + c] = float((c + 1) * 0.01 * (k % 50) - c);
        data->GetChannel(c) = DSP::CAudioStream(buffer, n, c, channels, c == 0);
    }
    return data;
}

inline float Sample(DSP::IAudioData& data, int channel, int k)
{
    DSP::IAudioStream& stream = data.GetChannels().GetItem(channel);
    return stream.GetData()[k * stream.GetStride()];
}

} // namespace Velmor::Audio::Testing
