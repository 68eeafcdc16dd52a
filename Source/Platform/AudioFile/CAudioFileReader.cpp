#include "Platform/AudioFile/CAudioFileReader.h"

#include <sndfile.h>

namespace Velmor::Platform::AudioFile
{

CAudioFileReader::~CAudioFileReader()
{
    Close();
}

bool CAudioFileReader::Open(const char* path)
{
    Close();
    if (path == nullptr)
        return false;
    SF_INFO info{};
    SNDFILE* file = sf_open(path, SFM_READ, &info);
    if (file == nullptr)
        return false;
    if (info.channels <= 0 || info.samplerate <= 0 || info.frames < 0)
    {
        sf_close(file);
        return false;
    }
    mFile = file;
    mChannels = info.channels;
    mSampleRate = double(info.samplerate);
    mFrames = info.frames;
    return true;
}

void CAudioFileReader::Close()
{
    if (mFile != nullptr)
        sf_close(static_cast<SNDFILE*>(mFile));
    mFile = nullptr;
    mChannels = 0;
    mSampleRate = 0.0;
    mFrames = 0;
}

std::int64_t CAudioFileReader::Read(float* buffer, std::int64_t frames)
{
    if (mFile == nullptr || buffer == nullptr || frames <= 0)
        return 0;
    const sf_count_t read = sf_readf_float(static_cast<SNDFILE*>(mFile), buffer, frames);
    return read > 0 ? read : 0;
}

} // namespace Velmor::Platform::AudioFile
