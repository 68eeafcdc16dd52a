// The distortion core at 48 kHz in blocks of 256, as items (samples) per second: divide by 48000
// for the multiple of real time. The oversampling bank runs against a plain polyphase halfband of
// the same order and coefficients written here, on a sine and on silence (and in turns with it in the
// same time windows), and the per-sample
// update of the derived state while parameters ramp against the same block without a ramp.
#include "Plugins/Kordrax/CKordraxCore.h"
#include "Plugins/Kordrax/COversamplingFilterBank.h"
#include "Support/AudioBlock.h"
#include "Support/InTurns.h"
#include "Velmor/Audio/DSP/Streams/CAudioStreams.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProperties.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterPropertiesVariations.h"
#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

using namespace Velmor::Audio::DSP;
using PluginsFilters::CKordraxCore;
using P = CKordraxCore;

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

struct SBench : Velmor::Testing::SAudioBlock
{
    SBench() : SAudioBlock(2, 1, kBlock)
    {
        for (int i = 0; i < kBlock; ++i)
        {
            in[0][i] = static_cast<float>(0.7 * std::sin(0.05 * i));
            in[1][i] = static_cast<float>(0.4 * std::sin(0.003 * i));
        }
        CProcessSetup setup;
        setup.resetToDefaults = true;
        setup.maxBlockSize = kBlock;
        setup.variationsCount = 1;
        core.Init(setup, kRate);
    }
    void Apply(std::initializer_list<std::pair<int, double>> changes)
    {
        CFilterProperties properties;
        properties.SetDefaults(core);
        for (const auto& [index, value] : changes)
            properties.GetParams().SetValue(index, value);
        core.SetInputParamsValues(properties);
        properties.ReleaseValues();
    }
    CKordraxCore core{1};
};

void RunCore(benchmark::State& state, std::initializer_list<std::pair<int, double>> changes)
{
    SBench bench;
    bench.Apply(changes);
    for (auto _ : state)
    {
        bench.core.Process(bench.context);
        benchmark::DoNotOptimize(bench.out[0].data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

void BM_KordraxCore_Defaults(benchmark::State& state)
{
    RunCore(state, {});
}
void BM_KordraxCore_Oversample4x(benchmark::State& state)
{
    RunCore(state, {{P::Oversample, 2}});
}
void BM_KordraxCore_EverythingOn(benchmark::State& state)
{
    RunCore(state, {{P::Oversample, 2},
                    {P::DynRange, 80},
                    {P::ShiftAmount, 8},
                    {P::ShiftFreq, 800},
                    {P::Drive, 5},
                    {P::XPlusDown, 0.2},
                    {P::YPlusDown, 0.5},
                    {P::Symmetric, 0},
                    {P::Smooth, 40},
                    {P::Rectify, 30},
                    {P::BitDepth, 12},
                    {P::ShapeMix, 80},
                    {P::Decimation, 3},
                    {P::AntiAlias, 6},
                    {P::Mix, 70}});
}

/** Every parameter ramping across each block: the derived state is rebuilt on every sample. */
void BM_KordraxCore_RampingDerivedState(benchmark::State& state)
{
    SBench bench;
    const bool ramp = state.range(0) != 0;
    bench.Apply({{P::ShiftAmount, 8}});
    CFilterPropertiesVariations variations;
    variations.SetDefaults(bench.core, 1);
    bench.context.variations = &variations;
    int round = 0;
    for (auto _ : state)
    {
        const double shift = ramp && (round++ & 1) ? 9.0 : 8.0;
        variations.GetNextSet().GetParams().SetValue(P::ShiftAmount, shift);
        variations.GetNextSet().GetParams().SetValue(P::Drive, ramp && (round & 1) ? 3.0 : 0.0);
        variations.GetNextSet().GetDirtyFlags(0).GetItem(P::ShiftAmount).SetDirty();
        variations.GetNextSet().GetDirtyFlags(0).GetItem(P::Drive).SetDirty();
        variations.ComputeIncrements(kBlock, nullptr);
        bench.core.Process(bench.context);
        variations.ApplyChanges(true);
        benchmark::DoNotOptimize(bench.out[0].data());
    }
    variations.ReleaseValues();
    state.SetItemsProcessed(state.iterations() * kBlock);
}

/** The plain polyphase form of the same filter: each allpass chain y = a·(x − y') + x' runs once
    per pair of high-rate samples, on its own phase, in fixed arrays, without flushing. */
class CReferenceHalfband
{
public:
    explicit CReferenceHalfband(const PluginsFilters::CPolyphaseHalfbandFilter& design)
    {
        mOrder = design.GetCoefficientsA().GetCount();
        for (int k = 0; k < mOrder; ++k)
        {
            mA[k] = design.GetCoefficientsA()[k];
            mB[k] = design.GetCoefficientsB()[k];
        }
    }
    /** x and the stuffed zero after it, at gain 1. */
    void Interpolate(double x, double& first, double& second) noexcept
    {
        first = Chain(mA, mStateA, x);
        second = Chain(mB, mStateB, x);
    }
    /** The first of two samples, at gain 0.5. */
    double Decimate(double first, double second) noexcept
    {
        const double y = (Chain(mA, mStateA, first) + mDelayed) * 0.5;
        mDelayed = Chain(mB, mStateB, second);
        return y;
    }

private:
    double Chain(const double* a, double (*state)[2], double v) noexcept
    {
        for (int k = 0; k < mOrder; ++k)
        {
            const double y = a[k] * (v - state[k][1]) + state[k][0];
            state[k][0] = v;
            state[k][1] = y;
            v = y;
        }
        return v;
    }

    int mOrder = 0;
    double mA[6] = {}, mB[6] = {};
    double mStateA[6][2] = {}, mStateB[6][2] = {};
    double mDelayed = 0.0;
};

PluginsFilters::COversamplingFilterBank MakeBank()
{
    PluginsFilters::COversamplingFilterBank bank(1, 2);
    for (int s = 0; s < 2; ++s)
    {
        bank.GetStage(s).up.Design(3, true);
        bank.GetStage(s).down.Design(3, true);
    }
    return bank;
}

/** A sine, or in silence exact zeros: the flush's checks meet +0 at every section. */
template <bool Silent>
double NextInput(double& phase) noexcept
{
    return Silent ? 0.0 : std::sin(phase += 0.05);
}

/** The plain halfbands in the bank's order, with the same designs. */
struct SReferenceBank
{
    explicit SReferenceBank(PluginsFilters::COversamplingFilterBank& bank)
        : up1(bank.GetStage(1).up), down1(bank.GetStage(1).down), up0(bank.GetStage(0).up), down0(bank.GetStage(0).down)
    {
    }
    CReferenceHalfband up1, down1, up0, down0;
};

template <bool Silent>
void BankBlock(PluginsFilters::COversamplingFilterBank& bank, double& phase) noexcept
{
    for (int i = 0; i < kBlock; ++i)
    {
        double x = NextInput<Silent>(phase);
        bank.Process(x, 0, 2, [](double& v) noexcept { v = v * 0.9; });
        benchmark::DoNotOptimize(x);
    }
}

template <bool Silent>
void ReferenceBlock(SReferenceBank& r, double& phase) noexcept
{
    for (int i = 0; i < kBlock; ++i)
    {
        const double x = NextInput<Silent>(phase);
        double mid[2];
        r.up1.Interpolate(x, mid[0], mid[1]);
        double low[2];
        for (int j = 0; j < 2; ++j)
        {
            double fast[2];
            r.up0.Interpolate(mid[j], fast[0], fast[1]);
            low[j] = r.down0.Decimate(fast[0] * 0.9, fast[1] * 0.9);
        }
        double y = r.down1.Decimate(low[0], low[1]);
        benchmark::DoNotOptimize(y);
    }
}

template <bool Silent>
void RunBank(benchmark::State& state)
{
    PluginsFilters::COversamplingFilterBank bank = MakeBank();
    double phase = 0.0;
    for (auto _ : state)
        BankBlock<Silent>(bank, phase);
    state.SetItemsProcessed(state.iterations() * kBlock);
}

template <bool Silent>
void RunReference(benchmark::State& state)
{
    PluginsFilters::COversamplingFilterBank bank = MakeBank();
    SReferenceBank reference(bank);
    double phase = 0.0;
    for (auto _ : state)
        ReferenceBlock<Silent>(reference, phase);
    state.SetItemsProcessed(state.iterations() * kBlock);
}

/** The bank and the plain halfband in the same time windows, taking turns, on the sine: a change
    of the machine's speed during the run (a shared host's core) reaches both alike, where the two
    benchmarks run apart can pair a slow figure with a fast one. Each turn is some hundred
    microseconds, long against the clock's own cost. */
void BM_OversamplingBank_AgainstPlainHalfband(benchmark::State& state)
{
    constexpr int kTurnBlocks = 16;
    PluginsFilters::COversamplingFilterBank bank = MakeBank();
    SReferenceBank reference(bank);
    double bankPhase = 0.0, referencePhase = 0.0;
    const auto [bankSeconds, referenceSeconds] = VelmorBench::TimeInTurns(
        state, [] { return VelmorBench::CPUSeconds(CLOCK_THREAD_CPUTIME_ID); },
        [&] {
            for (int i = 0; i < kTurnBlocks; ++i)
                BankBlock<false>(bank, bankPhase);
        },
        [&] {
            for (int i = 0; i < kTurnBlocks; ++i)
                ReferenceBlock<false>(reference, referencePhase);
        });
    const double blocks = static_cast<double>(state.iterations()) * kTurnBlocks;
    state.SetItemsProcessed(state.iterations() * 2 * kTurnBlocks * kBlock);
    state.counters["ratio"] = referenceSeconds > 0.0 ? bankSeconds / referenceSeconds : 0.0;
    state.counters["usBank"] = 1e6 * bankSeconds / blocks;
    state.counters["usPlain"] = 1e6 * referenceSeconds / blocks;
}

void BM_OversamplingBank_4x(benchmark::State& state)
{
    RunBank<false>(state);
}
void BM_Ref_PlainHalfband_4x(benchmark::State& state)
{
    RunReference<false>(state);
}
void BM_OversamplingBank_4x_Silence(benchmark::State& state)
{
    RunBank<true>(state);
}
void BM_Ref_PlainHalfband_4x_Silence(benchmark::State& state)
{
    RunReference<true>(state);
}

} // namespace

BENCHMARK(BM_KordraxCore_Defaults);
BENCHMARK(BM_KordraxCore_Oversample4x);
BENCHMARK(BM_KordraxCore_EverythingOn);
BENCHMARK(BM_KordraxCore_RampingDerivedState)->ArgName("ramping")->Arg(0)->Arg(1);
BENCHMARK(BM_OversamplingBank_4x);
BENCHMARK(BM_Ref_PlainHalfband_4x);
BENCHMARK(BM_OversamplingBank_4x_Silence);
BENCHMARK(BM_Ref_PlainHalfband_4x_Silence);
BENCHMARK(BM_OversamplingBank_AgainstPlainHalfband);
