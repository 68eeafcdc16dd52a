/*
 * Measures the overhead of a filter chain by running four modules that only copy their input, next
 * to a single memcpy of the same block. The chain is filled, then initialized for the block size,
 * then fed the same context on each iteration. Both benchmarks take their block sizes from one
 * shared function and count samples as items, so their rates can be compared at equal sizes.
 */
#include "Velmor/Audio/DSP/Streams/AudioStreams.h"
#include "Velmor/Audio/DSP/Streams/CAudioStreams.h"
#include "Velmor/Audio/DSP/CBaseCoreDSPFilter.h"
#include "Velmor/Audio/DSP/CFilterChain.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProductInfo.h"
#include "Velmor/Audio/DSP/Setup/CProcessContext.h"
#include "Velmor/Audio/DSP/Setup/CProcessInfo.h"
#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace Velmor::Audio::DSP;

namespace
{

/** A mono module whose output is its input. */
class CPassThrough : public CBaseCoreDSPFilter
{
public:
    CPassThrough() : mProcessInfo(1, 1) {}
    IFilter* Clone() const override { return new CPassThrough(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override
    {
        // One static object serves every instance and clone, so the returned reference stays valid
        // after a filter is deleted.
        static const CFilterProductInfo info("Maker", "Pass");
        return info;
    }
    const IProcessInfo& GetProcessInfo() const override { return mProcessInfo; }

protected:
    void OnProcess(const CProcessContext& context) noexcept override
    {
        CopyAudioStream(context.inputs->GetItem(0), context.outputs->GetItem(0), context.samplesCount);
    }

private:
    CProcessInfo mProcessInfo;
};

// Applied to both registrations, so each chain result has a memcpy result of the same size.
void BlockSizes(benchmark::internal::Benchmark* b)
{
    b->ArgName("block")->Arg(32)->Arg(256)->Arg(4096);
}

void BM_CFilterChain_FourPassThroughs(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    CFilterChain chain(4);
    for (int i = 0; i < 4; ++i)
        chain.AddFilter(new CPassThrough(), true);
    CProcessSetup setup;
    // The largest block announced to the chain equals the samplesCount passed later, so no Process
    // call exceeds it.
    setup.maxBlockSize = n;
    chain.Init(setup, 48000.0);

    std::vector<float> in(static_cast<std::size_t>(n), 0.25f), out(static_cast<std::size_t>(n));
    // The streams are built over the vectors' memory, so the vectors must not be resized while the
    // context is in use.
    CAudioStream inStream(in.data(), n), outStream(out.data(), n);
    CAudioStreams inputs(1, &inStream), outputs(1, &outStream);
    CProcessContext context;
    context.inputs = &inputs;
    context.outputs = &outputs;
    context.samplesCount = n;
    for (auto _ : state)
    {
        chain.Process(context);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Items are samples: 1000 iterations at block 256 count as 256000, which makes rates
    // comparable between block sizes.
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_Ref_Memcpy(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<float> in(static_cast<std::size_t>(n), 0.25f), out(static_cast<std::size_t>(n));
    for (auto _ : state)
    {
        std::memcpy(out.data(), in.data(), static_cast<std::size_t>(n) * sizeof(float));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

BENCHMARK(BM_CFilterChain_FourPassThroughs)->Apply(BlockSizes);
BENCHMARK(BM_Ref_Memcpy)->Apply(BlockSizes);
