// The analyzer's packed real FFT against a bare FFTW plan of the same size (out of place, the
// halfcomplex r2r transform that needs no repacking), each in place on one frame.

#include "Velmor/Audio/DSP/Algorithm/TFFT.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <vector>

namespace
{

std::vector<double> Frame(int n)
{
    std::vector<double> frame(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        frame[static_cast<std::size_t>(i)] = std::sin(0.37 * i) + 0.25 * std::cos(1.9 * i);
    return frame;
}

void FFTWrapper(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Velmor::Audio::DSP::Algorithm::TFFT<double> fft(n);
    const std::vector<double> source = Frame(n);
    std::vector<double> frame = source;
    for (auto _ : state)
    {
        std::copy(source.begin(), source.end(), frame.begin());
        fft.Transform(frame.data());
        benchmark::DoNotOptimize(frame.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void BareFFTWPlan(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<double> source = Frame(n);
    std::vector<double> frame = source;
    std::vector<double> out(static_cast<std::size_t>(n));
    fftw_plan plan = fftw_plan_r2r_1d(n, frame.data(), out.data(), FFTW_R2HC, FFTW_ESTIMATE);
    for (auto _ : state)
    {
        std::copy(source.begin(), source.end(), frame.begin());
        fftw_execute(plan);
        benchmark::DoNotOptimize(out.data());
    }
    fftw_destroy_plan(plan);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(FFTWrapper)->Arg(2048)->Arg(16384);
BENCHMARK(BareFFTWPlan)->Arg(2048)->Arg(16384);

} // namespace
