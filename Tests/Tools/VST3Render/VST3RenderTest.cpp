/*
 * Runs the VST3 render host with command-line arguments and checks its exit code, its printed
 * output and the WAV and state files it leaves behind. A typical test writes an input into a
 * temporary folder, calls RunRender and reads the results back. The tests on the test gain plug-in
 * compare with samples worked out by hand, because its latency, tail and parameters are known. The
 * product tests at the end use bounds, or compare one render with another, since the product's
 * exact output is not written down here.
 */
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RenderRuns.h"

namespace
{

using namespace Velmor::Testing;

// The arguments travel as one string, so a value with a space in it has to bring its own quotes,
// as 'In Gain=20' does below. The bundle defaults to the test gain; the refusal test passes other
// paths and an empty one.
SRun RunRender(const std::string& arguments, const std::string& bundle = TEST_GAIN_BUNDLE)
{
    return RunRenderHost(bundle, arguments);
}

// The test plug-in delays by 4 samples (reported latency) and echoes 6 samples later (reported tail).
TEST(VST3Render, CompensatesLatencyAndPlaysOutTheTailAtAnyBlockSize)
{
    CTemporaryFolder folder;
    std::vector<float> input(16, 0.0f);
    // Two impulses: the one at 0 shows whether the latency was removed, and the one at 10 has its
    // echo at 16, just past the end of the input, so it appears only if the tail is played out.
    input[0] = 1.0f;
    input[10] = 0.25f;
    const std::string in = WriteWav(folder, "in.wav", input);
    // 16 input samples and 6 of tail. The 4 samples of latency add nothing to the length because
    // the host takes them off again.
    std::vector<float> expected(22, 0.0f);
    for (std::size_t n = 0; n < input.size(); ++n)
    {
        // The gain of 6.0206 dB is a factor of 2, and it applies to the echo as well. The impulse
        // at 0 gives 2.0 at 0 and 1.0 at 6; the one at 10 gives 0.5 at 10 and 0.25 at 16.
        expected[n] += 2.0f * input[n];
        expected[n + 6] += 2.0f * 0.5f * input[n];
    }
    // Blocks of 1 and 3 are shorter than the latency, 3 does not divide the length evenly, 16 is
    // exactly the input, and 512 is longer than the whole output.
    for (int block : {1, 3, 16, 512})
    {
        SCOPED_TRACE(block);
        const std::string out = folder / ("out" + std::to_string(block) + ".wav");
        const SRun run = RunRender("--param 'Gain=6.020599913279624' --param Echo=0.5 --block " +
                                   std::to_string(block) + " " + in + " " + out);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const std::vector<float> output = ReadMono(out);
        // Fatal, as the loop below indexes the output by the expected length.
        ASSERT_EQ(output.size(), expected.size());
        for (std::size_t n = 0; n < expected.size(); ++n)
            EXPECT_NEAR(output[n], expected[n], 1e-5) << "sample " << n;
    }
}

TEST(VST3Render, MixesAStereoInputToMono)
{
    CTemporaryFolder folder;
    // Interleaved stereo, so the frames are (1, 0) and (0.5, 0.5). Both average to 0.5, whereas a
    // plain sum would give 1.0 for each and the left channel alone would give 1.0 for the first.
    const std::string in = WriteWav(folder, "in.wav", {1.0f, 0.0f, 0.5f, 0.5f}, 2);
    const std::string out = folder / "out.wav";
    const SRun run = RunRender(in + " " + out);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<float> output = ReadMono(out);
    // Two frames and the 6 samples of reported tail, which is played even though Echo is at its
    // default of 0.
    ASSERT_EQ(output.size(), 8u);
    EXPECT_FLOAT_EQ(output[0], 0.5f);
    EXPECT_FLOAT_EQ(output[1], 0.5f);
}

TEST(VST3Render, ListsParametersWithPlainRanges)
{
    // Listing needs no WAV files. Echo has no unit, which leaves two tabs in a row; readers that
    // split the line by tabs, such as ParameterTable, depend on that empty column being there.
    const SRun run = RunRender("--list-params");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Continuous parameters have no texts of their own to list.
    EXPECT_EQ(run.output, "id\ttitle\tunits\tmin\tmax\tdefault\tsteps\tflags\ttexts\n"
                          "0\tGain\tdB\t-40\t20\t0\t0\tautomate\t-\n"
                          "1\tEcho\t\t0\t1\t0\t0\tautomate\t-\n");
}

TEST(VST3Render, StateSavedLoadsIntoANewInstanceAndSavesTheSameBytes)
{
    CTemporaryFolder folder;
    const std::string in = WriteWav(folder, "in.wav", {1.0f, -0.5f});
    const std::string first = folder / "first.state";
    const std::string second = folder / "second.state";
    ASSERT_EQ(RunRender("--param Gain=-20 --save-state " + first + " " + in + " " + (folder / "a.wav")).exitCode, 0);
    // This run sets no parameter, so the gain it renders with can come only from the loaded state.
    const SRun run =
        RunRender("--load-state " + first + " --save-state " + second + " " + in + " " + (folder / "b.wav"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The size is checked separately, since two empty files would also compare equal.
    EXPECT_EQ(ReadBytes(first).size(), 16u);
    EXPECT_EQ(ReadBytes(first), ReadBytes(second));
    const std::vector<float> output = ReadMono(folder / "b.wav");
    ASSERT_GE(output.size(), 2u);
    // Gain at -20 dB is a factor of 0.1: 1.0 becomes 0.1 and -0.5 becomes -0.05. At the default of
    // 0 dB the samples would pass unchanged.
    EXPECT_NEAR(output[0], 0.1f, 1e-6);
    EXPECT_NEAR(output[1], -0.05f, 1e-6);
}

TEST(VST3Render, SaysWhatItRendered)
{
    CTemporaryFolder folder;
    // 96 interleaved values in 2 channels are 48 frames, which is 0.001 s at 48000 Hz.
    const std::string in = WriteWav(folder, "in.wav", std::vector<float>(96, 0.25f), 2);
    const std::string out = folder / "out.wav";
    // The summary's figures follow from this: 48 + 6 tail samples make 54, and 20 * log10(0.375)
    // is -8.52 dBFS. The time taken differs from run to run, so only its label is looked for.
    const SRun run = RunRender("--param Echo=0.5 " + in + " " + out);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // 48 frames; the test plug-in reports a latency of 4 and a tail of 6; its gain is 1 and the
    // echo adds half of the input on top: a peak of 0.375.
    for (const std::string& line :
         {"vst3-render: rendered " + in + " to " + out,
          std::string("  input:       48 samples (0.001 s) at 48000 Hz, 2 channels mixed to mono"),
          std::string("  output:      54 samples (0.001 s), mono 32-bit float"),
          std::string("  latency:     4 samples (0.000 s), compensated"),
          std::string("  tail played: 6 samples (0.000 s)"), std::string("  peak level:  -8.52 dBFS"),
          std::string("  time taken:  ")})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << " in\n" << run.output;
}

TEST(VST3Render, RefusesBadInputWithAMessage)
{
    CTemporaryFolder folder;
    const std::string in = WriteWav(folder, "in.wav", {1.0f});
    const std::string out = folder / "out.wav";
    const std::string shortState = folder / "short.state";
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the host runs. Three bytes are far short of the 16 the plug-in saves.
    std::ofstream(shortState) << "abc";
    const std::string notWav = folder / "not.wav";
    // Starts with the right four letters, so a reader that looked no further than those would
    // accept it.
    std::ofstream(notWav) << "RIFF but not really";
    // Each case holds the arguments, the bundle and a fragment of the message that has to appear.
    // The cases vary one thing at a time, so the fragment tells which check refused the run.
    const struct
    {
        std::string arguments;
        std::string bundle;
        std::string message;
    } cases[] = {
        {in + " " + out, "", "no plug-in bundle given"},
        {in + " " + out, folder / "Missing.vst3", "no bundle folder"},
        {in + " " + out, folder.Path(), "the bundle has no"},
        {(folder / "absent.wav") + " " + out, TEST_GAIN_BUNDLE, "no input file " + (folder / "absent.wav")},
        {folder.Path() + " " + out, TEST_GAIN_BUNDLE, "is a folder, not a WAV file"},
        {notWav + " " + out, TEST_GAIN_BUNDLE, "cannot read " + notWav + " as a WAV file"},
        {in, TEST_GAIN_BUNDLE, "expected IN.wav and OUT.wav"},
        {"--param Volume=1 " + in + " " + out, TEST_GAIN_BUNDLE, "no parameter \"Volume\""},
        {"--param Gain=loud " + in + " " + out, TEST_GAIN_BUNDLE, "is no number"},
        {"--param Gain=30 " + in + " " + out, TEST_GAIN_BUNDLE, "takes values from"},
        {"--param Gain " + in + " " + out, TEST_GAIN_BUNDLE, "Title=value"},
        {"--block 0 " + in + " " + out, TEST_GAIN_BUNDLE, "--block needs"},
        {"--block 2.5 " + in + " " + out, TEST_GAIN_BUNDLE, "--block needs"},
        {"--load-state " + shortState + " " + in + " " + out, TEST_GAIN_BUNDLE, "refused the state"},
        {"--load-state " + (folder / "none.state") + " " + in + " " + out, TEST_GAIN_BUNDLE, "cannot open"},
        {"--frobnicate " + in + " " + out, TEST_GAIN_BUNDLE, "unknown option"},
        {in + " " + (folder / "no/such/folder/out.wav"), TEST_GAIN_BUNDLE, "cannot create"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        const SRun run = RunRender(c.arguments, c.bundle);
        // Exactly 1, so a crash or some other exit code does not pass for a refusal.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
}

} // namespace

// A loud input with the gains up: the limiter holds every sample at or under full scale, and
// without it the same render goes over, so the bound is the limiter's doing.
TEST(VST3Render, ProductLimiterKeepsEverySampleAtOrUnderFullScale)
{
    CTemporaryFolder folder;
    UseProductEnvironment(folder);
    const std::string in = WriteWav(folder, "in.wav", Sine(9600, 4.0f));
    // Together the two gains add 40 dB, a factor of 100. Both renders share this string, so the
    // Limiter value is the only setting that differs between them.
    const std::string gains = "--param 'In Gain=20' --param 'Out Gain=20' ";
    const std::string limited = folder / "limited.wav";
    SRun run = RunRender(gains + "--param Limiter=1 " + in + " " + limited, KORDRAX_BUNDLE);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<float> output = ReadMono(limited);
    // At least the input's length, because a tail would make the output longer.
    ASSERT_GE(output.size(), 9600u);
    EXPECT_LE(Peak(output), 1.0f);
    EXPECT_GT(Peak(output), 0.5f) << "limited, not silenced";

    const std::string open = folder / "open.wav";
    run = RunRender(gains + "--param Limiter=0 " + in + " " + open, KORDRAX_BUNDLE);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_GT(Peak(ReadMono(open)), 1.0f);
}

// Settings away from the defaults survive save, load into a new instance and save again byte for
// byte, and the loaded instance renders as the one that saved (at -20 dB in, not at the defaults).
TEST(VST3Render, ProductStateLoadsIntoANewInstanceAndSavesTheSameBytes)
{
    CTemporaryFolder folder;
    UseProductEnvironment(folder);
    const std::string in = WriteWav(folder, "in.wav", Sine(4800, 0.5f));
    const std::string first = folder / "first.state";
    const std::string second = folder / "second.state";
    SRun run = RunRender("--param 'In Gain=-20' --param Limiter=0 --param 'Out Gain=3.5' --save-state " + first + " " +
                             in + " " + (folder / "a.wav"),
                         KORDRAX_BUNDLE);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The loaded instance gets no parameters on its command line; what it renders and saves has to
    // come from the first file.
    run = RunRender("--load-state " + first + " --save-state " + second + " " + in + " " + (folder / "b.wav"),
                    KORDRAX_BUNDLE);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<char> saved = ReadBytes(first);
    // Without this, two empty files would count as a match.
    EXPECT_FALSE(saved.empty());
    EXPECT_EQ(saved, ReadBytes(second));

    const std::vector<float> a = ReadMono(folder / "a.wav");
    const std::vector<float> b = ReadMono(folder / "b.wav");
    ASSERT_EQ(a.size(), b.size());
    // ASSERT stops at the first sample that differs instead of reporting thousands of them.
    for (std::size_t n = 0; n < a.size(); ++n)
        ASSERT_NEAR(a[n], b[n], 1e-6) << "sample " << n;
}

// The product through its bundle: a mono render at the defaults, and "In Gain" at -20 dB acting as
// a 0.1 input scale ahead of the rest of the chain.
TEST(VST3Render, ProductBundleRendersAndItsInputGainScalesTheInput)
{
    CTemporaryFolder folder;
    UseProductEnvironment(folder);
    const std::vector<float> input = Sine(4800, 0.5f);
    // -20 dB is 10^(-20/20) = 0.1, so this copy is what the plug-in's chain should see after its
    // input gain.
    std::vector<float> scaled(input);
    for (float& sample : scaled)
        sample *= 0.1f;
    const std::string in = WriteWav(folder, "in.wav", input);
    const std::string inScaled = WriteWav(folder, "scaled.wav", scaled);
    const std::string out = folder / "out.wav";
    const std::string outGain = folder / "gain.wav";
    const std::string outScaled = folder / "outScaled.wav";

    SRun run = RunRender(in + " " + out, KORDRAX_BUNDLE);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<float> rendered = ReadMono(out);
    ASSERT_GE(rendered.size(), input.size());
    float peak = 0.0f;
    for (float sample : rendered)
    {
        // Has to come before the maximum: std::max keeps the old peak when compared with NaN, so a
        // NaN sample would go unnoticed there.
        ASSERT_TRUE(std::isfinite(sample));
        peak = std::max(peak, std::fabs(sample));
    }
    // Above 0.001, or -60 dBFS, which rules out a silent render.
    EXPECT_GT(peak, 1e-3f);

    // The same signal by two routes: the gain inside the plug-in, then the file scaled beforehand
    // at default settings. They agree even if the later stages are not linear, because both scale
    // before those stages; the tolerance leaves room for rounding.
    run = RunRender("--param 'In Gain=-20' " + in + " " + outGain, KORDRAX_BUNDLE);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    run = RunRender(inScaled + " " + outScaled, KORDRAX_BUNDLE);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<float> withGain = ReadMono(outGain);
    const std::vector<float> withScaledInput = ReadMono(outScaled);
    ASSERT_EQ(withGain.size(), withScaledInput.size());
    for (std::size_t n = 0; n < withGain.size(); ++n)
        ASSERT_NEAR(withGain[n], withScaledInput[n], 1e-5) << "sample " << n;
}
