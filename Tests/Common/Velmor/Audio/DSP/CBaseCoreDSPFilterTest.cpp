/*
 * Checks how the filter base class tracks silence and decides whether a silent block still has to
 * be processed, using a test filter that logs calls as text events. Init comes first; Process
 * takes a block with signal and sets the silence count to zero; ProcessIfActive takes a silent
 * one, adds its samples to the count and weighs the count against the tail. Once that has found
 * the module idle, SkipIdleBlock may stand in for it. Other tests cover channel counts, cloning,
 * shared empty lists and a block path that does not allocate.
 */
#include "Velmor/Audio/DSP/CBaseCoreDSPFilter.h"

#include "Support/AllocationCounter.h"
#include "TestFilter.h"
#include "Velmor/Audio/DSP/Streams/CAudioStreams.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterPropertiesVariations.h"
#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Velmor::Audio::DSP;
using Velmor::Audio::DSP::Testing::CTestFilter;
using Events = std::vector<std::string>;

namespace
{

/** Two channels of n samples for inputs and for outputs, and a context over them. */
struct SCoreBlock
{
    // Outputs start at 9, so a cleared output can be told from one nobody wrote. The streams view
    // the vectors and the context points at this object's lists, so members must keep their order
    // and a copy would refer to the original's buffers.
    explicit SCoreBlock(int n, float input = 0.5f)
        : in(2, std::vector<float>(n, input)),
          out(2, std::vector<float>(n, 9.0f)),
          inStreams{CAudioStream(in[0].data(), n), CAudioStream(in[1].data(), n)},
          outStreams{CAudioStream(out[0].data(), n), CAudioStream(out[1].data(), n)},
          inputs(2, inStreams),
          outputs(2, outStreams)
    {
        context.inputs = &inputs;
        context.outputs = &outputs;
        context.samplesCount = n;
    }
    std::vector<std::vector<float>> in, out;
    CAudioStream inStreams[2], outStreams[2];
    CAudioStreams inputs, outputs;
    CProcessContext context;
};

void InitDefault(CTestFilter& filter)
{
    filter.Init(CProcessSetup(), 48000.0);
    filter.mEvents.clear();
}

} // namespace

// A silent block is processed while the silence before it is shorter than the tail. For 1000 with
// blocks of 256 the counts before each are 0, 256, 512 and 768, then 1024 is past it, so four run.
// With 256 the second block meets an equal count and is idle, and -1 never runs out.
TEST(CBaseCoreDSPFilter, TailDecidesHowManySilentBlocksAreProcessed)
{
    const struct
    {
        int tail;
        std::vector<bool> processed;
    } cases[] = {
        {0, {false, false}},
        {1000, {true, true, true, true, false, false}},
        {-1, {true, true, true, true, true, true}},
        {256, {true, false}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.tail);
        CTestFilter filter(2, c.tail);
        InitDefault(filter);
        SCoreBlock block(256);
        filter.Process(block.context);
        for (std::size_t i = 0; i < c.processed.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(filter.GetSilenceCount(), static_cast<std::int64_t>(256 * i));
            EXPECT_EQ(filter.ProcessIfActive(block.context), c.processed[i]);
        }
        EXPECT_EQ(filter.GetSilenceCount(), static_cast<std::int64_t>(256 * c.processed.size()));
    }
}

TEST(CBaseCoreDSPFilter, IdleBlockClearsOutputsAndSeesStartThenEndValues)
{
    CTestFilter filter;
    InitDefault(filter);
    SCoreBlock block(64);
    filter.Process(block.context);

    CFilterPropertiesVariations variations;
    variations.GetCurrentSet().Resize(1, 0, 0, 0, 0);
    variations.GetNextSet().Resize(1, 0, 0, 0, 0);
    variations.GetCurrentSet().GetParams().SetValue(0, 0.25);
    variations.GetCurrentSet().GetDirtyFlags(0).GetItem(0).SetDirty();
    variations.GetNextSet().GetParams().SetValue(0, 0.75);
    variations.GetNextSet().GetDirtyFlags(0).GetItem(0).SetDirty();
    block.context.variations = &variations;
    block.out[1][10] = 3.0f;
    filter.mEvents.clear();

    EXPECT_FALSE(filter.ProcessIfActive(block.context));
    // The start value goes in before the silence and the end value after it, so the module is left
    // with the value the block ends on, 0.75.
    EXPECT_EQ(filter.mEvents, (Events{"params:0.25", "silence:64", "params:0.75"}));
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_TRUE(block.outStreams[c].IsSilent());
        EXPECT_EQ(block.out[c][10], 0.0f);
    }
}

TEST(CBaseCoreDSPFilter, IdleBlocksAreTakenOnlyOnceASilentBlockFoundTheModuleIdle)
{
    CTestFilter filter(2, 64);
    InitDefault(filter);
    SCoreBlock block(64);
    CFilterPropertiesVariations variations;
    variations.GetCurrentSet().Resize(1, 0, 0, 0, 0);
    variations.GetNextSet().Resize(1, 0, 0, 0, 0);
    const auto change = [&](double start, double end) {
        variations.GetCurrentSet().GetParams().SetValue(0, start);
        variations.GetCurrentSet().GetDirtyFlags(0).GetItem(0).SetDirty();
        variations.GetNextSet().GetParams().SetValue(0, end);
        variations.GetNextSet().GetDirtyFlags(0).GetItem(0).SetDirty();
    };

    filter.Process(block.context);
    EXPECT_FALSE(filter.SkipIdleBlock(block.context));  // just processed
    EXPECT_TRUE(filter.ProcessIfActive(block.context)); // still within its tail
    EXPECT_FALSE(filter.SkipIdleBlock(block.context));
    EXPECT_FALSE(filter.ProcessIfActive(block.context));
    filter.mEvents.clear();

    // Taken: only the parameters reach the module, and the silence still counts.
    block.context.variations = &variations;
    change(0.25, 0.75);
    EXPECT_TRUE(filter.SkipIdleBlock(block.context));
    EXPECT_EQ(filter.mEvents, (Events{"params:0.25", "params:0.75"}));
    // Three blocks of 64 were counted: two by ProcessIfActive and the one just skipped. The
    // refused skips added nothing, which lets the caller fall back on ProcessIfActive without
    // counting a block twice.
    EXPECT_EQ(filter.GetSilenceCount(), 192);

    // A tail that grows past the silence wakes it, as ProcessIfActive would.
    filter.SetTail(1000);
    EXPECT_FALSE(filter.SkipIdleBlock(block.context));
    EXPECT_TRUE(filter.ProcessIfActive(block.context));
    filter.SetTail(0);
    EXPECT_FALSE(filter.ProcessIfActive(block.context));

    // A reset or a processed block ends the idle run.
    filter.Reset();
    EXPECT_FALSE(filter.SkipIdleBlock(block.context));
    // Finds the module idle again, so the refusal after Process below is due to Process and not
    // left over from Reset.
    EXPECT_FALSE(filter.ProcessIfActive(block.context));
    filter.Process(block.context);
    EXPECT_FALSE(filter.SkipIdleBlock(block.context));
}

TEST(CBaseCoreDSPFilter, SilentBlocksAfterInitAreIdleUnlessAlwaysProcessed)
{
    // A finite tail: an endless one (-1) keeps a filter active from the start.
    for (bool always : {false, true})
    {
        SCOPED_TRACE(always);
        // The long tail alone must not wake the filter: nothing was processed since Init, so there
        // is nothing to decay.
        CTestFilter filter(2, 100000);
        filter.SetAlwaysProcess(always);
        InitDefault(filter);
        SCoreBlock block(32);
        EXPECT_EQ(filter.ProcessIfActive(block.context), always);

        // An empty Process resets the counter but is not processing.
        block.context.samplesCount = 0;
        filter.Process(block.context);
        EXPECT_EQ(filter.GetSilenceCount(), 0);
        EXPECT_FALSE(filter.HasProcessed());
    }
}

TEST(CBaseCoreDSPFilter, ActiveSilentBlockReadsConstantZeroInputs)
{
    CTestFilter filter(2, -1);
    InitDefault(filter);
    SCoreBlock loud(16, 0.5f);
    filter.Process(loud.context);
    // Quiet but not zero, so the logged 0 and the zero output show that the module is given real
    // zeros in place of the block's own samples.
    SCoreBlock tiny(16, 1e-30f);
    filter.mEvents.clear();
    EXPECT_TRUE(filter.ProcessIfActive(tiny.context));
    EXPECT_EQ(filter.mEvents, Events{"process:0"});
    EXPECT_EQ(tiny.out[1][15], 0.0f);

    // The copy shares tiny's buffers and lacks just the outputs. Such a block is answered false
    // and leaves the silence count alone.
    CProcessContext noOutputs = tiny.context;
    noOutputs.outputs = nullptr;
    const std::int64_t before = filter.GetSilenceCount();
    EXPECT_FALSE(filter.ProcessIfActive(noOutputs));
    EXPECT_EQ(filter.GetSilenceCount(), before);
}

TEST(CBaseCoreDSPFilter, InitTakesChannelCountsFromTheChosenConfiguration)
{
    const struct
    {
        // An index of -1 chooses no configuration: counts of -1 then give 2 and 2, while a request
        // for 8 inputs and 1 output gives 2 and 1. Configuration 0 has one channel each way and
        // holds a request for 2 down to 1. Index 5 falls back to two channels, yet is still
        // reported as 5.
        int configuration, inputs, outputs, expectedInputs, expectedOutputs;
    } cases[] = {{-1, -1, -1, 2, 2}, {-1, 8, 1, 2, 1}, {0, -1, -1, 1, 1}, {0, 2, 2, 1, 1}, {5, -1, -1, 2, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.configuration << " " << c.inputs << "/" << c.outputs);
        CTestFilter filter;
        CProcessSetup setup;
        setup.ioConfigurationIndex = c.configuration;
        setup.inputChannelsCount = c.inputs;
        setup.outputChannelsCount = c.outputs;
        filter.Init(setup, 44100.0);
        EXPECT_EQ(filter.GetInputChannelsCount(), c.expectedInputs);
        EXPECT_EQ(filter.GetOutputChannelsCount(), c.expectedOutputs);
        EXPECT_EQ(filter.GetIOConfigurationIndex(), c.configuration);
        EXPECT_EQ(filter.GetSampleRate(), 44100.0);
        EXPECT_EQ(filter.GetCurrentIOConfiguration().GetInputs().GetCount(), c.configuration == 0 ? 1 : 2);
    }
}

TEST(CBaseCoreDSPFilter, InitAppliesDefaultsWhenAsked)
{
    CTestFilter filter;
    // Moved off its default so that the logged params:1 proves the defaults were applied. They
    // come after init and before reset, and a later Reset does not apply them again.
    filter.mGain = 0.0;
    CProcessSetup setup;
    setup.resetToDefaults = true;
    filter.Init(setup, 48000.0);
    EXPECT_EQ(filter.mEvents, (Events{"init:0", "params:1", "reset:0"}));
    filter.mEvents.clear();
    filter.Reset();
    EXPECT_EQ(filter.mEvents, Events{"reset:0"});
}

TEST(CBaseCoreDSPFilter, CloneStartsInTheSourceState)
{
    CTestFilter filter(2, 4096);
    CProcessSetup setup;
    setup.ioConfigurationIndex = 1;
    setup.inputChannelsCount = 1;
    filter.Init(setup, 48000.0);
    SCoreBlock block(128);
    // Process sets the count to 0 and one silent block brings it to 128, giving the clone a
    // running state to inherit.
    filter.Process(block.context);
    filter.ProcessIfActive(block.context);
    filter.SetBypass(true);

    std::unique_ptr<IFilter> copy(filter.Clone());
    auto& clone = dynamic_cast<CTestFilter&>(*copy);
    EXPECT_EQ(clone.GetSilenceCount(), 128);
    EXPECT_TRUE(clone.HasProcessed());
    EXPECT_EQ(clone.GetInputChannelsCount(), 1);
    EXPECT_EQ(clone.GetOutputChannelsCount(), 2);
    EXPECT_EQ(clone.GetIOConfigurationIndex(), 1);
    EXPECT_TRUE(clone.IsBypassed());
    EXPECT_EQ(clone.GetTailSize(), 4096);

    // The descriptions are copies of their own.
    EXPECT_NE(&clone.GetInputParamsInfo().GetItem(0), &filter.GetInputParamsInfo().GetItem(0));
    EXPECT_STREQ(clone.GetInputParamsInfo().GetItem(0).GetName(), "Gain");
}

TEST(CBaseCoreDSPFilter, EmptyOutputListsAreSharedAndDistinct)
{
    CTestFilter first, second;
    // Both filters hand out the same empty list, so anything written to it through one would show
    // up in the other too. Lists of different kinds are still separate objects.
    EXPECT_EQ(&first.GetOutputParamsValues(), &second.GetOutputParamsValues());
    EXPECT_NE(&first.GetOutputParamsValues(), &first.GetPrivateOutputParamsValues());
    EXPECT_NE(&first.GetOutputCurvesDirtyFlags(), &first.GetOutputStringsDirtyFlags());
    EXPECT_EQ(first.GetOutputCurvesValues().GetCount(), 0);
    EXPECT_EQ(first.GetOutputPropertiesDirtyFlags().GetCount(), 0);
}

TEST(CBaseCoreDSPFilter, BlockPathAllocatesNothing)
{
    CTestFilter filter(2, 512);
    InitDefault(filter);
    SCoreBlock block(256);
    CFilterPropertiesVariations variations;
    variations.Resize(filter, 2);
    variations.GetNextSet().GetParams().SetValue(0, 0.5);
    variations.GetNextSet().GetDirtyFlags(0).GetItem(0).SetDirty();
    block.context.variations = &variations;
    filter.Process(block.context); // warms the shared lists

    Velmor::Testing::CAllocationCounter allocations;
    filter.Process(block.context);
    // Silence before the three calls is 0, 256 and 512 against a tail of 512, so two are processed
    // and the third is idle; the count ends at 768.
    filter.ProcessIfActive(block.context); // active: tail left
    filter.ProcessIfActive(block.context);
    filter.ProcessIfActive(block.context); // idle
    filter.SetInputParamsValues(variations.GetNext());
    filter.GetOutputParamsValues();
    filter.GetOutputStringsDirtyFlags();
    EXPECT_EQ(allocations.GetCount(), 0);
    EXPECT_EQ(filter.GetSilenceCount(), 768);
}
