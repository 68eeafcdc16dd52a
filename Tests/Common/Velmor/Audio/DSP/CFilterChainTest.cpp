#include "Velmor/Audio/DSP/CFilterChain.h"

#include "ChainTestSupport.h"
#include "Support/AllocationCounter.h"
#include "Velmor/Audio/DSP/CFilterBypassManager.h"
#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"
#include "Velmor/Audio/DSP/Filters/CSideChainSelector.h"
#include "Velmor/Audio/MIDI/CMIDIEvent.h"
#include "Velmor/Audio/MIDI/IMIDITarget.h"
#include "Velmor/Containers/TVectorMapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

using namespace Velmor::Audio::DSP;
using namespace Velmor::Audio::DSP::Testing;

namespace
{

float ChainRamp(int c, int k)
{
    return 0.001f * static_cast<float>(k + 1) + static_cast<float>(c);
}

CProcessSetup BlockSetup(int maxBlockSize)
{
    CProcessSetup setup;
    setup.maxBlockSize = maxBlockSize;
    return setup;
}

/** A two-input, one-output module: main plus side chain. */
class CMixFilter : public CGainFilter
{
public:
    CMixFilter() { GetWritableProcessInfo() = CProcessInfo(2, 1); }
    IFilter* Clone() const override { return new CMixFilter(*this); }

protected:
    void OnProcess(const CProcessContext& context) noexcept override
    {
        IAudioStream& main = context.inputs->GetItem(0);
        IAudioStream& side = context.inputs->GetItem(1);
        const float* a = main.GetData();
        const float* b = side.GetData();
        float* out = context.outputs->GetItem(0).GetDataForWriting();
        for (int k = 0; k < context.samplesCount; ++k)
            out[k] = a[k * main.GetStride()] + b[k * side.GetStride()];
    }
};

/** Main doubled plus side chain: two inputs, one output, the side chain reaching the mix
    through an intermediate stream. */
std::unique_ptr<CFilterChain> SideChainMix(int maxBlockSize)
{
    auto chain = std::make_unique<CFilterChain>(2);
    chain->SetProcessInfo(CProcessInfo(2, 1));
    chain->AddFilter(new CGainFilter(1, 0, 2.0), true);
    chain->AddFilter(new CMixFilter(), true);
    chain->Init(BlockSetup(maxBlockSize), 48000.0);
    return chain;
}

/** A gain, then a test filter with a tail of 300 samples behind an "On" switch (the chain's only
    parameter), set up for blocks of up to 64. */
std::unique_ptr<CFilterChain> SwitchableChain(int channels, double gain, double switchedGain)
{
    auto chain = std::make_unique<CFilterChain>(2);
    chain->AddFilter(new CGainFilter(channels, 0, gain), true);
    chain->AddFilter(new CTestFilter(channels, 300), true);
    chain->SetLastFilterParamValue(0, switchedGain);
    chain->AddFilterEnableParam("On", true);
    chain->Init(BlockSetup(64), 48000.0);
    return chain;
}

/** A gain, then second behind an "On" switch (default defaultOn) handed the value off, for
    blocks of up to maxBlockSize. */
std::unique_ptr<CFilterChain> SwitchedOffAfterGain(IFilter* second, bool defaultOn, int maxBlockSize)
{
    auto chain = std::make_unique<CFilterChain>(2);
    chain->AddFilter(new CGainFilter(1), true);
    chain->AddFilter(second, true);
    const int enable = chain->AddFilterEnableParam("On", defaultOn);
    chain->Init(BlockSetup(maxBlockSize), 48000.0);
    CFilterProperties values;
    values.SetDefaults(*chain);
    values.GetParams().SetValue(enable, 0.0);
    chain->SetInputParamsValues(values);
    return chain;
}

/** Hands both chains values with parameter 0 (their switch) at on, then clears the flags. */
void SwitchBoth(CFilterProperties& values, double on, IFilter& a, IFilter& b)
{
    values.GetParams().SetValue(0, on);
    a.SetInputParamsValues(values);
    b.SetInputParamsValues(values);
    values.ClearDirtyFlags();
}

/** Adds a gain of 3 behind an enable switch "Gain On", starts the chain for blocks of 64 and
    hands it values at their defaults (the switch on). Answers the switch's index. */
int AddSwitchedGainAndStart(CFilterChain& chain, CFilterProperties& values)
{
    chain.AddFilter(new CGainFilter(1), true);
    chain.SetLastFilterParamValue(0, 3.0);
    const int enable = chain.AddFilterEnableParam("Gain On", true);
    chain.Init(BlockSetup(64), 48000.0);
    values.SetDefaults(chain);
    chain.SetInputParamsValues(values);
    return enable;
}

/** A delay whose reported latency the test changes between blocks. */
class CVariableDelay final : public CDelayFilter
{
public:
    CVariableDelay() : CDelayFilter(2) {}
    IFilter* Clone() const override { return new CVariableDelay(*this); }
    void SetLatency(int latency) noexcept { mLatency = latency; }
};

/** One input, no outputs (a meter): sums what it reads and notes the outputs it was handed. */
class CSinkFilter final : public CTestFilter
{
public:
    explicit CSinkFilter(int tail) : CTestFilter(1, tail) { GetWritableProcessInfo() = CProcessInfo(1, 0); }
    IFilter* Clone() const override { return new CSinkFilter(*this); }
    double mSum = 0.0;
    int mBlocks = 0;
    int mOutputs = -1; // the most outputs a block handed it; -1: none came with a vector

protected:
    void OnProcess(const CProcessContext& context) noexcept override
    {
        ++mBlocks;
        if (context.outputs != nullptr)
            mOutputs = std::max(mOutputs, context.outputs->GetCount());
        IAudioStream& in = context.inputs->GetItem(0);
        for (int k = 0; k < context.samplesCount && !in.IsSilent(); ++k)
            mSum += in.GetData()[static_cast<long long>(k) * in.GetStride()];
    }
};

} // namespace

TEST(CFilterChain, TwoProcessorsRunInSeriesOnBlocksOfAnySizeWithoutAllocating)
{
    CFilterChain chain(2);
    chain.AddFilter(new CGainFilter(1, 0, 2.0), true);
    chain.AddFilter(new CGainFilter(1, 0, 3.0), true);
    chain.Init(BlockSetup(512), 48000.0);
    EXPECT_EQ(chain.GetChannelsCount(), 1);
    EXPECT_EQ(chain.GetIntermediateStreamsCount(), 0);
    for (int n : {1, 2, 7, 255, 256, 512})
    {
        SCOPED_TRACE(n);
        SChannels block(1, 1, n, ChainRamp);
        Velmor::Testing::CAllocationCounter allocations;
        chain.Process(block.context);
        EXPECT_EQ(allocations.GetCount(), 0);
        for (int k = 0; k < n; ++k)
            ASSERT_FLOAT_EQ(block.out[0][k], 6.0f * block.in[0][k]);
    }
}

TEST(CFilterChain, LatencyAndAudibleTailAreSumsAndAnEndlessTailWins)
{
    const struct
    {
        std::vector<int> tails;
        int tail;
    } cases[] = {{{}, 0}, {{10, 20}, 30}, {{10, -1, 20}, -1}, {{-1}, -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.tail);
        CFilterChain chain(4);
        for (int tail : c.tails)
            chain.AddFilter(new CGainFilter(1, tail), true);
        EXPECT_EQ(chain.GetTailSize(), c.tail);
        chain.Init(BlockSetup(64), 48000.0); // from the table the chain keeps from here on
        EXPECT_EQ(chain.GetTailSize(), c.tail);
    }

    // Only what can still sound: neither a switched-off sub-filter nor a tail of work that
    // changes no output sample (a display's decay) counts.
    class CDisplayFilter final : public CGainFilter
    {
    public:
        CDisplayFilter() : CGainFilter(1, 300) {}
        IFilter* Clone() const override { return new CDisplayFilter(*this); }
        int GetAudibleTailSize() const override { return 0; }
    };
    // The same said once by a module base (as meters and gain stages do), so the chain never asks.
    class CMeterFilter final : public CGainFilter
    {
    public:
        CMeterFilter() : CGainFilter(1, 400) { SetTailInaudible(); }
        IFilter* Clone() const override { return new CMeterFilter(*this); }
    };
    {
        CFilterChain sounding(4);
        sounding.AddFilter(new CGainFilter(1, 100), true);
        sounding.AddFilter(new CGainFilter(1, 200), true);
        sounding.AddFilterEnableParam("On", false);
        auto* display = new CDisplayFilter();
        sounding.AddFilter(display, true);
        auto* meter = new CMeterFilter();
        sounding.AddFilter(meter, true);
        EXPECT_EQ(meter->GetTailSize(), 400);
        EXPECT_EQ(meter->GetAudibleTailSize(), 0);
        CProcessSetup setup = BlockSetup(64);
        setup.resetToDefaults = true; // the switch follows its default, off
        sounding.Init(setup, 48000.0);
        EXPECT_EQ(display->GetTailSize(), 300);
        EXPECT_EQ(sounding.GetTailSize(), 100);
        // Also once the switched-off one parked.
        SChannels block(1, 1, 64, ChainRamp);
        block.context.outputs = block.context.inputs;
        for (int b = 0; b < 20; ++b)
            sounding.Process(block.context);
        ASSERT_TRUE(sounding.GetFilterItem(1).GetBypassManager()->IsParked());
        EXPECT_EQ(sounding.GetTailSize(), 100);
    }

    CFilterChain chain(3);
    chain.AddFilter(new CDelayFilter(3), true);
    chain.AddFilter(new CDelayFilter(5), true);
    chain.AddFilterEnableParam("On", false);
    chain.Init(BlockSetup(64), 48000.0);
    EXPECT_EQ(chain.GetLatency(), 8); // the bypassed one counts: its dry signal is delayed as much
}

TEST(CFilterChain, ALatencyThatChangesBetweenBlocksReachesTheManagerAroundTheChainTheNextBlock)
{
    auto* delay = new CVariableDelay();
    auto* inner = new CFilterChain(2);
    inner->AddFilter(new CGainFilter(1), true);
    inner->AddFilter(delay, true);
    CFilterChain outer(1);
    outer.AddFilter(inner, true);
    outer.AddFilterEnableParam("On", true);
    outer.Init(BlockSetup(16), 48000.0);
    const CFilterBypassManager& manager = *outer.GetFilterItem(0).GetBypassManager();
    SChannels block(1, 1, 16, ChainRamp);
    for (const int latency : {2, 7, 0, 3})
    {
        SCOPED_TRACE(latency);
        delay->SetLatency(latency);
        EXPECT_EQ(inner->GetLatency(), latency);
        outer.Process(block.context);
        EXPECT_EQ(manager.GetLatency(), latency);
        EXPECT_EQ(outer.GetLatency(), latency);
    }
}

TEST(CFilterChain, SilentInputSkipsSubFiltersWhoseTailHasPassedAndRunsEverythingAfterOneThatSounds)
{
    auto* first = new CGainFilter(1, 0);
    auto* second = new CGainFilter(1, 300);
    auto* third = new CGainFilter(1, 0);
    CFilterChain chain(3);
    chain.AddFilter(first, true);
    chain.AddFilter(second, true);
    chain.AddFilter(third, true);
    chain.Init(BlockSetup(256), 48000.0);
    SChannels block(1, 1, 256, ChainRamp);
    chain.Process(block.context);

    // Blocks after the input fell silent: the second still sounds for 300 samples.
    const bool expected[] = {true, true, false, false};
    for (bool sounds : expected)
    {
        SCOPED_TRACE(first->mSkipped);
        SChannels silent(1, 1, 256);
        Velmor::Testing::CAllocationCounter allocations;
        EXPECT_EQ(chain.ProcessIfActive(silent.context), sounds);
        EXPECT_EQ(allocations.GetCount(), 0);
        EXPECT_TRUE(sounds || silent.outStreams[0].IsSilent());
    }
    EXPECT_EQ(first->mSkipped, 4);
    EXPECT_EQ(second->mSkipped, 2);
    EXPECT_EQ(third->mProcessed, 3); // the block with signal, then the two the second sounded in
    EXPECT_EQ(third->mSkipped, 2);
}

TEST(CFilterChain, ASideChainInputReachesALaterTwoInputSubFilterThroughAnIntermediateStream)
{
    for (int maxBlockSize : {64, -1})
    {
        SCOPED_TRACE(maxBlockSize);
        const std::unique_ptr<CFilterChain> owner = SideChainMix(maxBlockSize);
        CFilterChain& chain = *owner;
        EXPECT_EQ(chain.GetChannelsCount(), 2);
        EXPECT_EQ(chain.GetIntermediateStreamsCount(), 1);

        // Without a size from the host the intermediate streams hold 256 samples.
        SChannels block(2, 1, 64, ChainRamp);
        Velmor::Testing::CAllocationCounter allocations;
        chain.Process(block.context);
        EXPECT_EQ(allocations.GetCount(), 0);
        for (int k = 0; k < 64; ++k)
            ASSERT_FLOAT_EQ(block.out[0][k], 2.0f * block.in[0][k] + block.in[1][k]);
    }
}

TEST(CFilterChain, AnEnableParameterBypassesASubFilterWithFadesAndNoClick)
{
    CFilterChain chain(1);
    CFilterProperties values;
    const int enable = AddSwitchedGainAndStart(chain, values);
    SChannels block(1, 1, 64, [](int, int) { return 0.25f; });
    chain.Process(block.context);
    EXPECT_FLOAT_EQ(block.out[0][63], 0.75f);

    std::vector<float> out;
    out.reserve(90 * 64);
    values.ClearDirtyFlags();
    values.GetParams().SetValue(enable, 0.0);
    values.GetDirtyFlags(0).GetItem(enable).SetDirty();
    Velmor::Testing::CAllocationCounter allocations;
    chain.SetInputParamsValues(values);
    for (int b = 0; b < 45; ++b)
    {
        chain.Process(block.context);
        out.insert(out.end(), block.out[0].begin(), block.out[0].end());
    }
    values.GetParams().SetValue(enable, 1.0);
    chain.SetInputParamsValues(values);
    for (int b = 0; b < 45; ++b)
    {
        chain.Process(block.context);
        out.insert(out.end(), block.out[0].begin(), block.out[0].end());
    }
    EXPECT_EQ(allocations.GetCount(), 0);

    // 20 ms at 48 kHz: the output cross-fades over 960 samples; then the processor's input
    // fades out over 960 more while the output stays dry. Switching on runs backwards.
    EXPECT_FALSE(chain.GetFilterItem(0).IsBypassed());
    const std::size_t half = 45 * 64;
    EXPECT_NEAR(out[479], 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(out[960 + 64], 0.25f);
    EXPECT_FLOAT_EQ(out[half + 959], 0.25f);
    EXPECT_GT(out[half + 960 + 479], 0.4f);
    EXPECT_LT(out[half + 960 + 479], 0.6f);
    EXPECT_FLOAT_EQ(out.back(), 0.75f);
    float largestStep = 0.0f;
    for (std::size_t k = 1; k < out.size(); ++k)
    {
        largestStep = std::max(largestStep, std::fabs(out[k] - out[k - 1]));
        if (k < half)
        {
            ASSERT_LE(out[k], out[k - 1]) << k;
        }
        else if (k > half)
        {
            ASSERT_GE(out[k], out[k - 1]) << k;
        }
    }
    EXPECT_LE(largestStep, 0.5f / 960.0f + 1e-6f);
}

TEST(CFilterChain, ASubFilterRunInLineStillFadesWhenSwitchedAfterItsBlocksOrAReset)
{
    // In place the chain calls a module its manager runs in line without asking the manager:
    // a switch, or a reset that forgets the processed blocks, must bring the manager back.
    for (const bool reset : {false, true})
    {
        SCOPED_TRACE(reset);
        CFilterChain chain(2);
        chain.AddFilter(new CGainFilter(1), true); // the switched one runs from the table
        CFilterProperties values;
        const int enable = AddSwitchedGainAndStart(chain, values);
        SChannels block(1, 1, 64);
        block.context.outputs = block.context.inputs;
        const auto run = [&] {
            std::fill(block.in[0].begin(), block.in[0].end(), 0.25f);
            chain.Process(block.context);
            return block.in[0];
        };
        for (int b = 0; b < 4; ++b)
            run();
        const CFilterBypassManager& manager = *chain.GetFilterItem(1).GetBypassManager();
        ASSERT_TRUE(manager.RunsInLine());
        EXPECT_FLOAT_EQ(run().back(), 0.75f);
        if (reset)
        {
            chain.Reset();
            EXPECT_FALSE(manager.RunsInLine());
            EXPECT_FLOAT_EQ(run().back(), 0.75f);
            EXPECT_TRUE(manager.RunsInLine());
        }

        values.ClearDirtyFlags();
        values.GetParams().SetValue(enable, 0.0);
        values.GetDirtyFlags(0).GetItem(enable).SetDirty();
        chain.SetInputParamsValues(values);
        EXPECT_FALSE(manager.RunsInLine());
        // 960 samples of cross-fade from 0.75 to the dry 0.25: the first block goes 64 of them.
        const std::vector<float> first = run();
        EXPECT_NEAR(first.back(), 0.25f + 0.5f * (1.0f - 64.0f / 960.0f), 1e-3f);
        for (int b = 0; b < 20; ++b)
            run();
        EXPECT_FLOAT_EQ(run().back(), 0.25f);
    }
}

TEST(CFilterChain, AChainWithoutSubFiltersPassesItsInputOnAndSilenceAsSilence)
{
    CFilterChain chain(0);
    chain.SetProcessInfo(CProcessInfo(1, 1));
    chain.Init(BlockSetup(16), 48000.0);
    SChannels block(1, 1, 16, ChainRamp);
    chain.Process(block.context);
    EXPECT_EQ(block.Output(0), block.in[0]);
    EXPECT_FALSE(chain.ProcessIfActive(block.context));
    EXPECT_EQ(block.Output(0), std::vector<float>(16, 0.0f));
}

TEST(CFilterChain, ACloneProcessesLikeItsOriginalAfterTheOriginalIsGone)
{
    auto chain = std::make_unique<CFilterChain>(2);
    chain->AddFilter(new CGainFilter(1, 0, 1.0), true);
    chain->ExportLastFilterParams("A ");
    chain->AddFilter(new CDelayFilter(2), true);
    chain->AddFilterEnableParam("Delay On", true);
    chain->Init(BlockSetup(32), 48000.0);
    std::unique_ptr<IFilter> clone(chain->Clone());
    chain.reset();

    clone->Init(BlockSetup(32), 48000.0);
    CFilterProperties values;
    values.SetDefaults(*clone);
    values.GetParams().SetValue(0, 2.0);
    clone->SetInputParamsValues(values);
    EXPECT_STREQ(clone->GetInputParamsInfo().GetItem(0).GetName(), "A Gain");
    EXPECT_EQ(clone->GetLatency(), 2);
    SChannels block(1, 1, 8, ChainRamp);
    clone->Process(block.context);
    for (int k = 2; k < 8; ++k)
        EXPECT_FLOAT_EQ(block.out[0][k], 2.0f * block.in[0][k - 2]);
}

TEST(CFilterChain, BlocksWithParameterVariationsAllocateNothing)
{
    CFilterChain chain(2);
    chain.AddFilter(new COutputsFilter(), true);
    chain.ExportLastFilterParams("A ");
    chain.AddFilter(new CGainFilter(1), true);
    chain.ExportLastFilterParams("B ");
    chain.AddFilterEnableParam("B On", true);
    CProcessSetup setup = BlockSetup(64);
    setup.variationsCount = 1;
    chain.Init(setup, 48000.0);
    CFilterPropertiesVariations variations;
    variations.SetDefaults(chain, 1);
    SChannels block(1, 1, 64, ChainRamp);
    block.context.variations = &variations;

    for (bool silent : {false, true})
    {
        SCOPED_TRACE(silent);
        variations.GetNextSet().GetParams().SetValue(2, silent ? 0.5 : 1.5);
        variations.GetNextSet().GetDirtyFlags(0).GetItem(2).SetDirty();
        Velmor::Testing::CAllocationCounter allocations;
        variations.ComputeIncrements(64, nullptr);
        if (silent)
            chain.ProcessIfActive(block.context);
        else
            chain.Process(block.context);
        variations.ApplyChanges(true);
        EXPECT_EQ(allocations.GetCount(), 0);
    }
    variations.ReleaseValues();
}

TEST(CFilterChain, ASwitchedOffSubFilterWhoseDecayEndedOnlyCountsBlocksAndCatchesUpWhenReached)
{
    // Two chains with the same history: one left alone, one handed its (unchanged) values before
    // every block, which makes it give its parked blocks to the sub-filter at once. Whatever
    // the first defers must come out the same: output bits, hooks and the silence count.
    const auto make = [] { return SwitchableChain(1, 1.0, 2.0); };
    std::unique_ptr<CFilterChain> deferred = make();
    std::unique_ptr<CFilterChain> eager = make();
    std::unique_ptr<IFilter> clone;
    CFilterProperties values;
    values.SetDefaults(*deferred);
    deferred->SetInputParamsValues(values);
    eager->SetInputParamsValues(values);
    values.ClearDirtyFlags();
    const auto sub = [](IFilter& chain) -> CTestFilter& {
        return *dynamic_cast<CTestFilter*>(dynamic_cast<CFilterChain&>(chain).GetFilterItem(1).GetFilter());
    };
    const auto manager = [](IFilter& chain) {
        return dynamic_cast<CFilterChain&>(chain).GetFilterItem(1).GetBypassManager();
    };

    SChannels a(1, 1, 64, ChainRamp), b(1, 1, 64, ChainRamp);
    bool parked = false;
    for (int step = 0; step < 4; ++step)
    {
        // On, off long enough to park, a block of 17 while parked, off again, then on.
        values.GetParams().SetValue(0, step % 2 == 0 ? 1.0 : 0.0);
        deferred->SetInputParamsValues(values);
        eager->SetInputParamsValues(values);
        for (int blocks = 0; blocks < 200; ++blocks)
        {
            const int n = blocks == 120 ? 17 : 64;
            for (SChannels* block : {&a, &b})
                block->context.samplesCount = n;
            deferred->Process(a.context);
            parked = parked || manager(*deferred)->IsParked();
            eager->SetInputParamsValues(values);
            eager->Process(b.context);
            ASSERT_EQ(a.Output(0), b.Output(0)) << step << ", block " << blocks;
            if (step == 1 && blocks == 150)
            {
                ASSERT_TRUE(manager(*deferred)->IsParked());
                EXPECT_LT(sub(*deferred).GetSilenceCount(), sub(*eager).GetSilenceCount());
                // A copy's sub-filter takes the parked blocks along.
                clone.reset(deferred->Clone());
                EXPECT_EQ(sub(*clone).GetSilenceCount(), sub(*eager).GetSilenceCount());
            }
        }
    }
    EXPECT_TRUE(parked);
    deferred->SetInputParamsValues(values);
    EXPECT_EQ(sub(*deferred).GetSilenceCount(), sub(*eager).GetSilenceCount());
    EXPECT_EQ(sub(*deferred).mEvents, sub(*eager).mEvents);
}

TEST(CFilterChain, ParkedSubFiltersCountEveryBlockWhileOthersParkAndLeaveTheParkedState)
{
    // Three switched sub-filters with tails of different lengths park blocks apart, so some
    // blocks see one park while others already are; one of them is switched back on alone.
    // Against a twin handed its values before every block (which hands the parked blocks over
    // at once): the same output bits and silence counts.
    const auto make = [] {
        auto chain = std::make_unique<CFilterChain>(4);
        chain->AddFilter(new CGainFilter(1, 0, 2.0), true);
        for (const int tail : {40, 300, 700})
        {
            chain->AddFilter(new CTestFilter(1, tail), true);
            chain->AddFilterEnableParam("On", true);
        }
        chain->Init(BlockSetup(32), 48000.0);
        return chain;
    };
    std::unique_ptr<CFilterChain> deferred = make();
    std::unique_ptr<CFilterChain> eager = make();
    const auto silence = [](CFilterChain& chain, int index) {
        return dynamic_cast<CTestFilter*>(chain.GetFilterItem(index).GetFilter())->GetSilenceCount();
    };
    CFilterProperties values;
    values.SetDefaults(*deferred);
    SChannels a(1, 1, 32, ChainRamp), b(1, 1, 32, ChainRamp);
    int parkedAtOnce = 0;
    for (const std::array<double, 3> on : {std::array{0.0, 0.0, 0.0}, std::array{0.0, 1.0, 0.0},
                                           std::array{1.0, 1.0, 1.0}, std::array{0.0, 0.0, 0.0}})
    {
        for (int i = 0; i < 3; ++i)
            values.GetParams().SetValue(i, on[static_cast<std::size_t>(i)]);
        deferred->SetInputParamsValues(values);
        eager->SetInputParamsValues(values);
        values.ClearDirtyFlags();
        for (int blocks = 0; blocks < 120; ++blocks)
        {
            const int n = blocks % 7 == 3 ? 5 : 32;
            a.context.samplesCount = b.context.samplesCount = n;
            deferred->Process(a.context);
            eager->SetInputParamsValues(values);
            eager->Process(b.context);
            ASSERT_EQ(a.Output(0), b.Output(0)) << blocks;
            int parked = 0;
            for (int i = 1; i <= 3; ++i)
                parked += deferred->GetFilterItem(i).GetBypassManager()->IsParked() ? 1 : 0;
            parkedAtOnce = std::max(parkedAtOnce, parked);
        }
    }
    EXPECT_EQ(parkedAtOnce, 3);
    deferred->SetInputParamsValues(values);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(silence(*deferred, i), silence(*eager, i)) << i;
}

TEST(CFilterChain, AParkedSubFilterStaysParkedWhileOthersValuesMoveAndTakesItsOwnWhenTheyMove)
{
    // A block's variations go only to the sub-filters that read what they flag: a switched-off
    // sub-filter whose decay has ended stays parked while another one's value moves, but a value
    // of its own, or its switch, reaches it in the block it moves in, parked or not.
    for (const bool shared : {true, false})
    {
        SCOPED_TRACE(shared);
        CFilterChain chain(2);
        chain.AddFilter(new CGainFilter(1), true);
        const int a = chain.ExportLastFilterParams("A ");
        chain.AddFilter(new CGainFilter(1), true);
        const int b = chain.ExportLastFilterParams("B ");
        const int enable = chain.AddFilterEnableParam("B On", true);
        CProcessSetup setup = BlockSetup(16);
        setup.variationsCount = 1;
        chain.Init(setup, 48000.0);
        CFilterPropertiesVariations variations;
        variations.SetDefaults(chain, 1);
        SChannels block(1, 1, 16, ChainRamp);
        if (shared)
            block.context.outputs = block.context.inputs;
        const auto& first = dynamic_cast<const CGainFilter&>(*chain.GetFilterItem(0).GetFilter());
        const auto& second = dynamic_cast<const CGainFilter&>(*chain.GetFilterItem(1).GetFilter());
        const CFilterBypassManager& manager = *chain.GetFilterItem(1).GetBypassManager();
        // One block moving parameter index to value, as the hand-over gives it; -1: a quiet block.
        const auto run = [&](int index, double value) {
            block.context.variations = nullptr;
            if (index >= 0)
            {
                variations.GetNextSet().GetParams().SetValue(index, value);
                variations.GetNextSet().GetDirtyFlags(0).GetItem(index).SetDirty();
                variations.ComputeIncrements(16, nullptr);
                block.context.variations = &variations;
            }
            chain.Process(block.context);
            if (index >= 0)
                variations.ApplyChanges(true);
        };

        run(enable, 0.0);
        for (int blocks = 0; blocks < 200 && !manager.IsParked(); ++blocks)
            run(-1, 0.0);
        ASSERT_TRUE(manager.IsParked());
        const int firstProcessed = first.mProcessed;
        const int processed = second.mProcessed;
        for (int k = 1; k <= 4; ++k)
        {
            run(a, 1.0 + 0.25 * k);
            EXPECT_TRUE(manager.IsParked()) << k;
        }
        EXPECT_EQ(first.mProcessed, firstProcessed + 4);
        EXPECT_EQ(second.mProcessed, processed);

        run(b, 3.0);
        EXPECT_EQ(second.mGain, 3.0);
        run(enable, 1.0);
        EXPECT_FALSE(manager.IsParked());
        EXPECT_TRUE(manager.IsActive());
        EXPECT_EQ(second.mGain, 3.0);
        variations.ReleaseValues();
    }
}

/** A mono gain that logs, block by block, the values, flags and increments it is handed. */
class CHandedValuesLog final : public CGainFilter
{
public:
    IFilter* Clone() const override { return new CHandedValuesLog(*this); }
    std::vector<double> log;

protected:
    void PreProcess(Velmor::Containers::IVector<IAudioStream>*, Velmor::Containers::IVector<IAudioStream>*, int,
                    const IConstFilterPropertiesVariations* variations) noexcept override
    {
        log.push_back(variations != nullptr ? 1.0 : 0.0);
        if (variations == nullptr)
            return;
        for (const IConstFilterProperties* set : {&variations->GetCurrent(), &variations->GetNext()})
        {
            log.push_back(set->GetParamsValues().GetValue(0));
            log.push_back(set->GetDirtyFlags(0).GetItem(0).IsDirty() ? 1.0 : 0.0);
        }
        const auto& increments = variations->GetIncrements(0);
        log.push_back(increments.GetCount());
        for (int k = 0; k < increments.GetCount(); ++k)
            log.push_back(increments.GetItem(k).GetValue(0));
    }
};

/** The block's variations seen only through the interface: an aggregate cannot read them as its
    own kind of storage, nor a list of what moved, and walks every sub-filter. */
class CInterfaceOnlyVariations final : public IConstFilterPropertiesVariations
{
public:
    explicit CInterfaceOnlyVariations(const IConstFilterPropertiesVariations& inner) : mInner(inner) {}
    const IConstFilterProperties& GetCurrent() const override { return mInner.GetCurrent(); }
    const IConstFilterProperties& GetNext() const override { return mInner.GetNext(); }
    const IIncrements& GetIncrements(int kind) const override { return mInner.GetIncrements(kind); }

private:
    const IConstFilterPropertiesVariations& mInner;
};

// A block's variations may list what moved (the hand-over's hint). Hinted, unhinted, or seen only
// through the interface (every sub-filter walked and mapped), a chain holding a nested chain hands
// its sub-filters the same values, flags and increments and gives the same output, block after
// block: the first block, ramps, quiet blocks, sub-filters switched off, parked and on again, in
// the nested chain and of it, on separate streams and on one set.
TEST(CFilterChain, HintedUnhintedAndInterfaceOnlyVariationsReachNestedSubFiltersAlike)
{
    enum EWay
    {
        kHinted,
        kUnhinted,
        kInterfaceOnly
    };
    // The outer chain: a logged gain (with a switch), the nested chain (with a switch) of two
    // logged gains (the first with a switch), a logged gain (with a switch).
    struct SRig
    {
        CFilterChain outer{3};
        CFilterChain* inner = new CFilterChain(2);
        std::vector<CHandedValuesLog*> logs;
        int firstGain = 0, firstOn = 0, innerOn = 0, aGain = 0, aOn = 0, bGain = 0, lastGain = 0, lastOn = 0;
        SRig()
        {
            for (int k = 0; k < 4; ++k)
                logs.push_back(new CHandedValuesLog());
            for (CHandedValuesLog* log : logs)
                log->log.reserve(4096);
            inner->SetBypassRampDuration(0.5);
            outer.SetBypassRampDuration(0.5);
            inner->AddFilter(logs[1], true);
            const int innerA = inner->ExportLastFilterParam(0);
            const int innerAOn = inner->AddFilterEnableParam("A On", true);
            inner->AddFilter(logs[2], true);
            const int innerB = inner->ExportLastFilterParam(0);

            outer.AddFilter(logs[0], true);
            firstGain = outer.ExportLastFilterParam(0);
            firstOn = outer.AddFilterEnableParam("First On", true);
            const int nested = outer.AddFilter(inner, true);
            innerOn = outer.AddFilterEnableParam("Inner On", true);
            aGain = outer.ExportFilterParam(nested, innerA, nullptr);
            aOn = outer.ExportFilterParam(nested, innerAOn, nullptr);
            bGain = outer.ExportFilterParam(nested, innerB, nullptr);
            outer.AddFilter(logs[3], true);
            lastGain = outer.ExportLastFilterParam(0);
            lastOn = outer.AddFilterEnableParam("Last On", true);
            CProcessSetup setup = BlockSetup(32);
            setup.variationsCount = 1;
            outer.Init(setup, 48000.0);
        }
    };
    SRig shape;
    const int parked = -2; // a run of quiet blocks, long enough for a switched-off fade to end
    const int kept = -3;   // the block before kept its flags in the current set (listed again)
    const std::vector<std::vector<std::pair<int, double>>> blocks = {
        {},                                          // the first block: every value, no list
        {{shape.firstGain, 0.5}},                    // a ramp of the outer chain's own
        {{-1, 0.0}},                                 // quiet
        {{shape.aGain, 1.5}},                        // a ramp in the nested chain
        {{shape.bGain, 0.25}, {shape.lastGain, 2.0}}, // in it and after it
        {{shape.bGain, 0.75}},                       // another of its sub-filters next
        {{shape.aOn, 0.0}},                          // its first sub-filter switched off
        {{shape.bGain, 1.25}},                       // during the fade
        {{parked, 0.0}},
        {{shape.bGain, 0.5}},                        // beside it parked
        {{shape.aGain, 0.25}},                       // its own value while parked
        {{shape.aOn, 1.0}, {shape.bGain, 1.0}},      // on again
        {{shape.innerOn, 0.0}},                      // the nested chain switched off
        {{parked, 0.0}},
        {{shape.bGain, 1.75}, {shape.firstGain, 1.0}}, // in it while parked
        {{shape.lastOn, 0.0}, {shape.firstGain, 1.5}},
        {{shape.innerOn, 1.0}, {shape.aGain, 0.5}},    // on again with a value of its own
        {{parked, 0.0}},
        {{shape.firstOn, 0.0}, {shape.aGain, 1.0}, {shape.lastGain, 0.5}},
        {{shape.lastOn, 1.0}},
        {{shape.aGain, 1.25}},
        {{kept, 0.0}, {shape.bGain, 0.5}}, // a flagged start value in the nested chain
        {{shape.firstGain, 0.75}},
        {{kept, 0.0}, {shape.aGain, 0.75}},
    };
    for (const bool shared : {false, true})
    {
        SCOPED_TRACE(shared ? "one set of streams" : "separate streams");
        std::vector<std::vector<float>> outputs[3];
        std::vector<std::vector<double>> logs[3];
        for (const EWay way : {kHinted, kUnhinted, kInterfaceOnly})
        {
            SRig rig;
            CFilterPropertiesVariations variations;
            variations.SetDefaults(rig.outer, 1);
            const CInterfaceOnlyVariations seen(variations);
            SChannels block(1, 1, 32, ChainRamp);
            if (shared)
                block.context.outputs = block.context.inputs;
            std::vector<int> moved;
            bool keep = false;
            // One block as the hand-over makes it and the plug commits it; keeping the current
            // flags, the next block's list holds them too.
            const auto run = [&](const std::vector<std::pair<int, double>>& changes, bool first, bool keepNext) {
                for (int k = 0; k < 32; ++k)
                    block.in[0][static_cast<std::size_t>(k)] = ChainRamp(0, k);
                if (!keep)
                    moved.clear();
                for (const auto& [index, value] : changes)
                    if (index >= 0)
                    {
                        variations.GetNextSet().GetParams().SetValue(index, value);
                        variations.GetNextSet().GetDirtyFlags(0).GetItem(index).SetDirty();
                        if (std::find(moved.begin(), moved.end(), index) == moved.end())
                            moved.push_back(index);
                    }
                const bool quiet = !first && moved.empty();
                if (first)
                {
                    for (int i = 0; i < rig.outer.GetInputParamsInfo().GetCount(); ++i)
                        variations.GetNextSet().GetDirtyFlags(0).GetItem(i).SetDirty();
                    variations.ApplyChanges(false);
                }
                else if (!quiet)
                {
                    if (way == kHinted)
                        variations.SetParamsChangeHint(moved.data(), static_cast<int>(moved.size()));
                    if (!keep)
                        variations.ClearCurrentFlags();
                    variations.ComputeIncrements(32, nullptr);
                }
                block.context.variations =
                    quiet ? nullptr : (way == kInterfaceOnly ? static_cast<const IConstFilterPropertiesVariations*>(&seen)
                                                             : &variations);
                rig.outer.Process(block.context);
                if (!quiet)
                    variations.ApplyChanges(!keepNext);
                keep = keepNext;
                outputs[way].push_back(block.Output(0));
            };
            for (std::size_t b = 0; b < blocks.size(); ++b)
            {
                if (!blocks[b].empty() && blocks[b][0].first == parked)
                {
                    for (int k = 0; k < 8; ++k)
                        run({}, false, false);
                    continue;
                }
                run(blocks[b], b == 0, b + 1 < blocks.size() && blocks[b + 1][0].first == kept);
            }
            for (CHandedValuesLog* log : rig.logs)
                logs[way].push_back(log->log);
            variations.ReleaseValues();
        }
        for (const EWay way : {kHinted, kUnhinted})
        {
            SCOPED_TRACE(way == kHinted ? "hinted" : "unhinted");
            EXPECT_EQ(outputs[way], outputs[kInterfaceOnly]);
            for (std::size_t k = 0; k < logs[way].size(); ++k)
                EXPECT_EQ(logs[way][k], logs[kInterfaceOnly][k]) << "sub-filter " << k;
        }
    }
}

TEST(CFilterChain, ABlockWithEventsReachesEverySubFilterParkedOrNot)
{
    // Events must reach a switched-off sub-filter's manager (which hands them to the target) even
    // once it is parked: such a block runs every sub-filter, on one set of streams or on two. An
    // empty list, which hosts hand over every block, carries nothing: it passes parked ones by.
    class CEvents final : public Velmor::Containers::IConstVector<Velmor::Audio::MIDI::IConstMIDIEvent>
    {
    public:
        explicit CEvents(int count) : mCount(count) {}
        int GetCount() const override { return mCount; }
        const Velmor::Audio::MIDI::IConstMIDIEvent& GetItem(int) const override { return mEvent; }

    private:
        int mCount;
        Velmor::Audio::MIDI::CMIDIEvent mEvent;
    };
    class CCountingTarget final : public Velmor::Audio::MIDI::IMIDITarget
    {
    public:
        bool ReceiveEvent(const Velmor::Audio::MIDI::IConstMIDIEvent&) override { return ++mCalls > 0; }
        bool ReceiveEvents(const Velmor::Containers::IConstVector<Velmor::Audio::MIDI::IConstMIDIEvent>&) override
        {
            return ++mCalls > 0;
        }
        int mCalls = 0;
    };
    for (const bool shared : {true, false})
    {
        SCOPED_TRACE(shared);
        CFilterChain chain(2);
        chain.AddFilter(new CGainFilter(1), true);
        chain.AddFilter(new CTestFilter(1, 0), true);
        const int enable = chain.AddFilterEnableParam("On", true);
        chain.Init(BlockSetup(16), 48000.0);
        CFilterProperties values;
        values.SetDefaults(chain);
        values.GetParams().SetValue(enable, 0.0);
        chain.SetInputParamsValues(values);
        SChannels block(1, 1, 16, ChainRamp);
        if (shared)
            block.context.outputs = block.context.inputs;
        const std::vector<float> input = block.in[0];
        for (int b = 0; b < 20; ++b)
            chain.Process(block.context);
        ASSERT_TRUE(chain.GetFilterItem(1).GetBypassManager()->IsParked());
        CEvents events(1);
        CCountingTarget target;
        block.in[0] = input;
        block.context.midiEvents = &events;
        block.context.midiTarget = &target;
        const auto& gain = dynamic_cast<const CGainFilter&>(*chain.GetFilterItem(0).GetFilter());
        const int processed = gain.mProcessed;
        chain.Process(block.context);
        EXPECT_EQ(target.mCalls, 1);
        EXPECT_EQ(gain.mProcessed, processed + 1);
        const std::vector<float> output = shared ? block.in[0] : block.Output(0);
        for (int k = 0; k < 16; ++k)
            ASSERT_EQ(output[static_cast<std::size_t>(k)],
                      static_cast<float>(input[static_cast<std::size_t>(k)] * gain.mGain))
                << k;

        const CFilterBypassManager& manager = *chain.GetFilterItem(1).GetBypassManager();
        CEvents none(0);
        block.context.midiEvents = &none;
        chain.Process(block.context);
        ASSERT_TRUE(manager.IsParked());
        const int calls = target.mCalls;
        chain.Process(block.context);
        EXPECT_TRUE(manager.IsParked());
        EXPECT_EQ(target.mCalls, calls);
        EXPECT_EQ(gain.mProcessed, processed + 3);
    }
}

TEST(CFilterChain, RunOnOneSetOfStreamsItProcessesAsOnSeparateInputsAndOutputs)
{
    // An outer chain hands an inner one the same streams both ways; every sub-filter then runs
    // on them as they are. Against the same chain given separate inputs and outputs: the same
    // output bits and the same hooks, through switching a sub-filter off until it parks and on.
    for (const int channels : {1, 2})
    {
        SCOPED_TRACE(channels);
        const auto make = [channels] { return SwitchableChain(channels, 2.0, 0.5); };
        std::unique_ptr<CFilterChain> shared = make();
        std::unique_ptr<CFilterChain> separate = make();
        CFilterProperties values;
        values.SetDefaults(*shared);
        SChannels a(channels, channels, 64), b(channels, channels, 64, ChainRamp);
        a.context.outputs = a.context.inputs;
        bool parked = false;
        for (int step = 0; step < 3; ++step)
        {
            SwitchBoth(values, step == 1 ? 0.0 : 1.0, *shared, *separate);
            for (int blocks = 0; blocks < 150; ++blocks)
            {
                for (int c = 0; c < channels; ++c)
                    for (int k = 0; k < 64; ++k)
                        a.in[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)] = ChainRamp(c, k);
                shared->Process(a.context);
                separate->Process(b.context);
                parked = parked || shared->GetFilterItem(1).GetBypassManager()->IsParked();
                for (int c = 0; c < channels; ++c)
                    ASSERT_EQ(a.in[static_cast<std::size_t>(c)], b.Output(c)) << step << ", block " << blocks;
            }
        }
        EXPECT_TRUE(parked);
        const auto events = [](CFilterChain& chain) {
            return dynamic_cast<CTestFilter*>(chain.GetFilterItem(1).GetFilter())->mEvents;
        };
        EXPECT_EQ(events(*shared), events(*separate));
    }
}

TEST(CFilterChain, SinksAmongItsSubFiltersReadTheSameOnOneSetOfStreamsAsOnSeparateOnes)
{
    // A sink (no outputs) leaves the chain uniform: on one set of streams it reads them as they
    // stand and is handed an empty output vector, as the maps would show it. Against separate
    // inputs and outputs, with the switched sink off until it parks and on again, blocks with
    // parameter variations among them, and the vector of streams swapped part-way.
    const auto make = [] {
        auto chain = std::make_unique<CFilterChain>(4);
        chain->AddFilter(new CGainFilter(1, 0, 2.0), true);
        chain->AddFilter(new CSinkFilter(0), true);
        chain->AddFilter(new CSinkFilter(100), true);
        chain->AddFilterEnableParam("On", true);
        chain->AddFilter(new CGainFilter(1, 0, 0.5), true);
        CProcessSetup setup = BlockSetup(64);
        setup.variationsCount = 1;
        chain->Init(setup, 48000.0);
        return chain;
    };
    std::unique_ptr<CFilterChain> shared = make();
    std::unique_ptr<CFilterChain> separate = make();
    const auto sink = [](CFilterChain& chain, int index) -> CSinkFilter& {
        return *dynamic_cast<CSinkFilter*>(chain.GetFilterItem(index).GetFilter());
    };
    CFilterProperties values;
    values.SetDefaults(*shared);
    CFilterPropertiesVariations variations;
    variations.SetDefaults(*shared, 1);
    SChannels a(1, 1, 64), other(1, 1, 64), b(1, 1, 64, ChainRamp);
    a.context.outputs = a.context.inputs;
    other.context.outputs = other.context.inputs;
    bool parked = false;
    for (int step = 0; step < 3; ++step)
    {
        SwitchBoth(values, step == 1 ? 0.0 : 1.0, *shared, *separate);
        for (int blocks = 0; blocks < 150; ++blocks)
        {
            SChannels& block = blocks % 50 < 25 ? a : other;
            for (int k = 0; k < 64; ++k)
                block.in[0][static_cast<std::size_t>(k)] = ChainRamp(0, k) + static_cast<float>(blocks);
            for (int k = 0; k < 64; ++k)
                b.in[0][static_cast<std::size_t>(k)] = block.in[0][static_cast<std::size_t>(k)];
            CProcessContext one = block.context, two = b.context;
            if (blocks % 40 == 7)
            {
                // The values as they stand, unflagged, both ways.
                variations.GetCurrentSet().GetParams().SetValue(0, values.GetParams().GetValue(0));
                variations.GetNextSet().GetParams().SetValue(0, values.GetParams().GetValue(0));
                one.variations = two.variations = &variations;
            }
            Velmor::Testing::CAllocationCounter allocations;
            shared->Process(one);
            separate->Process(two);
            EXPECT_EQ(allocations.GetCount(), 0);
            parked = parked || shared->GetFilterItem(2).GetBypassManager()->IsParked();
            ASSERT_EQ(block.in[0], b.Output(0)) << step << ", block " << blocks;
        }
    }
    variations.ReleaseValues();
    EXPECT_TRUE(parked);
    for (const int index : {1, 2})
    {
        SCOPED_TRACE(index);
        EXPECT_GT(sink(*shared, index).mBlocks, 0);
        EXPECT_EQ(sink(*shared, index).mBlocks, sink(*separate, index).mBlocks);
        EXPECT_EQ(sink(*shared, index).mSum, sink(*separate, index).mSum);
        EXPECT_EQ(sink(*shared, index).mOutputs, sink(*separate, index).mOutputs);
        EXPECT_EQ(sink(*shared, index).GetSilenceCount(), sink(*separate, index).GetSilenceCount());
    }
    EXPECT_EQ(sink(*shared, 1).mOutputs, 0); // the switched one's fades hand it scratch streams
}

TEST(CFilterChain, AnIdleSubFilterThatAlwaysProcessesIsNeverParked)
{
    auto* always = new CTestFilter(1, 0);
    always->SetAlwaysProcess(true);
    const std::unique_ptr<CFilterChain> chain = SwitchedOffAfterGain(always, false, 64);
    SChannels block(1, 1, 64, ChainRamp);
    for (int b = 0; b < 10; ++b)
        chain->Process(block.context);
    EXPECT_FALSE(chain->GetFilterItem(1).GetBypassManager()->IsParked());
}

TEST(CFilterChain, ASideChainSelectorParksOnlyWhileItPassesEveryStreamAsItIs)
{
    // Off, or listening to the side chain, the selector copies each stream onto itself; on the
    // main input it writes the main channel over the side chain and must run every block.
    const struct
    {
        double on;
        double sideChain;
        bool parks;
    } cases[] = {{0.0, 0.0, true}, {1.0, 1.0, true}, {1.0, 0.0, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.on << ", " << c.sideChain);
        CFilterChain chain(2);
        chain.AddFilter(new CGainFilter(2), true);
        chain.AddFilter(new Filters::CSideChainSelector({1}), true);
        chain.SetLastFilterParamValue(0, c.sideChain);
        const int enable = chain.AddFilterEnableParam("On", true);
        chain.Init(BlockSetup(16), 48000.0);
        CFilterProperties values;
        values.SetDefaults(chain);
        values.GetParams().SetValue(enable, c.on);
        chain.SetInputParamsValues(values);
        SChannels block(2, 2, 16);
        for (int b = 0; b < 6; ++b)
        {
            for (int k = 0; k < 16; ++k)
            {
                block.in[0][k] = static_cast<float>(b + 1);
                block.in[1][k] = -static_cast<float>(b + 1);
            }
            chain.Process(block.context);
            EXPECT_EQ(block.out[0][15], static_cast<float>(b + 1));
            EXPECT_EQ(block.out[1][15], c.parks ? -static_cast<float>(b + 1) : static_cast<float>(b + 1));
        }
        EXPECT_EQ(chain.GetFilterItem(1).GetBypassManager()->IsParked(), c.parks);
    }
}

TEST(CFilterChain, ASubFilterLeavingTheParkedStateBetweenBlocksCountsAndRunsAgain)
{
    // Its manager is switched on directly, not through the chain's values: the chain must see
    // its latency (now the processor's own, changed while parked) and run it the next block.
    auto* delay = new CVariableDelay();
    delay->SetLatency(0); // a dry signal that is the input itself lets the manager park
    const std::unique_ptr<CFilterChain> owner = SwitchedOffAfterGain(delay, true, 16);
    CFilterChain& chain = *owner;
    CFilterBypassManager& manager = *chain.GetFilterItem(1).GetBypassManager();
    SChannels block(1, 1, 16, ChainRamp);
    for (int b = 0; b < 400 && !manager.IsParked(); ++b) // past the fade out
        chain.Process(block.context);
    ASSERT_TRUE(manager.IsParked());
    EXPECT_EQ(chain.GetLatency(), 0);
    delay->SetLatency(5);
    EXPECT_EQ(chain.GetLatency(), 0); // nothing reaches it while parked
    const std::int64_t silence = delay->GetSilenceCount();
    chain.Process(block.context);
    EXPECT_EQ(delay->GetSilenceCount(), silence); // the block was only counted

    manager.SetFadeTime(0.0);
    manager.SetBypass(false);
    EXPECT_FALSE(manager.IsParked());
    EXPECT_EQ(chain.GetLatency(), 5);
    EXPECT_EQ(delay->GetSilenceCount(), silence + 16); // the counted block handed over
    const bool processed = delay->HasProcessed();
    chain.Process(block.context);
    EXPECT_TRUE(delay->HasProcessed() || processed);
    EXPECT_EQ(delay->GetSilenceCount(), 0); // it ran
    delay->SetLatency(3);
    EXPECT_EQ(chain.GetLatency(), 3);
}

TEST(CFilterChain, StreamsTheCallerChangesBetweenBlocksAreFollowed)
{
    // Main doubled plus side chain, the side chain passing through an intermediate stream. The
    // caller swaps vectors, re-points entries, drops the side chain, hands it silent, and one
    // silent block goes through ProcessIfActive: every block must read what it was given.
    constexpr int n = 16;
    const std::unique_ptr<CFilterChain> owner = SideChainMix(n);
    CFilterChain& chain = *owner;
    ASSERT_EQ(chain.GetIntermediateStreamsCount(), 1);

    SChannels pool(4, 2, n);
    using CMapper = Velmor::Containers::TVectorMapper<IAudioStream>;
    CMapper inputs[2], outputs[2];
    for (CMapper* vector : {&inputs[0], &inputs[1], &outputs[0], &outputs[1]})
        vector->SetSize(2, true);
    const struct
    {
        int vector;
        int main;
        int side; // -1: the vector holds the main input only
        bool silentSide;
        int output;
        int outputVector;
        bool idle; // a silent block through ProcessIfActive before this one
    } steps[] = {{0, 0, 1, false, 0, 0, false}, {0, 0, 1, false, 0, 0, false}, {0, 0, 2, false, 0, 0, false},
                 {0, 3, 2, false, 0, 0, false}, {1, 1, 0, false, 0, 0, false}, {1, 1, 0, false, 1, 0, false},
                 {1, 1, 0, false, 1, 1, false}, {1, 1, -1, false, 1, 1, false}, {1, 1, 0, false, 1, 1, false},
                 {1, 1, 0, true, 1, 1, false},  {1, 1, 0, false, 1, 1, false}, {1, 1, 0, false, 1, 1, true},
                 {1, 1, 0, false, 1, 1, false}, {0, 3, 2, true, 0, 0, false},  {0, 3, 2, false, 0, 0, false}};
    int block = 0;
    for (const auto& s : steps)
    {
        SCOPED_TRACE(block);
        for (int c = 0; c < 4; ++c)
        {
            for (int k = 0; k < n; ++k)
                pool.in[c][k] = static_cast<float>(100 * block + 10 * c + k);
            pool.inStreams[c].SetView(pool.in[c].data(), n, 0, 1, false);
        }
        CMapper& in = inputs[s.vector];
        in.SetEntry(0, *pool.inputs, s.main);
        if (s.side >= 0)
        {
            in.SetEntry(1, *pool.inputs, s.side);
            std::fill(pool.in[s.side].begin(), pool.in[s.side].end(), s.silentSide ? 0.0f : 1.0f + block);
            pool.inStreams[s.side].SetView(pool.in[s.side].data(), n, 0, 1, s.silentSide);
        }
        in.SetVisibleCount(s.side >= 0 ? 2 : 1);
        CMapper& out = outputs[s.outputVector];
        out.SetEntry(0, *pool.outputs, s.output);
        out.SetVisibleCount(1);
        CProcessContext context;
        context.inputs = &in;
        context.outputs = &out;
        context.samplesCount = n;
        if (s.idle)
        {
            SChannels silent(2, 1, n);
            chain.ProcessIfActive(silent.context);
        }
        Velmor::Testing::CAllocationCounter allocations;
        chain.Process(context);
        EXPECT_EQ(allocations.GetCount(), 0);
        const std::vector<float> result = pool.Output(s.output);
        for (int k = 0; k < n; ++k)
        {
            const float side = s.side >= 0 ? pool.in[s.side][k] : 0.0f;
            ASSERT_EQ(result[k], 2.0f * pool.in[s.main][k] + side) << k;
        }
        ++block;
    }
}
