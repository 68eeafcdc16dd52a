#include "Velmor/Audio/DSP/Filters/ButterworthFilters.h"
#include "Velmor/Audio/DSP/Filters/CBrickwallLimiter.h"
#include "Velmor/Audio/DSP/Filters/CCombFilter.h"
#include "Velmor/Audio/DSP/Filters/CGain.h"
#include "Velmor/Audio/DSP/Filters/CPeakFilter.h"
#include "Velmor/Audio/DSP/Filters/DynamicsFilters.h"
#include "Velmor/Audio/DSP/Filters/ShelfFilters.h"

#include "Filters/ModuleHarness.h"
#include "Velmor/Audio/DSP/FilterInfo/IConstFilterProductInfo.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace Velmor::Audio::DSP;
using namespace Velmor::Audio::DSP::Filters;
using namespace Velmor::Audio::DSP::Testing;

namespace
{

using FrameModuleFactory = std::function<std::unique_ptr<IFilter>()>;

/** Every module on the frame protocol. */
std::vector<FrameModuleFactory> FrameModules()
{
    return {
        [] { return std::make_unique<CGain>(CGain::CConfig{1}); },
        [] { return std::make_unique<CLowShelfFilter>(CBiquadFilter::CConfig{1}); },
        [] { return std::make_unique<CHighShelfFilter>(CBiquadFilter::CConfig{1}); },
        [] { return std::make_unique<CPeakFilter>(CBiquadFilter::CConfig{1}); },
        [] {
            return std::make_unique<CButterworthLowPassFilter>(CButterworthFilter::CConfig{1, 20});
        },
        [] {
            return std::make_unique<CButterworthHighPassFilter>(CButterworthFilter::CConfig{1, 20});
        },
        [] { return std::make_unique<CCombFilter>(CCombFilter::CConfig{1}); },
        [] { return std::make_unique<CSimpleGate>(1); },
        [] { return std::make_unique<CSimpleCompressor>(1); },
        [] {
            return std::make_unique<CBrickwallLimiter>(CBrickwallLimiter::CConfig{1, true});
        },
    };
}

/** The output of a few blocks of a loud sine with no variations: shows the parameters in force.
    Reset first, so that what a ramp leaves besides the parameters (the comb's delay glide) does
    not show. */
std::vector<float> Probe(IFilter& filter)
{
    filter.Reset();
    std::vector<float> output;
    SBlock block(1, 1, 256);
    for (int b = 0; b < 8; ++b)
    {
        for (int i = 0; i < 256; ++i)
            block.in[0][i] = static_cast<float>(0.9 * std::sin(0.05 * (256 * b + i)));
        block.inStreams[0].SetSilent(false);
        filter.Process(block.context);
        output.insert(output.end(), block.out[0].begin(), block.out[0].end());
    }
    return output;
}

/** The module with the values applied at once, as its state after Init: no ramp involved. */
std::vector<float> ProbeWith(const FrameModuleFactory& make, const std::vector<double>& values)
{
    std::unique_ptr<IFilter> filter = make();
    InitModule(*filter, 48000.0);
    ApplyParams(*filter, values);
    return Probe(*filter);
}

} // namespace

// A module that skipped the last step of the protocol would end its block on the start values (or
// where its stepping drifted to). The empty block is a jump that no stepping can carry out.
TEST(TFrameModule, EveryModuleEndsABlockWithVariationsOnTheNextSetsValues)
{
    for (const FrameModuleFactory& make : FrameModules())
        for (const int n : {256, 0})
        {
            std::unique_ptr<IFilter> filter = make();
            SCOPED_TRACE(filter->GetProductInfo().GetName());
            SCOPED_TRACE(n);
            InitModule(*filter, 48000.0);
            const auto& infos = filter->GetInputParamsInfo();
            std::vector<double> start, next;
            for (int i = 0; i < infos.GetCount(); ++i)
            {
                const auto& info = infos.GetItem(i);
                start.push_back(info.GetDefaultValue());
                // Halfway to whichever end lies further from the default.
                const double far =
                    info.GetMaxValue() - info.GetDefaultValue() >= info.GetDefaultValue() - info.GetMinValue()
                        ? info.GetMaxValue()
                        : info.GetMinValue();
                next.push_back(info.GetDefaultValue() + 0.5 * (far - info.GetDefaultValue()));
            }
            ApplyParams(*filter, start);

            // The block runs on silence so that only the parameters carry over to the probe.
            CRamp ramp(*filter);
            ramp.SetStart(start);
            SBlock block(1, 1, n);
            block.context.variations = &ramp.To(next, n);
            filter->Process(block.context);
            ramp.Commit();

            const std::vector<float> expected = ProbeWith(make, next);
            ASSERT_NE(expected, ProbeWith(make, start)) << "the probe cannot tell the two sets apart";
            EXPECT_EQ(Probe(*filter), expected);
        }
}
