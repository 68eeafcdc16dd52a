#include "Platform/AudioFile/AudioFileReading.h"

#include <sndfile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace Velmor::Platform::AudioFile
{
namespace
{

std::uint32_t ReadLE32(const unsigned char* bytes)
{
    return std::uint32_t(bytes[0]) | (std::uint32_t(bytes[1]) << 8) | (std::uint32_t(bytes[2]) << 16) |
           (std::uint32_t(bytes[3]) << 24);
}

/** The decoder trims a data chunk that runs past the end of the file and reads what is there;
    a file cut short is refused instead, as a failed read. False only for a RIFF WAVE file whose
    "data" chunk announces more bytes than the file holds; other files are left to the decoder. */
bool IsRiffDataComplete(int fd)
{
    struct stat status = {};
    if (::fstat(fd, &status) != 0)
        return false;
    const auto readAt = [fd](unsigned char* bytes, std::size_t count, std::uint64_t at) {
        return ::pread(fd, bytes, count, off_t(at)) == ssize_t(count);
    };
    unsigned char header[12];
    if (!readAt(header, sizeof header, 0) || std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0)
        return true;
    const std::uint64_t fileSize = std::uint64_t(status.st_size);
    std::uint64_t position = 12;
    unsigned char chunk[8];
    while (fileSize >= 8 && position <= fileSize - 8 && readAt(chunk, sizeof chunk, position))
    {
        const std::uint64_t size = ReadLE32(chunk + 4);
        const std::uint64_t available = fileSize - position - 8;
        if (std::memcmp(chunk, "data", 4) == 0)
            return size <= available;
        if (size > available)
            break; // a damaged chunk list: the decoder judges it
        position += 8 + size + (size & 1);
    }
    return true;
}

// A path named here is opened as the one way of the framework opens outside files: without
// blocking on a pipe, and a regular file only.
int OpenRegularFile(const char* path)
{
    if (path == nullptr)
        return -1;
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat status = {};
    if (fd >= 0 && (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)))
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool IsWavFormat(int format)
{
    switch (format & SF_FORMAT_TYPEMASK)
    {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
    case SF_FORMAT_W64: return true;
    default: return false;
    }
}

bool IsFlacFormat(int format)
{
    return (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC;
}

bool ReadWhole(int fd, bool (*acceptFormat)(int), SInterleavedAudio& out)
{
    out = SInterleavedAudio();
    if (fd < 0)
        return false;
    SF_INFO info{};
    SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
    if (file == nullptr)
        return false;
    SInterleavedAudio result;
    bool ok = acceptFormat(info.format) && info.channels > 0 && info.samplerate > 0 && info.frames >= 0 &&
              std::uint64_t(info.frames) <= std::numeric_limits<std::uint64_t>::max() / std::uint64_t(info.channels);
    if (ok)
    {
        result.channels = info.channels;
        result.sampleRate = std::uint32_t(info.samplerate);
        result.totalSamples = std::uint64_t(info.frames) * std::uint64_t(info.channels);
        ok = result.totalSamples <= result.samples.max_size();
    }
    if (ok)
    {
        // The frame count is only the header's word: the samples are read in pieces, so that a
        // file stating more than it holds costs what it holds before it is refused.
        constexpr sf_count_t kPieceFrames = 65536;
        const std::size_t channels = std::size_t(info.channels);
        result.samples.reserve(std::size_t(std::min<std::uint64_t>(result.totalSamples, kPieceFrames * channels)));
        sf_count_t read = 0;
        while (read < info.frames)
        {
            const sf_count_t wanted = std::min(kPieceFrames, info.frames - read);
            const std::size_t before = result.samples.size();
            result.samples.resize(before + std::size_t(wanted) * channels);
            const sf_count_t got = sf_readf_float(file, result.samples.data() + before, wanted);
            result.samples.resize(before + std::size_t(got > 0 ? got : 0) * channels);
            if (got <= 0)
                break;
            read += got;
        }
        ok = read == info.frames;
    }
    sf_close(file);
    if (!ok)
        return false;
    out = std::move(result);
    return true;
}

} // namespace

bool ReadWavFile(int fd, SInterleavedAudio& out)
{
    if (fd < 0 || !IsRiffDataComplete(fd))
    {
        out = SInterleavedAudio();
        return false;
    }
    return ReadWhole(fd, &IsWavFormat, out);
}

bool ReadFlacFile(int fd, SInterleavedAudio& out)
{
    return ReadWhole(fd, &IsFlacFormat, out);
}

bool ReadWavFile(const char* path, SInterleavedAudio& out)
{
    const int fd = OpenRegularFile(path);
    const bool read = ReadWavFile(fd, out);
    if (fd >= 0)
        ::close(fd);
    return read;
}

bool ReadFlacFile(const char* path, SInterleavedAudio& out)
{
    const int fd = OpenRegularFile(path);
    const bool read = ReadFlacFile(fd, out);
    if (fd >= 0)
        ::close(fd);
    return read;
}

} // namespace Velmor::Platform::AudioFile
