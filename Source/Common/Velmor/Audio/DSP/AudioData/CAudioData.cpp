/*
 * Moves audio between files, data streams and in-memory channels, and converts its sample rate on
 * the way. Samples read from a file arrive interleaved, are split into channels with a buffer of
 * their own, and go through Resample when another rate is wanted. SaveToFile, Serialize and
 * Resample accept data of either layout, while DeSerialize rebuilds channels from stored counts,
 * increments and offsets, checking these against the buffer lengths first. The last argument of a
 * CAudioStream says whether that channel owns its buffer, so channels sharing one buffer must have
 * a single owner among them. Functions returning a raw pointer hand the object to the caller.
 */
#include "Velmor/Audio/DSP/AudioData/CAudioData.h"
#include "Velmor/System/Files/COutsideFile.h"

#include "Platform/AudioFile/AudioFileReading.h"
#include "Platform/AudioFile/CFloatWavWriter.h"
#include "Platform/AudioFile/Resampling.h"
#include "Velmor/Audio/DSP/AudioData/AudioFileDecoding.h"
#include "Velmor/Audio/DSP/Streams/AudioStreams.h"
#include "Velmor/Audio/DSP/Streams/CAudioStreams.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace Velmor::Audio
{

namespace
{

namespace AudioFile = Platform::AudioFile;
using DSP::CAudioStream;
using DSP::IAudioStream;
using DSP::IAudioStreams;

// Data read from a const object: finding an interleaved buffer asks for write access, but
// nothing is written.
IAudioStreams& Channels(const DSP::IAudioData& data)
{
    return const_cast<DSP::IAudioData&>(data).GetChannels();
}

/** The extension of the file's own name from its last '.', lower-cased; empty without one. */
std::string LowerExtension(const char* path, const char* extension)
{
    // A given extension wins over the path and is taken as it stands, so it needs its dot to match
    // ".wav" or ".flac".
    std::string_view text;
    if (extension != nullptr)
        text = extension;
    else if (path != nullptr)
    {
        std::string_view name(path);
        // The directories are cut off before the dot is searched, so a dot in a folder name does
        // not count: "/a.b/take" has no extension, "/a.b/take.WAV" gives ".wav".
        if (const size_t slash = name.find_last_of('/'); slash != std::string_view::npos)
            name.remove_prefix(slash + 1);
        if (const size_t dot = name.find_last_of('.'); dot != std::string_view::npos)
            text = name.substr(dot);
    }
    std::string lower(text);
    // Only the letters A to Z change, so the result does not depend on the locale and the bytes of
    // non-ASCII characters stay as they are.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return lower;
}

/** Separate channels of n owned samples each, de-interleaved from K × n frames. */
CAudioData* FromInterleaved(const float* samples, int channels, std::int64_t frames, double sampleRate)
{
    auto data = std::make_unique<CAudioData>();
    data->SetSampleRate(sampleRate);
    data->SetSamplesCount(frames);
    data->SetChannelsCount(channels);
    for (int i = 0; i < channels; ++i)
    {
        // At least one float is allocated, so a channel without samples still has a buffer to own.
        float* buffer = new float[size_t(frames > 0 ? frames : 1)]();
        // With 2 channels, sample 3 of channel 1 comes from index 3 * 2 + 1 = 7.
        for (std::int64_t k = 0; k < frames; ++k)
            buffer[k] = samples[k * channels + i];
        data->GetChannel(i) = CAudioStream(buffer, int(frames), 0, 1, true);
    }
    return data.release();
}

// Turns a reader's result into channels, or gives null for a channel count, rate or length that
// CAudioData does not take. The checks come before the allocations and the narrowing to int in
// FromInterleaved.
CAudioData* FromFile(const AudioFile::SInterleavedAudio& audio)
{
    if (audio.channels <= 0 || audio.channels > CAudioData::kMaxChannels || audio.sampleRate == 0)
        return nullptr;
    // The division drops an incomplete last frame: 7 samples in 2 channels give 3 frames.
    const std::uint64_t frames = audio.totalSamples / std::uint64_t(audio.channels);
    if (frames > std::uint64_t(CAudioData::kMaxSamples))
        return nullptr;
    return FromInterleaved(audio.samples.data(), audio.channels, std::int64_t(frames), double(audio.sampleRate));
}

AudioFile::EResampleQuality QualityOf(int quality)
{
    if (quality == 0)
        return AudioFile::EResampleQuality::BestSinc;
    if (quality == 2)
        return AudioFile::EResampleQuality::FastestSinc;
    return AudioFile::EResampleQuality::MediumSinc;
}

/** Bytes of a stored binary value as floats; null when the value is absent. */
std::unique_ptr<float[]> ReadFloats(const Serialization::IReadDataStream& stream, const char* name, std::int64_t& count)
{
    // Null and an empty result mean different things to DeSerialize: null lets a default step in,
    // while a value shorter than one float gives a buffer with count 0.
    count = 0;
    void* bytes = nullptr;
    std::uint64_t size = 0;
    if (!stream.ReadBinary(name, bytes, size))
        return nullptr;
    // The byte array filled in by the stream is owned from here on and freed on return.
    std::unique_ptr<std::uint8_t[]> owned(static_cast<std::uint8_t*>(bytes));
    // Bytes beyond the last whole float are dropped: 10 bytes give 2 floats.
    count = std::int64_t(size / sizeof(float));
    std::unique_ptr<float[]> floats(new float[size_t(count > 0 ? count : 1)]());
    // The bytes are copied instead of being read through a cast pointer, which the language does
    // not allow for a byte array.
    if (count > 0)
        std::memcpy(floats.get(), owned.get(), size_t(count) * sizeof(float));
    return floats;
}

// ChannelKey(2, "Offset") gives "audioChannel2Offset". Serialize and DeSerialize both build their
// names here, and stored data depends on them staying the same.
std::string ChannelKey(int channel, const char* suffix)
{
    return "audioChannel" + std::to_string(channel) + suffix;
}

} // namespace

// Delegating to the default constructor binds mChannelsVector to this object's own mChannels;
// copying the member instead would leave it referring to the source's channels.
CAudioData::CAudioData(const DSP::IAudioData& source) : CAudioData()
{
    IAudioStreams& sourceChannels = Channels(source);
    // The count is brought into the range of int, which the streams use: -5 becomes 0, and the
    // channels then get a buffer of one unused float.
    const std::int64_t n = std::clamp<std::int64_t>(source.GetSamplesCount(), 0, kMaxSamples);
    mSampleRate = source.GetSampleRate();
    mSamplesCount = n;
    SetChannelsCount(sourceChannels.GetCount());
    // The destination buffers must exist before CopyAudioStreams runs, since it writes into them
    // through mChannelsVector.
    for (int i = 0; i < GetChannelsCount(); ++i)
        mChannels[size_t(i)] = CAudioStream(new float[size_t(n > 0 ? n : 1)](), int(n), 0, 1, true);
    DSP::CopyAudioStreams(sourceChannels, mChannelsVector, int(n));
}

// A negative count is taken as 0. Growing may move the streams, so references obtained from
// GetChannel before this call must not be used after it; mChannelsVector stays valid because it
// refers to the vector itself.
void CAudioData::SetChannelsCount(int count)
{
    mChannels.resize(size_t(count > 0 ? count : 0));
}

// Picks a reader by extension, then brings the result to the target rate. A failure at any stage,
// the conversion included, gives null instead of data at another rate.
CAudioData* CAudioData::LoadFromFile(const char* path, const char* extension, double targetSampleRate)
{
    if (path == nullptr)
        return nullptr;
    const std::string kind = LowerExtension(path, extension);
    std::unique_ptr<CAudioData> data;
    if (kind == ".wav" || kind == ".flac")
    {
        AudioFile::SInterleavedAudio audio;
        // The file object must outlive the reads below, which work on its descriptor. A negative
        // descriptor means that opening failed.
        const System::COutsideFile file = System::COutsideFile::Open(path, System::EOutsideFile::Audio);
        const int fd = file.GetDescriptor();
        const bool read = fd >= 0 && (kind == ".wav" ? AudioFile::ReadWavFile(fd, audio) : AudioFile::ReadFlacFile(fd, audio));
        if (!read)
            return nullptr;
        data.reset(FromFile(audio));
    }
    else
    {
        // The decoder is told the target rate, but the rate it delivers is still compared with the
        // target below.
        data.reset(ReadAudioFileWithPlatformDecoder(path, targetSampleRate));
    }
    if (data == nullptr)
        return nullptr;
    // A target of 0 or less keeps the file's rate. Quality 1 selects the medium conversion. The
    // old data is still there while Resample reads it, because reset replaces it only after the
    // call has returned.
    if (targetSampleRate > 0.0 && data->GetSampleRate() > 0.0 && data->GetSampleRate() != targetSampleRate)
        data.reset(Resample(*data, 1, targetSampleRate));
    return data.release();
}

// Converts an interleaved source in one pass into one shared buffer, and any other source channel
// by channel into separate buffers. The result may hold fewer samples than calculated, as its
// count follows what the converter produced.
CAudioData* CAudioData::Resample(const DSP::IAudioData& source, int quality, double targetSampleRate)
{
    IAudioStreams& sourceChannels = Channels(source);
    const int channels = sourceChannels.GetCount();
    const double sourceRate = source.GetSampleRate();
    const std::int64_t n = source.GetSamplesCount();
    // The negated comparisons also turn away a rate that is NaN, which a test for <= 0.0 would let
    // through.
    if (!(sourceRate > 0.0) || !(targetSampleRate > 0.0) || channels == 0 || n < 0 || n > kMaxSamples)
        return nullptr;
    const double ratio = targetSampleRate / sourceRate;
    // Adding 0.5 rounds to the nearest count: 1000 samples from 44100 to 48000 give 1088.44 + 0.5,
    // hence 1088.
    const double scaled = double(n) * ratio + 0.5;
    // Tested as a double, before the cast, because casting a value outside the integer's range is
    // undefined.
    if (!(scaled < double(kMaxSamples)))
        return nullptr;
    const std::int64_t target = std::int64_t(scaled);

    auto result = std::make_unique<CAudioData>();
    result->SetSampleRate(targetSampleRate);
    result->SetChannelsCount(channels);
    result->SetSamplesCount(target);

    std::int64_t length = 0;
    const float* base = channels >= 2 ? DSP::GetInterleavedBuffer(sourceChannels, &length) : nullptr;
    // One pass is possible only when the buffer spans n whole frames and the converted frames
    // together stay within the sample limit.
    bool interleaved = base != nullptr && length >= n * channels && target * channels <= kMaxSamples;
    // The converter takes frames of exactly `channels` floats. Two channels with a stride of 3 do
    // not fit that and go channel by channel.
    for (int i = 0; interleaved && i < channels; ++i)
        interleaved = sourceChannels.GetItem(i).GetStride() == channels;
    if (interleaved)
    {
        float* buffer = new float[size_t(target > 0 ? target * channels : 1)]();
        std::int64_t produced = 0;
        const bool converted =
            AudioFile::ResampleInterleaved(base, n, buffer, target, channels, ratio, QualityOf(quality), produced);
        // Fewer samples than planned may come out, so the channel sizes and the samples count are
        // both set to what is really there.
        const std::int64_t count = std::min(target, produced);
        // Channel 1 owns the shared buffer; it exists because this path needs at least two
        // channels. The channels are set before `converted` is looked at, so that after a failure
        // the buffer is freed together with result.
        for (int i = 0; i < channels; ++i)
            result->GetChannel(i) = CAudioStream(buffer, int(count), i, channels, i == 1);
        result->SetSamplesCount(count);
        return converted ? result.release() : nullptr;
    }

    // Channel by channel, from contiguous samples.
    std::unique_ptr<CAudioData> separate;
    // The converter reads contiguous samples, so one strided or short channel is enough to have
    // the whole source copied into separate channels. The copy must live until the loop below has
    // finished.
    for (int i = 0; i < channels && separate == nullptr; ++i)
        if (sourceChannels.GetItem(i).GetStride() != 1 || sourceChannels.GetItem(i).GetSize() < n)
            separate = std::make_unique<CAudioData>(source);
    IAudioStreams& inputs = separate != nullptr ? separate->GetChannels() : sourceChannels;
    std::int64_t count = target;
    for (int i = 0; i < channels; ++i)
    {
        std::unique_ptr<float[]> buffer(new float[size_t(target > 0 ? target : 1)]());
        const float* input = inputs.GetItem(i).GetData();
        static const float kNothing = 0.0f;
        std::int64_t produced = 0;
        // A missing buffer is accepted only when there are no samples to read; the converter then
        // gets the address of a dummy value instead of null.
        if ((input == nullptr && n > 0) ||
            !AudioFile::ResampleInterleaved(input != nullptr ? input : &kNothing, n, buffer.get(), target, 1, ratio,
                                            QualityOf(quality), produced))
            return nullptr;
        // The shortest channel sets the samples count: if one yields 1000 samples and another 998,
        // the count is 998 and reading stays inside both.
        count = std::min(count, produced);
        result->GetChannel(i) = CAudioStream(buffer.release(), int(std::min(target, produced)), 0, 1, true);
    }
    result->SetSamplesCount(count);
    return result.release();
}

// Interleaves the channels into a temporary buffer and writes that. Success needs both the
// complete sample data and a successful Close.
bool CAudioData::SaveToFile(const char* path, const DSP::IAudioData& data)
{
    IAudioStreams& channels = Channels(data);
    const int count = channels.GetCount();
    const double rate = data.GetSampleRate();
    const std::int64_t n = data.GetSamplesCount();
    // The upper bound is 2 to the power of 32, so the rate fits the writer's 32-bit integer; NaN
    // fails the comparison too. A fraction is cut off: 44100.5 is written as 44100.
    if (path == nullptr || !(rate >= 1.0 && rate < 4294967296.0) || n < 0 || n > kMaxSamples)
        return false;
    AudioFile::CFloatWavWriter writer;
    if (!writer.Open(path, count, std::uint32_t(rate)))
        return false;
    bool complete = false;
    // The limit applies to all channels together: with 2 channels, at most 1073741823 samples each
    // can be saved.
    if (n > 0 && n * count <= kMaxSamples)
    {
        std::unique_ptr<float[]> buffer(new float[size_t(n * count)]());
        std::vector<CAudioStream> views;
        views.reserve(size_t(count));
        // The views have one offset per channel and a stride of count, so copying into them
        // interleaves the samples. They do not own the buffer, which stays with the unique_ptr.
        for (int i = 0; i < count; ++i)
            views.emplace_back(buffer.get(), int(n), i, count, false);
        DSP::CAudioStreams destinations(count, views.data());
        DSP::CopyAudioStreams(channels, destinations, int(n));
        const std::uint64_t total = std::uint64_t(n * count);
        std::uint64_t written = 0;
        // The writer may accept a part at a time. A step of 0 ends the loop, which would otherwise
        // never finish, and leaves the file marked incomplete.
        while (written < total)
        {
            const std::uint64_t step = writer.Write(buffer.get() + written, total - written);
            if (step == 0)
                break;
            written += step;
        }
        complete = written == total;
    }
    // Close stands first so that it also runs when the data is incomplete; && would skip it the
    // other way round.
    return writer.Close() && complete;
}

bool CAudioData::Serialize(Serialization::IWriteDataStream& stream, const DSP::IAudioData& data)
{
    IAudioStreams& channels = Channels(data);
    const int count = channels.GetCount();
    const std::int64_t n = data.GetSamplesCount();
    // Only what the channels hold is written: a channel shorter than the samples count fails.
    for (int i = 0; i < count; ++i)
        if (n > 0 && channels.GetItem(i).GetSize() < n)
            return false;
    // With the write in front of `&& result`, the later values are still written after one has
    // failed, and the failure is remembered.
    bool result = stream.WriteInt("channelsCount", count);
    result = stream.WriteInt64("samplesCount", n) && result;
    result = stream.WriteDouble("sampleRate", data.GetSampleRate()) && result;
    std::int64_t span = 0;
    const float* base = DSP::GetInterleavedBuffer(channels, &span);
    const bool interleaved = base != nullptr && span > 0;
    result = stream.WriteBool("interleaved", interleaved) && result;
    // The shared buffer is stored once, and the channels then add just their increment and offset
    // into it.
    if (interleaved)
        result = stream.WriteBinary("samples", base, std::uint64_t(span) * sizeof(float)) && result;
    for (int i = 0; i < count; ++i)
    {
        IAudioStream& channel = channels.GetItem(i);
        const int stride = channel.GetStride();
        result = stream.WriteInt(ChannelKey(i, "Increment").c_str(), stride) && result;
        if (interleaved)
        {
            result = stream.WriteInt(ChannelKey(i, "Offset").c_str(), DSP::GetInterleavedChannelOffset(channels, i)) &&
                     result;
            continue;
        }
        // The samples up to the channel's last one: a strided channel's buffer may end there.
        const long long floats = n > 0 ? CAudioStream::GetBufferLength(int(n), 0, stride) : 0;
        // Without samples, a value of zero bytes is written under the channel's name.
        const float* samples = channel.GetData();
        result = stream.WriteBinary(ChannelKey(i, "Samples").c_str(), samples,
                                    samples != nullptr && floats > 0 ? std::uint64_t(floats) * sizeof(float) : 0) &&
                 result;
    }
    return result;
}

// Reads the counts and layout first, then builds the channels on one shared buffer or on packed
// buffers of their own. Returning null at any point frees what was built so far.
CAudioData* CAudioData::DeSerialize(const Serialization::IReadDataStream& stream, const DSP::IAudioData* defaultData)
{
    // Both are needed: without a default the mode flag has no effect, and without the flag the
    // default is ignored.
    const bool lenient = defaultData != nullptr && stream.GetModeFlag();
    IAudioStreams* defaults = defaultData != nullptr ? &Channels(*defaultData) : nullptr;

    // The variables start with the default's values and are overwritten by what is found, which
    // needs a failed read to leave its variable alone.
    int channels = lenient ? defaults->GetCount() : 0;
    std::int64_t n = lenient ? defaultData->GetSamplesCount() : 0;
    double rate = lenient ? defaultData->GetSampleRate() : 0.0;
    const bool channelsFound = stream.ReadInt("channelsCount", channels);
    const bool samplesFound = stream.ReadInt64("samplesCount", n);
    const bool rateFound = stream.ReadDouble("sampleRate", rate);
    if (!lenient && !(channelsFound && samplesFound && rateFound))
        return nullptr;
    // These bounds come before the allocations and make the later int(n) exact. A rate of 0 is
    // accepted here; NaN and infinity are not.
    if (channels < 0 || channels > kMaxChannels || n < 0 || n > kMaxSamples || !std::isfinite(rate) || rate < 0.0)
        return nullptr;

    auto result = std::make_unique<CAudioData>();
    result->SetSampleRate(rate);
    result->SetSamplesCount(n);
    result->SetChannelsCount(channels);
    // Without channels or samples the record is complete already, and the layout values are not
    // asked for.
    if (channels == 0 || n == 0)
        return result.release();

    std::int64_t defaultSpan = 0;
    const float* defaultBase = lenient ? DSP::GetInterleavedBuffer(*defaults, &defaultSpan) : nullptr;
    bool interleaved = defaultBase != nullptr;
    if (!stream.ReadBool("interleaved", interleaved) && !lenient)
        return nullptr;

    std::unique_ptr<float[]> buffer;
    std::int64_t bufferLength = 0;
    if (interleaved)
    {
        buffer = ReadFloats(stream, "samples", bufferLength);
        if (buffer == nullptr)
        {
            // The default's buffer can stand in only if it is interleaved itself. It is copied,
            // because the new data must own its samples.
            if (!lenient || defaultBase == nullptr)
                return nullptr;
            bufferLength = defaultSpan;
            buffer.reset(new float[size_t(bufferLength)]);
            std::memcpy(buffer.get(), defaultBase, size_t(bufferLength) * sizeof(float));
        }
        if (bufferLength == 0)
            buffer.reset(); // too short for one float: the channels hold their own samples
    }

    // Keeps the address for the remaining channels after `buffer` has given up ownership to
    // channel 0. Null here selects separate channels in the loop.
    float* shared = buffer.get();
    int largestStride = 0;
    int largestOffset = 0;
    for (int i = 0; i < channels; ++i)
    {
        // The default helps only for channels it has: a record of 4 channels over a default of 2
        // must itself supply the increments of channels 2 and 3.
        IAudioStream* fallback = lenient && i < defaults->GetCount() ? &defaults->GetItem(i) : nullptr;
        int stride = fallback != nullptr ? fallback->GetStride() : 0;
        if (!stream.ReadInt(ChannelKey(i, "Increment").c_str(), stride) && fallback == nullptr)
            return nullptr;
        if (stride < 1)
            return nullptr;
        if (shared != nullptr)
        {
            // -1 stands for an offset not known yet, so a missing value without a default is
            // noticed below.
            int offset = fallback != nullptr ? DSP::GetInterleavedChannelOffset(*defaults, i) : -1;
            if (!stream.ReadInt(ChannelKey(i, "Offset").c_str(), offset) && offset < 0)
                return nullptr;
            // Every sample of the channel must lie inside the buffer.
            const long long needed = offset >= 0 ? CAudioStream::GetBufferLength(int(n), offset, stride) : -1;
            // For example, 100 samples at offset 1 with increment 2 end at index 199 and need 200
            // floats.
            if (needed < 0 || needed > bufferLength)
                return nullptr;
            // Kept for the check after the loop, which one channel alone cannot settle. With 10
            // samples, increment 4 at offset 0 needs 37 floats and increment 1 at offset 3 needs
            // 13, but together they span 4 * 9 + 3 + 1 = 40.
            largestStride = std::max(largestStride, stride);
            largestOffset = std::max(largestOffset, offset);
            result->GetChannel(i) = CAudioStream(shared, int(n), offset, stride, i == 0);
            if (i == 0)
                buffer.release(); // channel 0 owns it now
            continue;
        }
        const long long needed = CAudioStream::GetBufferLength(int(n), 0, stride);
        if (needed < 0)
            return nullptr;
        // The stored samples are checked before anything is allocated for them, so that a huge
        // stated increment costs no more than the samples the record holds. Each channel gets
        // its samples packed into a buffer of its own: a strided channel alone in a short buffer
        // would pass for part of an interleaved buffer with its neighbours in memory, and be
        // read past its end as one.
        std::int64_t stored = 0;
        const std::unique_ptr<float[]> samples = ReadFloats(stream, ChannelKey(i, "Samples").c_str(), stored);
        const float* source = samples.get();
        int sourceStride = stride;
        if (source != nullptr)
        {
            if (stored < needed)
                return nullptr;
        }
        else
        {
            source = fallback != nullptr ? fallback->GetData() : nullptr;
            // A default channel with fewer than n samples cannot fill the gap, as the copy below
            // reads all n.
            if (source == nullptr || fallback->GetSize() < n)
                return nullptr;
            sourceStride = fallback->GetStride();
        }
        std::unique_ptr<float[]> own(new float[size_t(n)]);
        // Packing drops the gaps: with increment 2, floats 0, 2 and 4 become samples 0, 1 and 2.
        // The channel therefore has stride 1 whatever increment was stored.
        for (std::int64_t k = 0; k < n; ++k)
            own[size_t(k)] = source[k * sourceStride];
        result->GetChannel(i) = CAudioStream(own.release(), int(n), 0, 1, true);
    }
    // Channels of one buffer whose offsets all lie below the largest increment count as one
    // interleaved buffer, which spans the largest increment times the samples, past the largest
    // offset: channels with differing increments may claim more than the buffer holds.
    if (shared != nullptr && largestOffset < largestStride &&
        std::int64_t(largestStride) * (n - 1) + largestOffset + 1 > bufferLength)
        return nullptr;
    return result.release();
}

} // namespace Velmor::Audio
