#pragma once

#include "Velmor/Audio/DSP/Streams/CAudioStream.h"
#include "Velmor/Audio/DSP/AudioData/IAudioData.h"

#include <cstddef>
#include <vector>

namespace Velmor::Serialization
{
class IReadDataStream;
class IWriteDataStream;
} // namespace Velmor::Serialization

namespace Velmor::Audio
{

/** Multichannel audio data: separate channels that each own their buffer, or channels that view
    one interleaved buffer owned by one of them. Also loads audio files, converts the sample rate,
    saves 32-bit float WAV files and stores itself in data streams. Model thread; the data itself
    may then be read from any thread. */
class CAudioData : public DSP::IAudioData
{
public:
    /** Bounds on what is loaded or read: channels, and samples per channel (the streams count
        samples in an int). */
    static constexpr int kMaxChannels = 1024;
    static constexpr std::int64_t kMaxSamples = 0x7FFFFFFF;

    CAudioData() : mChannelsVector(mChannels) {}
    /** Separate channels (stride 1, each owning a copy of the samples) of any layout. */
    explicit CAudioData(const DSP::IAudioData& source);
    CAudioData(const CAudioData& source) : CAudioData(static_cast<const DSP::IAudioData&>(source)) {}
    CAudioData& operator=(const CAudioData&) = delete;

    double GetSampleRate() const override { return mSampleRate; }
    std::int64_t GetSamplesCount() const override { return mSamplesCount; }
    const Containers::IVector<DSP::IAudioStream>& GetChannels() const override { return mChannelsVector; }
    Containers::IVector<DSP::IAudioStream>& GetChannels() override { return mChannelsVector; }

    void SetSampleRate(double sampleRate) noexcept { mSampleRate = sampleRate; }
    void SetSamplesCount(std::int64_t count) noexcept { mSamplesCount = count; }
    /** New channels are empty streams. */
    void SetChannelsCount(int count);
    int GetChannelsCount() const noexcept { return static_cast<int>(mChannels.size()); }
    DSP::CAudioStream& GetChannel(int index) noexcept { return mChannels[std::size_t(index)]; }

    /** Reads ".wav" and ".flac" files itself and any other format through the system's decoder
        (extension: the given one, else the file name's; compared lower-cased), then converts
        to targetSampleRate when it is above 0. A new object the caller owns, or null. */
    [[nodiscard]] static CAudioData* LoadFromFile(const char* path, const char* extension, double targetSampleRate);
    /** quality 0: best, 2: fastest, other: medium sinc conversion. Null when the source has no
        rate or channel, the target is 0, the result would be too long, or conversion fails. */
    [[nodiscard]] static CAudioData* Resample(const DSP::IAudioData& source, int quality, double targetSampleRate);
    /** A 32-bit float WAV file; false when it cannot be written or the data has no samples (a
        header-only file is then left). */
    [[nodiscard]] static bool SaveToFile(const char* path, const DSP::IAudioData& data);

    /** "channelsCount", "samplesCount", "sampleRate", "interleaved", then either "samples" and
        per-channel increments and offsets, or per-channel increments and samples. */
    [[nodiscard]] static bool Serialize(Serialization::IWriteDataStream& stream, const DSP::IAudioData& data);
    /** New data the caller owns, or null when a value is missing or does not fit the layout it
        describes. The default supplies missing values only when the stream's mode flag is set. */
    [[nodiscard]] static CAudioData* DeSerialize(const Serialization::IReadDataStream& stream,
                                                 const DSP::IAudioData* defaultData);

private:
    /** The channels seen as the interface's vector. */
    class CChannelsVector final : public Containers::IVector<DSP::IAudioStream>
    {
    public:
        explicit CChannelsVector(std::vector<DSP::CAudioStream>& channels) : mChannels(channels) {}
        int GetCount() const override { return static_cast<int>(mChannels.size()); }
        const DSP::IAudioStream& GetItem(int index) const override { return mChannels[std::size_t(index)]; }
        DSP::IAudioStream& GetItem(int index) override { return mChannels[std::size_t(index)]; }

    private:
        std::vector<DSP::CAudioStream>& mChannels;
    };

    double mSampleRate = 0.0;
    std::int64_t mSamplesCount = 0;
    std::vector<DSP::CAudioStream> mChannels;
    CChannelsVector mChannelsVector;
};

} // namespace Velmor::Audio
