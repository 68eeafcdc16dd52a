#pragma once

#include <cstdint>

namespace Velmor::Platform::AudioFile
{

enum class EResampleQuality
{
    BestSinc,
    MediumSinc,
    FastestSinc
};

/** Converts a whole buffer of interleaved frames in one call, ratio = output rate / input rate.
    Writes at most outputFrames frames and answers in framesProduced how many it wrote. False
    when the converter refuses the arguments (ratio outside 1/256 .. 256, no channel) or fails. */
[[nodiscard]] bool ResampleInterleaved(const float* input, std::int64_t inputFrames, float* output,
                                       std::int64_t outputFrames, int channels, double ratio, EResampleQuality quality,
                                       std::int64_t& framesProduced);

} // namespace Velmor::Platform::AudioFile
