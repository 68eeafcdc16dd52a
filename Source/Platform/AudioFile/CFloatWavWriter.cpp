/*
 * Writes interleaved floats to a WAV file through libsndfile. The open file and its channel count
 * live in a heap state that exists only between a successful Open and Close, so a null mState
 * means not open. Callers count single samples while the library counts frames, and Write converts
 * both ways.
 */
#include "Platform/AudioFile/CFloatWavWriter.h"

#include <sndfile.h>

namespace Velmor::Platform::AudioFile
{

struct CFloatWavWriter::SState
{
    SNDFILE* file = nullptr;
    int channels = 0;
};

CFloatWavWriter::~CFloatWavWriter()
{
    Close();
}

bool CFloatWavWriter::Open(const char* path, int channels, std::uint32_t sampleRate)
{
    Close();
    // libsndfile holds the rate in an int, hence the upper limit of 0x7FFFFFFF.
    if (path == nullptr || channels <= 0 || sampleRate == 0 || sampleRate > 0x7FFFFFFFu)
        return false;
    SF_INFO info{};
    info.samplerate = int(sampleRate);
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path, SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    // No "PEAK" chunk: the header holds only what every reader of float WAV expects.
    sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    mState = new SState{file, channels};
    return true;
}

std::uint64_t CFloatWavWriter::Write(const float* samples, std::uint64_t count)
{
    if (mState == nullptr || samples == nullptr)
        return 0;
    // With 2 channels a count of 7 gives 3 frames, and the answer is 6.
    const std::uint64_t frames = count / std::uint64_t(mState->channels);
    const sf_count_t written = sf_writef_float(mState->file, samples, sf_count_t(frames));
    return written > 0 ? std::uint64_t(written) * std::uint64_t(mState->channels) : 0;
}

bool CFloatWavWriter::Close()
{
    if (mState == nullptr)
        return false;
    // The state is dropped even when sf_close reports an error, so a second Close answers false.
    const bool ok = sf_close(mState->file) == 0;
    delete mState;
    mState = nullptr;
    return ok;
}

} // namespace Velmor::Platform::AudioFile
