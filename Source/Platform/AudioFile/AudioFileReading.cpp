#include "Platform/AudioFile/AudioFileReading.h"

#include <sndfile.h>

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
bool IsRiffDataComplete(const char* path)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    bool complete = true;
    unsigned char header[12];
    if (std::fread(header, 1, sizeof header, file) == sizeof header && std::memcmp(header, "RIFF", 4) == 0 &&
        std::memcmp(header + 8, "WAVE", 4) == 0 && std::fseek(file, 0, SEEK_END) == 0)
    {
        const long fileSize = std::ftell(file);
        long position = 12;
        unsigned char chunk[8];
        while (fileSize >= 0 && position <= fileSize - 8 && std::fseek(file, position, SEEK_SET) == 0 &&
               std::fread(chunk, 1, sizeof chunk, file) == sizeof chunk)
        {
            const std::uint64_t size = ReadLE32(chunk + 4);
            const std::uint64_t available = std::uint64_t(fileSize - position - 8);
            if (std::memcmp(chunk, "data", 4) == 0)
            {
                complete = size <= available;
                break;
            }
            if (size > available)
                break; // a damaged chunk list: the decoder judges it
            position += 8 + long(size + (size & 1));
        }
    }
    std::fclose(file);
    return complete;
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

bool ReadWhole(const char* path, bool (*acceptFormat)(int), SInterleavedAudio& out)
{
    out = SInterleavedAudio();
    if (path == nullptr)
        return false;
    SF_INFO info{};
    SNDFILE* file = sf_open(path, SFM_READ, &info);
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

bool ReadWavFile(const char* path, SInterleavedAudio& out)
{
    if (path != nullptr && !IsRiffDataComplete(path))
    {
        out = SInterleavedAudio();
        return false;
    }
    return ReadWhole(path, &IsWavFormat, out);
}

bool ReadFlacFile(const char* path, SInterleavedAudio& out)
{
    return ReadWhole(path, &IsFlacFormat, out);
}

} // namespace Velmor::Platform::AudioFile
