#include "../PluginTestSupport.h"
#include "Common/Velmor/Audio/DSP/ChainTestSupport.h"
#include "Support/AllocationCounter.h"
#include "Velmor/Audio/Plugin/Detail/CInputHandOver.h"
#include "Velmor/Audio/Plugin/Model/IParamChangeCount.h"
#include "Velmor/DataModel/Objects/CMTSharedMetadata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace Velmor::Audio::Plugin::Detail
{
namespace
{

using DataModel::Objects::CParamInfo;
using DataModel::Objects::EParamType;
using DSP::Testing::COutputsFilter;

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

/** The hand-over of a filter with "Gain" (0..2, default 1) and "Mix" (0..1, default 0.25),
    fed by host adapters with "Bypass" first. */
class InputHandOverTest : public ::testing::Test
{
protected:
    InputHandOverTest()
    {
        infos.items.emplace_back(EParamType::Boolean, "Bypass", "", "", nullptr, 0.0, 1.0, 0.0);
        for (int i = 0; i < filter.GetInputParamsInfo().GetCount(); ++i)
            infos.items.emplace_back(filter.GetInputParamsInfo().GetItem(i));
        adapters = std::make_unique<Audio::Plugin::Testing::CAdapters>(infos);
        inputs.SetAdapters(adapters.get());
    }
    double Next(int index) { return inputs.GetVariations().GetNextSet().GetParamsValues().GetValue(index); }

    COutputsFilter filter;
    Audio::Plugin::Testing::TObjectList<CParamInfo, DataModel::Objects::IConstParamInfo> infos;
    std::unique_ptr<Audio::Plugin::Testing::CAdapters> adapters;
    CInputHandOver inputs{filter};
};

TEST_F(InputHandOverTest, TheFilterGetsEveryValueOnceThenOnlyChangesWithinRange)
{
    // Until the filter had every value, each intake hands everything over.
    EXPECT_NE(inputs.Collect(), nullptr);
    EXPECT_NE(inputs.CollectForDirectSet(), nullptr);
    EXPECT_EQ(inputs.Collect(), nullptr);

    const struct
    {
        double given, expected;
        bool changed;
    } cases[] = {
        {1.5, 1.5, true},
        {5.0, 2.0, true},   // limited to the range
        {-3.0, 0.0, true},
        {std::numeric_limits<double>::quiet_NaN(), 0.0, false}, // a NaN changes nothing
        {0.0, 0.0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "given " << c.given);
        adapters->GetItem(1).SetValue(c.given);
        DSP::CFilterProperties* next = inputs.Collect();
        EXPECT_EQ(next != nullptr, c.changed);
        EXPECT_EQ(Next(0), c.expected);
        EXPECT_EQ(Next(1), 0.25);
        inputs.GetVariations().ApplyChanges(true);
    }
}

TEST_F(InputHandOverTest, BlocksTakeVariationsOnlyWhenAnInputChanged)
{
    // Before the filter was given every value, each block hands everything over.
    inputs.Prepare(filter.GetInputParamsInfo(), 48000.0);
    EXPECT_NE(inputs.Update(64), nullptr);
    EXPECT_NE(inputs.Update(64), nullptr);

    // As a setup does: every value straight into the filter.
    ASSERT_NE(inputs.CollectForDirectSet(), nullptr);
    inputs.GetVariations().ApplyChanges(true);
    EXPECT_EQ(inputs.Update(64), nullptr);
    adapters->GetItem(2).SetValue(0.5);
    EXPECT_NE(inputs.Update(64), nullptr);
    EXPECT_EQ(inputs.Update(64), nullptr);

    // A new setup hands everything over again.
    inputs.Prepare(filter.GetInputParamsInfo(), 48000.0);
    EXPECT_NE(inputs.Update(64), nullptr);
}

/** "Gain" (0 to 2, default 1) moves at most 1000 a second; "Mix" (0 to 1) has no limit. */
struct CSlopeLimitedInputs
{
    CSlopeLimitedInputs()
    {
        slope.AddMaxSlopeParam(1000.0);
        list.items.emplace_back(EParamType::Real, "Gain", "", "", nullptr, 0.0, 2.0, 1.0, nullptr, &slope);
        list.items.emplace_back(EParamType::Real, "Mix", "", "", nullptr, 0.0, 1.0, 0.25);
    }
    DataModel::Objects::CMTSharedMetadata slope;
    Audio::Plugin::Testing::TObjectList<CParamInfo, DataModel::Objects::IConstParamInfo> list;
};

TEST_F(InputHandOverTest, SlopeLimitsArePerSampleAtTheSetupRate)
{
    const CSlopeLimitedInputs described;
    const auto& limited = described.list;
    inputs.Prepare(limited, 50000.0);
    EXPECT_DOUBLE_EQ(inputs.GetSlopeLimit(0), 0.02);
    EXPECT_EQ(inputs.GetSlopeLimit(1), 0.0);
    inputs.Prepare(limited, 0.0); // no rate: the limits stay
    EXPECT_DOUBLE_EQ(inputs.GetSlopeLimit(0), 0.02);
    inputs.Prepare(filter.GetInputParamsInfo(), 50000.0);
    EXPECT_EQ(inputs.GetSlopeLimit(0), 0.0);
}

/** Host adapters that also keep a change count, and store marks when markWords is 1, both
    raised here by hand; with readMarked they hand the marked values over in one call. */
class CCountedAdapters final : public CInputHandOver::IParamAdapters, public IParamChangeCount
{
    using Item = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;

public:
    explicit CCountedAdapters(Audio::Plugin::Testing::CAdapters& adapters) : mAdapters(adapters) {}
    int GetCount() const override { return mAdapters.GetCount(); }
    const Item& GetItem(int index) const override { return mAdapters.GetItem(index); }
    Item& GetItem(int index) override { return mAdapters.GetItem(index); }
    std::uint64_t GetParamChangeCount() const noexcept override { return changes; }
    int GetStoreMarkWords() const noexcept override { return markWords; }
    std::uint64_t TakeStoreMarks(int word) noexcept override { return word == 0 ? std::exchange(marks, 0) : 0; }
    bool ReadMarkedValues(int word, std::uint64_t taken, double* values) const noexcept override
    {
        if (!readMarked)
            return false;
        for (; taken != 0; taken &= taken - 1)
            *values++ = mAdapters.GetItem(word * 64 + std::countr_zero(taken)).GetValue();
        return true;
    }

    /** Marks adapter index as stored and raises the count, as a store would. */
    void Mark(int index)
    {
        marks |= std::uint64_t(1) << index;
        ++changes;
    }

    std::uint64_t changes = 0;
    int markWords = 0;
    std::uint64_t marks = 0;
    bool readMarked = false;

private:
    Audio::Plugin::Testing::CAdapters& mAdapters;
};

TEST_F(InputHandOverTest, AdaptersWithAChangeCountAreReadOnlyAfterItMoved)
{
    CCountedAdapters counted(*adapters);
    inputs.SetAdapters(&counted);
    ASSERT_NE(inputs.CollectForDirectSet(), nullptr); // the first intake reads them
    inputs.GetVariations().ApplyChanges(true);

    // A value stored without the count moving is not looked for; once it moves, it is taken.
    adapters->GetItem(1).SetValue(1.5);
    EXPECT_EQ(inputs.Collect(), nullptr);
    EXPECT_EQ(Next(0), 1.0);
    ++counted.changes;
    EXPECT_NE(inputs.Collect(), nullptr);
    EXPECT_EQ(Next(0), 1.5);
    inputs.GetVariations().ApplyChanges(true);
    EXPECT_EQ(inputs.Collect(), nullptr);

    // A new setup, or other adapters, read them whatever the count says.
    adapters->GetItem(2).SetValue(0.75);
    inputs.Prepare(filter.GetInputParamsInfo(), 48000.0);
    EXPECT_NE(inputs.Update(64), nullptr);
    EXPECT_EQ(Next(1), 0.75);
    adapters->GetItem(1).SetValue(0.5);
    inputs.SetAdapters(&counted);
    EXPECT_NE(inputs.Collect(), nullptr);
    EXPECT_EQ(Next(0), 0.5);
}

/** The marked adapters read one by one through their items, or handed over by the collection. */
class InputHandOverMarksTest : public InputHandOverTest, public ::testing::WithParamInterface<bool>
{};

TEST_P(InputHandOverMarksTest, AdaptersWithStoreMarksAreReadOnlyWhereMarked)
{
    CCountedAdapters marked(*adapters);
    marked.markWords = 1;
    marked.readMarked = GetParam();
    inputs.SetAdapters(&marked);
    adapters->GetItem(2).SetValue(0.5);
    ASSERT_NE(inputs.CollectForDirectSet(), nullptr); // the first intake reads them all
    EXPECT_EQ(Next(1), 0.5);
    inputs.GetVariations().ApplyChanges(true);

    // Only the marked adapter is read; the marks go with the reading that took them.
    adapters->GetItem(1).SetValue(1.5);
    adapters->GetItem(2).SetValue(0.75);
    marked.Mark(1);
    EXPECT_NE(inputs.Collect(), nullptr);
    EXPECT_EQ(Next(0), 1.5);
    EXPECT_EQ(Next(1), 0.5);
    inputs.GetVariations().ApplyChanges(true);
    ++marked.changes;
    EXPECT_EQ(inputs.Collect(), nullptr);
    marked.Mark(0); // "Bypass" is not the filter's
    EXPECT_EQ(inputs.Collect(), nullptr);
    marked.Mark(2);
    EXPECT_NE(inputs.Collect(), nullptr);
    EXPECT_EQ(Next(1), 0.75);
    inputs.GetVariations().ApplyChanges(true);

    // Several marks at once: each value goes to its own parameter.
    adapters->GetItem(1).SetValue(0.25);
    adapters->GetItem(2).SetValue(1.0);
    marked.Mark(0);
    marked.Mark(1);
    marked.Mark(2);
    EXPECT_NE(inputs.Collect(), nullptr);
    EXPECT_EQ(Next(0), 0.25);
    EXPECT_EQ(Next(1), 1.0);
    inputs.GetVariations().ApplyChanges(true);

    // A new setup reads them all, marked or not.
    adapters->GetItem(1).SetValue(0.5);
    inputs.Prepare(filter.GetInputParamsInfo(), 48000.0);
    EXPECT_NE(inputs.Update(64), nullptr);
    EXPECT_EQ(Next(0), 0.5);
}

INSTANTIATE_TEST_SUITE_P(ReadByItemOrHandedOver, InputHandOverMarksTest, ::testing::Bool());

TEST_F(InputHandOverTest, ARampHeldBackBySlopeLimitReadsItsAdapterWithoutAMark)
{
    // "Gain" moves at most 0.2 a block of 10; the host's jump marks it once.
    const CSlopeLimitedInputs described;
    const auto& limited = described.list;
    CCountedAdapters marked(*adapters);
    marked.markWords = 1;
    inputs.SetAdapters(&marked);
    inputs.Prepare(limited, 50000.0);
    ASSERT_NE(inputs.CollectForDirectSet(), nullptr);
    inputs.GetVariations().ApplyChanges(true);
    EXPECT_EQ(inputs.Update(10), nullptr);

    adapters->GetItem(1).SetValue(2.0);
    marked.Mark(1);
    std::vector<double> ramp;
    while (DSP::CFilterPropertiesVariations* variations = inputs.Update(10))
    {
        ramp.push_back(Next(0));
        variations->ApplyChanges(true);
        if (ramp.size() > 10)
            break;
    }
    ASSERT_GE(ramp.size(), 5u);
    EXPECT_LE(ramp.size(), 6u);
    EXPECT_EQ(ramp.back(), 2.0);
}

TEST_F(InputHandOverTest, ARampHeldBackBySlopeLimitReadsTheLimitedInputWhereverItIs)
{
    // One input moves at most 0.2 a block of 10, the first or the second; the host's jump marks
    // it once and its ramp must still arrive. A setup without a rate keeps the limits.
    const struct
    {
        int limited;
        bool preparedWithoutRate;
        double target;
        std::size_t blocks;
    } cases[] = {{0, false, 2.0, 5}, {1, false, 1.0, 4}, {1, true, 1.0, 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.limited << (c.preparedWithoutRate ? ", prepared without a rate" : ""));
        DataModel::Objects::CMTSharedMetadata slope;
        slope.AddMaxSlopeParam(1000.0);
        Audio::Plugin::Testing::TObjectList<CParamInfo, DataModel::Objects::IConstParamInfo> list;
        list.items.emplace_back(EParamType::Real, "Gain", "", "", nullptr, 0.0, 2.0, 1.0, nullptr,
                                c.limited == 0 ? &slope : nullptr);
        list.items.emplace_back(EParamType::Real, "Mix", "", "", nullptr, 0.0, 1.0, 0.25, nullptr,
                                c.limited == 1 ? &slope : nullptr);
        Audio::Plugin::Testing::CAdapters own(infos);
        CCountedAdapters marked(own);
        marked.markWords = 1;
        CInputHandOver handOver(filter);
        handOver.SetAdapters(&marked);
        handOver.Prepare(list, 50000.0);
        if (c.preparedWithoutRate)
            handOver.Prepare(list, 0.0);
        ASSERT_NE(handOver.CollectForDirectSet(), nullptr);
        handOver.GetVariations().ApplyChanges(true);
        EXPECT_EQ(handOver.Update(10), nullptr);

        own.GetItem(c.limited + 1).SetValue(c.target);
        marked.Mark(c.limited + 1);
        std::vector<double> ramp;
        while (DSP::CFilterPropertiesVariations* variations = handOver.Update(10))
        {
            ramp.push_back(handOver.GetVariations().GetNextSet().GetParamsValues().GetValue(c.limited));
            variations->ApplyChanges(true);
            if (ramp.size() > 10)
                break;
        }
        ASSERT_GE(ramp.size(), c.blocks);
        EXPECT_LE(ramp.size(), c.blocks + 1);
        EXPECT_EQ(ramp.back(), c.target);
    }
}

TEST_F(InputHandOverTest, ARampHeldBackBySlopeLimitGoesOnUntilItReachesTheHostValue)
{
    // "Gain" moves at most 0.02 a sample: 0.2 a block of 10.
    const CSlopeLimitedInputs described;
    const auto& limited = described.list;
    CCountedAdapters counted(*adapters);
    inputs.SetAdapters(&counted);
    inputs.Prepare(limited, 50000.0);
    ASSERT_NE(inputs.CollectForDirectSet(), nullptr);
    inputs.GetVariations().ApplyChanges(true);
    EXPECT_EQ(inputs.Update(10), nullptr); // the first block after the setup

    // The host jumps once and then sends nothing: the count moves only for the jump.
    adapters->GetItem(1).SetValue(2.0);
    ++counted.changes;
    std::vector<double> ramp;
    ramp.reserve(16);
    const Velmor::Testing::CAllocationCounter allocations; // blocks going on with a ramp are audio-thread work
    while (DSP::CFilterPropertiesVariations* variations = inputs.Update(10))
    {
        ramp.push_back(Next(0));
        variations->ApplyChanges(true);
        if (ramp.size() > 10)
            break;
    }
    EXPECT_EQ(allocations.GetCount(), 0);
    // Five blocks of 0.2 (a sixth may take what rounding left), ending on the host's value.
    ASSERT_GE(ramp.size(), 5u);
    EXPECT_LE(ramp.size(), 6u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(ramp[i], 1.2 + 0.2 * static_cast<double>(i), 1e-12) << i;
    EXPECT_EQ(ramp.back(), 2.0);
    // Arrived: idle blocks read nothing again until the count moves.
    adapters->GetItem(2).SetValue(0.5);
    EXPECT_EQ(inputs.Update(10), nullptr);
    EXPECT_EQ(Next(1), 0.25);

    // A ramp on its way ends where a direct set puts the value.
    adapters->GetItem(1).SetValue(0.0);
    ++counted.changes;
    ASSERT_NE(inputs.Update(10), nullptr);
    inputs.GetVariations().ApplyChanges(true);
    ASSERT_NE(inputs.CollectForDirectSet(), nullptr);
    EXPECT_EQ(Next(0), 0.0);
    inputs.GetVariations().ApplyChanges(true);
    EXPECT_EQ(inputs.Update(10), nullptr);
}

/** The parameters flagged in either set, and the variations' change hint, both sorted (a
    listed index twice stays twice). */
std::vector<int> FlaggedParams(const DSP::CFilterPropertiesVariations& variations)
{
    std::vector<int> flagged;
    const auto& current = variations.GetCurrent().GetDirtyFlags(0);
    const auto& next = variations.GetNext().GetDirtyFlags(0);
    for (int i = 0; i < std::max(current.GetCount(), next.GetCount()); ++i)
        if ((i < current.GetCount() && current.GetItem(i).IsDirty()) || (i < next.GetCount() && next.GetItem(i).IsDirty()))
            flagged.push_back(i);
    return flagged;
}

std::vector<int> HintedParams(const DSP::CFilterPropertiesVariations& variations)
{
    int count = 0;
    const int* indices = variations.GetParamsChangeHint(count);
    std::vector<int> hinted(indices, indices + count);
    std::sort(hinted.begin(), hinted.end());
    return hinted;
}

TEST_F(InputHandOverTest, TheChangeHintListsEveryFlaggedParameterOnce)
{
    // "Gain" moves at most 0.2 a block of 10; "Mix" has no limit.
    const CSlopeLimitedInputs described;
    CCountedAdapters marked(*adapters);
    marked.markWords = 1;
    inputs.SetAdapters(&marked);
    const struct
    {
        const char* name;
        double gain, mix; // NaN: not stored
        bool setup, intakeBefore, hinted;
    } blocks[] = {
        {"a setup's first block", 1.5, kNone, true, false, false}, // its jump commits in full
        {"nothing", kNone, kNone, false, false, false}, // no variations to hint
        {"one moving", kNone, 0.5, false, false, true},
        {"both moving, the limited one held back", 0.5, 0.75, false, false, true},
        {"the ramp going on", kNone, kNone, false, false, true},
        {"the ramp and a move", kNone, 0.25, false, false, true},
        {"the ramp going on again", kNone, kNone, false, false, true},
        {"the ramp turned around", 1.0, 0.25, false, false, true},
        {"the ramp arriving", kNone, kNone, false, false, true},
        {"an intake of the move before the block's", 0.5, 0.75, false, true, false},
        {"a new setup", 2.0, 1.0, true, false, false},
        {"after it", kNone, 0.0, false, false, true},
    };
    DSP::CFilterPropertiesVariations& variations = inputs.GetVariations();
    bool rampSeen = false;
    for (const auto& b : blocks)
    {
        SCOPED_TRACE(b.name);
        if (b.setup)
        {
            inputs.Prepare(described.list, 50000.0);
            ASSERT_NE(inputs.CollectForDirectSet(), nullptr);
            variations.ApplyChanges(true);
        }
        if (b.mix == b.mix)
        {
            adapters->GetItem(2).SetValue(b.mix);
            marked.Mark(2);
        }
        // Its flags stay uncommitted: the next intake cannot list them all.
        if (b.intakeBefore)
        {
            ASSERT_NE(inputs.Collect(), nullptr);
        }
        if (b.gain == b.gain)
        {
            adapters->GetItem(1).SetValue(b.gain);
            marked.Mark(1);
        }
        DSP::CFilterPropertiesVariations* result = inputs.Update(10);
        EXPECT_EQ(variations.HasParamsChangeHint(), b.hinted);
        if (variations.HasParamsChangeHint())
        {
            EXPECT_EQ(HintedParams(variations), FlaggedParams(variations));
        }
        rampSeen = rampSeen || (b.gain != b.gain && result != nullptr && !FlaggedParams(variations).empty() &&
                                FlaggedParams(variations).front() == 0);
        variations.ApplyChanges(true);
    }
    EXPECT_TRUE(rampSeen); // a ramp read its adapter again without a mark
}

/** COutputsFilter with "Gain" over -1..4 instead of 0..2. */
class CWiderGainFilter final : public COutputsFilter
{
public:
    CWiderGainFilter() { mInputParamsInfo[0] = CParamInfo(EParamType::Real, "Gain", "", "", nullptr, -1.0, 4.0, 1.0); }
};

// Hand-overs of inputs with the same ranges read one table of them; each limits to its own.
TEST_F(InputHandOverTest, EachHandOverLimitsToItsOwnFiltersRanges)
{
    CWiderGainFilter wider;
    Audio::Plugin::Testing::TObjectList<CParamInfo, DataModel::Objects::IConstParamInfo> widerInfos;
    widerInfos.items.emplace_back(EParamType::Boolean, "Bypass", "", "", nullptr, 0.0, 1.0, 0.0);
    for (int i = 0; i < wider.GetInputParamsInfo().GetCount(); ++i)
        widerInfos.items.emplace_back(wider.GetInputParamsInfo().GetItem(i));
    Audio::Plugin::Testing::CAdapters widerAdapters(widerInfos);
    CInputHandOver widerInputs{wider};
    widerInputs.SetAdapters(&widerAdapters);
    COutputsFilter same;
    Audio::Plugin::Testing::CAdapters sameAdapters(infos);
    CInputHandOver sameInputs{same};
    sameInputs.SetAdapters(&sameAdapters);

    const struct
    {
        double given, limited, wide;
    } cases[] = {{3.0, 2.0, 3.0}, {-0.5, 0.0, -0.5}, {9.0, 2.0, 4.0}, {-7.0, 0.0, -1.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "given " << c.given);
        for (const auto& [handOver, hostAdapters, expected] :
             {std::tuple{&inputs, adapters.get(), c.limited}, std::tuple{&sameInputs, &sameAdapters, c.limited},
              std::tuple{&widerInputs, &widerAdapters, c.wide}})
        {
            hostAdapters->GetItem(1).SetValue(c.given);
            ASSERT_NE(handOver->Collect(), nullptr);
            EXPECT_EQ(handOver->GetVariations().GetNextSet().GetParamsValues().GetValue(0), expected);
            handOver->GetVariations().ApplyChanges(true);
        }
    }
}

} // namespace
} // namespace Velmor::Audio::Plugin::Detail
