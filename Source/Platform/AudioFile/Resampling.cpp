/*
 * Resamples a whole buffer with a single libsamplerate call that carries no filter state over to
 * the next, so consecutive pieces of one signal would not join seamlessly.
 */
#include "Platform/AudioFile/Resampling.h"

#include <samplerate.h>

namespace Velmor::Platform::AudioFile
{

bool ResampleInterleaved(const float* input, std::int64_t inputFrames, float* output, std::int64_t outputFrames,
                         int channels, double ratio, EResampleQuality quality, std::int64_t& framesProduced)
{
    // Set first so that every failing return reports zero frames.
    framesProduced = 0;
    if (input == nullptr || output == nullptr || inputFrames < 0 || outputFrames < 0 || channels <= 0)
        return false;
    int converter = SRC_SINC_MEDIUM_QUALITY;
    if (quality == EResampleQuality::BestSinc)
        converter = SRC_SINC_BEST_QUALITY;
    else if (quality == EResampleQuality::FastestSinc)
        converter = SRC_SINC_FASTEST;
    SRC_DATA data{};
    data.data_in = input;
    data.data_out = output;
    data.input_frames = long(inputFrames);
    // This is the room in output, not a target: 441 frames at ratio 48000/44100 need about 480.
    data.output_frames = long(outputFrames);
    data.src_ratio = ratio;
    if (src_simple(&data, converter, channels) != 0)
        return false;
    framesProduced = data.output_frames_gen;
    return true;
}

} // namespace Velmor::Platform::AudioFile
