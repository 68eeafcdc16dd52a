// The distortion core at 48 kHz in blocks of 256, as items (samples) per second: divide by 48000
// for the multiple of real time. The oversampling bank runs against a plain polyphase halfband of
// the same order and coefficients written here, and the per-sample update of the derived state
// while parameters ramp against the same block without a ramp.
#include "Plugins/Kordrax/CKordraxCore.h"
#include "Plugins/Kordrax/COversamplingFilterBank.h"
#include "Support/AudioBlock.h"
#include "Velmor/Audio/DSP/CAudioStreams.h"
#include "Velmor/Audio/DSP/CFilterProperties.h"
#include "Velmor/Audio/DSP/CFilterPropertiesVariations.h"
#include "Velmor/Audio/DSP/CProcessSetup.h"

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

/** The plain form of the same filter: two chains of allpasses y = a·(x − y[n−2]) + x[n−2] on the
    even and odd phases, summed and halved, in fixed arrays. */
class CReferenceHalfband
{
public:
    explicit CReferenceHalfband(const PluginsFilters::CPolyphaseHalfbandFilter& design, double gain) : mGain(gain)
    {
        mOrder = design.GetCoefficientsA().GetCount();
        for (int k = 0; k < mOrder; ++k)
        {
            mA[k] = design.GetCoefficientsA()[k];
            mB[k] = design.GetCoefficientsB()[k];
        }
    }
    double Process(double x) noexcept
    {
        double a = x;
        double b = x;
        for (int k = 0; k < mOrder; ++k)
        {
            const double ya = mA[k] * (a - mYa[k][1]) + mXa[k][1];
            mXa[k][1] = mXa[k][0];
            mXa[k][0] = a;
            mYa[k][1] = mYa[k][0];
            mYa[k][0] = ya;
            a = ya;
            const double yb = mB[k] * (b - mYb[k][1]) + mXb[k][1];
            mXb[k][1] = mXb[k][0];
            mXb[k][0] = b;
            mYb[k][1] = mYb[k][0];
            mYb[k][0] = yb;
            b = yb;
        }
        const double y = (a + mDelayed) * mGain;
        mDelayed = b;
        return y;
    }

private:
    int mOrder = 0;
    double mGain;
    double mA[6] = {}, mB[6] = {};
    double mXa[6][2] = {}, mYa[6][2] = {}, mXb[6][2] = {}, mYb[6][2] = {};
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

void BM_OversamplingBank_4x(benchmark::State& state)
{
    PluginsFilters::COversamplingFilterBank bank = MakeBank();
    double phase = 0.0;
    for (auto _ : state)
    {
        for (int i = 0; i < kBlock; ++i)
        {
            double x = std::sin(phase += 0.05);
            bank.Process(x, 0, 2, [](double& v) noexcept { v = v * 0.9; });
            benchmark::DoNotOptimize(x);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

void BM_Ref_PlainHalfband_4x(benchmark::State& state)
{
    PluginsFilters::COversamplingFilterBank bank = MakeBank();
    CReferenceHalfband up1(bank.GetStage(1).up, 1.0), down1(bank.GetStage(1).down, 0.5);
    CReferenceHalfband up0(bank.GetStage(0).up, 1.0), down0(bank.GetStage(0).down, 0.5);
    double phase = 0.0;
    for (auto _ : state)
    {
        for (int i = 0; i < kBlock; ++i)
        {
            const double x = std::sin(phase += 0.05);
            const double mid[2] = {up1.Process(x), up1.Process(0.0)};
            double low[2];
            for (int j = 0; j < 2; ++j)
            {
                const double fast0 = up0.Process(mid[j]) * 0.9;
                const double fast1 = up0.Process(0.0) * 0.9;
                low[j] = down0.Process(fast0);
                (void)down0.Process(fast1);
            }
            double y = down1.Process(low[0]);
            (void)down1.Process(low[1]);
            benchmark::DoNotOptimize(y);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

} // namespace

BENCHMARK(BM_KordraxCore_Defaults);
BENCHMARK(BM_KordraxCore_Oversample4x);
BENCHMARK(BM_KordraxCore_EverythingOn);
BENCHMARK(BM_KordraxCore_RampingDerivedState)->ArgName("ramping")->Arg(0)->Arg(1);
BENCHMARK(BM_OversamplingBank_4x);
BENCHMARK(BM_Ref_PlainHalfband_4x);
