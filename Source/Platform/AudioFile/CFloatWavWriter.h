#pragma once

#include <cstdint>

namespace Velmor::Platform::AudioFile
{

/** Writes a RIFF WAV file of 32-bit IEEE-float samples (format tag 3). Open writes the header,
    Write appends interleaved samples, Close completes the header and closes the file (the
    destructor closes too). One thread at a time. */
class CFloatWavWriter final
{
public:
    CFloatWavWriter() = default;
    CFloatWavWriter(const CFloatWavWriter&) = delete;
    CFloatWavWriter& operator=(const CFloatWavWriter&) = delete;
    ~CFloatWavWriter();

    /** False when the file cannot be created or the format is refused (no channel, rate 0). */
    [[nodiscard]] bool Open(const char* path, int channels, std::uint32_t sampleRate);
    /** Writes whole frames of the interleaved samples (a trailing partial frame is not written)
        and answers the number of samples written; 0 when not open. */
    std::uint64_t Write(const float* samples, std::uint64_t count);
    /** False when the file was not open or the header could not be completed. */
    bool Close();

private:
    struct SState;
    SState* mState = nullptr;
};

} // namespace Velmor::Platform::AudioFile
