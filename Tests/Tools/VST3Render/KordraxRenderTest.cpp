#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Plugins/Kordrax/CKordrax.h"
#include "RenderRuns.h"
#include "Velmor/Audio/DSP/CAudioStreams.h"
#include "Velmor/Audio/DSP/CFilterProperties.h"
#include "Velmor/Audio/DSP/CProcessSetup.h"
#include "Velmor/DataModel/Objects/IConstParamInfo.h"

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
            EXPECT_EQ(length, input.size()) << "nothing sounds after the input at the defaults";
        const std::vector<float> direct = RunDirectly(input, c.settings, 256, length);
        ASSERT_EQ(direct.size(), length);
        EXPECT_GT(Peak(direct), 0.05f);
        for (std::size_t n = 0; n < length; ++n)
            ASSERT_NEAR(rendered[n], direct[n], 1e-5f) << "sample " << n;
    }
}

} // namespace
