#pragma once

#include <cstdint>
#include <vector>

namespace Velmor::Platform::AudioFile
{

/** A whole decoded file: every sample of every channel, frame after frame. */
struct SInterleavedAudio
{
    std::vector<float> samples; // totalSamples floats
    int channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint64_t totalSamples = 0; // all channels together
};

} // namespace Velmor::Platform::AudioFile
