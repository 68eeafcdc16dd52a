/*
 * Measures what CFrameProcessor adds around a small per-sample module, against the same arithmetic
 * in a plain loop. A block object owns the sample buffers, the streams over them and the context
 * that points to the streams. One benchmark passes the module and context through BeginBlock and
 * ProcessBlock; the other reads and writes the buffers directly. In both, the smoother's state
 * lives outside the timed loop and carries on from block to block.
 */
#include "Velmor/Audio/DSP/Streams/CAudioStreams.h"
#include "Velmor/Audio/DSP/CFrameProcessor.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Velmor::Audio::DSP;

namespace
{

constexpr int kChannels = 2;

/** A one-pole smoother per channel: the kind of per-sample work a module does. */
struct SSmoother
{
    // The coefficient is fixed, so the parameter and control steps have nothing to update.
    void SetInputParamsValues(const IConstFilterProperties&) noexcept {}
    void SetParamsIncrements(const Velmor::Containers::IConstValueVector<double>&, int) noexcept {}
    void StepParams(int) noexcept {}
    void UpdateControl() noexcept {}
    void ProcessFrame(double* frame) noexcept
    {
        for (int c = 0; c < kChannels; ++c)
        {
            // Moves the state a hundredth of the way to the input. With input 0.25 from state 0 it
            // becomes 0.0025, then 0.004975, and so on towards 0.25.
            state[c] += coefficient * (frame[c] - state[c]);
            frame[c] = state[c];
        }
    }
    double state[kChannels] = {};
    double coefficient = 0.01;
};

// Declaration order matters: the buffers come first because the streams take their data pointers.
// The context points into this same object, so a copy would still refer to the original's streams.
// The stream lists spell out channels 0 and 1, so a change of kChannels has to be made there too.
struct SBlock
{
    explicit SBlock(int n)
        : in(kChannels, std::vector<float>(n, 0.25f)),
          out(kChannels, std::vector<float>(n)),
          inStreams{CAudioStream(in[0].data(), n), CAudioStream(in[1].data(), n)},
          outStreams{CAudioStream(out[0].data(), n), CAudioStream(out[1].data(), n)},
          inputs(kChannels, inStreams),
          outputs(kChannels, outStreams)
    {
        context.inputs = &inputs;
        context.outputs = &outputs;
        context.samplesCount = n;
    }
    std::vector<std::vector<float>> in, out;
    CAudioStream inStreams[kChannels], outStreams[kChannels];
    CAudioStreams inputs, outputs;
    CProcessContext context;
};

void BlockSizes(benchmark::internal::Benchmark* b)
{
    b->ArgName("block")->Arg(32)->Arg(256)->Arg(4096);
}

void BM_CFrameProcessor_ProcessBlock(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    SBlock block(n);
    CFrameProcessor<double> frames({kChannels, kChannels, 0});
    SSmoother module;
    for (auto _ : state)
    {
        // ProcessBlock runs only when BeginBlock returns true.
        if (frames.BeginBlock(module, block.context))
            frames.ProcessBlock(module, block.context);
        benchmark::DoNotOptimize(block.out[1].data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

/** The reference: the same smoother over the same buffers in a hand-written loop. */
void BM_Ref_PlainLoop(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    SBlock block(n);
    SSmoother module;
    for (auto _ : state)
    {
        for (int c = 0; c < kChannels; ++c)
        {
            const float* in = block.in[c].data();
            float* out = block.out[c].data();
            // The state is held in a local during the inner loop and stored back afterwards, so
            // the next iteration continues where this one ended.
            double s = module.state[c];
            for (int k = 0; k < n; ++k)
            {
                s += module.coefficient * (in[k] - s);
                out[k] = static_cast<float>(s);
            }
            module.state[c] = s;
        }
        benchmark::DoNotOptimize(block.out[1].data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

BENCHMARK(BM_CFrameProcessor_ProcessBlock)->Apply(BlockSizes);
BENCHMARK(BM_Ref_PlainLoop)->Apply(BlockSizes);
