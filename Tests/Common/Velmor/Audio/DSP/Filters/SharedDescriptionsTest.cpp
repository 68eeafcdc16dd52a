// Modules built alike describe themselves, and their channels, through the same process-wide
// tables instead of copies of their own; what they describe stays what each asked for.
#include "Velmor/Audio/DSP/Filters/ButterworthFilters.h"
#include "Velmor/Audio/DSP/Filters/CBrickwallLimiter.h"
#include "Velmor/Audio/DSP/Filters/CCombFilter.h"
#include "Velmor/Audio/DSP/Filters/CConvolver.h"
#include "Velmor/Audio/DSP/Filters/CGain.h"
#include "Velmor/Audio/DSP/Filters/CPeakFilter.h"
#include "Velmor/Audio/DSP/Filters/CPeakMeter.h"
#include "Velmor/Audio/DSP/Filters/CSideChainSelector.h"
#include "Velmor/Audio/DSP/Filters/CSpectrumAnalyzer.h"
#include "Velmor/Audio/DSP/Filters/DynamicsFilters.h"
#include "Velmor/Audio/DSP/Setup/IIOConfiguration.h"

#include "../TestFilter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace Velmor::Audio::DSP;
using namespace Velmor::Audio::DSP::Filters;

namespace
{

// Gives the address of the first input description, to be compared and not read through. Two
// modules returning the same address refer to one table, while equal contents in separate copies
// would give different addresses. The module needs at least one input parameter.
const void* FirstInputInfo(const IFilter& filter)
{
    return &filter.GetInputParamsInfo().GetItem(0);
}

// Same idea for outputs. The public list is taken if it has entries, otherwise the private one,
// which is where CPeakMeter keeps its values. One of the two must be non-empty, so callers check
// hasOutputs first.
const void* FirstOutputInfo(const IFilter& filter)
{
    const IFilter::IParamInfos& outputs = filter.GetOutputParamsInfo().GetCount() > 0
                                              ? filter.GetOutputParamsInfo()
                                              : filter.GetPrivateOutputParamsInfo();
    return &outputs.GetItem(0);
}

// One kind of module for the sharing test. The test calls make twice, so both modules come from
// equal but separately built configurations.
struct SSharingCase
{
    const char* name;
    std::function<std::unique_ptr<IFilter>()> make;
    // False skips the output comparison, as FirstOutputInfo needs an item to point at.
    bool hasOutputs;
};

} // namespace

TEST(SharedDescriptions, ModulesBuiltAlikeAndTheirClonesReferToOneTable)
{
    const std::vector<SSharingCase> cases = {
        {"peak", [] { return std::make_unique<CPeakFilter>(CBiquadFilter::CConfig{}); }, false},
        {"gain", [] { return std::make_unique<CGain>(CGain::CConfig{1, -24.0, 24.0, "%+.1f"}); }, false},
        {"low pass", [] { return std::make_unique<CButterworthLowPassFilter>(CButterworthFilter::CConfig{1, 4}); },
         false},
        {"meter", [] { return std::make_unique<CPeakMeter>(CPeakMeter::CConfig{}); }, true},
        {"limiter", [] { return std::make_unique<CBrickwallLimiter>(CBrickwallLimiter::CConfig{}); }, true},
    };
    for (const SSharingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both modules stay alive through the comparisons, so equal addresses mean one shared
        // object and not memory that one released and the other reused.
        const std::unique_ptr<IFilter> a = c.make(), b = c.make();
        const std::unique_ptr<IFilter> clone(a->Clone());
        EXPECT_EQ(FirstInputInfo(*a), FirstInputInfo(*b));
        EXPECT_EQ(FirstInputInfo(*a), FirstInputInfo(*clone));
        if (c.hasOutputs)
        {
            EXPECT_EQ(FirstOutputInfo(*a), FirstOutputInfo(*b));
            EXPECT_EQ(FirstOutputInfo(*a), FirstOutputInfo(*clone));
        }
    }
}

// The counterpart of the sharing test: a table may be shared only if everything it describes
// matches, or one module would show another's range, default or names.
TEST(SharedDescriptions, ModulesBuiltDifferentlyKeepTheirOwnDescriptions)
{
    // The two gains differ only in their range, so the range alone must be enough to separate
    // their tables.
    const CGain narrow(CGain::CConfig{1, -12.0, 12.0, "%+.2f"});
    const CGain wide(CGain::CConfig{1, -48.0, 48.0, "%+.2f"});
    EXPECT_NE(FirstInputInfo(narrow), FirstInputInfo(wide));
    EXPECT_EQ(narrow.GetInputParamsInfo().GetItem(0).GetMaxValue(), 12.0);
    EXPECT_EQ(wide.GetInputParamsInfo().GetItem(0).GetMaxValue(), 48.0);

    // The low pass starts open, the high pass closed, from tables of their own.
    const CButterworthLowPassFilter low(CButterworthFilter::CConfig{1, 4});
    const CButterworthHighPassFilter high(CButterworthFilter::CConfig{1, 4});
    EXPECT_EQ(low.GetInputParamsInfo().GetItem(0).GetDefaultValue(), 22000.0);
    EXPECT_EQ(high.GetInputParamsInfo().GetItem(0).GetDefaultValue(), 20.0);
    // The upper limit of the second parameter comes from the configuration's second value, here 4.
    EXPECT_EQ(low.GetInputParamsInfo().GetItem(1).GetMaxValue(), 4.0);

    const CPeakMeter mono(CPeakMeter::CConfig{1});
    const CPeakMeter stereo(CPeakMeter::CConfig{2});
    // Four values per channel: 4 for mono and 8 for stereo. Item 4 is therefore the first one of
    // the second channel, and its name carries the channel number counted from 1.
    EXPECT_EQ(mono.GetPrivateOutputParamsInfo().GetCount(), 4);
    EXPECT_EQ(stereo.GetPrivateOutputParamsInfo().GetCount(), 8);
    EXPECT_STREQ(stereo.GetPrivateOutputParamsInfo().GetItem(4).GetName(), "Peak(2)");
}

TEST(SharedDescriptions, AnalyzersBuiltAlikeShareTheirCurveDescriptions)
{
    // Returns an untyped address, so the checks compare which object it is and not what it
    // contains.
    const auto firstCurve = [](const IFilter& filter) -> const void* {
        return &filter.GetOutputCurvesInfo().GetItem(0);
    };
    const CSpectrumAnalyzer a(CSpectrumAnalyzer::CConfig{2});
    const CSpectrumAnalyzer b(CSpectrumAnalyzer::CConfig{2});
    const std::unique_ptr<IFilter> clone(a.Clone());
    EXPECT_EQ(firstCurve(a), firstCurve(b));
    EXPECT_EQ(firstCurve(a), firstCurve(*clone));

    // Each configuration keeps what it describes: names by channel, its own ranges.
    const CSpectrumAnalyzer summed(CSpectrumAnalyzer::CConfig{2, 20.0, 22000.0, -120.0, true});
    const CSpectrumAnalyzer shallow(CSpectrumAnalyzer::CConfig{2, 40.0, 16000.0, -90.0});
    EXPECT_NE(firstCurve(a), firstCurve(summed));
    EXPECT_NE(firstCurve(a), firstCurve(shallow));
    // Two channels give four curves, two for each. The count is asserted because the next line
    // reads index 3, which must exist.
    ASSERT_EQ(a.GetOutputCurvesInfo().GetCount(), 4);
    EXPECT_STREQ(a.GetOutputCurvesInfo().GetItem(3).GetName(), "Max Spectrum(2)");
    // With the last configuration value true, the two channels yield a single pair of curves, and
    // the name has no channel suffix.
    ASSERT_EQ(summed.GetOutputCurvesInfo().GetCount(), 2);
    EXPECT_STREQ(summed.GetOutputCurvesInfo().GetItem(0).GetName(), "Instant Spectrum");
    // The configured limits reach the curve's axes: 16000 as the top of X and -90 as the bottom of
    // Y.
    EXPECT_EQ(shallow.GetOutputCurvesInfo().GetItem(0).GetXInfo().GetMaxValue(), 16000.0);
    EXPECT_EQ(shallow.GetOutputCurvesInfo().GetItem(0).GetYInfo().GetMinValue(), -90.0);
}

TEST(SharedDescriptions, ModulesBuiltAlikeShareTheirProcessInformation)
{
    // Each kind with two channels: a second alike and a clone refer to the first's; a mono
    // one has its own, with its own counts.
    const struct
    {
        const char* name;
        std::function<std::unique_ptr<IFilter>(int)> make;
        // Multiplied by the channel count to get the expected totals. The selector's 2 means four
        // inputs and four outputs when built with two channels, and two of each when mono; the
        // meter and the analyzer have no outputs at all.
        int inputsPerChannel;
        int outputsPerChannel;
    } cases[] = {
        {"gain", [](int n) { return std::make_unique<CGain>(CGain::CConfig{n}); }, 1, 1},
        {"peak", [](int n) { return std::make_unique<CPeakFilter>(CBiquadFilter::CConfig{n}); }, 1, 1},
        {"low pass",
         [](int n) { return std::make_unique<CButterworthLowPassFilter>(CButterworthFilter::CConfig{n, 4}); }, 1, 1},
        {"comb", [](int n) { return std::make_unique<CCombFilter>(CCombFilter::CConfig{n}); }, 1, 1},
        {"convolver", [](int n) { return std::make_unique<CConvolver>(n); }, 1, 1},
        {"gate", [](int n) { return std::make_unique<CSimpleGate>(n); }, 1, 1},
        {"limiter", [](int n) { return std::make_unique<CBrickwallLimiter>(CBrickwallLimiter::CConfig{n}); }, 1, 1},
        {"meter", [](int n) { return std::make_unique<CPeakMeter>(CPeakMeter::CConfig{n}); }, 1, 0},
        {"analyzer", [](int n) { return std::make_unique<CSpectrumAnalyzer>(CSpectrumAnalyzer::CConfig{n}); }, 1, 0},
        {"selector", [](int n) { return std::make_unique<CSideChainSelector>(CSideChainSelector::CConfig{n}); }, 2,
         2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<IFilter> a = c.make(2), b = c.make(2), mono = c.make(1);
        const std::unique_ptr<IFilter> clone(a->Clone());
        // Compares the information objects themselves, so a copy with the same counts would fail.
        EXPECT_EQ(&a->GetProcessInfo(), &b->GetProcessInfo());
        EXPECT_EQ(&a->GetProcessInfo(), &clone->GetProcessInfo());
        EXPECT_NE(&a->GetProcessInfo(), &mono->GetProcessInfo());
        EXPECT_EQ(a->GetProcessInfo().GetInputs().GetCount(), 2 * c.inputsPerChannel);
        EXPECT_EQ(a->GetProcessInfo().GetOutputs().GetCount(), 2 * c.outputsPerChannel);
        EXPECT_EQ(mono->GetProcessInfo().GetInputs().GetCount(), c.inputsPerChannel);
        EXPECT_EQ(mono->GetProcessInfo().GetOutputs().GetCount(), c.outputsPerChannel);
    }
}

namespace
{
/** A module that takes a shared table and then a copy of another. */
class CRedescribedFilter : public Velmor::Audio::DSP::Testing::CTestFilter
{
public:
    // Calls the two setters in the order under test: first the table is only referred to, then a
    // copy takes its place.
    CRedescribedFilter(const CParamInfos& shared, const CParamInfos& copied)
    {
        ShareInputParamsInfo(shared);
        SetInputParamsInfo(copied);
    }
};
} // namespace

TEST(SharedDescriptions, ACopyGivenAfterASharedTableReplacesIt)
{
    // The tables differ in length as well as in name, so the count of 2 already shows which one is
    // in force.
    CParamInfos shared(1), copied(2);
    shared[0].SetName("Shared");
    copied[0].SetName("Copied");
    const CRedescribedFilter filter(shared, copied);
    ASSERT_EQ(filter.GetInputParamsInfo().GetCount(), 2);
    EXPECT_STREQ(filter.GetInputParamsInfo().GetItem(0).GetName(), "Copied");
    // The name matches but the address does not: the module holds its own copy and does not point
    // into the caller's table.
    EXPECT_NE(FirstInputInfo(filter), &copied.GetItem(0));
}

TEST(SharedDescriptions, ModulesMadeAndDestroyedOnSeveralThreadsShareTheirTables)
{
    // Built alike on every thread at once: one table is made and all refer to it.
    constexpr int kThreads = 4;
    // One slot per thread, sized before any thread starts. Each thread writes only its own
    // elements and the vectors never grow meanwhile, so no lock is needed.
    std::vector<const void*> seen(kThreads, nullptr), processInfos(kThreads, nullptr);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing it; the vectors are
    // captured by reference and outlive the threads, which are joined below.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &seen, &processInfos] {
            // The three modules are destroyed at the end of each pass, so construction on one
            // thread can overlap destruction on another. Each pass overwrites the thread's slots,
            // leaving the last pass's addresses for the final comparison.
            for (int i = 0; i < 20; ++i)
            {
                // No other test in this file uses these configurations, so none of them has made
                // the tables beforehand.
                const CGain gain(CGain::CConfig{1, -36.0, 36.0, "%+.3f"});
                const CPeakMeter meter(CPeakMeter::CConfig{3, -70.0});
                const CSideChainSelector selector(CSideChainSelector::CConfig{3});
                seen[static_cast<std::size_t>(t)] = FirstInputInfo(gain);
                processInfos[static_cast<std::size_t>(t)] = &selector.GetProcessInfo();
                // Reads through the shared description while other threads build and destroy
                // modules that refer to it.
                EXPECT_EQ(meter.GetPrivateOutputParamsInfo().GetItem(0).GetMinValue(), -70.0);
                EXPECT_EQ(meter.GetProcessInfo().GetInputs().GetCount(), 3);
            }
        });
    // All threads must finish before the slots are read.
    for (std::thread& thread : threads)
        thread.join();
    // Matching every later slot against slot 0 is enough to show that all four threads saw one
    // table.
    for (int t = 1; t < kThreads; ++t)
    {
        EXPECT_EQ(seen[static_cast<std::size_t>(t)], seen[0]);
        EXPECT_EQ(processInfos[static_cast<std::size_t>(t)], processInfos[0]);
    }
}
