/*
 * Decodes an audio file piece by piece through libsndfile. Opening by path checks the file and
 * passes its descriptor to the other Open, which fills in the format members only once the decoder
 * has accepted the file. Both start with Close, which restores the unopened state, so even a
 * refused Open ends the previous file.
 */
#include "Platform/AudioFile/CAudioFileReader.h"

#include <sndfile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // Never blocking on a pipe, and a regular file only.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // The check is made on the opened descriptor, not on the path, so it concerns the very file
    // that will be read.
    struct stat status = {};
    if (fd >= 0 && (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)))
    {
        ::close(fd);
        return false;
    }
    // A failed open arrives as -1 and is refused there.
    return Open(fd);
}

bool CAudioFileReader::Open(int fd)
{
    Close();
    if (fd < 0)
        return false;
    SF_INFO info{};
    // The descriptor stays ours: closed by Close, whatever the decoder did with it.
    mFd = fd;
    SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
    if (file == nullptr)
    {
        Close();
        return false;
    }
    if (info.channels <= 0 || info.samplerate <= 0 || info.frames < 0)
    {
        // mFile is not set yet, so Close would release only the descriptor; the decoder handle has
        // to be closed here.
        sf_close(file);
        Close();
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
    // The decoder goes first because it still refers to the descriptor.
    if (mFile != nullptr)
        sf_close(static_cast<SNDFILE*>(mFile));
    mFile = nullptr;
    if (mFd >= 0)
        ::close(mFd);
    mFd = -1;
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
