#pragma once

#include <cstdint>

namespace Velmor::Platform::AudioFile
{

/** Decodes any audio file format the system's decoder knows (WAV, AIFF, FLAC, Ogg, MP3, ...)
    as interleaved 32-bit floats at the file's own rate, in pieces. The destructor closes the
    file. One thread at a time. */
class CAudioFileReader final
{
public:
    CAudioFileReader() = default;
    CAudioFileReader(const CAudioFileReader&) = delete;
    CAudioFileReader& operator=(const CAudioFileReader&) = delete;
    ~CAudioFileReader();

    /** False when the file cannot be opened or decoded; a file already open is closed first. */
    [[nodiscard]] bool Open(const char* path);
    /** Decodes from an open descriptor of a regular file, which the reader then owns (closed
        also when it refuses it). */
    [[nodiscard]] bool Open(int fd);
    void Close();

    int GetChannels() const noexcept { return mChannels; }
    double GetSampleRate() const noexcept { return mSampleRate; }
    /** The length the file announces, in frames. */
    std::int64_t GetFramesCount() const noexcept { return mFrames; }

    /** Reads up to frames frames into buffer (frames × channels floats) and answers how many
        were read: 0 at the end, on an error or when not open. */
    std::int64_t Read(float* buffer, std::int64_t frames);

private:
    void* mFile = nullptr;
    int mFd = -1;
    int mChannels = 0;
    double mSampleRate = 0.0;
    std::int64_t mFrames = 0;
};

} // namespace Velmor::Platform::AudioFile
