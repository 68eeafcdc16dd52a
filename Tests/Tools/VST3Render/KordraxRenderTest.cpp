#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <sstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Plugins/Kordrax/CKordrax.h"
#include "RenderRuns.h"
#include "Velmor/Audio/DSP/Streams/CAudioStreams.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProperties.h"
#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"

namespace
{

using namespace Velmor::Testing;
using namespace Velmor::Audio::DSP;
using PluginsFilters::CKordrax;

using Settings = std::vector<std::pair<std::string, double>>;

/** The chain as the bundle builds it, run directly on a main input with a silent side chain, in
    blocks: the first `length` samples from its latency on, as the host writes them. */
std::vector<float> RunDirectly(const std::vector<float>& input, const Settings& settings, int blockSize,
                               std::size_t length)
{
    CKordrax::CConfig config;
    config.channelsCount = 1;
    config.metersEnabled = true;
    CKordrax chain(config);
    CProcessSetup setup;
    setup.resetToDefaults = true;
    setup.maxBlockSize = blockSize;
    setup.variationsCount = 1;
    chain.Init(setup, 48000.0);

    CFilterProperties properties;
    properties.SetDefaults(chain);
    const auto& infos = chain.GetInputParamsInfo();
    for (const auto& [title, value] : settings)
    {
        int index = 0;
        while (index < infos.GetCount() && title != infos.GetItem(index).GetName())
            ++index;
        EXPECT_LT(index, infos.GetCount()) << title;
        if (index < infos.GetCount())
            properties.GetParams().SetValue(index, value);
    }
    chain.SetInputParamsValues(properties);
    properties.ReleaseValues();

    const auto latency = static_cast<std::size_t>(chain.GetLatency());
    const std::size_t total = latency + length;
    std::vector<std::vector<float>> in(2, std::vector<float>(static_cast<std::size_t>(blockSize), 0.0f));
    std::vector<float> out(static_cast<std::size_t>(blockSize), 0.0f);
    std::vector<CAudioStream> inStreams{CAudioStream(in[0].data(), blockSize), CAudioStream(in[1].data(), blockSize)};
    std::vector<CAudioStream> outStreams{CAudioStream(out.data(), blockSize)};
    CAudioStreams inputs(2, inStreams.data());
    CAudioStreams outputs(1, outStreams.data());
    CProcessContext context;
    context.inputs = &inputs;
    context.outputs = &outputs;

    std::vector<float> output;
    for (std::size_t start = 0; start < total; start += static_cast<std::size_t>(blockSize))
    {
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(blockSize), total - start);
        for (std::size_t i = 0; i < n; ++i)
            in[0][i] = start + i < input.size() ? input[start + i] : 0.0f;
        context.samplesCount = static_cast<int>(n);
        chain.Process(context);
        for (std::size_t i = 0; i < n; ++i)
            if (start + i >= latency)
                output.push_back(out[i]);
    }
    return output;
}

// The bundle adds nothing of its own to the sound: its render is the chain's, at the defaults and
// with settings sent from the first block.
TEST(KordraxRender, EqualsTheChainRunDirectly)
{
    CTemporaryFolder folder;
    UseProductEnvironment(folder);
    std::vector<float> input = Sine(9600, 0.8f);
    for (std::size_t n = 0; n < input.size(); n += 997)
        input[n] = -1.0f; // clicks, so the dynamics and the filters have something to do
    const std::string in = WriteWav(folder, "in.wav", input);
    const struct
    {
        const char* name;
        Settings settings;
    } cases[] = {
        {"defaults", {}},
        {"driven", {{"In Gain", 6.0}, {"Drive", 7.5}, {"Oversample", 1.0}, {"Out Gain", -4.0}, {"Limiter", 0.0}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string arguments = "--block 256";
        for (const auto& [title, value] : c.settings)
            arguments += " --param '" + title + "=" + std::to_string(value) + "'";
        const std::string out = folder / (std::string(c.name) + ".wav");
        const SRun run = RunRenderHost(KORDRAX_BUNDLE, arguments + " " + in + " " + out);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const std::vector<float> rendered = ReadMono(out);
        // The input and the tail the plug-in reported, no more than a second after it.
        const std::size_t length = rendered.size();
        ASSERT_GE(length, input.size());
        EXPECT_LE(length, input.size() + 48000);
        if (c.settings.empty())
        {
            EXPECT_EQ(length, input.size()) << "nothing sounds after the input at the defaults";
        }
        const std::vector<float> direct = RunDirectly(input, c.settings, 256, length);
        ASSERT_EQ(direct.size(), length);
        EXPECT_GT(Peak(direct), 0.05f);
        for (std::size_t n = 0; n < length; ++n)
            ASSERT_NEAR(rendered[n], direct[n], 1e-5f) << "sample " << n;
    }
}

/** FNV-1a over a file's bytes: equal only when every byte of the file is. */
std::string Fingerprint(const std::string& path)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char byte : ReadBytes(path))
    {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001b3ull;
    }
    std::ostringstream text;
    text << std::hex << std::setw(16) << std::setfill('0') << hash;
    return text.str();
}

// Reworking the plug-in's insides must not move one bit of what it renders or saves: renders of
// settings, block sizes and a saved state with its reload, against the files the same runs wrote
// before the rework (the framework's state carries no time or path, so it repeats byte for byte).
TEST(KordraxRender, RepeatsStoredRendersBitForBit)
{
    CTemporaryFolder folder;
    UseProductEnvironment(folder);
    std::vector<float> input = Sine(24000, 0.7f);
    for (std::size_t n = 0; n < input.size(); n += 1499)
        input[n] = 1.0f;
    for (std::size_t n = 12000; n < 15000; ++n)
        input[n] = 0.0f; // silence for the gate and the meters to fall
    const std::string in = WriteWav(folder, "in.wav", input);
    const std::string state = folder / "saved.state";
    const struct
    {
        const char* name;
        std::string arguments;
        const char* expected;
    } cases[] = {
        {"defaults", "--block 256", "7447b64db1243dad"},
        {"driven", "--block 256 --param 'In Gain=6' --param 'Drive=7.5' --param 'Out Gain=-4' --param 'Limiter=0'",
         "bc0f64cf7655bcd3"},
        {"oversampled, odd blocks",
         "--block 97 --param 'Oversample=1' --param 'Drive=5' --param 'Pre P1 Gain=6' --param 'Post LC Slope=12' "
         "--param 'Dyn Range=50' --param 'G Threshold=-40' --param 'G Ratio=4'",
         "e38495a3c9b08316"},
        {"saving", "--block 256 --param 'In Gain=4' --param 'Drive=3' --param 'Post HC Slope=12' --param 'Post HC Frequency=6000' "
                   "--save-state '" + state + "'",
         "e270289039f54059"},
        {"reloaded", "--block 512 --load-state '" + state + "'", "e270289039f54059"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string out = folder / (std::string(c.name) + ".wav");
        const SRun run = RunRenderHost(KORDRAX_BUNDLE, c.arguments + " " + in + " '" + out + "'");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(Fingerprint(out), c.expected) << run.output;
    }
    // The state holds the editor's "GUI" object too (following the global skin, at zoom 1), and
    // the preset a new instance starts from: the factory "Default" in "Factory Presets".
    EXPECT_EQ(Fingerprint(state), "01f0242e47ca2e03") << "the saved state";
}

// A value written as the editor shows it goes through the parameter's own text and must read
// back as that text: a slope's plain value counts 6 dB/oct steps, and its text conversion takes a
// bare number for a count of steps, so "15" or "126" would otherwise land on some other slope.
TEST(KordraxRender, AValueAsTheEditorWritesItIsTakenOnlyWhenItReadsBackAsItself)
{
    CTemporaryFolder folder;
    UseProductEnvironment(folder);
    const std::string in = WriteWav(folder, "in.wav", Sine(4800, 0.5f));
    const struct
    {
        const char* setting;
        const char* plain; // the same setting as a plain value; none when refused
        const char* refusal;
    } cases[] = {
        {"Post LC Slope=18 dB/oct", "Post LC Slope=3", ""},
        {"Post LC Slope=18", "Post LC Slope=3", ""},
        {"Post LC Slope=120 dB/oct", "Post LC Slope=20", ""},
        {"Oversample=2x", "Oversample=1", ""},
        {"Symmetric=No", "Symmetric=0", ""},
        {"Post LC Slope=15 dB/oct", nullptr,
         "\"15 dB/oct\" reads back as \"90\" for \"Post LC Slope\" (it takes 0 to 120 dB/oct in 6 dB/oct steps)"},
        {"Post LC Slope=126 dB/oct", nullptr, "\"126 dB/oct\" reads back as \"120\""},
        {"Post LC Slope=-6 dB/oct", nullptr, "\"-6 dB/oct\" reads back as \"0\""},
        {"Post LC Slope=18 Hz", nullptr, "(it takes 0 to 120 dB/oct in 6 dB/oct steps)"},
        {"Oversample=3x", nullptr, "(it takes None, 2x or 4x)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.setting);
        const std::string out = folder / "text.wav";
        const SRun run =
            RunRenderHost(KORDRAX_BUNDLE, "--param-text '" + std::string(c.setting) + "' " + in + " '" + out + "'");
        if (c.plain == nullptr)
        {
            EXPECT_NE(run.exitCode, 0);
            EXPECT_NE(run.output.find(c.refusal), std::string::npos) << run.output;
            continue;
        }
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const std::string plainOut = folder / "plain.wav";
        const SRun plain =
            RunRenderHost(KORDRAX_BUNDLE, "--param '" + std::string(c.plain) + "' " + in + " '" + plainOut + "'");
        ASSERT_EQ(plain.exitCode, 0) << plain.output;
        EXPECT_EQ(ReadMono(out), ReadMono(plainOut));
    }
}

} // namespace
