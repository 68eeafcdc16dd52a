// Mono convolution at 48 kHz: ours against zita-convolver with the same block size and response,
// apart and in turns in the same time windows. The CPU time is the process's, every thread's:
// zita-convolver does most of its work in its own threads, which the calling thread's time would
// leave out.
#include "Platform/Convolver/TwoStageFFTConvolver.h"
#include "Support/InTurns.h"

#include <benchmark/benchmark.h>
#include <zita-convolver.h>

#include <chrono>
#include <cmath>
#include <map>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace
{
constexpr int kSampleRate = 48000;

std::vector<float> DecayingNoise(int length)
{
    std::mt19937 random(1);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> response(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        response[static_cast<size_t>(i)] = value(random) * std::exp(-3.0f * float(i) / float(length));
    return response;
}

// The tail block the convolver module picks for long responses.
int TailBlockFor(int head)
{
    return head >= 512 ? 16384 : head >= 64 ? 4096 : 2048;
}

void Settings(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"seconds", "block"});
    for (int seconds : {1, 5})
        for (int block : {64, 512})
            b->Args({seconds, block});
    b->MeasureProcessCPUTime();
}

void BM_TwoStageFFTConvolver(benchmark::State& state)
{
    const int length = static_cast<int>(state.range(0)) * kSampleRate;
    const int block = static_cast<int>(state.range(1));
    const auto response = DecayingNoise(length);
    Velmor::Platform::Convolver::TwoStageFFTConvolver convolver;
    if (!convolver.Init(block, TailBlockFor(block), response.data(), length, 1))
        state.SkipWithError("init failed");
    std::vector<float> audio = DecayingNoise(block);
    for (auto _ : state)
    {
        convolver.Process(audio.data(), audio.data(), block);
        benchmark::DoNotOptimize(audio.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_TwoStageFFTConvolver)->Apply(Settings);

// One running convolver per setting for the whole program: stopping and destroying one races
// with its level threads, so they are left running until exit.
Convproc* ZitaConvolverFor(int length, int block)
{
    static std::map<std::pair<int, int>, Convproc*> running;
    Convproc*& convolver = running[{length, block}];
    if (convolver != nullptr)
        return convolver;
    auto response = DecayingNoise(length);
    auto* made = new Convproc;
    if (made->configure(1, 1, static_cast<uint32_t>(length), static_cast<uint32_t>(block),
                        static_cast<uint32_t>(std::max(block, int(Convproc::MINPART))), Convproc::MAXPART, 0.0f) != 0 ||
        made->impdata_create(0, 0, 1, response.data(), 0, length) != 0 || made->start_process(0, 0) != 0)
        return nullptr;
    convolver = made;
    return convolver;
}

void BM_Ref_ZitaConvolver(benchmark::State& state)
{
    const int length = static_cast<int>(state.range(0)) * kSampleRate;
    const int block = static_cast<int>(state.range(1));
    Convproc* convolver = ZitaConvolverFor(length, block);
    if (convolver == nullptr)
    {
        state.SkipWithError("zita-convolver could not start");
        return;
    }
    const auto input = DecayingNoise(block);
    for (auto _ : state)
    {
        std::copy(input.begin(), input.end(), convolver->inpdata(0));
        convolver->process(true); // waits for its background levels: all work is counted
        benchmark::DoNotOptimize(convolver->outdata(0));
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_Ref_ZitaConvolver)->Apply(Settings);

/** The CPU time of the process once zita-convolver's level threads have finished what the last
    block started: until then their work still belongs to its turn. */
double ProcessSecondsWhenQuiet() noexcept
{
    double seconds = VelmorBench::CPUSeconds();
    for (int i = 0; i < 100; ++i)
    {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        const double now = VelmorBench::CPUSeconds();
        const bool quiet = now - seconds < 20e-6;
        seconds = now;
        if (quiet)
            break;
    }
    return seconds;
}

/** Ours and zita-convolver in turns of the same samples, in the same time windows: a change of
    the machine's speed during the run (a shared host's core) reaches both alike, where the two
    benchmarks run apart can pair a slow figure with a fast one. ratio is zita-convolver's CPU time
    over ours. A turn is a few seconds of audio: many periods of the largest partition either uses. */
void BM_Convolver_AgainstZita(benchmark::State& state)
{
    constexpr int kTurnSamples = 32 * 16384;
    const int length = static_cast<int>(state.range(0)) * kSampleRate;
    const int block = static_cast<int>(state.range(1));
    const auto response = DecayingNoise(length);
    Velmor::Platform::Convolver::TwoStageFFTConvolver ours;
    Convproc* zita = ZitaConvolverFor(length, block);
    if (zita == nullptr || !ours.Init(block, TailBlockFor(block), response.data(), length, 1))
    {
        state.SkipWithError("a convolver could not start");
        return;
    }
    std::vector<float> audio = DecayingNoise(block);
    const auto input = DecayingNoise(block);
    const int calls = kTurnSamples / block;
    // Every reading waits for zita-convolver's threads: after our turn that costs a sleep, no CPU.
    const auto [oursSeconds, zitaSeconds] = VelmorBench::TimeInTurns(
        state, ProcessSecondsWhenQuiet,
        [&] {
            for (int i = 0; i < calls; ++i)
            {
                ours.Process(audio.data(), audio.data(), block);
                benchmark::DoNotOptimize(audio.data());
            }
        },
        [&] {
            for (int i = 0; i < calls; ++i)
            {
                std::copy(input.begin(), input.end(), zita->inpdata(0));
                zita->process(true);
                benchmark::DoNotOptimize(zita->outdata(0));
            }
        });
    const double blocks = static_cast<double>(state.iterations()) * calls;
    state.SetItemsProcessed(state.iterations() * 2 * calls * block);
    state.counters["ratio"] = oursSeconds > 0.0 ? zitaSeconds / oursSeconds : 0.0;
    state.counters["usOurs"] = 1e6 * oursSeconds / blocks;
    state.counters["usZita"] = 1e6 * zitaSeconds / blocks;
}
BENCHMARK(BM_Convolver_AgainstZita)->Apply(Settings)->UseRealTime();
} // namespace
