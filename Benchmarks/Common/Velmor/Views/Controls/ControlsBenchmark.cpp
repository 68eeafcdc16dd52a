/*
 * Measures three parameter view operations against direct arithmetic or snprintf: value to
 * position, position to value, and refreshing a text after a value change. The library side works
 * on an SFrequency, a logarithmic 20 to 20000 Hz parameter with 101 positions, and the reference
 * side repeats the same range and rounding by hand. Each pair steps through the same inputs, so
 * their loops have to be changed together.
 */
#include "Support/RatioReporter.h"
#include "Velmor/Views/Controls/CParamTextViewer.h"
#include "Velmor/Views/Controls/CParamViewerConfig.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

using namespace Velmor;
using namespace Velmor::DataModel;
using VelmorBench::AddRatio;

namespace
{

constexpr double kMin = 20.0;
constexpr double kMax = 20000.0;
constexpr int kPositions = 101;

void Repeated(benchmark::internal::Benchmark* b)
{
    b->Repetitions(3)->ReportAggregatesOnly(true);
}

struct SFrequency
{
    SFrequency()
    {
        Objects::CParamInfo& info = param.GetInfoObject();
        info.SetType(Objects::EParamType::Real);
        info.SetMinValue(kMin);
        info.SetMaxValue(kMax);
        info.SetDefaultValue(1000.0);
        info.SetUnit("Hz");
        // The config is given the address of the info inside param, so param is declared first and
        // outlives it.
        config.SetParamInfo(&param.GetInfo());
        config.SetLogScale(true);
        config.SetPositionsCount(kPositions);
    }
    // Runs before the members are destroyed, so the config lets go while the parameter is still
    // whole.
    ~SFrequency() { config.Disconnect(); }

    Objects::CCaptureParam param;
    Controls::CParamViewerConfig config;
};

void BM_Config_ValueToPosition(benchmark::State& state)
{
    SFrequency frequency;
    double value = kMin;
    for (auto _ : state)
    {
        // Climbs by 1% per pass, about 695 passes from kMin to beyond kMax, then starts over. One
        // value slightly above kMax is passed before the reset.
        value = value > kMax ? kMin : value * 1.01;
        benchmark::DoNotOptimize(frequency.config.ValueToPosition(true, value));
    }
}
BENCHMARK(BM_Config_ValueToPosition)->Apply(Repeated);

void BM_Ref_ValueToPosition(benchmark::State& state)
{
    const double inverseLog = 1.0 / std::log(kMax / kMin);
    // 101 positions leave 100 steps between them. For 1000 Hz, log(50) / log(1000) is 0.566, which
    // snaps to 0.57.
    const double steps = kPositions - 1;
    double value = kMin;
    for (auto _ : state)
    {
        value = value > kMax ? kMin : value * 1.01;
        double p = std::log(value / kMin) * inverseLog;
        p = std::trunc(p * steps + 0.5) / steps;
        p = std::min(p, 1.0);
        benchmark::DoNotOptimize(p > 0.0 ? p : 0.0);
    }
}
BENCHMARK(BM_Ref_ValueToPosition)->Apply(Repeated);

void BM_Config_PositionToValue(benchmark::State& state)
{
    SFrequency frequency;
    double position = 0.0;
    for (auto _ : state)
    {
        // Steps finer than the 0.01 between positions; after 271 passes it reaches about 1.0027
        // and then returns to 0.
        position = position > 1.0 ? 0.0 : position + 0.0037;
        benchmark::DoNotOptimize(frequency.config.PositionToValue(position));
    }
}
BENCHMARK(BM_Config_PositionToValue)->Apply(Repeated);

void BM_Ref_PositionToValue(benchmark::State& state)
{
    const double ratio = kMax / kMin;
    const double steps = kPositions - 1;
    double position = 0.0;
    for (auto _ : state)
    {
        position = position > 1.0 ? 0.0 : position + 0.0037;
        // Snaps to the nearest step before the power: 0.5 stays 0.5 and gives 20 * 1000^0.5, about
        // 632.5. An input of 1.0027 rounds to 1 and yields kMax without a clamp.
        const double u = std::trunc(position * steps + 0.5) / steps;
        benchmark::DoNotOptimize(kMin * std::pow(ratio, u));
    }
}
BENCHMARK(BM_Ref_PositionToValue)->Apply(Repeated);

void BM_TextViewer_ValueChange(benchmark::State& state)
{
    SFrequency frequency;
    Controls::CParamTextViewer viewer(&frequency.param);
    viewer.GetConverter().SetContent("{value} {unit}");
    double value = 100.0;
    for (auto _ : state)
    {
        // Switches between two values so that every SetValue is a real change and not a repeat.
        value = value == 100.0 ? 200.0 : 100.0;
        frequency.param.SetValue(value);
        benchmark::DoNotOptimize(viewer.GetValue());
    }
    // Disconnected while the parameter it was built on still exists.
    viewer.Disconnect();
}
BENCHMARK(BM_TextViewer_ValueChange)->Apply(Repeated);

void BM_Ref_Snprintf(benchmark::State& state)
{
    char text[64];
    double value = 100.0;
    for (auto _ : state)
    {
        value = value == 100.0 ? 200.0 : 100.0;
        std::snprintf(text, sizeof text, "%.1f %s", value, "Hz");
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_Ref_Snprintf)->Apply(Repeated);

const bool gRatios =
    AddRatio("ValueToPosition, log, 101 positions / direct", "BM_Config_ValueToPosition", "BM_Ref_ValueToPosition") &&
    AddRatio("PositionToValue, log, 101 positions / direct", "BM_Config_PositionToValue", "BM_Ref_PositionToValue") &&
    AddRatio("text viewer update on a value change / snprintf", "BM_TextViewer_ValueChange", "BM_Ref_Snprintf");

} // namespace

int main(int argc, char** argv)
{
    return VelmorBench::RunWithRatios(argc, argv);
}
