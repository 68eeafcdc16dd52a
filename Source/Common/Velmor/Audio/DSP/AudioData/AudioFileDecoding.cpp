/*
 * Turns an audio file into a CAudioData in three passes: decode to interleaved floats at the
 * file's rate, resample if another rate is asked for, then split into one buffer per channel.
 * Limits are checked on the stated length before decoding and again on the converted length,
 * because a higher rate yields more frames. Each refusal returns null.
 */
#include "Velmor/Audio/DSP/AudioData/AudioFileDecoding.h"

#include "Platform/AudioFile/CAudioFileReader.h"
#include "Platform/AudioFile/Resampling.h"
#include "Velmor/Audio/DSP/AudioData/CAudioData.h"
#include "Velmor/System/Files/COutsideFile.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Velmor::Audio
{

CAudioData* ReadAudioFileWithPlatformDecoder(const char* path, double sampleRate)
{
    namespace AudioFile = Platform::AudioFile;
    AudioFile::CAudioFileReader reader;
    System::COutsideFile file = System::COutsideFile::Open(path, System::EOutsideFile::Audio);
    if (!file.IsOpen() || !reader.Open(file.Release()))
        return nullptr;
    const int channels = reader.GetChannels();
    const double fileRate = reader.GetSampleRate();
    std::int64_t length = reader.GetFramesCount();
    // The negated comparison also refuses a rate that is not a number.
    if (length <= 0 || !(fileRate > 0.0) || channels > CAudioData::kMaxChannels)
        return nullptr;
    if (length > CAudioData::kMaxSamples || length * channels > CAudioData::kMaxSamples)
        return nullptr;

    // Decoded at the file's rate, 1024 frames at a time. The length is only the header's word: the
    // buffer grows with what the file delivers, and a file that delivers fewer frames than it
    // states gives what it delivered, so that a stated length costs no more than the file holds.
    std::vector<float> decoded;
    decoded.reserve(size_t(std::min<std::int64_t>(length, 65536) * channels));
    std::vector<float> piece(size_t(1024 * channels));
    std::int64_t position = 0;
    while (position < length)
    {
        // The last request is cut to what remains: 2500 frames are asked for as 1024, 1024 and
        // 452.
        const std::int64_t read = reader.Read(piece.data(), std::min<std::int64_t>(1024, length - position));
        if (read <= 0)
            break;
        decoded.insert(decoded.end(), piece.begin(), piece.begin() + read * channels);
        position += read;
    }
    reader.Close();
    if (position == 0)
        return nullptr;
    // From here on the length is what was really decoded, so the resampler never reads past the
    // buffer.
    length = position;

    const double clientRate = sampleRate > 0.0 ? sampleRate : fileRate;
    // The fraction is dropped below: 1001 frames going from 96000 to 48000 Hz give 500.5, so 500.
    const double frames = double(length) * (clientRate / fileRate);
    // Tested before the integer cast, and written so that infinity and NaN fail too.
    if (!(frames < double(CAudioData::kMaxSamples)))
        return nullptr;
    const std::int64_t frameCount = std::int64_t(frames);

    std::vector<float> converted;
    const std::vector<float>* frames32 = &decoded;
    if (clientRate != fileRate)
    {
        // Sized for at least one frame, so the resampler gets a real buffer even when the count
        // rounds down to 0.
        converted.assign(size_t(std::max<std::int64_t>(frameCount, 1) * channels), 0.0f);
        std::int64_t produced = 0;
        if (!AudioFile::ResampleInterleaved(decoded.data(), length, converted.data(), frameCount, channels,
                                            clientRate / fileRate, AudioFile::EResampleQuality::MediumSinc, produced))
            return nullptr;
        frames32 = &converted;
    }

    auto data = std::make_unique<CAudioData>();
    data->SetSampleRate(clientRate);
    data->SetSamplesCount(frameCount);
    data->SetChannelsCount(channels);
    for (int c = 0; c < channels; ++c)
    {
        float* buffer = new float[size_t(frameCount > 0 ? frameCount : 1)]();
        // Samples are interleaved by frame: in stereo, frame 3 of channel 1 is at 3 * 2 + 1 = 7.
        for (std::int64_t k = 0; k < frameCount; ++k)
            buffer[k] = (*frames32)[size_t(k * channels + c)];
        data->GetChannel(c) = DSP::CAudioStream(buffer, int(frameCount), 0, 1, true);
    }
    return data.release();
}

} // namespace Velmor::Audio
