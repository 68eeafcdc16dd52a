/*
 * Exercises CAggregateFilter, through CFilterChain, from building to processing: sub-filters are
 * added, their parameters, outputs and curves exported, the chain initialised, then values handed
 * over or a block's variations mapped onto each sub-filter. The build calls with Last in their
 * name act on the sub-filter added most recently, so they have to follow the AddFilter they belong
 * to. Values travel inwards from the aggregate's inputs; outputs and their change flags travel
 * outwards on UpdateOutputParams and UpdateOutputObjects. Several tests compare two routes to one
 * result, such as a mapping guided by a list of moved inputs and the full mapping.
 */
#include "Velmor/Audio/DSP/CAggregateFilter.h"

#include "ChainTestSupport.h"
#include "Support/AllocationCounter.h"
#include "Velmor/Audio/DSP/CFilterBypassManager.h"
#include "Velmor/Audio/DSP/CFilterChain.h"
#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"
#include "Velmor/DataModel/Objects/Properties/CCustomPropertyInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace Velmor::Audio::DSP;
using namespace Velmor::Audio::DSP::Testing;
using Velmor::DataModel::Objects::CCurveInfo;
using Velmor::DataModel::Objects::CParamInfo;
using Velmor::DataModel::Objects::EParamType;

namespace
{

CParamInfo MakeParam(const char* name, double defaultValue)
{
    return CParamInfo(EParamType::Real, name, "", "", nullptr, 0.0, 4.0, defaultValue);
}

/** Hands the aggregate its defaults with the given parameter values, all flagged. */
void HandOver(IFilter& aggregate, const std::vector<std::pair<int, double>>& changes, bool flagAll = true)
{
    CFilterProperties values;
    values.SetDefaults(aggregate);
    // With flagAll false the flags left by SetDefaults are dropped, so just the indices in changes
    // end up flagged. The other values are still handed over, as unflagged defaults.
    if (!flagAll)
        values.ClearDirtyFlags();
    for (const auto& [index, value] : changes)
    {
        values.GetParams().SetValue(index, value);
        // Flag kind 0 belongs to the plain parameters; the kinds from 1 up belong to objects, as
        // the test on object flags further down counts them.
        values.GetDirtyFlags(0).GetItem(index).SetDirty();
    }
    aggregate.SetInputParamsValues(values);
    // Released last, because the aggregate reads the values during the call above. The tests then
    // look at what the sub-filters kept.
    values.ReleaseValues();
}

} // namespace

TEST(CAggregateFilter, RefusedBuildingOperationsAnswerMinusOneAndAddNothing)
{
    // The 2 is a size to prepare for, not a number of sub-filters: the chain is still empty, so
    // there is no last sub-filter and each call below has to refuse.
    CFilterChain chain(2);
    EXPECT_EQ(chain.ExportLastFilterParam(0), -1);
    EXPECT_EQ(chain.ExportLastFilterParams("X "), -1);
    EXPECT_EQ(chain.AddFilterEnableParam("On", true), -1);
    EXPECT_EQ(chain.SetLastFilterParamValue(0, 1.0), -1);
    EXPECT_EQ(chain.ExportLastFilterOutputCurve(0), -1);

    chain.AddFilter(new COutputsFilter(), true);
    // Most rows use the first index past the end: the filter has two parameters, two outputs, one
    // private output, one curve and no property, and the chain holds one item. A bounds check that
    // let the count itself through would fail here.
    const struct
    {
        const char* what;
        // The calls run while the table is being initialised, from top to bottom, so all refusals
        // have happened before the loop reports them and before the counts further down are read.
        int result;
    } refusals[] = {
        {"param index", chain.ExportLastFilterParam(2)},
        {"item index", chain.ExportFilterParam(1, 0, nullptr)},
        {"negative item", chain.ExportFilterParam(-1, 0, "P ", nullptr, nullptr)},
        {"fixed value index", chain.SetLastFilterParamValue(5, 1.0)},
        {"property index", chain.ExportLastFilterProperty(0)},
        {"output index", chain.ExportLastFilterOutputParam(2)},
        {"private output index", chain.ExportLastFilterPrivateOutputParam(1)},
        {"curve index", chain.ExportLastFilterOutputCurve(1)},
    };
    for (const auto& r : refusals)
    {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.result, -1);
    }
    // An answer of -1 alone would not prove the refusal: a description appended before the index
    // was checked would still show in these counts.
    EXPECT_EQ(chain.GetInputParamsInfo().GetCount(), 0);
    EXPECT_EQ(chain.GetOutputParamsInfo().GetCount(), 0);

    EXPECT_EQ(chain.AddFilterEnableParam("On", true), 0);
    // A sub-filter takes one enable parameter. The second attempt must not add an input either,
    // which the count of 1 below confirms.
    EXPECT_EQ(chain.AddFilterEnableParam("Again", true), -1);
    // Rebinds the last sub-filter to an input that already exists, with a predicate of its own;
    // unlike AddFilterEnableParam it adds nothing to the input list.
    chain.SetFilterEnableParam(0, [](double value) { return value > 3.0; });
    EXPECT_EQ(chain.GetInputParamsInfo().GetCount(), 1);
    EXPECT_EQ(chain.GetFilterItem(0).GetEnableParamIndex(), 0);
    const auto& info = dynamic_cast<const CParamInfo&>(chain.GetInputParamsInfo().GetItem(0));
    EXPECT_EQ(info.GetType(), EParamType::Boolean);
    // The true passed when the parameter was added becomes a default of 1.0, on a scale that ends
    // at 1.0.
    EXPECT_EQ(info.GetDefaultValue(), 1.0);
    EXPECT_EQ(info.GetMaxValue(), 1.0);
}

TEST(CAggregateFilter, ExportsShowTheSubFilterDescriptionsOrNamedCopies)
{
    auto* filter = new COutputsFilter();
    CFilterChain chain(1);
    chain.AddFilter(filter, true);
    // Answers the index of the last input added, 1 for Gain and Mix. Without a prefix, a suffix or
    // an own description the chain lists the sub-filter's own object, hence the comparison of
    // addresses.
    EXPECT_EQ(chain.ExportLastFilterParams(), 1);
    EXPECT_EQ(&chain.GetInputParamsInfo().GetItem(0), &filter->GetInputParamsInfo().GetItem(0));

    const struct
    {
        const char* prefix;
        const char* suffix;
        const char* name;
    } cases[] = {{"Pre ", nullptr, "Pre Gain"}, {nullptr, " 2", "Gain 2"}, {"In ", " L", "In Gain L"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A prefix or suffix needs a renamed copy, so the address must differ, and the
        // sub-filter's description must still read Gain after the loop. A nullptr leaves that part
        // of the name out.
        const int index = chain.ExportLastFilterParam(0, c.prefix, c.suffix, nullptr);
        EXPECT_STREQ(chain.GetInputParamsInfo().GetItem(index).GetName(), c.name);
        EXPECT_NE(&chain.GetInputParamsInfo().GetItem(index), &filter->GetInputParamsInfo().GetItem(0));
    }
    EXPECT_STREQ(filter->GetInputParamsInfo().GetItem(0).GetName(), "Gain");

    // An own description changes only what is shown: the value is still the sub-filter's.
    const CParamInfo own = MakeParam("My Level", 0.0);
    EXPECT_EQ(chain.ExportLastFilterOutputParam(0, &own), 0);
    // One output may be exported more than once: the chain's outputs 0 and 1 both read the
    // sub-filter's output 0, which is why both show 0.625 after the refresh.
    EXPECT_EQ(chain.ExportLastFilterOutputParam(0), 1);
    EXPECT_EQ(chain.ExportLastFilterPrivateOutputParams("P "), 0);
    // The values are exact in binary, so the plain equality below holds without a tolerance. They
    // are written to the sub-filter and read from the chain, with UpdateOutputParams carrying them
    // over in between.
    filter->Outputs().SetValue(0, 0.625);
    filter->PrivateOutputs().SetValue(0, 0.125);
    chain.UpdateOutputParams();
    EXPECT_STREQ(chain.GetOutputParamsInfo().GetItem(0).GetName(), "My Level");
    EXPECT_STREQ(chain.GetPrivateOutputParamsInfo().GetItem(0).GetName(), "P Meter");
    EXPECT_EQ(chain.GetOutputParamsValues().GetValue(0), 0.625);
    EXPECT_EQ(chain.GetOutputParamsValues().GetValue(1), 0.625);
    EXPECT_EQ(chain.GetPrivateOutputParamsValues().GetValue(0), 0.125);
}

TEST(CAggregateFilter, HandOverMapsExportedFixedAndUnexportedParameters)
{
    auto* filter = new COutputsFilter(); // Gain (default 1), Mix (default 0.25)
    CFilterChain chain(1);
    chain.AddFilter(filter, true);
    const CParamInfo own = MakeParam("Drive", 1.5);
    const int first = chain.ExportLastFilterParam(0, &own);
    chain.Init(CProcessSetup{true}, 48000.0);
    // The aggregate's default reaches the sub-filter, not the sub-filter's own.
    EXPECT_EQ(filter->mValues, (std::vector<double>{1.5, 0.25}));

    // Unexported values are flagged once after Init, exported ones as the caller flags them.
    HandOver(chain, {{first, 2.0}}, false);
    EXPECT_EQ(filter->mValues, (std::vector<double>{2.0, 0.25}));
    EXPECT_EQ(filter->mFlags, (std::vector<bool>{true, false}));
    // Drive falls back from 2.0 to its default of 1.5 here, yet its flag must read false: a flag
    // follows what the caller flagged, not a comparison with the value handed over before.
    HandOver(chain, {}, false);
    EXPECT_EQ(filter->mFlags, (std::vector<bool>{false, false}));

    // A second export of the same parameter takes over; a fixed value ignores every export.
    const int second = chain.ExportLastFilterParam(0);
    HandOver(chain, {{first, 3.0}, {second, 0.5}});
    EXPECT_EQ(filter->mValues[0], 0.5);
    EXPECT_EQ(chain.SetLastFilterParamValue(0, 1.25), 0);
    HandOver(chain, {{first, 3.0}, {second, 0.5}});
    EXPECT_EQ(filter->mValues[0], 1.25);
    // Fixing the value withdraws neither export. Both inputs stay listed, so indices obtained
    // earlier remain valid although they no longer drive Gain.
    EXPECT_EQ(chain.GetInputParamsInfo().GetCount(), 2);
}

TEST(CAggregateFilter, EnableParameterSwitchesTheBypassManagerAtEveryHandOver)
{
    CFilterChain chain(2);
    chain.AddFilter(new CGainFilter(1), true);
    const int enable = chain.AddFilterEnableParam("On", true);
    chain.AddFilter(new CGainFilter(1), true);
    // The second sub-filter listens to the input created for the first. Its predicate answers
    // whether the sub-filter runs, not whether it is bypassed: 0.0 is below 0.25, so that row
    // bypasses the first and runs the second.
    chain.SetFilterEnableParam(enable, [](double value) { return value < 0.25; });
    chain.Init(CProcessSetup{}, 48000.0);
    // The rows 0.49 and 0.5 lie on both sides of the switching point used without a predicate:
    // from 0.5 upwards the first sub-filter runs. The second is bypassed at both, since neither is
    // below 0.25.
    const struct
    {
        double value;
        bool firstBypassed;
        bool secondBypassed;
    } cases[] = {{0.49, true, true}, {0.5, false, true}, {0.0, true, false}, {1.0, false, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        HandOver(chain, {{enable, c.value}}, false);
        EXPECT_EQ(chain.GetFilterItem(0).IsBypassed(), c.firstBypassed);
        EXPECT_EQ(chain.GetFilterItem(0).GetBypassManager()->IsActive(), !c.firstBypassed);
        EXPECT_EQ(chain.GetFilterItem(1).IsBypassed(), c.secondBypassed);
    }
    // The last row left the first item running. Bypassing the chain as a whole must change neither
    // its manager nor the bypass of the sub-filter itself, so both are still expected to run.
    chain.SetBypass(true);
    EXPECT_TRUE(chain.GetFilterItem(0).GetBypassManager()->IsActive());
    EXPECT_FALSE(dynamic_cast<const CGainFilter&>(*chain.GetFilterItem(0).GetFilter()).IsBypassed());
}

// The switched sub-filters of one aggregate run one after another, so their managers fade
// through one scratch, sized once at Init: switched off and on again together, the aggregate
// sounds as when each manager fades through a scratch of its own.
TEST(CAggregateFilter, SwitchedSubFiltersFadeThroughOneScratchAsEachWouldAlone)
{
    constexpr int kItems = 6, kChannels = 2, kBlock = 1024;
    const double gains[kItems] = {1.5, 0.5, 2.0, 0.75, 1.25, 0.9};
    CProcessSetup setup;
    setup.maxBlockSize = kBlock;
    std::vector<std::pair<int, double>> offs, ons;
    CFilterChain shared(kItems), own(kItems);
    // Both chains are built by the same steps and differ only in where their managers fade, so any
    // difference in the output must come from the scratch.
    for (CFilterChain* chain : {&shared, &own})
    {
        for (int i = 0; i < kItems; ++i)
        {
            chain->AddFilter(new CGainFilter(kChannels), true);
            chain->AddFilterEnableParam(("On " + std::to_string(i)).c_str(), true);
        }
        // The counter starts right before Init and is read right after it, so the memory taken
        // while building the chain stays out of the sum.
        const Velmor::Testing::CAllocationCounter init;
        chain->Init(setup, 48000.0);
        if (chain == &shared)
        {
            // Each manager's dry lines and one scratch: a scratch for each would be as much again.
            const std::int64_t lines = std::int64_t{kChannels} * kBlock * static_cast<std::int64_t>(sizeof(float));
            // One set of lines is 2 · 1024 · 4 = 8192 bytes. Six dry sets and one scratch make
            // 57344, below the bound of 9 · 8192 = 73728, which leaves some room for small
            // allocations; six scratches would bring it to 98304 and fail.
            EXPECT_LT(init.GetBytes(), (kItems + kItems / 2) * lines);
        }
        for (int i = 0; i < kItems; ++i)
        {
            // Gains of their own after Init, which gave each its parameter's default.
            dynamic_cast<CGainFilter&>(*chain->GetFilterItem(i).GetFilter()).mGain = gains[i];
            // Without a shared scratch the manager has to fade through one of its own. This comes
            // after Init, which is where the shared one is set up.
            if (chain == &own)
                chain->GetFilterItem(i).GetBypassManager()->SetSharedScratch(nullptr);
        }
    }
    for (int i = 0; i < kItems; ++i)
    {
        // Item i is switched by input i, because the enable parameters are the only inputs these
        // chains have and were added in the order of the items.
        offs.emplace_back(i, 0.0);
        ons.emplace_back(i, 1.0);
    }
    // The samples lie between 0.25 and 0.41, so none is zero, and the step of c + 3 makes the two
    // channels differ: a lost sample or swapped channels would change the output.
    const auto input = [](int c, int k) { return 0.25f + 0.01f * static_cast<float>((k * (c + 3)) % 17); };
    bool faded = false;
    for (int block = 0; block < 12; ++block)
    {
        SCOPED_TRACE(block);
        // Each chain gets buffers of its own, filled alike. The unary plus turns the captureless
        // lambda into a plain function pointer.
        SChannels outputs[2] = {{kChannels, kChannels, kBlock, +input}, {kChannels, kChannels, kBlock, +input}};
        int k = 0;
        for (CFilterChain* chain : {&shared, &own})
        {
            // Block 0 runs with everything switched on. The switches go off before block 1 and on
            // again before block 6, which gives the fade out five blocks and the fade back six. In
            // the other blocks no values are handed over.
            if (block == 1 || block == 6)
                HandOver(*chain, block == 1 ? offs : ons, false);
            chain->Process(outputs[k++].context);
        }
        // Records that a manager really was fading at the end of some block. Two chains that
        // merely stayed steady would also agree sample by sample and prove nothing about the
        // scratch.
        faded = faded || shared.GetFilterItem(0).GetBypassManager()->GetState() != CFilterBypassManager::kSteady;
        for (int c = 0; c < kChannels; ++c)
            ASSERT_EQ(outputs[0].Output(c), outputs[1].Output(c)) << "channel " << c;
    }
    EXPECT_TRUE(faded);
}

TEST(CAggregateFilter, VariationsAreScaledWithoutOffsetAndTrimmedWhenNothingMoves)
{
    auto* filter = new COutputsFilter();
    CFilterChain chain(1);
    // An input that no sub-filter reads. Added first, it takes index 0 and pushes the exported
    // Gain to index 1, while Gain is parameter 0 in the sub-filter; a mapping that mixed up the
    // two numberings would show.
    const int own = chain.AddParam(MakeParam("Unused", 0.0));
    chain.AddFilter(filter, true);
    const int gain = chain.ExportLastFilterParam(0);
    chain.Init(CProcessSetup{}, 48000.0);
    CAggregateFilter::CFilterItem& item = chain.GetFilterItem(0);

    // Moving Gain must give one increment entry. Moving the unused input must give none at all,
    // not an entry full of zeros.
    const struct
    {
        int moved;
        std::size_t entries;
    } cases[] = {{gain, 1}, {own, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.moved);
        CFilterPropertiesVariations source;
        // Start and end values both begin as the chain's defaults, so the moved input is the only
        // one whose end differs from its start.
        source.SetDefaults(chain, 1);
        source.GetNextSet().GetParams().SetValue(c.moved, 3.0);
        source.GetNextSet().GetDirtyFlags(0).GetItem(c.moved).SetDirty();
        source.ComputeIncrements(100, nullptr);
        CFilterPropertiesVariations target;
        // The target is sized for the sub-filter, not for the chain: MapVariations fills it in the
        // sub-filter's own numbering.
        target.Resize(*filter, 1);
        item.MapVariations(source, target);
        const auto& increments = target.GetIncrements(0);
        ASSERT_EQ(static_cast<std::size_t>(increments.GetCount()), c.entries);
        if (c.entries > 0)
        {
            EXPECT_DOUBLE_EQ(increments.GetItem(0).GetValue(0), 0.02); // (3 - 1) / 100
            EXPECT_EQ(increments.GetItem(0).GetValue(1), 0.0);
        }
        // Mix is not exported, so in both rows its end value has to be the sub-filter's own
        // default, with no chain input behind it.
        EXPECT_EQ(target.GetNext().GetParamsValues().GetValue(1), 0.25);
        source.ReleaseValues();
        target.ReleaseValues();
    }
}

// A block's variations go only to the sub-filters whose values they flag; one they leave alone
// runs without, and its switch still follows the enable parameter as the block ends.
TEST(CAggregateFilter, VariationsReachOnlyTheSubFiltersTheyFlagAndTheSwitchFollowsTheBlocksEnd)
{
    enum EMoved
    {
        kFirstGain,
        kSecondGain,
        kEnable
    };
    // The enable input counts among the first sub-filter's values: when flagged, it alone makes
    // that sub-filter take the block's variations, although its gain stands still. The second
    // sub-filter is unaffected by it.
    const struct
    {
        EMoved moved;
        double value;
        bool flagged;
        bool firstTakes, secondTakes;
        bool firstBypassed; // after a block that gives it no variations
    } cases[] = {
        {kFirstGain, 3.0, true, true, false, false},
        {kSecondGain, 3.0, true, false, true, false},
        {kEnable, 0.0, true, true, false, false},
        // Unflagged: the switch still takes the end value, not the block's start.
        {kEnable, 0.0, false, false, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.moved << " " << c.flagged);
        CFilterChain chain(2);
        chain.AddFilter(new COutputsFilter(), true);
        const int first = chain.ExportLastFilterParam(0);
        const int enable = chain.AddFilterEnableParam("On", true);
        chain.AddFilter(new COutputsFilter(), true);
        const int second = chain.ExportLastFilterParam(0);
        chain.Init(CProcessSetup{}, 48000.0);
        HandOver(chain, {}, false); // past the first hand-over, which takes everything
        const int index = c.moved == kFirstGain ? first : (c.moved == kSecondGain ? second : enable);

        CFilterPropertiesVariations source;
        source.SetDefaults(chain, 1);
        // The flags of both sets are dropped before one input is moved, so that whatever a
        // sub-filter takes can be traced to that input alone.
        source.GetCurrentSet().ClearDirtyFlags();
        source.GetNextSet().ClearDirtyFlags();
        source.GetNextSet().GetParams().SetValue(index, c.value);
        if (c.flagged)
            source.GetNextSet().GetDirtyFlags(0).GetItem(index).SetDirty();
        source.ComputeIncrements(100, nullptr);
        // This is more than a question: when the answer is false, the call also brings the item's
        // switch to the block's end value. The unflagged row with an end value of 0.0 relies on
        // that to find the first item bypassed.
        EXPECT_EQ(chain.GetFilterItem(0).TakesChangesFrom(source), c.firstTakes);
        EXPECT_EQ(chain.GetFilterItem(1).TakesChangesFrom(source), c.secondTakes);
        // The switch is checked only where the sub-filter was left alone. Where it takes the
        // variations, moving the switch is part of the mapping, which this test does not run.
        if (!c.firstTakes)
        {
            EXPECT_EQ(chain.GetFilterItem(0).IsBypassed(), c.firstBypassed);
        }
        source.ReleaseValues();
    }
}

/** A mono gain that keeps, block by block, whether the block came with variations. */
class CVariationsRecorder final : public CGainFilter
{
public:
    IFilter* Clone() const override { return new CVariationsRecorder(*this); }
    // Sized ahead so that PreProcess, which is noexcept, only writes into existing room and has
    // nothing to allocate.
    std::vector<bool> blocks = std::vector<bool>(16);
    int count = 0;

protected:
    void PreProcess(Velmor::Containers::IVector<IAudioStream>*, Velmor::Containers::IVector<IAudioStream>*, int,
                    const IConstFilterPropertiesVariations* variations) noexcept override
    {
        // Blocks after the sixteenth are ignored rather than written past the end, and count then
        // stays at 16.
        if (count < static_cast<int>(blocks.size()))
            blocks[static_cast<std::size_t>(count++)] = variations != nullptr;
    }
};

// The chain reads which values a block flags once for all its sub-filters: block after block,
// each sub-filter gets variations exactly when that block's own flags name one of its values,
// whether the source lists its moved parameters (its owner's change hint) or not.
TEST(CAggregateFilter, EachBlocksFlagsReachTheSubFiltersTheyNameBlockAfterBlock)
{
    for (const bool hinted : {false, true})
    {
        SCOPED_TRACE(hinted ? "hinted" : "not hinted");
        CFilterChain chain(1);
        auto* first = new CVariationsRecorder();
        auto* second = new CVariationsRecorder();
        chain.AddFilter(first, true);
        const int firstGain = chain.ExportLastFilterParam(0);
        chain.AddFilter(second, true);
        const int secondGain = chain.ExportLastFilterParam(0);
        chain.Init(CProcessSetup{}, 48000.0);
        // Uses up the first hand-over after Init, which flags everything whatever the caller says.
        // Otherwise block 0 would reach both recorders.
        HandOver(chain, {}, false);
        // The two gains appear together in both orders, so the result cannot hang on which of them
        // is listed first. In the hinted pass the empty row gives a hint with a count of 0.
        const std::vector<std::vector<int>> flagged = {
            {firstGain}, {secondGain}, {}, {firstGain, secondGain}, {secondGain, firstGain}, {secondGain}};
        SChannels block(1, 1, 16, [](int, int k) { return 0.25f * static_cast<float>(k); });
        CFilterPropertiesVariations source;
        source.SetDefaults(chain, 1);
        for (const std::vector<int>& indices : flagged)
        {
            source.GetCurrentSet().ClearDirtyFlags();
            source.GetNextSet().ClearDirtyFlags();
            for (const int index : indices)
            {
                // The end value is the same 0.5 each time, so from block to block it is the flags,
                // not new values, that decide who receives variations.
                source.GetNextSet().GetParams().SetValue(index, 0.5);
                source.GetNextSet().GetDirtyFlags(0).GetItem(index).SetDirty();
            }
            if (hinted)
                source.SetParamsChangeHint(indices.data(), static_cast<int>(indices.size()));
            source.ComputeIncrements(16, nullptr);
            block.context.variations = &source;
            chain.Process(block.context);
            // Cleared after each block so that the next one starts without a list, and the pass
            // without hints is not fed one by accident.
            source.ClearParamsChangeHint();
        }
        source.ReleaseValues();
        // Six blocks must give six calls. If the 16 samples of a block reached a sub-filter in
        // several pieces, the marks would no longer line up with the rows above.
        ASSERT_EQ(first->count, 6);
        ASSERT_EQ(second->count, 6);
        EXPECT_EQ(std::vector<bool>(first->blocks.begin(), first->blocks.begin() + 6),
                  (std::vector<bool>{true, false, false, true, true, false}));
        EXPECT_EQ(std::vector<bool>(second->blocks.begin(), second->blocks.begin() + 6),
                  (std::vector<bool>{false, true, false, true, true, true}));
    }
}

/** A chain whose sub-filters' variations the test maps itself. */
class CMappingChain final : public CFilterChain
{
public:
    using CFilterChain::CFilterChain;
    const IConstFilterPropertiesVariations* Map(int index, const IConstFilterPropertiesVariations& source)
    {
        // The chain reads a source's flags once per block. Starting a new block for each mapping
        // makes it read them again, so what it gathered from an earlier source or row cannot
        // answer for this one.
        BeginBlockChanges();
        return MapSubFilterVariations(index, source);
    }
    // Lets a test choose when a mapping ends. The next test leaves this call out on purpose, so
    // that one mapping follows directly on another.
    void ReleaseMapped() noexcept { ReleaseSubFilterVariations(); }
};

// A sub-filter's variations carry a list of what moved exactly when the block's do: the
// parameters of its own that the listed inputs drive, and no list from a mapping before.
TEST(CAggregateFilter, MappedVariationsListWhatTheSubFilterTakesOfWhatMoved)
{
    CMappingChain chain(2);
    chain.AddFilter(new COutputsFilter(), true);
    const int gain = chain.ExportLastFilterParam(0);
    const int mix = chain.ExportLastFilterParam(1);
    chain.AddFilter(new COutputsFilter(), true);
    const int otherMix = chain.ExportLastFilterParam(1);
    CProcessSetup setup;
    // The same number of increment entries as the source is given below.
    setup.variationsCount = 1;
    chain.Init(setup, 48000.0);
    HandOver(chain, {}, false);
    CFilterPropertiesVariations source;
    source.SetDefaults(chain, 1);
    // The expected lists use the sub-filter's own numbering. The chain's inputs are gain 0, mix 1
    // and otherMix 2; otherMix becomes parameter 1 of the second sub-filter, and it drops out for
    // the first, so {otherMix, gain} leaves just {0}.
    const struct
    {
        std::vector<int> moved;
        bool hinted;
        int item;
        std::vector<int> listed; // the first sub-filter's parameters; none: no list
    } cases[] = {
        {{mix}, true, 0, {1}},
        {{otherMix, gain}, true, 0, {0}},
        {{gain, mix}, true, 0, {0, 1}},
        {{otherMix}, true, 1, {1}},
        // Not released after the block before, a block without a list hands none on.
        {{gain}, false, 0, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.moved.size() << " " << c.hinted << " " << c.item);
        source.GetCurrentSet().ClearDirtyFlags();
        source.GetNextSet().ClearDirtyFlags();
        for (const int index : c.moved)
        {
            source.GetNextSet().GetParams().SetValue(index, 0.5);
            source.GetNextSet().GetDirtyFlags(0).GetItem(index).SetDirty();
        }
        if (c.hinted)
            source.SetParamsChangeHint(c.moved.data(), static_cast<int>(c.moved.size()));
        source.ComputeIncrements(16, nullptr);
        // The list is read through the concrete class. Had Map handed back null, as it does for a
        // sub-filter left alone, the cast would give null too and the assertion would stop the
        // test.
        const auto* mapped = dynamic_cast<const CFilterPropertiesVariations*>(chain.Map(c.item, source));
        ASSERT_NE(mapped, nullptr);
        int count = 0;
        const int* listed = mapped->GetParamsChangeHint(count);
        EXPECT_EQ(listed != nullptr, !c.listed.empty());
        // Without a list the pointer is null and count stays 0, which makes an empty vector. The
        // order of the entries is not part of the rule, hence the sorting before the comparison.
        std::vector<int> got(listed, listed + count);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.listed);
        source.ClearParamsChangeHint();
    }
    source.ReleaseValues();
}

// A hint naming one input again and again lists only that input's parameter, and never more
// entries than the sub-filter has parameters.
TEST(CAggregateFilter, AHintNamingAnInputRepeatedlyListsWithinTheSubFiltersParameters)
{
    CMappingChain chain(2);
    chain.AddFilter(new COutputsFilter(), true);
    const int gain = chain.ExportLastFilterParam(0);
    (void)chain.ExportLastFilterParam(1);
    CProcessSetup setup;
    setup.variationsCount = 1;
    chain.Init(setup, 48000.0);
    HandOver(chain, {}, false);
    CFilterPropertiesVariations source;
    source.SetDefaults(chain, 1);
    // The sub-filter has two parameters: 2 repeats just fit that number, 3 is one too many and 8
    // is far beyond it. A list copied from the hint entry by entry would grow past the limit.
    for (const int times : {2, 3, 8})
    {
        SCOPED_TRACE(times);
        source.GetCurrentSet().ClearDirtyFlags();
        source.GetNextSet().ClearDirtyFlags();
        source.GetNextSet().GetParams().SetValue(gain, 0.5);
        source.GetNextSet().GetDirtyFlags(0).GetItem(gain).SetDirty();
        const std::vector<int> hint(static_cast<std::size_t>(times), gain);
        source.SetParamsChangeHint(hint.data(), times);
        source.ComputeIncrements(16, nullptr);
        const auto* mapped = dynamic_cast<const CFilterPropertiesVariations*>(chain.Map(0, source));
        ASSERT_NE(mapped, nullptr);
        int count = 0;
        const int* listed = mapped->GetParamsChangeHint(count);
        ASSERT_NE(listed, nullptr);
        // Repeats may be dropped or kept, so 1 and 2 entries are both accepted. What is fixed is
        // the limit of two parameters and that each entry names Gain, parameter 0.
        EXPECT_GE(count, 1);
        EXPECT_LE(count, 2);
        for (int k = 0; k < count; ++k)
            EXPECT_EQ(listed[k], 0) << k;
        source.ClearParamsChangeHint();
    }
    source.ReleaseValues();
}

// A hinted mapping hands a sub-filter the values, parameter flags and increments the full mapping
// hands it: with one increment entry or two, start values flagged too, sub-filters of other
// sizes mapped before it, and a hint naming an input again.
TEST(CAggregateFilter, HintedMappingsGiveWhatTheFullMappingGives)
{
    CMappingChain chain(3);
    chain.AddFilter(new COutputsFilter(), true);
    const int gain = chain.ExportLastFilterParam(0);
    const int mix = chain.ExportLastFilterParam(1);
    chain.AddFilter(new CGainFilter(1), true);
    // A sub-filter with a single parameter between ones with two: what it leaves in the scratch
    // has another size than the next mapping needs.
    const int single = chain.ExportLastFilterParam(0);
    chain.AddFilter(new COutputsFilter(), true);
    const int otherGain = chain.ExportLastFilterParam(0);
    // Parameters reading their inputs out of order: mapped one by one rather than as one run.
    chain.AddFilter(new COutputsFilter(), true);
    const int crossedMix = chain.ExportLastFilterParam(1);
    // Mix was exported as input 4 and Gain follows as input 5, so the sub-filter's parameters 0
    // and 1 read inputs 5 and 4.
    const int crossedGain = chain.ExportLastFilterParam(0);
    // One parameter read, the other fixed: the fixed one never moves nor is flagged.
    chain.AddFilter(new COutputsFilter(), true);
    const int halfGain = chain.ExportLastFilterParam(0);
    // 0.75 differs from Mix's default of 0.25, so a hinted mapping that handed on the default
    // instead of the fixed value would not match the full one.
    chain.SetLastFilterParamValue(1, 0.75);
    CProcessSetup setup;
    // As many as the largest number of entries in the table below, and the same number the source
    // is given.
    setup.variationsCount = 2;
    chain.Init(setup, 48000.0);
    HandOver(chain, {}, false);
    CFilterPropertiesVariations source;
    source.SetDefaults(chain, 2);
    // The rows depend on their order. Source and chain live through the whole table, so each row
    // starts from the values, swapped sets and scratch left by the rows before it; a row moved
    // elsewhere tests something different.
    const struct
    {
        const char* name;
        std::vector<int> moved;
        bool startFlagged;
        int entries;
        std::vector<int> items; // mapped in this order, each compared
        bool swapFirst;         // the source's sets swap first, as a block's end swaps them
    } cases[] = {
        {"one moving", {mix}, false, 1, {0, 1, 2}, false},
        {"several moving", {gain, single, otherGain}, false, 1, {2, 0, 1}, false},
        {"start values flagged too", {gain, otherGain}, true, 1, {0, 2}, false},
        {"two increment entries", {mix, single}, false, 2, {0, 1, 2}, false},
        {"one entry again after two", {mix, gain}, false, 1, {0, 1}, false},
        {"an input named again", {gain, gain, mix}, false, 1, {1, 0}, false},
        {"none of the first's moving", {single}, false, 1, {0, 1}, false},
        {"after the sets swapped", {gain, single}, false, 1, {0, 1, 2}, true},
        {"after the sets swapped again", {mix, otherGain}, true, 1, {2, 0}, true},
        {"a run after one out of order", {crossedGain, gain, mix}, false, 1, {3, 0, 1, 3}, false},
        {"out of order after a run", {crossedMix, single}, true, 1, {1, 3, 2, 0}, false},
        {"out of order with two entries", {crossedMix, crossedGain, mix}, false, 2, {0, 3, 0}, false},
        {"a fixed value after moving ones", {gain, mix, halfGain}, true, 1, {0, 4, 3, 4}, false},
        {"a fixed value with its other still", {crossedMix, otherGain}, false, 1, {3, 4, 2}, true},
    };
    using CSnapshot = std::vector<double>;
    // Flattens a mapping into plain numbers: value and flag of each parameter at the start and at
    // the end, the number of entries, then the increments. Two parameters with one entry give 8 +
    // 1 + 2 = 11 numbers. The copy is needed because a later mapping reuses the same scratch.
    const auto snapshot = [](const IConstFilterPropertiesVariations& mapped) {
        CSnapshot values;
        for (const IConstFilterProperties* set : {&mapped.GetCurrent(), &mapped.GetNext()})
            for (int i = 0; i < set->GetParamsValues().GetCount(); ++i)
            {
                values.push_back(set->GetParamsValues().GetValue(i));
                values.push_back(set->GetDirtyFlags(0).GetItem(i).IsDirty() ? 1.0 : 0.0);
            }
        const auto& increments = mapped.GetIncrements(0);
        // The number of entries is kept as well, so that a missing entry cannot pass for one that
        // holds only zeros.
        values.push_back(increments.GetCount());
        for (int e = 0; e < increments.GetCount(); ++e)
            for (int i = 0; i < increments.GetItem(e).GetCount(); ++i)
                values.push_back(increments.GetItem(e).GetValue(i));
        return values;
    };
    double value = 0.5;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The swap comes before the flags are cleared and the values written, so that this row's
        // changes land in the set that is next after the swap.
        if (c.swapFirst)
            source.ApplyChanges(true);
        source.GetCurrentSet().ClearDirtyFlags();
        source.GetNextSet().ClearDirtyFlags();
        for (const int index : c.moved)
        {
            source.GetNextSet().GetParams().SetValue(index, value);
            source.GetNextSet().GetDirtyFlags(0).GetItem(index).SetDirty();
            if (c.startFlagged)
                source.GetCurrentSet().GetDirtyFlags(0).GetItem(index).SetDirty();
            // Each write gets a new value, so a leftover from an earlier row or another input
            // cannot be taken for the right one. For an input named twice the later value stands:
            // 0.5 would be replaced by 0.625.
            value += 0.125;
        }
        source.ComputeIncrements(16, nullptr);
        if (c.entries == 2)
        {
            // A second entry, 0 but at the moved inputs as the first.
            auto& increments = source.GetIncrementsOf(0);
            ASSERT_TRUE(increments.SetSize(2, false));
            // The added entry needs the length of the first before its values can be set.
            ASSERT_TRUE(increments[1].SetCount(increments[0].GetCount()));
            for (int i = 0; i < increments[0].GetCount(); ++i)
                increments[1].SetValue(i, increments[0].GetValue(i) * 0.5);
        }
        // The items one after another as a block maps them, hinted, then the same in full: a
        // mapping starts from what the one before left in the scratch. Left alone, a
        // sub-filter is handed nothing either way.
        std::vector<CSnapshot> fromHinted;
        std::vector<bool> handed;
        for (const int item : c.items)
        {
            source.SetParamsChangeHint(c.moved.data(), static_cast<int>(c.moved.size()));
            const IConstFilterPropertiesVariations* hinted = chain.Map(item, source);
            // An empty snapshot stands for a sub-filter left alone. A real one cannot be empty,
            // since it holds at least the number of entries.
            fromHinted.push_back(hinted != nullptr ? snapshot(*hinted) : CSnapshot());
            handed.push_back(hinted != nullptr);
            int listed = 0;
            if (hinted != nullptr)
            {
                // A list on the result shows that the hint was used. Without this check the test
                // could end up comparing the full mapping with itself.
                EXPECT_NE(dynamic_cast<const CFilterPropertiesVariations&>(*hinted).GetParamsChangeHint(listed), nullptr);
            }
            chain.ReleaseMapped();
        }
        source.ClearParamsChangeHint();
        // The full mappings run over the same items in the same order, so entry k on both sides
        // belongs to the same sub-filter at the same place in the sequence.
        for (std::size_t k = 0; k < c.items.size(); ++k)
        {
            SCOPED_TRACE(c.items[k]);
            const IConstFilterPropertiesVariations* full = chain.Map(c.items[k], source);
            EXPECT_EQ(handed[k], full != nullptr);
            EXPECT_EQ(fromHinted[k], full != nullptr ? snapshot(*full) : CSnapshot());
            chain.ReleaseMapped();
        }
    }
    source.ReleaseValues();
}

// A mapped block moves a switched sub-filter's switch by its start values, then its end values:
// the hinted mapping, which asks the end value only when it could change something, leaves the
// switch and its manager as the full mapping does, block after block and whatever the manager
// was doing (running, fading, parked).
TEST(CAggregateFilter, HintedMappingsSwitchAsTheFullMappingSwitches)
{
    // Both chains are built by the same steps, so gain and enable come out as the same indices for
    // both. That is why one pair of variables and one source can serve the two of them.
    const auto build = [](CMappingChain& chain, int& gain, int& enable) {
        chain.AddFilter(new CGainFilter(1), true);
        gain = chain.ExportLastFilterParam(0);
        enable = chain.AddFilterEnableParam("On", true);
        CProcessSetup setup;
        setup.variationsCount = 1;
        setup.maxBlockSize = 64;
        chain.Init(setup, 48000.0);
        HandOver(chain, {}, false);
    };
    CMappingChain hinted(1);
    CMappingChain full(1);
    int gain = 0;
    int enable = 0;
    build(hinted, gain, enable);
    build(full, gain, enable);
    CFilterPropertiesVariations source;
    source.SetDefaults(hinted, 1);
    // The rows form one sequence, each starting from the state the managers were left in. 40
    // blocks are 40 · 64 = 2560 samples, about 53 ms, meant to let a fade end; with 0 blocks the
    // switch moves again before any sample has run.
    const struct
    {
        double start;
        double end;
        int blocks; // run through the manager after the mapping, so that a fade moves on or ends
    } cases[] = {
        {1.0, 1.0, 1}, {1.0, 0.0, 1}, {0.0, 0.0, 1}, {0.0, 0.0, 40}, {0.0, 1.0, 1},  {1.0, 1.0, 1},
        {0.0, 0.0, 0}, {1.0, 1.0, 0}, {0.0, 0.0, 40}, {1.0, 0.0, 0}, {0.25, 0.25, 1}, {0.75, 0.75, 40},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.start << " -> " << c.end << " then " << c.blocks);
        source.GetCurrentSet().ClearDirtyFlags();
        source.GetNextSet().ClearDirtyFlags();
        source.GetCurrentSet().GetParams().SetValue(enable, c.start);
        source.GetNextSet().GetParams().SetValue(enable, c.end);
        // The gain moves along with the switch, so the hint names two inputs and the switch is not
        // the only thing to be mapped.
        source.GetNextSet().GetParams().SetValue(gain, 0.5 + c.end);
        source.GetNextSet().GetDirtyFlags(0).GetItem(gain).SetDirty();
        source.GetNextSet().GetDirtyFlags(0).GetItem(enable).SetDirty();
        source.ComputeIncrements(16, nullptr);
        const int moved[] = {gain, enable};
        source.SetParamsChangeHint(moved, 2);
        ASSERT_NE(hinted.Map(0, source), nullptr);
        hinted.ReleaseMapped();
        // Clearing the hint is the only difference between the two mappings: both read the same
        // source with the same values and flags.
        source.ClearParamsChangeHint();
        ASSERT_NE(full.Map(0, source), nullptr);
        full.ReleaseMapped();
        for (CMappingChain* chain : {&hinted, &full})
            for (int b = 0; b < c.blocks; ++b)
            {
                // These blocks carry no variations, so the managers move on only from where the
                // mapping has put the switch. Each block gets fresh input of its own.
                SChannels channels(1, 1, 64, [](int, int k) { return 0.25f + 0.01f * static_cast<float>(k % 7); });
                chain->Process(channels.context);
            }
        const CFilterBypassManager& a = *hinted.GetFilterItem(0).GetBypassManager();
        const CFilterBypassManager& b = *full.GetFilterItem(0).GetBypassManager();
        EXPECT_EQ(hinted.GetFilterItem(0).IsBypassed(), full.GetFilterItem(0).IsBypassed());
        // Guards against both chains being wrong in the same way: the end value decides whatever
        // the start was, so 1.0 to 0.0 ends bypassed, 0.25 counts as off and 0.75 as on.
        EXPECT_EQ(hinted.GetFilterItem(0).IsBypassed(), !(c.end >= 0.5));
        EXPECT_EQ(a.IsActive(), b.IsActive());
        EXPECT_EQ(a.IsParked(), b.IsParked());
        EXPECT_EQ(a.GetState(), b.GetState());
        // Swaps the sets as the end of a block does. The next row writes both enable values anew,
        // but the gain then starts from the end value of this row.
        source.ApplyChanges(true);
    }
    source.ReleaseValues();
}

/** A gain taking one custom property besides its parameter. */
class CPropertyGain final : public CGainFilter
{
public:
    // The property comes on top of the gain's parameter, so this sub-filter has both kinds of
    // value to be flagged, unlike the plain gains around it in the test.
    CPropertyGain()
    {
        mInputPropertiesInfo.SetSize(1, false);
        mInputPropertiesInfo[0] = Velmor::DataModel::Objects::CCustomPropertyInfo("Response");
    }
    IFilter* Clone() const override { return new CPropertyGain(*this); }
};

// Sub-filters without objects after one with a flagged custom property, in either order, are
// handed no flag of any kind but their parameters', while the one with the property is handed its
// flag each time it is mapped: a mapping that leaves the objects alone for sub-filters without
// them leaves no flag of another's behind.
TEST(CAggregateFilter, MappedVariationsCarryNoObjectFlagsOfAnotherSubFilter)
{
    CMappingChain chain(3);
    chain.AddFilter(new CGainFilter(1), true);
    const int before = chain.ExportLastFilterParam(0);
    chain.AddFilter(new CPropertyGain(), true);
    const int gain = chain.ExportLastFilterParam(0);
    const int property = chain.ExportLastFilterProperty(0);
    chain.AddFilter(new CGainFilter(1), true);
    const int after = chain.ExportLastFilterParam(0);
    // A refused export would answer -1, which must not go on to be used as an index below.
    ASSERT_GE(property, 0);
    CProcessSetup setup;
    setup.variationsCount = 1;
    chain.Init(setup, 48000.0);
    HandOver(chain, {}, false);
    CFilterPropertiesVariations source;
    source.SetDefaults(chain, 1);
    // Counts the raised flags of all kinds but the parameters', in the start set and the end set
    // alike, so that a stale flag in either of them shows.
    const auto objectFlags = [](const IConstFilterPropertiesVariations& mapped) {
        int set = 0;
        for (const IConstFilterProperties* values : {&mapped.GetCurrent(), &mapped.GetNext()})
            for (int kind = 1; kind < kFilterPropertyKindsCount; ++kind)
                for (int i = 0; i < values->GetDirtyFlags(kind).GetCount(); ++i)
                    set += values->GetDirtyFlags(kind).GetItem(i).IsDirty() ? 1 : 0;
        return set;
    };
    const std::vector<int> moved = {before, gain, after};
    // Each block maps the sub-filters in this order; the one with the property is item 1.
    const std::vector<std::vector<int>> orders = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1, 1, 2}, {0, 2, 1}};
    double value = 0.5;
    // The order 2, 0, 1, 1, 2 maps the owner of the property twice running: its flag has to be
    // there the second time too, not used up by the first. A sub-filter without objects follows
    // directly and must see none of it.
    for (const std::vector<int>& order : orders)
    {
        SCOPED_TRACE(testing::Message() << order.front() << " first");
        source.GetCurrentSet().ClearDirtyFlags();
        source.GetNextSet().ClearDirtyFlags();
        for (const int index : moved)
        {
            source.GetNextSet().GetParams().SetValue(index, value);
            source.GetNextSet().GetDirtyFlags(0).GetItem(index).SetDirty();
        }
        value += 0.25;
        // Setting the property raises its flag even with a null value. The flag is what the count
        // looks for, and it is raised in the end set alone, hence the 1 expected for item 1.
        source.GetNextSet().SetCustomProperty(property, nullptr);
        source.SetParamsChangeHint(moved.data(), static_cast<int>(moved.size()));
        source.ComputeIncrements(16, nullptr);
        for (const int item : order)
        {
            SCOPED_TRACE(item);
            // Often there is nothing to release here, as on the first pass and after the release
            // that closes each order, so the call has to cope with that.
            chain.ReleaseMapped();
            const IConstFilterPropertiesVariations* mapped = chain.Map(item, source);
            ASSERT_NE(mapped, nullptr);
            EXPECT_EQ(objectFlags(*mapped), item == 1 ? 1 : 0);
            // Dropping the object flags must not take the parameter flags along: all three gains
            // were flagged in the end set.
            EXPECT_TRUE(mapped->GetNext().GetDirtyFlags(0).GetItem(0).IsDirty());
        }
        chain.ReleaseMapped();
        source.ClearParamsChangeHint();
    }
    source.ReleaseValues();
}

// Init lists what a refresh reads; building after it must not leave a refresh reading that list.
TEST(CAggregateFilter, OutputsExportedAfterInitAreGatheredAsWell)
{
    auto* first = new COutputsFilter();
    auto* second = new COutputsFilter();
    CFilterChain chain(2);
    chain.AddFilter(first, true);
    EXPECT_EQ(chain.ExportLastFilterOutputParam(0), 0);
    CProcessSetup setup;
    setup.maxBlockSize = 64;
    chain.Init(setup, 48000.0);
    chain.AddFilter(second, true);
    // The answer is the chain's own index, 1, as the first sub-filter's output already holds 0.
    // The argument is the second sub-filter's numbering, so chain output 1 reads its output 1.
    EXPECT_EQ(chain.ExportLastFilterOutputParam(1), 1);
    EXPECT_EQ(chain.ExportLastFilterPrivateOutputParams(), 0);
    EXPECT_EQ(chain.ExportLastFilterOutputCurves(), 0);
    first->Outputs().SetValue(0, 0.25);
    second->Outputs().SetValue(1, 0.5);
    second->PrivateOutputs().SetValue(0, 0.75);
    second->CurveFlags()[0].SetDirty();
    chain.UpdateOutputParams();
    chain.UpdateOutputObjects();
    EXPECT_EQ(chain.GetOutputParamsValues().GetValue(0), 0.25);
    EXPECT_EQ(chain.GetOutputParamsValues().GetValue(1), 0.5);
    EXPECT_EQ(chain.GetPrivateOutputParamsValues().GetValue(0), 0.75);
    EXPECT_EQ(&chain.GetOutputCurvesValues().GetValue(0), &second->Curve());
    EXPECT_TRUE(chain.GetOutputCurvesDirtyFlags().GetItem(0).IsDirty());
    // The flag moves rather than being copied: once raised on the chain it is cleared at the
    // sub-filter, so the next refresh does not report the same change again.
    EXPECT_FALSE(second->CurveFlags()[0].IsDirty());

    // Once Init lists them too, the same.
    chain.Init(setup, 48000.0);
    // A raised flag stays on the chain until its reader clears it. Left standing from the first
    // half of the test, it would let the last check pass without a refresh.
    chain.GetOutputCurvesDirtyFlags().GetItem(0).ClearDirty();
    second->Outputs().SetValue(1, 0.125);
    second->CurveFlags()[0].SetDirty();
    chain.UpdateOutputParams();
    chain.UpdateOutputObjects();
    EXPECT_EQ(chain.GetOutputParamsValues().GetValue(1), 0.125);
    EXPECT_TRUE(chain.GetOutputCurvesDirtyFlags().GetItem(0).IsDirty());
    EXPECT_FALSE(second->CurveFlags()[0].IsDirty());
}

TEST(CAggregateFilter, OutputGatheringMovesChangeFlagsAndLeavesOwnCurvesAlone)
{
    auto* filter = new COutputsFilter();
    CFilterChain chain(1);
    chain.AddFilter(filter, true);
    EXPECT_EQ(chain.ExportLastFilterOutputCurves("Pre "), 0);
    const Velmor::Math::CConstantFunction ownFunction(7.0);
    const CCurveInfo ownInfo("Sum", nullptr, MakeParam("x", 0.0), MakeParam("y", 0.0), &ownFunction);
    EXPECT_EQ(chain.AddOutputCurve(ownInfo), 1);
    EXPECT_STREQ(chain.GetOutputCurvesInfo().GetItem(0).GetName(), "Pre Response");
    // A curve of the chain's own starts out flagged, with no refresh needed.
    EXPECT_TRUE(chain.GetOutputCurvesDirtyFlags().GetItem(1).IsDirty());
    // Remembered before the refresh, because no sub-filter feeds curve 1 and gathering must leave
    // it pointing at the same function.
    const Velmor::Math::IFunction* ownValue = &chain.GetOutputCurvesValues().GetValue(1);

    filter->CurveFlags()[0].SetDirty();
    chain.UpdateOutputObjects();
    EXPECT_EQ(&chain.GetOutputCurvesValues().GetValue(0), &filter->Curve());
    EXPECT_EQ(&chain.GetOutputCurvesValues().GetValue(1), ownValue);
    EXPECT_FALSE(filter->CurveFlags()[0].IsDirty());
    EXPECT_TRUE(chain.GetOutputCurvesDirtyFlags().GetItem(0).IsDirty());
    chain.GetOutputCurvesDirtyFlags().GetItem(0).ClearDirty();
    // The first refresh has already moved the sub-filter's flag, so this one finds none and must
    // not raise the chain's flag again.
    chain.UpdateOutputObjects();
    EXPECT_FALSE(chain.GetOutputCurvesDirtyFlags().GetItem(0).IsDirty());
}

/** A sub-filter whose curve vector answers a function of its own whatever it holds. */
class CAnsweringOutputsFilter final : public COutputsFilter
{
public:
    const Velmor::Containers::IConstValueVector<const Velmor::Math::IFunction&>& GetOutputCurvesValues() const override
    {
        return mAnswering;
    }
    const Velmor::Math::IFunction& Answer() const { return mAnswer; }

private:
    class CAnsweringCurves final : public Velmor::Containers::TPointersValueVector<Velmor::Math::IFunction>
    {
    public:
        // Gives the vector one entry but does not store the answer in it. A refresh that read the
        // stored pointers directly would therefore not arrive at mAnswer.
        explicit CAnsweringCurves(const Velmor::Math::IFunction& answer) : mAnswer(answer) { SetCount(1); }
        const Velmor::Math::IFunction& GetValue(int) const override { return mAnswer; }

    private:
        const Velmor::Math::IFunction& mAnswer;
    };
    // Declared before mAnswering, so it is constructed earlier and destroyed later than the vector
    // that refers to it.
    Velmor::Math::CConstantFunction mAnswer{5.0};
    CAnsweringCurves mAnswering{mAnswer};
};

// A refresh reads a plain pointer vector and flag collection in place; any other vector, even one
// derived from the plain one, must still be asked through its interface.
TEST(CAggregateFilter, ARefreshAsksAnExportedVectorThatIsNotAPlainOne)
{
    for (const bool answering : {false, true})
    {
        SCOPED_TRACE(answering);
        COutputsFilter* filter = answering ? new CAnsweringOutputsFilter() : new COutputsFilter();
        const Velmor::Math::IFunction& expected =
            answering ? static_cast<CAnsweringOutputsFilter*>(filter)->Answer() : filter->Curve();
        CFilterChain chain(1);
        chain.AddFilter(filter, true);
        ASSERT_EQ(chain.ExportLastFilterOutputCurves(), 0);
        chain.Init(CProcessSetup{}, 48000.0);
        // Takes away any flag left from exporting or Init, so that a raised flag after the next
        // refresh could only come from the refresh itself.
        chain.GetOutputCurvesDirtyFlags().GetItem(0).ClearDirty();
        chain.UpdateOutputObjects();
        EXPECT_EQ(&chain.GetOutputCurvesValues().GetValue(0), &expected);
        EXPECT_FALSE(chain.GetOutputCurvesDirtyFlags().GetItem(0).IsDirty());

        // The flag collection is a plain one in both passes; only the curve vector differs. The
        // flag must move in the same way whichever route the values take.
        filter->CurveFlags()[0].SetDirty();
        chain.UpdateOutputObjects();
        EXPECT_TRUE(chain.GetOutputCurvesDirtyFlags().GetItem(0).IsDirty());
        EXPECT_FALSE(filter->CurveFlags()[0].IsDirty());
    }
}

TEST(CAggregateFilter, ACopyRefersOnlyToItsOwnDescriptionsAndClones)
{
    auto original = std::make_unique<CFilterChain>(1); // fewer than added: growing must not clone
    original->AddFilter(new COutputsFilter(), true);
    original->ExportLastFilterParams();
    original->ExportLastFilterParam(1, "Own ", nullptr, nullptr);
    original->AddFilterEnableParam("On", true);
    original->ExportLastFilterOutputParams();
    original->ExportLastFilterPrivateOutputParam(0);
    original->ExportLastFilterOutputCurves();
    const IFilter* firstFilter = original->GetFilterItem(0).GetFilter();
    original->AddFilter(new COutputsFilter(), true);
    original->ExportLastFilterParams("B ");
    // The same pointer after the chain has outgrown its prepared size shows that the item was
    // moved along with its sub-filter. The address of the Gain description holds only because of
    // that.
    EXPECT_EQ(original->GetFilterItem(0).GetFilter(), firstFilter);
    EXPECT_EQ(&original->GetInputParamsInfo().GetItem(0), &firstFilter->GetInputParamsInfo().GetItem(0));

    // Gathers the address of each description the original shows, its own as well as those of its
    // sub-filters. The copy may not show any of them.
    std::set<const void*> originalObjects;
    const auto collect = [&originalObjects](const auto& list) {
        for (int i = 0; i < list.GetCount(); ++i)
            originalObjects.insert(&list.GetItem(i));
    };
    collect(original->GetInputParamsInfo());
    collect(original->GetOutputParamsInfo());
    collect(original->GetPrivateOutputParamsInfo());
    collect(original->GetOutputCurvesInfo());

    std::unique_ptr<IFilter> copy(original->Clone());
    const auto check = [&originalObjects](const auto& list, int count) {
        // Inside the lambda a failed assertion leaves only the lambda: the addresses of that list
        // go unchecked, but the remaining lists are still examined.
        ASSERT_EQ(list.GetCount(), count);
        for (int i = 0; i < list.GetCount(); ++i)
            EXPECT_EQ(originalObjects.count(&list.GetItem(i)), 0u) << i;
    };
    // The six are Gain, Mix, Own Mix and On from the first sub-filter, then B Gain and B Mix from
    // the second. The indices 2, 3 and 5 used further down come from this order.
    check(copy->GetInputParamsInfo(), 6);
    check(copy->GetOutputParamsInfo(), 2);
    check(copy->GetPrivateOutputParamsInfo(), 1);
    check(copy->GetOutputCurvesInfo(), 1);
    auto& copied = dynamic_cast<CFilterChain&>(*copy);
    EXPECT_NE(copied.GetFilterItem(0).GetFilter(), firstFilter);
    ASSERT_NE(copied.GetFilterItem(0).GetBypassManager(), nullptr);

    // Destroyed before the copy is used any further, so a reference into the original that went
    // unnoticed above would now lead to freed memory.
    original.reset();
    EXPECT_STREQ(copy->GetInputParamsInfo().GetItem(2).GetName(), "Own Mix");
    EXPECT_STREQ(copy->GetInputParamsInfo().GetItem(5).GetName(), "B Mix");
    HandOver(*copy, {{3, 0.0}}); // the copy's manager drives the clone, not the gone original
    EXPECT_TRUE(copied.GetFilterItem(0).GetFilter()->GetCurrentIOConfiguration().GetInputs().GetCount() == 1);
    EXPECT_TRUE(dynamic_cast<COutputsFilter*>(copied.GetFilterItem(0).GetFilter())->IsBypassed());
}

namespace
{

/** A chain of one outputs filter: Gain exported as it is, Mix and the Response curve under a
    prefix, an enable parameter, its Level under an own description; the prefix is the
    building's argument. */
std::unique_ptr<CFilterChain> BuildAlike(const char* prefix)
{
    auto chain = std::make_unique<CFilterChain>(1);
    chain->AddFilter(new COutputsFilter(), true);
    chain->ExportLastFilterParam(0);
    chain->ExportLastFilterParam(1, prefix, nullptr, nullptr);
    chain->AddFilterEnableParam("On", true);
    // The description is gone when the function returns, so the chain has to keep a copy of its
    // own.
    const CParamInfo level = MakeParam("Own Level", 0.0);
    chain->ExportLastFilterOutputParam(0, &level);
    chain->ExportLastFilterOutputCurves(prefix);
    return chain;
}

} // namespace

TEST(CAggregateFilter, AggregatesBuiltAlikeReferToOneTableOfTheirOwnDescriptions)
{
    const std::unique_ptr<CFilterChain> first = BuildAlike("Own ");
    // These are copies, because sharing empties a chain's own lists, the first chain's included,
    // as the counts of 0 below require.
    const CParamInfos table(first->GetOwnParamsInfo());
    const CCurveInfos curves(first->GetOwnOutputCurvesInfo());
    // The three are the prefixed Mix, On and Own Level, in the order they were made. Inputs and
    // outputs use one table, which is why entry 2 turns up among the outputs. Gain, exported as it
    // is, needs no entry.
    ASSERT_EQ(table.GetCount(), 3);
    ASSERT_EQ(curves.GetCount(), 1);

    std::unique_ptr<CFilterChain> second = BuildAlike("Own ");
    for (CFilterChain* chain : {first.get(), second.get()})
    {
        ASSERT_TRUE(chain->ShareOwnParamsInfo(table));
        ASSERT_TRUE(chain->ShareOwnOutputCurvesInfo(curves));
        EXPECT_EQ(chain->GetOwnParamsInfo().GetCount(), 0);
        EXPECT_EQ(chain->GetOwnOutputCurvesInfo().GetCount(), 0);
        EXPECT_EQ(&chain->GetOutputCurvesInfo().GetItem(0), &curves[0]);
        EXPECT_STREQ(chain->GetOutputCurvesInfo().GetItem(0).GetName(), "Own Response");
        const IFilter::IParamInfos& inputs = chain->GetInputParamsInfo();
        ASSERT_EQ(inputs.GetCount(), 3);
        // The unprefixed export still names the sub-filter's own description.
        EXPECT_EQ(&inputs.GetItem(0), &chain->GetFilterItem(0).GetFilter()->GetInputParamsInfo().GetItem(0));
        EXPECT_EQ(&inputs.GetItem(1), &table[0]);
        EXPECT_EQ(&inputs.GetItem(2), &table[1]);
        EXPECT_EQ(&chain->GetOutputParamsInfo().GetItem(0), &table[2]);
        EXPECT_STREQ(inputs.GetItem(1).GetName(), "Own Mix");
        EXPECT_STREQ(inputs.GetItem(2).GetName(), "On");
    }

    // A copy refers to the table too and outlives its original; the mapping still drives its
    // own sub-filter.
    std::unique_ptr<IFilter> copy(second->Clone());
    second.reset();
    EXPECT_EQ(&copy->GetInputParamsInfo().GetItem(1), &table[0]);
    EXPECT_EQ(&copy->GetOutputCurvesInfo().GetItem(0), &curves[0]);
    // Input 2 is On, so 0.0 has to bypass the clone's sub-filter. Replacing the descriptions must
    // not have disturbed which input drives what.
    HandOver(*copy, {{2, 0.0}});
    const auto& copied = dynamic_cast<CFilterChain&>(*copy);
    EXPECT_TRUE(dynamic_cast<const COutputsFilter*>(copied.GetFilterItem(0).GetFilter())->IsBypassed());

    // Built otherwise: refused, the own descriptions stay.
    const std::unique_ptr<CFilterChain> other = BuildAlike("Other ");
    // The tables have equal length and differ only in the prefixed name, Other Mix against Own
    // Mix, and that is enough for a refusal.
    EXPECT_FALSE(other->ShareOwnParamsInfo(table));
    EXPECT_FALSE(other->ShareOwnOutputCurvesInfo(curves));
    ASSERT_EQ(other->GetOwnParamsInfo().GetCount(), 3);
    EXPECT_STREQ(other->GetOutputCurvesInfo().GetItem(0).GetName(), "Other Response");
    // After the refusal the inputs must still point into the chain's own list, not partly into the
    // offered table.
    EXPECT_EQ(&other->GetInputParamsInfo().GetItem(1), &other->GetOwnParamsInfo()[0]);
    EXPECT_STREQ(other->GetInputParamsInfo().GetItem(1).GetName(), "Other Mix");
}

TEST(CAggregateFilter, InitGivesEverySubFilterTheClosestConfigurationAndTakesMissingCountsFromItsOwn)
{
    CFilterChain chain(2);
    chain.AddFilter(new CGainFilter(2), true); // alternatives 1/1 and 2/2
    chain.AddFilter(new CGainFilter(1), true);
    EXPECT_EQ(chain.GetProcessInfo().GetInputs().GetCount(), 2); // the layout followed the widest
    // A count of -1 leaves the choice to the chain, which falls back on its own 2. In the row 1,
    // 5, 1 the configuration index lies beyond the two alternatives, so the mono one has to be
    // found from the channel counts.
    const struct
    {
        int inputs;
        int configuration;
        int firstInputs;
    } cases[] = {{-1, -1, 2}, {1, 5, 1}, {2, -1, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.inputs);
        CProcessSetup setup;
        setup.inputChannelsCount = c.inputs;
        setup.outputChannelsCount = c.inputs;
        setup.ioConfigurationIndex = c.configuration;
        // The same chain is initialised again for each row. Returning from one channel to two in
        // the last row shows that an earlier choice does not stick.
        chain.Init(setup, 48000.0);
        EXPECT_EQ(chain.GetInputChannelsCount(), c.inputs < 0 ? 2 : c.inputs);
        const auto& first = dynamic_cast<const CGainFilter&>(*chain.GetFilterItem(0).GetFilter());
        EXPECT_EQ(first.GetInputChannelsCount(), c.firstInputs);
    }
}
