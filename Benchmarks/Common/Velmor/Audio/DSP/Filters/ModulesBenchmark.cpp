// Each processing module on one channel at 48 kHz in blocks of 256 samples, next to a plain
// biquad loop over the same block as the reference.
#include "Velmor/Audio/DSP/Streams/CAudioStreams.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProperties.h"
#include "Velmor/Audio/DSP/Setup/CProcessContext.h"
#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"
#include "Velmor/Audio/DSP/Filters/ButterworthFilters.h"
#include "Velmor/Audio/DSP/Filters/CBrickwallLimiter.h"
#include "Velmor/Audio/DSP/Filters/CCombFilter.h"
#include "Velmor/Audio/DSP/Filters/CPeakFilter.h"
#include "Velmor/Audio/DSP/Filters/CPeakMeter.h"
#include "Velmor/Audio/DSP/Filters/DynamicsFilters.h"
#include "Velmor/Audio/DSP/Filters/ShelfFilters.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Velmor::Audio::DSP;
using namespace Velmor::Audio::DSP::Filters;

namespace
{

constexpr int kBlock = 256;
constexpr double kRate = 48000.0;

// Two sines, at about 283 Hz and 9.9 kHz for a 48 kHz rate. Their amplitudes add up to at most
// 0.9, so the input stays inside full scale.
std::vector<float> Signal()
{
    std::vector<float> signal(kBlock);
    for (int i = 0; i < kBlock; ++i)
        signal[i] = static_cast<float>(0.8 * std::sin(0.037 * i) + 0.1 * std::sin(1.3 * i));
    return signal;
}

// Common path for every module: initialize, load the defaults, override the leading parameters,
// then time Process on one unchanged input block. The values in params go by position, so they
// must follow the module's own parameter order.
void Run(benchmark::State& state, IFilter& filter, const std::vector<double>& params)
{
    CProcessSetup setup;
    setup.resetToDefaults = true;
    setup.maxBlockSize = kBlock;
    filter.Init(setup, kRate);
    CFilterProperties values;
    // Defaults come first so that parameters beyond the end of params still have a value; an empty
    // list leaves them all at their defaults.
    values.SetDefaults(filter);
    for (std::size_t i = 0; i < params.size(); ++i)
        values.GetParams().SetValue(static_cast<int>(i), params[i]);
    filter.SetInputParamsValues(values);
    values.ReleaseValues();

    const std::vector<float> signal = Signal();
    std::vector<float> in = signal, out(kBlock);
    CAudioStream inStream(in.data(), kBlock), outStream(out.data(), kBlock);
    CAudioStreams inputs(1, &inStream), outputs(1, &outStream);
    CProcessContext context;
    context.inputs = &inputs;
    context.outputs = &outputs;
    context.samplesCount = kBlock;
    for (auto _ : state)
    {
        // The filter is not reset between iterations, so its internal state carries on while the
        // same 256 samples repeat.
        filter.Process(context);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

void BM_Ref_PlainBiquad(benchmark::State& state)
{
    // A direct-form-I biquad in double over float streams, the peak filter's coefficients.
    const double b0 = 1.02, b1 = -1.96, b2 = 0.94, a1 = 1.96, a2 = -0.96;
    // The history lives outside the timed loop, so each block continues from the last two samples
    // of the previous one.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    const std::vector<float> in = Signal();
    std::vector<float> out(kBlock);
    for (auto _ : state)
    {
        for (int i = 0; i < kBlock; ++i)
        {
            const double x = in[i];
            // The feedback terms are added, so a1 and a2 already carry the sign that the usual
            // denominator form would subtract.
            const double y = b0 * x + b1 * x1 + b2 * x2 + a1 * y1 + a2 * y2;
            // The older sample must be moved first; setting x1 before x2 would put the new input
            // in both. The same holds for y1 and y2.
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            out[i] = static_cast<float>(y);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

void BM_HighShelf(benchmark::State& state)
{
    CHighShelfFilter filter({1});
    // Sets parameters 0 and 1; the other modules' lists work the same way.
    Run(state, filter, {3000.0, 6.0});
}

void BM_Peak(benchmark::State& state)
{
    CPeakFilter filter({1});
    Run(state, filter, {1000.0, 1.0, 6.0});
}

void BM_ButterworthLowPass120(benchmark::State& state)
{
    CButterworthLowPassFilter filter({1, 20});
    Run(state, filter, {5000.0, 20.0});
}

void BM_Comb(benchmark::State& state)
{
    CCombFilter filter({1});
    Run(state, filter, {440.0, 50.0});
}

void BM_Gate(benchmark::State& state)
{
    CSimpleGate filter(1);
    // Same list as BM_Compressor except for the second value, 4.0 here and 0.25 there.
    Run(state, filter, {-20.0, 4.0, 10.0, 400.0});
}

void BM_Compressor(benchmark::State& state)
{
    CSimpleCompressor filter(1);
    Run(state, filter, {-20.0, 0.25, 10.0, 400.0});
}

void BM_Limiter(benchmark::State& state)
{
    CBrickwallLimiter filter({1, true});
    Run(state, filter, {800.0, 6.0});
}

void BM_Meter(benchmark::State& state)
{
    CPeakMeter filter({1});
    // No overrides, so the meter runs entirely on its defaults.
    Run(state, filter, {});
}

} // namespace

// Benchmarks run in registration order, so the reference is reported first and the modules can be
// read against it.
BENCHMARK(BM_Ref_PlainBiquad);
BENCHMARK(BM_HighShelf);
BENCHMARK(BM_Peak);
BENCHMARK(BM_ButterworthLowPass120);
BENCHMARK(BM_Comb);
BENCHMARK(BM_Gate);
BENCHMARK(BM_Compressor);
BENCHMARK(BM_Limiter);
BENCHMARK(BM_Meter);
