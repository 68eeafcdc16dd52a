/*
 * Takes twelve two-channel-setup and six one-channel modules one at a time through ramps, output
 * refreshes, a silent block and a reset, and expects the allocation counter to read zero. Each
 * module first gets one uncounted ramped block and refresh, so work done only on first use is over
 * before counting starts. The vectors, blocks and trace texts the loop needs are built before the
 * counter and outlive its reading. Every ramped block keeps one order: To sets the targets,
 * Process runs, and Commit makes the end values the start of the next ramp.
 */
#include "Velmor/Audio/DSP/Filters/ButterworthFilters.h"
#include "Velmor/Audio/DSP/Filters/CBrickwallLimiter.h"
#include "Velmor/Audio/DSP/Filters/CCombFilter.h"
#include "Velmor/Audio/DSP/Filters/CGain.h"
#include "Velmor/Audio/DSP/Filters/CPeakFilter.h"
#include "Velmor/Audio/DSP/Filters/CPeakMeter.h"
#include "Velmor/Audio/DSP/Filters/CSideChainSelector.h"
#include "Velmor/Audio/DSP/Filters/DynamicsFilters.h"
#include "Velmor/Audio/DSP/Filters/ShelfFilters.h"

#include "Support/AllocationCounter.h"
#include "ModuleHarness.h"
#include "Velmor/Audio/DSP/FilterInfo/IConstFilterProductInfo.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"

#include <gtest/gtest.h>

#include <string>

using namespace Velmor::Audio::DSP;
using namespace Velmor::Audio::DSP::Filters;
using namespace Velmor::Audio::DSP::Testing;

TEST(ProcessingModules, BlocksRampsSilenceAndOutputRefreshAllocateNothing)
{
    std::vector<std::unique_ptr<IFilter>> modules;
    modules.push_back(std::make_unique<CGain>(CGain::CConfig{2}));
    modules.push_back(std::make_unique<CSideChainSelector>(CSideChainSelector::CConfig{1}));
    modules.push_back(std::make_unique<CLowShelfFilter>(CBiquadFilter::CConfig{2}));
    modules.push_back(std::make_unique<CHighShelfFilter>(CBiquadFilter::CConfig{2}));
    modules.push_back(std::make_unique<CPeakFilter>(CBiquadFilter::CConfig{2}));
    modules.push_back(std::make_unique<CButterworthLowPassFilter>(CButterworthFilter::CConfig{2, 20}));
    modules.push_back(std::make_unique<CButterworthHighPassFilter>(CButterworthFilter::CConfig{2, 20}));
    modules.push_back(std::make_unique<CCombFilter>(CCombFilter::CConfig{2}));
    modules.push_back(std::make_unique<CSimpleGate>(2));
    modules.push_back(std::make_unique<CSimpleCompressor>(2));
    modules.push_back(std::make_unique<CBrickwallLimiter>(CBrickwallLimiter::CConfig{2, true}));
    modules.push_back(std::make_unique<CPeakMeter>(CPeakMeter::CConfig{2}));
    // One channel: the modules' own one-channel loops.
    modules.push_back(std::make_unique<CGain>(CGain::CConfig{1}));
    modules.push_back(std::make_unique<CLowShelfFilter>(CBiquadFilter::CConfig{1}));
    modules.push_back(std::make_unique<CPeakFilter>(CBiquadFilter::CConfig{1}));
    modules.push_back(std::make_unique<CCombFilter>(CCombFilter::CConfig{1}));
    modules.push_back(std::make_unique<CSimpleGate>(1));
    modules.push_back(std::make_unique<CSimpleCompressor>(1));
    for (auto& module : modules)
    {
        IFilter& filter = *module;
        SCOPED_TRACE(filter.GetProductInfo().GetName());
        // The module's index in the vector, which tells apart entries of one type: CGain is at 0
        // and again at 12.
        SCOPED_TRACE("module " + std::to_string(&module - modules.data()));
        InitModule(filter, 48000.0);
        CRamp ramp(filter);
        // Targets: every parameter to the top of its range, then back to its default.
        std::vector<double> top, defaults;
        for (int i = 0; i < filter.GetInputParamsInfo().GetCount(); ++i)
        {
            top.push_back(filter.GetInputParamsInfo().GetItem(i).GetMaxValue());
            defaults.push_back(filter.GetInputParamsInfo().GetItem(i).GetDefaultValue());
        }
        // Two channels are supplied to the one-channel modules as well.
        SBlock block(2, 2, 256);
        for (auto& channel : block.in)
            for (int i = 0; i < 256; ++i)
                channel[i] = static_cast<float>(std::sin(0.01 * i));
        // The ramp's current values are still the defaults here, so this block climbs from default
        // to top.
        block.context.variations = &ramp.To(top, 256);
        filter.Process(block.context); // warms shared statics
        ramp.Commit();

        // The output refresh may run inside a processing call, after the block.
        auto refresh = [&filter] {
            // Held in a plain closure rather than a std::function, so the helper itself cannot add
            // to the count.
            filter.UpdateOutputParams();
            filter.UpdateOutputObjects();
        };
        refresh();

        // Built ahead of the counter because its sample buffers take memory of their own.
        SBlock silent(2, 2, 256);
        Velmor::Testing::CAllocationCounter allocations;
        // The last Commit left the top values current, so this ramp runs from top back to default;
        // the next one climbs again.
        block.context.variations = &ramp.To(defaults, 256);
        filter.Process(block.context);
        refresh();
        ramp.Commit();
        block.context.variations = &ramp.To(top, 256);
        filter.Process(block.context);
        refresh();
        ramp.Commit();
        // Without variations the remaining calls process with no ramp.
        block.context.variations = nullptr;
        filter.ProcessIfActive(silent.context);
        filter.Reset();
        filter.Process(block.context);
        // The count covers both ramps, all refreshes, the silent block, the reset and the block
        // after it.
        EXPECT_EQ(allocations.GetCount(), 0);
    }
}
