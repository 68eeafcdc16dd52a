// Many instances of the product in one process on one core, as a host with a track per instance
// runs them: what each instance costs beside 31 others against what it costs alone, through the
// bundle. The summary of this program shows the ratio against its goal.
#include "Support/BundleHost.h"
#include "Support/InTurns.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr int kInstances = 32;

/** One started instance of the bundle. */
struct SInstance : VelmorBench::CStartedPlug
{
    SInstance() : CStartedPlug(kBlock, kRate) {}
    void Process() noexcept
    {
        benchmark::DoNotOptimize(mHost->Process());
        benchmark::ClobberMemory();
    }
};

/** 32 instances each taking one block in turn, as a host's cycle runs them, against one
    instance taking 32 blocks, in the same time windows: the cost of an instance's block among
    many over its cost alone. The process's CPU time holds every instance's loop thread too (on
    one core they take the audio thread's time); the audio thread's own is beside it. */
void BM_Kordrax_ThirtyTwoInstancesAgainstOne(benchmark::State& state)
{
    SInstance alone;
    std::vector<std::unique_ptr<SInstance>> many;
    for (int i = 0; i < kInstances; ++i)
        many.push_back(std::make_unique<SInstance>());
    bool ready = alone.IsReady();
    for (const auto& instance : many)
        ready = ready && instance->IsReady();
    if (!ready)
    {
        state.SkipWithError("the bundle did not load or start");
        return;
    }
    double manyThread = 0.0, aloneThread = 0.0;
    const auto [manySeconds, aloneSeconds] = VelmorBench::TimeInTurns(
        state, [] { return VelmorBench::CPUSeconds(); },
        [&] {
            const double start = VelmorBench::CPUSeconds(CLOCK_THREAD_CPUTIME_ID);
            for (const auto& instance : many)
                instance->Process();
            manyThread += VelmorBench::CPUSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
        },
        [&] {
            const double start = VelmorBench::CPUSeconds(CLOCK_THREAD_CPUTIME_ID);
            for (int i = 0; i < kInstances; ++i)
                alone.Process();
            aloneThread += VelmorBench::CPUSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
        });
    const double blocks = static_cast<double>(state.iterations()) * kInstances;
    state.counters["instances"] = kInstances;
    state.counters["ratio"] = aloneSeconds > 0.0 ? manySeconds / aloneSeconds : 0.0;
    state.counters["ratioAudioThread"] = aloneThread > 0.0 ? manyThread / aloneThread : 0.0;
    state.counters["usMany"] = 1e6 * manySeconds / blocks;
    state.counters["usAlone"] = 1e6 * aloneSeconds / blocks;
}

} // namespace

BENCHMARK(BM_Kordrax_ThirtyTwoInstancesAgainstOne)->MeasureProcessCPUTime();
