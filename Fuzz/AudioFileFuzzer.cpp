// Audio files (impulse responses and samples named by model files and presets): any bytes are
// read as a file by the WAV and FLAC readers, the piecewise decoder and the system decoder; what
// reads is written as a 32-bit float WAV file, which reads back to the same samples, bit for bit.
#include "Platform/AudioFile/AudioFileReading.h"
#include "Platform/AudioFile/CAudioFileReader.h"
#include "Platform/AudioFile/CFloatWavWriter.h"
#include "Support/CTemporaryFile.h"
#include "Support/FuzzHarness.h"
#include "Velmor/Audio/DSP/AudioData/AudioFileDecoding.h"
#include "Velmor/Audio/DSP/AudioData/CAudioData.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Velmor;
using namespace Velmor::Platform::AudioFile;

namespace
{
void CheckRoundTrip(const SInterleavedAudio& audio, const char* reader)
{
    const std::string what = std::string(reader) + ": ";
    if (audio.channels <= 0 || audio.sampleRate == 0 || audio.samples.size() != audio.totalSamples ||
        audio.totalSamples % static_cast<std::uint64_t>(audio.channels) != 0)
        Fuzz::Fail("AudioFile", (what + "a file reads with no channel, no rate or a partial frame").c_str());
    const Fuzz::CTemporaryFile copy("copy.wav");
    CFloatWavWriter writer;
    if (!writer.Open(copy.GetPath(), audio.channels, audio.sampleRate))
        Fuzz::Fail("AudioFile", (what + "what was read cannot be written").c_str());
    if (writer.Write(audio.samples.data(), audio.totalSamples) != audio.totalSamples || !writer.Close())
        Fuzz::Fail("AudioFile", (what + "what was read is not written whole").c_str());
    SInterleavedAudio back;
    if (!ReadWavFile(copy.GetPath(), back))
    {
        // A file with no frame is only a header; the reader may refuse it.
        if (audio.totalSamples == 0)
            return;
        Fuzz::Fail("AudioFile", (what + "a written file does not read back").c_str());
    }
    if (back.channels != audio.channels || back.sampleRate != audio.sampleRate ||
        back.totalSamples != audio.totalSamples)
        Fuzz::Fail("AudioFile", (what + "a written file reads back with another layout").c_str());
    if (!audio.samples.empty() &&
        std::memcmp(back.samples.data(), audio.samples.data(), audio.samples.size() * sizeof(float)) != 0)
        Fuzz::Fail("AudioFile", (what + "a written file reads back other samples").c_str());
}

SInterleavedAudio ReadPiecewise(const char* path)
{
    SInterleavedAudio audio;
    CAudioFileReader reader;
    if (!reader.Open(path))
        return audio;
    if (reader.GetChannels() <= 0 || !(reader.GetSampleRate() > 0))
        Fuzz::Fail("AudioFile", "the piecewise decoder opens a file with no channel or no rate");
    audio.channels = reader.GetChannels();
    audio.sampleRate = static_cast<std::uint32_t>(reader.GetSampleRate());
    std::vector<float> piece(std::size_t(1024) * static_cast<std::size_t>(audio.channels));
    // Bounded, so that a header announcing hours of audio costs no more than the bytes hold.
    for (int pieces = 0; pieces < 64; ++pieces)
    {
        const std::int64_t frames = reader.Read(piece.data(), 1024);
        if (frames < 0 || frames > 1024)
            Fuzz::Fail("AudioFile", "the piecewise decoder answers more frames than asked");
        if (frames == 0)
            break;
        audio.samples.insert(audio.samples.end(), piece.begin(), piece.begin() + frames * audio.channels);
    }
    audio.totalSamples = audio.samples.size();
    return audio;
}
} // namespace

VELMOR_FUZZ_TARGET(AudioFile)
{
    const Fuzz::CTemporaryFile file("input");
    if (!file.Write(data, size))
        return 0;

    SInterleavedAudio wav;
    if (ReadWavFile(file.GetPath(), wav))
        CheckRoundTrip(wav, "ReadWavFile");
    SInterleavedAudio flac;
    if (ReadFlacFile(file.GetPath(), flac))
        CheckRoundTrip(flac, "ReadFlacFile");

    const SInterleavedAudio pieces = ReadPiecewise(file.GetPath());
    if (pieces.channels > 0 && pieces.sampleRate > 0)
        CheckRoundTrip(pieces, "CAudioFileReader");

    const std::unique_ptr<Audio::CAudioData> decoded(Audio::ReadAudioFileWithPlatformDecoder(file.GetPath(), 0));
    if (decoded)
    {
        if (decoded->GetChannelsCount() <= 0 || decoded->GetSamplesCount() <= 0)
            Fuzz::Fail("AudioFile", "the system decoder answers data with no channel or no sample");
        for (int channel = 0; channel < decoded->GetChannelsCount(); ++channel)
            if (decoded->GetChannel(channel).GetSize() < decoded->GetSamplesCount())
                Fuzz::Fail("AudioFile", "the system decoder answers a channel shorter than its samples count");
        // Converting the rate, on short files only to keep each input fast.
        if (decoded->GetSamplesCount() <= 4096)
            delete Audio::ReadAudioFileWithPlatformDecoder(file.GetPath(), 22050);
    }
    return 0;
}
