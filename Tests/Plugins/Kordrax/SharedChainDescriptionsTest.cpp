// Instances of one configuration describe their parameters through the chain descriptions the
// first of them made, kept once per process, instead of copies of their own.
#include "Plugins/Kordrax/CKordrax.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace
{

using PluginsFilters::CKordrax;
using Velmor::Audio::DSP::IFilter;

// "Pre LC Frequency": a copy the top chain makes of its pre section's own copy.
constexpr int kPreLowCutFrequency = 12;

const void* InputInfo(const IFilter& filter, int index)
{
    return &filter.GetInputParamsInfo().GetItem(index);
}

/** Every description as the host lists it: name, unit, range, default. */
void ExpectSameDescriptions(const IFilter& a, const IFilter& b)
{
    const IFilter::IParamInfos& left = a.GetInputParamsInfo();
    const IFilter::IParamInfos& right = b.GetInputParamsInfo();
    ASSERT_EQ(left.GetCount(), right.GetCount());
    for (int i = 0; i < left.GetCount(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_STREQ(left.GetItem(i).GetName(), right.GetItem(i).GetName());
        EXPECT_STREQ(left.GetItem(i).GetUnit(), right.GetItem(i).GetUnit());
        EXPECT_EQ(left.GetItem(i).GetMinValue(), right.GetItem(i).GetMinValue());
        EXPECT_EQ(left.GetItem(i).GetMaxValue(), right.GetItem(i).GetMaxValue());
        EXPECT_EQ(left.GetItem(i).GetDefaultValue(), right.GetItem(i).GetDefaultValue());
    }
}

} // namespace

TEST(KordraxSharedDescriptions, InstancesAndClonesOfAConfigurationReferToOneTable)
{
    const CKordrax a({1, true});
    const CKordrax b({1, true});
    const std::unique_ptr<IFilter> clone(a.Clone());
    EXPECT_STREQ(a.GetInputParamsInfo().GetItem(kPreLowCutFrequency).GetName(), "Pre LC Frequency");
    EXPECT_EQ(InputInfo(a, kPreLowCutFrequency), InputInfo(b, kPreLowCutFrequency));
    EXPECT_EQ(InputInfo(a, kPreLowCutFrequency), InputInfo(*clone, kPreLowCutFrequency));
    EXPECT_EQ(a.GetOwnParamsInfo().GetCount(), 0);
    EXPECT_EQ(a.GetOwnOutputCurvesInfo().GetCount(), 0);
    EXPECT_EQ(&a.GetOutputCurvesInfo().GetItem(a.GetPreEQCurveIndex()),
              &b.GetOutputCurvesInfo().GetItem(b.GetPreEQCurveIndex()));
    // Both sections are built alike: one table serves them.
    EXPECT_EQ(InputInfo(a.GetPreSection().chain, 0), InputInfo(a.GetPostSection().chain, 0));
    EXPECT_EQ(a.GetPreSection().chain.GetOwnParamsInfo().GetCount(), 0);
    ExpectSameDescriptions(a, b);
    ExpectSameDescriptions(a, *clone);

    // Another configuration has its own table, with what it built.
    const CKordrax quiet({1, false});
    EXPECT_NE(InputInfo(quiet, kPreLowCutFrequency), InputInfo(a, kPreLowCutFrequency));
    ExpectSameDescriptions(a, quiet);
}

TEST(KordraxSharedDescriptions, InstancesMadeAndDestroyedOnSeveralThreadsShareTheirTables)
{
    // Built, cloned and destroyed on every thread at once: one table is made and all refer to it.
    constexpr int kThreads = 4;
    std::vector<const void*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &seen] {
            for (int i = 0; i < 3; ++i)
            {
                const auto instance = std::make_unique<CKordrax>(CKordrax::CConfig{2, true});
                const std::unique_ptr<IFilter> clone(instance->Clone());
                seen[static_cast<std::size_t>(t)] = InputInfo(*instance, kPreLowCutFrequency);
                EXPECT_EQ(InputInfo(*clone, kPreLowCutFrequency), InputInfo(*instance, kPreLowCutFrequency));
                EXPECT_EQ(std::strcmp(clone->GetInputParamsInfo().GetItem(kPreLowCutFrequency).GetName(),
                                      "Pre LC Frequency"),
                          0);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(seen[static_cast<std::size_t>(t)], seen[0]);
}
