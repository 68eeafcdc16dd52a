/*
 * Checks audio file reading and writing and sample rate conversion against files made in a
 * temporary folder. Float WAV files come from the project's own writer and are examined byte by
 * byte; other formats are made with libsndfile and given to the WAV and FLAC readers or to the
 * piecewise reader. Damaged files are made by cutting or patching the bytes of good ones. The
 * resampling tests work on memory alone. Sample counts cover all channels together, while frame
 * counts hold one sample per channel, so the two differ by the channel factor throughout.
 */
#include "Platform/AudioFile/AudioFileReading.h"
#include "Platform/AudioFile/CAudioFileReader.h"
#include "Platform/AudioFile/CFloatWavWriter.h"
#include "Platform/AudioFile/Resampling.h"

#include "Support/AllocationCounter.h"
#include "Support/CTemporaryFolder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Velmor::Platform::AudioFile
{
namespace
{

namespace fs = std::filesystem;

/** A folder of its own per test. */
class AudioFileTest : public ::testing::Test
{
protected:
    std::string PathOf(const char* name) const { return mFolder / name; }

    Testing::CTemporaryFolder mFolder;
};

// Repeats a rise from -100 to 99 times step every 200 values. A step of 0.01 spans -1.0 to 0.99,
// and 1/128 spans -0.78125 to about 0.773, which stays inside the integer formats' range. The
// count is in samples, so 2 * 1000 means 1000 stereo frames.
std::vector<float> Ramp(size_t count, float step)
{
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = float(int(i % 200) - 100) * step;
    return samples;
}

// A file that cannot be opened gives an empty vector, so callers check the size before indexing.
std::vector<unsigned char> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Builds the value byte by byte, so the result does not depend on the machine's byte order: 80 BB
// 00 00 gives 0xBB80, which is 48000. The caller must make sure that four bytes are there.
std::uint32_t LE32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

std::uint16_t LE16(const unsigned char* p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}

/** Integer formats written from floats scale by 32767 and read back by 32768. */
void ExpectClose(const std::vector<float>& actual, const std::vector<float>& expected)
{
    // The sizes must match first, since the loop indexes both vectors. The scale mismatch costs
    // about 2.4e-5 at 0.78 and rounding to 16 bits at most about 1.5e-5 more, well within 1e-4. A
    // failed ASSERT leaves this helper only, not the calling test.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        ASSERT_NEAR(actual[i], expected[i], 1e-4) << "at " << i;
}

/** Writes a file in another format through the decoder's library, as a test input. */
bool WriteWithLibrary(const std::string& path, int format, int channels, int rate, const std::vector<float>& samples)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    // The sample count should be a multiple of channels; a remainder would be dropped by the
    // division.
    const sf_count_t frames = sf_count_t(samples.size()) / channels;
    const bool ok = sf_writef_float(file, samples.data(), frames) == frames;
    // The close stands first in the condition so that it runs even after a short write; otherwise
    // the handle would stay open.
    return sf_close(file) == 0 && ok;
}

TEST_F(AudioFileTest, FloatWavRoundTripsAndHasAFloatHeader)
{
    const std::string path = PathOf("stereo.wav");
    const std::vector<float> samples = Ramp(2 * 1000, 0.01f);
    CFloatWavWriter writer;
    ASSERT_TRUE(writer.Open(path.c_str(), 2, 48000));
    EXPECT_EQ(writer.Write(samples.data(), samples.size()), samples.size());
    EXPECT_TRUE(writer.Close());

    const std::vector<unsigned char> bytes = FileBytes(path);
    // 44 bytes is the smallest header, made of 12 for RIFF, 24 for a plain format chunk and 8 for
    // the data chunk's head. It also makes the fixed offsets below readable.
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
    // The RIFF size leaves out its own eight bytes of name and length.
    EXPECT_EQ(LE32(&bytes[4]), bytes.size() - 8);
    EXPECT_EQ(std::memcmp(&bytes[8], "WAVE", 4), 0);
    EXPECT_EQ(std::memcmp(&bytes[12], "fmt ", 4), 0);
    EXPECT_EQ(LE16(&bytes[20]), 3);          // IEEE float
    EXPECT_EQ(LE16(&bytes[22]), 2);          // channels
    EXPECT_EQ(LE32(&bytes[24]), 48000u);     // sample rate
    EXPECT_EQ(LE32(&bytes[28]), 48000u * 8); // bytes per second
    EXPECT_EQ(LE16(&bytes[32]), 8);          // block align
    EXPECT_EQ(LE16(&bytes[34]), 32);         // bits per sample
    // The format chunk's body starts at byte 20 and its length stands at byte 16, so a 16-byte
    // body puts the next chunk at 36. From there the loop steps over chunks by their eight-byte
    // head plus stated length, which lets the writer place others before the data.
    size_t position = 20 + LE32(&bytes[16]);
    while (position + 8 <= bytes.size() && std::memcmp(&bytes[position], "data", 4) != 0)
        position += 8 + LE32(&bytes[position + 4]);
    ASSERT_LE(position + 8, bytes.size());
    EXPECT_EQ(LE32(&bytes[position + 4]), samples.size() * 4);
    // The data chunk must be the last thing in the file, with nothing after its samples.
    EXPECT_EQ(position + 8 + samples.size() * 4, bytes.size());
    EXPECT_EQ(std::memcmp(&bytes[position + 8], samples.data(), samples.size() * 4), 0);

    SInterleavedAudio audio;
    ASSERT_TRUE(ReadWavFile(path.c_str(), audio));
    EXPECT_EQ(audio.channels, 2);
    EXPECT_EQ(audio.sampleRate, 48000u);
    EXPECT_EQ(audio.totalSamples, samples.size());
    // Floats are stored without scaling, so they must come back exactly equal and no tolerance is
    // allowed.
    EXPECT_EQ(audio.samples, samples);
}

TEST_F(AudioFileTest, WriterWithoutSamplesLeavesAHeaderOnlyFile)
{
    const std::string path = PathOf("empty.wav");
    CFloatWavWriter writer;
    ASSERT_TRUE(writer.Open(path.c_str(), 1, 44100));
    EXPECT_TRUE(writer.Close());
    // A second Close has no open file to finish and reports false. The Write after it passes a
    // null pointer with a count of 4, so it must return before reading any sample.
    EXPECT_FALSE(writer.Close());
    EXPECT_EQ(writer.Write(nullptr, 4), 0u);

    SInterleavedAudio audio;
    ASSERT_TRUE(ReadWavFile(path.c_str(), audio));
    EXPECT_EQ(audio.channels, 1);
    EXPECT_EQ(audio.totalSamples, 0u);
}

TEST_F(AudioFileTest, WriterRefusesWhatItCannotWrite)
{
    const struct
    {
        std::string path;
        int channels;
        std::uint32_t rate;
    } cases[] = {
        {PathOf("no-channel.wav"), 0, 44100},
        {PathOf("no-rate.wav"), 1, 0},
        {PathOf("missing/folder.wav"), 1, 44100},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        CFloatWavWriter writer;
        EXPECT_FALSE(writer.Open(c.path.c_str(), c.channels, c.rate));
        EXPECT_EQ(writer.Write(Ramp(4, 0.1f).data(), 4), 0u);
        // A refused Open must not leave a file behind, not even for the two cases whose folder
        // exists and could have taken one.
        EXPECT_FALSE(fs::exists(c.path));
    }
}

TEST_F(AudioFileTest, ReadersTakeTheirOwnFormatOnly)
{
    const std::vector<float> samples = Ramp(3 * 300, 1.0f / 128.0f); // exact in 16 bits
    const struct
    {
        const char* name;
        int format;
        bool wav;
    } cases[] = {
        {"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, true},
        {"pcm24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, true},
        {"wavex.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, true},
        {"pcm16.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, false},
        {"pcm24.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, false},
        {"pcm16.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = PathOf(c.name);
        ASSERT_TRUE(WriteWithLibrary(path, c.format, 3, 22050, samples));
        // The mask drops the sample format bits, so 16-bit and 24-bit FLAC compare equal to the
        // plain FLAC type.
        const bool flac = (c.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC;
        SInterleavedAudio wav;
        SInterleavedAudio decoded;
        // Both readers are run on each file, so a reader that accepted the other's format would
        // show up. The AIFF file must be refused by both.
        EXPECT_EQ(ReadWavFile(path.c_str(), wav), c.wav);
        EXPECT_EQ(ReadFlacFile(path.c_str(), decoded), flac);
        // The checks below look at decoded alone; a FLAC file has filled it already, and a WAV
        // result is copied in.
        if (c.wav)
            decoded = wav;
        if (!c.wav && !flac)
        {
            EXPECT_TRUE(decoded.samples.empty());
            continue;
        }
        EXPECT_EQ(decoded.channels, 3);
        EXPECT_EQ(decoded.sampleRate, 22050u);
        ExpectClose(decoded.samples, samples);
    }
}

TEST_F(AudioFileTest, CutAndGarbageFilesFailWithNothingRead)
{
    const std::vector<float> samples = Ramp(2 * 2000, 1.0f / 128.0f);
    const std::string wav = PathOf("full.wav");
    const std::string flac = PathOf("full.flac");
    ASSERT_TRUE(WriteWithLibrary(wav, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 44100, samples));
    ASSERT_TRUE(WriteWithLibrary(flac, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 44100, samples));
    std::vector<unsigned char> wavBytes = FileBytes(wav);
    std::vector<unsigned char> flacBytes = FileBytes(flac);

    const std::string cutWav = PathOf("cut.wav");
    // The header still states the full length, so the reader has to notice that half of the bytes
    // are gone.
    WriteBytes(cutWav, {wavBytes.begin(), wavBytes.begin() + long(wavBytes.size() / 2)});
    const std::string cutFlac = PathOf("cut.flac");
    WriteBytes(cutFlac, {flacBytes.begin(), flacBytes.begin() + long(flacBytes.size() / 2)});
    const std::string headerOnly = PathOf("header.wav");
    // Twelve bytes hold just RIFF, the size and WAVE, with no format chunk.
    WriteBytes(headerOnly, {wavBytes.begin(), wavBytes.begin() + 12});
    const std::string garbage = PathOf("garbage.wav");
    std::vector<unsigned char> text(4096);
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<unsigned char>('a' + i % 26);
    WriteBytes(garbage, text);
    const std::string empty = PathOf("empty.flac");
    WriteBytes(empty, {});

    for (const std::string& path : {cutWav, cutFlac, headerOnly, garbage, empty, PathOf("absent.wav")})
    {
        SCOPED_TRACE(path);
        SInterleavedAudio audio;
        // A channel count no input has. Finding 0 afterwards proves that a failed read resets the
        // object instead of leaving old values in it.
        audio.channels = 7;
        EXPECT_FALSE(ReadWavFile(path.c_str(), audio));
        EXPECT_EQ(audio.channels, 0);
        EXPECT_TRUE(audio.samples.empty());
        EXPECT_FALSE(ReadFlacFile(path.c_str(), audio));
        EXPECT_TRUE(audio.samples.empty());
    }
    // A reader whose Open failed must still answer Read, with 0 frames.
    for (const std::string& path : {headerOnly, garbage, empty})
    {
        SCOPED_TRACE(path);
        CAudioFileReader reader;
        EXPECT_FALSE(reader.Open(path.c_str()));
        float buffer[16];
        EXPECT_EQ(reader.Read(buffer, 8), 0);
    }
}

// The header's frame count is only its word: a file stating 2^26 frames while holding 2000 must
// be refused at the cost of what it holds, not of what it states (512 MB here).
TEST_F(AudioFileTest, AStatedLengthCostsOnlyWhatTheFileHolds)
{
    const std::string flac = PathOf("long.flac");
    ASSERT_TRUE(WriteWithLibrary(flac, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 44100, Ramp(2 * 2000, 1.0f / 128.0f)));
    std::vector<unsigned char> bytes = FileBytes(flac);
    // "fLaC", a block header, then the stream info, whose 36-bit total starts in the low nibble of
    // its byte 13.
    ASSERT_GT(bytes.size(), 26u);
    ASSERT_EQ(std::memcmp(bytes.data(), "fLaC", 4), 0);
    // The stream info starts at byte 8, so its byte 13 is byte 21 of the file. Only the low nibble
    // is cleared, because the high one holds bits of the sample size. The next four bytes are the
    // rest of the total, highest byte first: 04 00 00 00 is 2^26.
    bytes[21] &= 0xF0;
    const unsigned char total[] = {0x04, 0x00, 0x00, 0x00};
    std::memcpy(&bytes[22], total, sizeof total);
    WriteBytes(flac, bytes);

    // The counter starts after the input has been built, so the vectors used for patching stay out
    // of the figure. The 2000 stereo frames need 16,000 bytes as floats, far below the 16 MiB
    // allowed.
    const Testing::CAllocationCounter allocations;
    SInterleavedAudio audio;
    EXPECT_FALSE(ReadFlacFile(flac.c_str(), audio));
    EXPECT_LT(allocations.GetBytes(), 16 << 20);
    EXPECT_TRUE(audio.samples.empty());
}

TEST_F(AudioFileTest, ReaderDecodesAnyKnownFormatInPieces)
{
    const std::vector<float> samples = Ramp(2 * 1500, 1.0f / 128.0f);
    const std::string path = PathOf("stereo.aiff");
    ASSERT_TRUE(WriteWithLibrary(path, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 32000, samples));

    CAudioFileReader reader;
    ASSERT_TRUE(reader.Open(path.c_str()));
    EXPECT_EQ(reader.GetChannels(), 2);
    EXPECT_EQ(reader.GetSampleRate(), 32000.0);
    EXPECT_EQ(reader.GetFramesCount(), 1500);
    std::vector<float> read;
    float buffer[2 * 1024];
    // Read takes and returns frames, so the buffer holds two floats for each and got * 2 samples
    // are appended. The 1500 frames do not fit into one call of 1024, so at least two are needed
    // before 0 ends the loop.
    for (std::int64_t got = 0; (got = reader.Read(buffer, 1024)) > 0;)
        read.insert(read.end(), buffer, buffer + got * 2);
    ExpectClose(read, samples);
    reader.Close();
    // After Close the reader gives no frames and no channels, rather than the values of the last
    // file.
    EXPECT_EQ(reader.Read(buffer, 1), 0);
    EXPECT_EQ(reader.GetChannels(), 0);
}

TEST(Resampling, ConvertsEachChannelOfInterleavedFrames)
{
    const int frames = 4800;
    std::vector<float> input(2 * frames);
    for (int i = 0; i < frames; ++i)
    {
        // The left channel holds a full-scale 1000 Hz sine and the right one silence, so samples
        // that slip into the wrong channel raise the right peak.
        input[2 * i] = float(std::sin(2.0 * M_PI * 1000.0 * i / 48000.0));
        input[2 * i + 1] = 0.0f;
    }
    for (EResampleQuality quality :
         {EResampleQuality::BestSinc, EResampleQuality::MediumSinc, EResampleQuality::FastestSinc})
    {
        SCOPED_TRACE(int(quality));
        // 4800 frames at a ratio of 0.91875 make 4410; adding 0.5 rounds to the nearest whole
        // frame.
        const std::int64_t capacity = std::int64_t(frames * 44100.0 / 48000.0 + 0.5);
        // 99 lies far outside the signal, so a frame counted as produced but never written would
        // spoil the peaks measured below.
        std::vector<float> output(size_t(2 * capacity), 99.0f);
        std::int64_t produced = -1;
        ASSERT_TRUE(ResampleInterleaved(input.data(), frames, output.data(), capacity, 2, 44100.0 / 48000.0, quality,
                                        produced));
        // The converter may end up to 63 frames short of the capacity, so 4347 to 4410 frames
        // pass.
        EXPECT_GT(produced, capacity - 64);
        EXPECT_LE(produced, capacity);
        double leftPeak = 0.0;
        double rightPeak = 0.0;
        // The first and last 200 frames are skipped, as the filter has no full set of neighbours
        // at the ends and the level there is not steady.
        for (std::int64_t i = 200; i < produced - 200; ++i)
        {
            leftPeak = std::max(leftPeak, double(std::fabs(output[size_t(2 * i)])));
            rightPeak = std::max(rightPeak, double(std::fabs(output[size_t(2 * i + 1)])));
        }
        EXPECT_NEAR(leftPeak, 1.0, 0.02);
        EXPECT_LT(rightPeak, 1e-3);
    }
}

TEST(Resampling, RefusesImpossibleConversions)
{
    float input[8] = {};
    float output[8] = {};
    const struct
    {
        double ratio;
        int channels;
    } cases[] = {{0.0, 1}, {1000.0, 1}, {-1.0, 1}, {1.0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.ratio);
        // Starts at 5 so that the 0 expected below must have been set by the refused call.
        std::int64_t produced = 5;
        // The last case has 0 channels; taking at least 1 keeps the test's own division valid and
        // passes 8 frames.
        EXPECT_FALSE(ResampleInterleaved(input, 8 / std::max(c.channels, 1), output, 8, c.channels, c.ratio,
                                         EResampleQuality::MediumSinc, produced));
        EXPECT_EQ(produced, 0);
    }
}

} // namespace
} // namespace Velmor::Platform::AudioFile
