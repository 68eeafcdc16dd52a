// The whole product chain, mono, 48 kHz, blocks of 256, as items (samples) per second: divide by
// 48000 for the multiple of real time. Next to it the plain copy of a block, the least any
// processor costs, and (in the core's benchmarks of this program) the core alone.
#include "Plugins/Kordrax/CKordrax.h"
#include "Support/AudioBlock.h"
#include "Velmor/Audio/DSP/CAudioData.h"
#include "Velmor/Audio/DSP/CAudioDataPropertyValue.h"
#include "Velmor/Audio/DSP/CAudioStreams.h"
#include "Velmor/Audio/DSP/CFilterProperties.h"
#include "Velmor/Audio/DSP/CProcessSetup.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace
{

using namespace Velmor::Audio::DSP;
using PluginsFilters::CKordrax;

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

// Parameter indices of the product.
enum
{
    kGateThreshold = 2,
    kGateRatio = 3,
    kCompThreshold = 6,
    kCompRatio = 7,
    kPreLowCutSlope = 13,
    kPreLowShelfGain = 15,
    kPreP1Gain = 18,
    kPreP2Gain = 21,
    kPreP3Gain = 24,
    kPreHighShelfGain = 26,
    kPreHighCutSlope = 28,
    kPreCombMix = 30,
    kPreAnalysis = 32,
    kDynRange = 34,
    kOversample = 41,
    kDrive = 59,
    kPostOffset = 53, // Post LC Frequency (65) minus Pre LC Frequency (12)
};

/** A decaying noise of one second as the model hands it over. */
Velmor::Audio::CAudioDataPropertyValue* OneSecondResponse(unsigned seed)
{
    const int n = static_cast<int>(kRate);
    auto* data = new Velmor::Audio::CAudioData();
    data->SetChannelsCount(1);
    data->SetSampleRate(kRate);
    data->SetSamplesCount(n);
    auto* samples = new float[static_cast<std::size_t>(n)];
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (int i = 0; i < n; ++i)
        samples[i] = uniform(random) * static_cast<float>(std::exp(-6.0 * i / n));
    data->GetChannel(0) = CAudioStream(samples, n, 0, 1, true);
    return new Velmor::Audio::CAudioDataPropertyValue(data, false);
}

struct SChainBench : Velmor::Testing::SAudioBlock
{
    SChainBench() : SAudioBlock(2, 1, kBlock)
    {
        for (int i = 0; i < kBlock; ++i)
        {
            in[0][i] = static_cast<float>(0.5 * std::sin(0.05 * i));
            in[1][i] = static_cast<float>(0.3 * std::sin(0.003 * i));
        }
        CProcessSetup setup;
        setup.resetToDefaults = true;
        setup.maxBlockSize = kBlock;
        setup.variationsCount = 1;
        product.Init(setup, kRate);
    }
    /** Values on top of the defaults, with the two convolvers' responses when asked. */
    void Apply(const std::vector<std::pair<int, double>>& changes, bool responses)
    {
        CFilterProperties properties;
        properties.SetDefaults(product);
        for (const auto& [index, value] : changes)
            properties.GetParams().SetValue(index, value);
        if (responses)
        {
            properties.SetCustomProperty(0, OneSecondResponse(1));
            properties.SetCustomProperty(1, OneSecondResponse(2));
        }
        product.SetInputParamsValues(properties);
        properties.ReleaseValues();
        if (responses)
        {
            auto& pre = product.GetPreSection().convolver;
            auto& post = product.GetPostSection().convolver;
            while (!pre.IsSetPending() || !post.IsSetPending())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Past the bypass fades and into the new responses.
        for (int i = 0; i < 16; ++i)
            product.Process(context);
    }
    CKordrax product{CKordrax::CConfig{1, true}};
};

void RunChain(benchmark::State& state, const std::vector<std::pair<int, double>>& changes, bool responses)
{
    SChainBench bench;
    bench.Apply(changes, responses);
    for (auto _ : state)
    {
        bench.product.Process(bench.context);
        benchmark::DoNotOptimize(bench.out[0].data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
    state.counters["xRealTime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / kRate, benchmark::Counter::kIsRate);
}

void BM_Kordrax_Defaults(benchmark::State& state)
{
    RunChain(state, {}, false);
}

void BM_Kordrax_Oversample4x(benchmark::State& state)
{
    RunChain(state, {{kOversample, 2}}, false);
}

void BM_Kordrax_EverythingOn(benchmark::State& state)
{
    std::vector<std::pair<int, double>> changes = {
        {kGateThreshold, -50}, {kGateRatio, 4}, {kCompThreshold, -20}, {kCompRatio, 0.25}, {kDynRange, 60},
        {kOversample, 2},      {kDrive, 5}};
    for (const int offset : {0, static_cast<int>(kPostOffset)})
    {
        changes.push_back({kPreLowCutSlope + offset, 4});
        changes.push_back({kPreLowShelfGain + offset, 3});
        changes.push_back({kPreP1Gain + offset, -4});
        changes.push_back({kPreP2Gain + offset, 5});
        changes.push_back({kPreP3Gain + offset, -2});
        changes.push_back({kPreHighShelfGain + offset, 2});
        changes.push_back({kPreHighCutSlope + offset, 4});
        changes.push_back({kPreCombMix + offset, 30});
        changes.push_back({kPreAnalysis + offset, 1});
    }
    RunChain(state, changes, true);
}

/** The reference: one block copied from input to output. */
void BM_Ref_CopyBlock(benchmark::State& state)
{
    std::vector<float> in(kBlock, 0.25f), out(kBlock);
    for (auto _ : state)
    {
        std::memcpy(out.data(), in.data(), sizeof(float) * kBlock);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

} // namespace

BENCHMARK(BM_Kordrax_Defaults);
BENCHMARK(BM_Kordrax_Oversample4x);
BENCHMARK(BM_Kordrax_EverythingOn);
BENCHMARK(BM_Ref_CopyBlock);
