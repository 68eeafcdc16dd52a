/*
 * Checks how audio data goes to files and stored records and comes back, and how it is resampled.
 * Files are read by extension or by the platform's decoder; records hold either one interleaved
 * buffer with an offset and increment per channel, or one buffer per channel. Much of the code
 * guards the reading of records: counts, offsets and increments are claims of the record, to be
 * checked against the bytes it holds before memory is allocated or read. Bad input gives null, not
 * partial data.
 */
#include "Common/Velmor/Audio/DSP/AudioDataTestData.h"
#include "Support/AllocationCounter.h"
#include "Support/CTemporaryFolder.h"

#include "Velmor/Audio/DSP/AudioData/AudioFileDecoding.h"
#include "Velmor/Audio/DSP/Streams/AudioStreams.h"
#include "Velmor/Audio/DSP/AudioData/CAudioData.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace Velmor::Audio
{
namespace
{

using Testing::MakeAudioData;
using Testing::MakeInterleavedAudioData;
using Testing::Sample;

// Takes references, so callers must check for null first. The counts are compared before the
// samples; a failed ASSERT here leaves only this helper, and the calling test goes on.
void ExpectSameAudio(DSP::IAudioData& actual, DSP::IAudioData& expected)
{
    EXPECT_EQ(actual.GetSampleRate(), expected.GetSampleRate());
    ASSERT_EQ(actual.GetSamplesCount(), expected.GetSamplesCount());
    ASSERT_EQ(actual.GetChannels().GetCount(), expected.GetChannels().GetCount());
    EXPECT_TRUE(DSP::AreAudioStreamVectorsEqual(actual.GetChannels(), expected.GetChannels(), -1));
}

TEST(CAudioData, FilesRoundTripAndAreReadByTheirExtension)
{
    Velmor::Testing::CTemporaryFolder folder;
    std::unique_ptr<CAudioData> source(MakeInterleavedAudioData(2, 1000, 48000.0));
    const std::string wav = folder / "Voice.WAV";
    ASSERT_TRUE(CAudioData::SaveToFile(wav.c_str(), *source));
    // One copy has no extension, so its content has to tell what it is. The other claims to be
    // FLAC while holding WAV data and must be refused, not read by its content.
    std::filesystem::copy_file(wav, folder / "voice");
    std::filesystem::copy_file(wav, folder / "wave-in-disguise.flac");
    std::ofstream(folder / "garbage.wav") << std::string(2000, 'x');

    for (const char* name : {"Voice.WAV", "voice"}) // the second through the system's decoder
    {
        SCOPED_TRACE(name);
        // A target rate of -1.0 keeps the file's own rate, as 0.0 does.
        std::unique_ptr<CAudioData> loaded(CAudioData::LoadFromFile((folder / name).c_str(), nullptr, -1.0));
        ASSERT_NE(loaded, nullptr);
        ExpectSameAudio(*loaded, *source);
        EXPECT_EQ(loaded->GetChannel(1).GetStride(), 1); // separate channels
        EXPECT_EQ(Sample(*loaded, 1, 3), Sample(*source, 1, 3));
    }
    // The extension may also be passed in, here in mixed case, for a file whose name has none.
    std::unique_ptr<CAudioData> byArgument(CAudioData::LoadFromFile((folder / "voice").c_str(), ".Wav", 0.0));
    EXPECT_NE(byArgument, nullptr);
    for (const char* name : {"wave-in-disguise.flac", "garbage.wav", "absent.wav", "absent"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(CAudioData::LoadFromFile((folder / name).c_str(), nullptr, 0.0), nullptr);
    }
}

TEST(CAudioData, SavingNothingLeavesAHeaderOnlyFile)
{
    Velmor::Testing::CTemporaryFolder folder;
    std::unique_ptr<CAudioData> empty(MakeAudioData(1, 0, 44100.0));
    // The result is false although the file now exists, so a caller cannot conclude from a failed
    // save that nothing was written.
    EXPECT_FALSE(CAudioData::SaveToFile((folder / "empty.wav").c_str(), *empty));
    EXPECT_TRUE(std::filesystem::exists(folder / "empty.wav"));
    std::unique_ptr<CAudioData> noRate(MakeAudioData(1, 10, 0.0));
    EXPECT_FALSE(CAudioData::SaveToFile((folder / "norate.wav").c_str(), *noRate));
    EXPECT_FALSE(CAudioData::SaveToFile((folder / "missing/x.wav").c_str(), *noRate));
}

TEST(CAudioData, LoadingConvertsToTheTargetRate)
{
    Velmor::Testing::CTemporaryFolder folder;
    std::unique_ptr<CAudioData> source(MakeAudioData(2, 4800, 48000.0));
    ASSERT_TRUE(CAudioData::SaveToFile((folder / "a.wav").c_str(), *source));
    std::unique_ptr<CAudioData> converted(CAudioData::LoadFromFile((folder / "a.wav").c_str(), nullptr, 44100.0));
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(converted->GetSampleRate(), 44100.0);
    // 4800 * 44100 / 48000 is 4410 samples, the most there may be. The converter may give somewhat
    // fewer, so the lower bound is loose.
    EXPECT_LE(converted->GetSamplesCount(), std::int64_t(4800 * 44100.0 / 48000.0 + 0.5));
    EXPECT_GT(converted->GetSamplesCount(), 4300);
    std::unique_ptr<CAudioData> kept(CAudioData::LoadFromFile((folder / "a.wav").c_str(), nullptr, 0.0));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetSampleRate(), 48000.0);
}

TEST(ReadAudioFileWithPlatformDecoder, ConvertsAndKeepsChannelsApart)
{
    Velmor::Testing::CTemporaryFolder folder;
    std::unique_ptr<CAudioData> source(MakeAudioData(2, 44100, 44100.0));
    ASSERT_TRUE(CAudioData::SaveToFile((folder / "stereo.wav").c_str(), *source));
    const std::string path = folder / "stereo.wav";

    std::unique_ptr<CAudioData> same(ReadAudioFileWithPlatformDecoder(path.c_str(), 0.0));
    ASSERT_NE(same, nullptr);
    ExpectSameAudio(*same, *source);
    std::unique_ptr<CAudioData> faster(ReadAudioFileWithPlatformDecoder(path.c_str(), 48000.0));
    ASSERT_NE(faster, nullptr);
    EXPECT_EQ(faster->GetSampleRate(), 48000.0);
    // One second stays one second: 44100 samples at 44100 Hz become 48000 at 48000 Hz. Unlike
    // Resample, this path is expected to give the exact count.
    EXPECT_EQ(faster->GetSamplesCount(), 48000);
    // Right is left minus one, shifted by the doubled slope: the channels stay apart.
    EXPECT_LT(Sample(*faster, 1, 24000), -0.5f);
    EXPECT_GT(Sample(*faster, 0, 24000), -0.05f);

    std::ofstream(folder / "text.txt") << "no audio here";
    EXPECT_EQ(ReadAudioFileWithPlatformDecoder((folder / "text.txt").c_str(), 0.0), nullptr);
    std::unique_ptr<CAudioData> empty(MakeAudioData(1, 0, 44100.0));
    // The failed save is wanted here: it leaves a file with a header and no samples, which the
    // decoder must answer with null and not with empty data.
    ASSERT_FALSE(CAudioData::SaveToFile((folder / "empty.wav").c_str(), *empty));
    EXPECT_EQ(ReadAudioFileWithPlatformDecoder((folder / "empty.wav").c_str(), 0.0), nullptr);
}

// A FLAC stream info that states 2^24 frames (64 MB of samples) in a file of 42 bytes that holds
// none: the stated length is the header's word and may not cost more than the file holds.
TEST(ReadAudioFileWithPlatformDecoder, AStatedLengthCostsOnlyWhatTheFileHolds)
{
    const unsigned char header[] = {'f',  'L',  'a',  'C',  0x00, 0x00, 0x00, 0x22, 0x10, 0x00, 0x10, 0x00, 0x00, 0x00,
                                    0x33, 0x00, 0x00, 0x33, 0x01, 0xF4, 0x00, 0xF0, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
                                    0x5A, 0x26, 0x7C, 0x1E, 0x3F, 0x30, 0x61, 0x6F, 0x68, 0x3D, 0xCA, 0xCB, 0xCB, 0x04};
    Velmor::Testing::CTemporaryFolder folder;
    const std::string path = folder / "stated.flac";
    // Binary mode keeps the bytes unchanged where text mode would translate line ends. The
    // temporary stream closes the file before it is read.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(header), sizeof header);

    // Started after the file is written, so that only the decoder's work is counted.
    const Velmor::Testing::CAllocationCounter allocations;
    std::unique_ptr<CAudioData> read(ReadAudioFileWithPlatformDecoder(path.c_str(), 0.0));
    // 16 << 20 is 16 MiB, a quarter of what the stated length would take, so a buffer sized by the
    // header alone fails here.
    EXPECT_LT(allocations.GetBytes(), 16 << 20);
    EXPECT_EQ(read, nullptr);
}

TEST(CAudioData, ResamplesInterleavedAndSeparateChannels)
{
    const double ratio = 44100.0 / 48000.0;
    std::unique_ptr<CAudioData> interleaved(MakeInterleavedAudioData(2, 4800, 48000.0));
    std::unique_ptr<CAudioData> separate(MakeAudioData(2, 4800, 48000.0));
    for (CAudioData* source : {interleaved.get(), separate.get()})
    {
        std::unique_ptr<CAudioData> result(CAudioData::Resample(*source, 1, 44100.0));
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->GetSampleRate(), 44100.0);
        EXPECT_LE(result->GetSamplesCount(), std::int64_t(4800 * ratio + 0.5));
        EXPECT_EQ(result->GetChannel(0).GetSize(), result->GetSamplesCount());
        // The result keeps the layout of its source: one buffer for interleaved input, separate
        // buffers otherwise.
        const bool oneBuffer = DSP::GetInterleavedBuffer(result->GetChannels(), nullptr) != nullptr;
        EXPECT_EQ(oneBuffer, source == interleaved.get());
        // Channel 1 (around −1) stays apart from channel 0 (around 0.25).
        EXPECT_NEAR(Sample(*result, 0, 1000), Sample(*source, 0, int(1000 / ratio)), 0.1);
        EXPECT_NEAR(Sample(*result, 1, 1000), Sample(*source, 1, int(1000 / ratio)), 0.1);
    }
    // A source without a rate, a target rate of 0 and a source without channels each give null.
    std::unique_ptr<CAudioData> noRate(MakeAudioData(1, 10, 0.0));
    std::unique_ptr<CAudioData> noChannel(MakeAudioData(0, 10, 48000.0));
    EXPECT_EQ(CAudioData::Resample(*noRate, 1, 44100.0), nullptr);
    EXPECT_EQ(CAudioData::Resample(*separate, 1, 0.0), nullptr);
    EXPECT_EQ(CAudioData::Resample(*noChannel, 1, 44100.0), nullptr);
    EXPECT_EQ(CAudioData::Resample(*separate, 0, 48000.0 * 1000), nullptr); // beyond the converter
}

TEST(CAudioData, StoredLayoutsRoundTrip)
{
    // Mono counts as interleaved, since one channel with increment 1 is a single buffer. Data
    // without samples has no buffer to share and is stored as separate channels. The loop takes
    // ownership of each raw pointer.
    const struct
    {
        const char* name;
        CAudioData* data;
        bool interleaved;
    } cases[] = {
        {"interleaved stereo", MakeInterleavedAudioData(2, 100, 48000.0), true},
        {"mono", MakeAudioData(1, 100, 44100.0), true},
        {"separate stereo", MakeAudioData(2, 100, 22050.0), false},
        {"no samples", MakeAudioData(2, 0, 22050.0), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CAudioData> data(c.data);
        Serialization::CMemDataObject stored;
        ASSERT_TRUE(CAudioData::Serialize(stored, *data));
        // Starts as the opposite of what is expected, so a read that leaves the variable alone
        // does not pass.
        bool interleaved = !c.interleaved;
        ASSERT_TRUE(stored.ReadBool("interleaved", interleaved));
        EXPECT_EQ(interleaved, c.interleaved);
        EXPECT_EQ(stored.HasValue("samples"), c.interleaved);
        EXPECT_EQ(stored.HasValue("audioChannel0Offset"), c.interleaved);
        EXPECT_EQ(stored.HasValue("audioChannel1Samples"), !c.interleaved && data->GetChannelsCount() > 1);
        int increment = 0;
        int offset = -1;
        if (c.interleaved && data->GetChannelsCount() > 1 && stored.ReadInt("audioChannel1Increment", increment) &&
            stored.ReadInt("audioChannel1Offset", offset))
        {
            // In interleaved stereo channel 1 starts at float 1 and takes every second float.
            EXPECT_EQ(increment, 2);
            EXPECT_EQ(offset, 1);
        }

        std::unique_ptr<CAudioData> read(CAudioData::DeSerialize(stored, nullptr));
        ASSERT_NE(read, nullptr);
        ExpectSameAudio(*read, *data);
        EXPECT_EQ(DSP::GetInterleavedBuffer(read->GetChannels(), nullptr) != nullptr,
                  c.interleaved && data->GetSamplesCount() > 0);
    }
}

// Every stored record below differs from a good one in one point; none may be read.
TEST(CAudioData, MalformedRecordsAreRefused)
{
    using Edit = std::function<void(Serialization::CMemDataObject&)>;
    // These helpers build an edit to be run later on a good record. The edits capture name and
    // value by copy, because the helper's parameters are gone by then; the names are string
    // literals, so the copied pointers stay valid.
    const auto remove = [](const char* name) { return Edit([name](auto& s) { s.RemoveValue(name); }); };
    const auto setInt = [](const char* name, int value) { return Edit([=](auto& s) { s.WriteInt(name, value); }); };
    const auto setInt64 = [](const char* name, std::int64_t value) {
        return Edit([=](auto& s) { s.WriteInt64(name, value); });
    };
    // Writes a buffer of zeros of the given size, replacing the stored one. Only its length
    // matters to the cases below.
    const auto setBytes = [](const char* name, size_t bytes) {
        return Edit([=](auto& s) {
            std::vector<std::uint8_t> data(bytes, 0);
            s.WriteBinary(name, data.data(), data.size());
        });
    };
    // The good records hold 2 channels of 100 samples. Interleaved that is 200 floats, so 101
    // samples or 199 floats do not fit, and an offset of 2 makes channel 1 end at 2 + 99 * 2 =
    // 200, one past the last index. Kept apart, each channel has 100 floats, and an increment of 2
    // would need 99 * 2 + 1 = 199. The very large increments overflow 32 bits when multiplied by
    // 99, so the check has to be done in a wider type or by division.
    const struct
    {
        const char* name;
        bool interleaved;
        Edit edit;
    } cases[] = {
        {"no channels count", true, remove("channelsCount")},
        {"no samples count", true, remove("samplesCount")},
        {"no sample rate", true, remove("sampleRate")},
        {"no layout flag", true, remove("interleaved")},
        {"negative channels", true, setInt("channelsCount", -2)},
        {"too many channels", true, setInt("channelsCount", 100000)},
        {"negative samples", true, setInt64("samplesCount", -5)},
        {"samples beyond an int", true, setInt64("samplesCount", std::int64_t(1) << 40)},
        {"rate not a number", true,
         Edit([](auto& s) { s.WriteDouble("sampleRate", std::numeric_limits<double>::quiet_NaN()); })},
        {"negative rate", true, Edit([](auto& s) { s.WriteDouble("sampleRate", -44100.0); })},
        {"more samples than the buffer holds", true, setInt64("samplesCount", 101)},
        {"buffer cut short", true, setBytes("samples", 4 * 199)},
        {"no buffer", true, remove("samples")},
        {"offset past the buffer", true, setInt("audioChannel1Offset", 2)},
        {"negative offset", true, setInt("audioChannel0Offset", -1)},
        {"no offset", true, remove("audioChannel1Offset")},
        {"increment 0", true, setInt("audioChannel0Increment", 0)},
        {"negative increment", true, setInt("audioChannel1Increment", -2)},
        {"increment overflowing the layout", true, setInt("audioChannel1Increment", 0x40000000)},
        {"no increment", true, remove("audioChannel0Increment")},
        {"more channels than stored", true, setInt("channelsCount", 3)},
        {"separate channel missing", false, remove("audioChannel1Samples")},
        {"separate channel cut short", false, setBytes("audioChannel1Samples", 4 * 99)},
        {"separate increment beyond the samples", false, setInt("audioChannel0Increment", 2)},
        {"separate increment overflowing", false, setInt("audioChannel0Increment", 0x7FFFFFFF)},
        {"separate more samples than stored", false, setInt64("samplesCount", 150)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so one edit cannot hide the effect of another.
        std::unique_ptr<CAudioData> data(c.interleaved ? MakeInterleavedAudioData(2, 100, 48000.0)
                                                       : MakeAudioData(2, 100, 48000.0));
        Serialization::CMemDataObject stored;
        ASSERT_TRUE(CAudioData::Serialize(stored, *data));
        c.edit(stored);
        EXPECT_EQ(CAudioData::DeSerialize(stored, nullptr), nullptr);
        // The same record read leniently over a default of another shape is refused too, unless
        // the default can stand in for what is missing.
        stored.SetModeFlag(true);
        std::unique_ptr<CAudioData> fallback(MakeAudioData(1, 3, 8000.0));
        std::unique_ptr<CAudioData> lenient(CAudioData::DeSerialize(stored, fallback.get()));
        // Whether the default can fill the gap depends on the edit, so both outcomes are accepted.
        // Data that does come back must not have a channel of negative size.
        if (lenient != nullptr)
        {
            for (int i = 0; i < lenient->GetChannelsCount(); ++i)
                EXPECT_GE(lenient->GetChannel(i).GetSize(), 0);
        }
    }
}

// A separate channel's increment is stated by the record: reading it may cost no more than the
// samples the record holds, and a channel keeps only the floats up to its last sample.
TEST(CAudioData, SeparateChannelsCostWhatTheRecordHolds)
{
    constexpr std::int64_t kSamples = 4;
    // Four samples need 3 * increment + 1 floats, as nothing after the last sample is required.
    // For 100000 that is 300001, so 300000 is one short; for 1000 it is exactly the 3001 stored;
    // for 3 it is 10, and the other 10 of the 20 are spare.
    const struct
    {
        const char* name;
        int increment;
        std::int64_t storedFloats;
        bool accepted;
    } cases[] = {
        {"huge increment, four floats stored", 100000, 4, false},
        {"huge increment, one float short", 100000, 3 * 100000, false},
        {"samples up to the last one", 1000, 3 * 1000 + 1, true},
        {"more samples than needed", 3, 20, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> samples(size_t(c.storedFloats));
        // Each position has a value of its own, so a sample taken from the wrong place is noticed.
        for (size_t k = 0; k < samples.size(); ++k)
            samples[k] = float(k) * 0.25f;
        Serialization::CMemDataObject stored;
        ASSERT_TRUE(stored.WriteInt("channelsCount", 1));
        ASSERT_TRUE(stored.WriteInt64("samplesCount", kSamples));
        ASSERT_TRUE(stored.WriteDouble("sampleRate", 48000.0));
        ASSERT_TRUE(stored.WriteBool("interleaved", false));
        ASSERT_TRUE(stored.WriteInt("audioChannel0Increment", c.increment));
        ASSERT_TRUE(stored.WriteBinary("audioChannel0Samples", samples.data(), samples.size() * sizeof(float)));

        // Started once the record is complete, so the test's own buffers do not count.
        const Velmor::Testing::CAllocationCounter allocations;
        std::unique_ptr<CAudioData> read(CAudioData::DeSerialize(stored, nullptr));
        // Two copies of the stored bytes (the stream's and the floats) and a little bookkeeping.
        EXPECT_LE(allocations.GetBytes(), 2 * c.storedFloats * std::int64_t(sizeof(float)) + 4096);
        ASSERT_EQ(read != nullptr, c.accepted);
        if (!c.accepted)
            continue;
        ASSERT_EQ(read->GetChannelsCount(), 1);
        auto& channel = read->GetChannel(0);
        ASSERT_EQ(channel.GetSize(), kSamples);
        // Goes through the channel's own stride, which need not be the stored increment.
        for (int k = 0; k < kSamples; ++k)
            EXPECT_EQ(channel.GetData()[k * channel.GetStride()], samples[size_t(k * c.increment)]);
    }
}

// Channels stored apart with a wide increment and one sample each hold one float each. Read back,
// they must not pass for one interleaved buffer because their buffers happen to lie close in
// memory: written again, that buffer would be read far past each channel's end.
TEST(CAudioData, SeparateChannelsStayApartWhenWrittenAgain)
{
    constexpr int kChannels = 3;
    Serialization::CMemDataObject stored;
    ASSERT_TRUE(stored.WriteInt("channelsCount", kChannels));
    ASSERT_TRUE(stored.WriteInt64("samplesCount", 1));
    ASSERT_TRUE(stored.WriteDouble("sampleRate", 48000.0));
    ASSERT_TRUE(stored.WriteBool("interleaved", false));
    for (int i = 0; i < kChannels; ++i)
    {
        const float sample = 0.5f + float(i);
        const std::string channel = "audioChannel" + std::to_string(i);
        // With a single sample the increment is never stepped over, so one float per channel is
        // enough for the record to be accepted despite an increment of 1048576.
        ASSERT_TRUE(stored.WriteInt((channel + "Increment").c_str(), 1 << 20));
        ASSERT_TRUE(stored.WriteBinary((channel + "Samples").c_str(), &sample, sizeof sample));
    }
    std::unique_ptr<CAudioData> read(CAudioData::DeSerialize(stored, nullptr));
    ASSERT_NE(read, nullptr);
    // Null means the channels are not seen as one buffer, so Serialize writes them apart again.
    EXPECT_EQ(DSP::GetInterleavedBuffer(read->GetChannels(), nullptr), nullptr);

    Serialization::CMemDataObject written;
    ASSERT_TRUE(CAudioData::Serialize(written, *read));
    std::unique_ptr<CAudioData> again(CAudioData::DeSerialize(written, nullptr));
    ASSERT_NE(again, nullptr);
    ExpectSameAudio(*again, *read);
    // Channel 2 was stored as 0.5 + 2, so the value shows that the channels kept their order
    // through both passes.
    EXPECT_EQ(again->GetChannel(2).GetData()[0], 2.5f);
}

// Channels of one stored buffer with increments 4 and 2 at offsets 0 and 1: each fits in 21 floats,
// but together they are one interleaved buffer of 4 × 5 + 1 + 1 = 22 floats, which is what is
// written again; a buffer shorter than that is refused.
TEST(CAudioData, InterleavedChannelsMustFitTheBufferTheyMakeTogether)
{
    // One float short of the shared buffer, exactly enough, and with floats to spare.
    for (const int floats : {21, 22, 30})
    {
        SCOPED_TRACE(floats);
        std::vector<float> samples(static_cast<size_t>(floats));
        // Each float holds its own index, so a sample's value tells where it was read.
        for (size_t k = 0; k < samples.size(); ++k)
            samples[k] = float(k);
        Serialization::CMemDataObject stored;
        ASSERT_TRUE(stored.WriteInt("channelsCount", 2));
        ASSERT_TRUE(stored.WriteInt64("samplesCount", 6));
        ASSERT_TRUE(stored.WriteDouble("sampleRate", 48000.0));
        ASSERT_TRUE(stored.WriteBool("interleaved", true));
        ASSERT_TRUE(stored.WriteBinary("samples", samples.data(), samples.size() * sizeof(float)));
        ASSERT_TRUE(stored.WriteInt("audioChannel0Increment", 4));
        ASSERT_TRUE(stored.WriteInt("audioChannel0Offset", 0));
        ASSERT_TRUE(stored.WriteInt("audioChannel1Increment", 2));
        ASSERT_TRUE(stored.WriteInt("audioChannel1Offset", 1));
        std::unique_ptr<CAudioData> read(CAudioData::DeSerialize(stored, nullptr));
        ASSERT_EQ(read != nullptr, floats >= 22);
        if (read == nullptr)
            continue;
        Serialization::CMemDataObject written;
        ASSERT_TRUE(CAudioData::Serialize(written, *read));
        std::unique_ptr<CAudioData> again(CAudioData::DeSerialize(written, nullptr));
        ASSERT_NE(again, nullptr);
        ExpectSameAudio(*again, *read);
        // Channel 1 starts at float 1, and its sample 5 is 5 steps of 2 further on: 1 + 10 = 11.
        // The index relies on the increment of 2 surviving the second writing.
        EXPECT_EQ(again->GetChannel(1).GetData()[2 * 5], 11.0f);
    }
}

TEST(CAudioData, LenientReadingTakesWhatIsMissingFromTheDefault)
{
    std::unique_ptr<CAudioData> fallback(MakeAudioData(1, 50, 8000.0));
    Serialization::CMemDataObject stored;
    // The mode flag makes reading lenient. The record holds only a rate, so the channels, the
    // samples count and the samples have to come from the default.
    stored.SetModeFlag(true);
    ASSERT_TRUE(stored.WriteDouble("sampleRate", 16000.0));
    std::unique_ptr<CAudioData> read(CAudioData::DeSerialize(stored, fallback.get()));
    ASSERT_NE(read, nullptr);
    // The record's rate wins over the default's 8000 Hz. The 50 samples are taken as they are and
    // not resampled to it.
    EXPECT_EQ(read->GetSampleRate(), 16000.0);
    EXPECT_EQ(read->GetSamplesCount(), 50);
    ASSERT_EQ(read->GetChannelsCount(), 1);
    EXPECT_TRUE(DSP::AreAudioStreamsEqual(read->GetChannel(0), fallback->GetChannel(0), -1));
    // The samples are copied, so the result does not depend on how long the default lives, and a
    // change to one does not reach the other.
    EXPECT_NE(read->GetChannel(0).GetData(), fallback->GetChannel(0).GetData());

    // Without the mode flag the same stream is refused.
    stored.SetModeFlag(false);
    EXPECT_EQ(CAudioData::DeSerialize(stored, fallback.get()), nullptr);
}

} // namespace
} // namespace Velmor::Audio
