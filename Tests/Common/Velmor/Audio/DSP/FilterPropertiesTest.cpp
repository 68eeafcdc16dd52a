/*
 * Exercises a pair of filter property sets, the current and the next one, and how values, dirty
 * flags and shared text items move between them. A test writes a value and raises its flag in the
 * next set, lets ComputeIncrements turn flagged parameters into steps per sample for a block, and
 * then calls ApplyChanges to make the next set current. One long run drives two owners through the
 * same blocks, one naming its changed parameters and one not, and expects equal state. The last
 * tests copy and clear flags on single property sets.
 */
#include "Velmor/Audio/DSP/FilterInfo/CFilterProperties.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterPropertiesVariations.h"

#include "Velmor/Audio/DSP/FilterInfo/CParamsValues.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using namespace Velmor::Audio::DSP;

namespace
{

// The flag and increment accessors take the kind as an int, so the enumerators are cast once here.
constexpr int kParams = static_cast<int>(EFilterPropertyKind::Params);
constexpr int kStrings = static_cast<int>(EFilterPropertyKind::Strings);
constexpr int kProperties = static_cast<int>(EFilterPropertyKind::CustomProperties);

/** Variations with two parameters and one string, flags clear. */
CFilterPropertiesVariations MakeVariations(double current0, double current1)
{
    CFilterPropertiesVariations variations;
    // Both sets get the same sizes and parameter values, so a later increment comes only from what
    // a test itself writes. The string goes to the current set alone.
    variations.GetCurrentSet().Resize(2, 1, 0, 0, 0);
    variations.GetNextSet().Resize(2, 1, 0, 0, 0);
    variations.GetCurrentSet().GetParams().SetValue(0, current0);
    variations.GetCurrentSet().GetParams().SetValue(1, current1);
    variations.GetNextSet().GetParams().SetValue(0, current0);
    variations.GetNextSet().GetParams().SetValue(1, current1);
    variations.GetCurrentSet().SetString(0, "a");
    // SetString raises the string's flag, so clearing has to come after it for the helper to hand
    // back a set without changes.
    variations.GetCurrentSet().ClearDirtyFlags();
    return variations;
}

void SetNext(CFilterPropertiesVariations& variations, int index, double value)
{
    // Writing through GetParams stores the value without raising its flag, so the flag is raised
    // separately. A value written alone would not count as a change.
    variations.GetNextSet().GetParams().SetValue(index, value);
    variations.GetNextSet().GetDirtyFlags(kParams).GetItem(index).SetDirty();
}

double Increment(const CFilterPropertiesVariations& variations, int index)
{
    // The increments list is empty when nothing was flagged, so entry 0 may be read only after a
    // call that left one.
    return variations.GetIncrements(kParams).GetItem(0).GetValue(index);
}

} // namespace

TEST(CFilterPropertiesVariations, IncrementsRampFlaggedParameters)
{
    CFilterPropertiesVariations variations = MakeVariations(0.0, 1.0);
    // No flag is up yet, and the list stays empty instead of holding an entry of zeros.
    variations.ComputeIncrements(100, nullptr);
    EXPECT_EQ(variations.GetIncrements(kParams).GetCount(), 0);

    // Parameter 0 goes from 0.0 to 0.5 in 100 samples, which is 0.005 per sample. Parameter 1 is
    // flagged at its old value 1.0, so it shares the entry with an increment of exactly 0.
    SetNext(variations, 0, 0.5);
    SetNext(variations, 1, 1.0); // flagged without moving
    variations.ComputeIncrements(100, nullptr);
    ASSERT_EQ(variations.GetIncrements(kParams).GetCount(), 1);
    EXPECT_DOUBLE_EQ(Increment(variations, 0), 0.005);
    EXPECT_EQ(Increment(variations, 1), 0.0);
    EXPECT_EQ(variations.GetIncrements(kStrings).GetCount(), 0);

    // A block of no samples must not divide by its length: the flagged parameters keep their
    // entry, with an increment of 0.
    variations.ComputeIncrements(0, nullptr);
    ASSERT_EQ(variations.GetIncrements(kParams).GetCount(), 1);
    EXPECT_EQ(Increment(variations, 0), 0.0);
}

TEST(CFilterPropertiesVariations, SlopeLimitsMoveTheNextValue)
{
    // The limit of 0.001 per sample allows a move of 0.1 in 100 samples. From 0.0 to 1.0 would
    // need 0.01 per sample, so the step is cut to 0.001 and the next value pulled back to 0.1;
    // downwards the same gives -0.001 and 0.9. A move to 0.05 needs 0.0005 and keeps its target.
    const struct
    {
        double from, to, increment, next;
    } cases[] = {{0.0, 1.0, 0.001, 0.1}, {1.0, 0.0, -0.001, 0.9}, {0.0, 0.05, 0.0005, 0.05}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        CFilterPropertiesVariations variations = MakeVariations(c.from, 0.0);
        SetNext(variations, 0, c.to);
        const double slopes[] = {0.001};
        // The limits cover one parameter while the sets hold two, so the list may be shorter than
        // the set.
        const CParamsValues maxSlopes(1, slopes);
        variations.ComputeIncrements(100, &maxSlopes);
        EXPECT_DOUBLE_EQ(Increment(variations, 0), c.increment);
        EXPECT_DOUBLE_EQ(variations.GetNext().GetParamsValues().GetValue(0), c.next);
    }
}

TEST(CFilterPropertiesVariations, ApplyChangesSharesItemsAndSwapsTheSets)
{
    CFilterPropertiesVariations variations = MakeVariations(0.0, 0.0);
    variations.GetNextSet().SetString(0, "changed");
    SetNext(variations, 1, 2.0);
    variations.ComputeIncrements(10, nullptr);
    // A changed text leaves an entry in the list of its own kind, beside that of the parameters.
    EXPECT_EQ(variations.GetIncrements(kStrings).GetCount(), 1);
    // With false the flags travel with the values: the set that has become current still shows
    // what changed, while the other one is clear and has caught up with the same values. The
    // increments belong to the block just applied and are dropped.
    variations.ApplyChanges(false);
    EXPECT_TRUE(HasChanges(variations.GetCurrent()));
    EXPECT_FALSE(HasChanges(variations.GetNext()));
    EXPECT_EQ(variations.GetIncrements(kParams).GetCount(), 0);
    EXPECT_EQ(variations.GetIncrements(kStrings).GetCount(), 0);

    IStringItem* current = variations.GetCurrent().GetStrings().GetValue(0);
    IStringItem* next = variations.GetNext().GetStrings().GetValue(0);
    // Catching up hands over the item's pointer and not a copy of its text, so the one item counts
    // a reference for each of the two sets.
    ASSERT_EQ(current, next);
    EXPECT_EQ(current->GetRefCount(), 2);
    EXPECT_EQ(variations.GetNext().GetParamsValues().GetValue(1), 2.0);

    // A new text in the next set leaves the current one alone.
    variations.GetNextSet().SetString(0, "again");
    EXPECT_STREQ(variations.GetCurrent().GetStrings().GetValue(0)->GetItem(), "changed");
    // With true the flags of the current set are cleared as well, so neither set reports a change
    // afterwards.
    variations.ApplyChanges(true);
    EXPECT_FALSE(HasChanges(variations.GetCurrent()));
    EXPECT_FALSE(HasChanges(variations.GetNext()));
    EXPECT_STREQ(variations.GetCurrent().GetStrings().GetValue(0)->GetItem(), "again");
}

TEST(CFilterPropertiesVariations, TrimDropsTrailingZeroEntries)
{
    const struct
    {
        // An entry goes only if all its values are zero and no entry with a nonzero value follows
        // it. In {0, 0}, {0, 1} the first entry stays, because dropping it would shift the second
        // one to another position.
        std::vector<std::vector<double>> entries;
        int kept;
    } cases[] = {{{{0.5, 0}, {0, 0}}, 1}, {{{0, 0}}, 0}, {{{0, 0}, {0, 1}}, 2}, {{}, 0}};
    for (const auto& c : cases)
    {
        CFilterPropertiesVariations::CIncrements increments;
        increments.SetSize(static_cast<int>(c.entries.size()), false);
        for (std::size_t i = 0; i < c.entries.size(); ++i)
            increments[static_cast<int>(i)] = CDynamicParamsValues(2, c.entries[i].data());
        CFilterPropertiesVariations::TrimZeroIncrements(increments);
        EXPECT_EQ(increments.GetCount(), c.kept);
    }
}

namespace
{

/** An owner of variations over six parameters (the third slope-limited) and one string that
    writes the next set's flags itself, as the plug-in's hand-over does: with hints (the indices
    whose flag it set since the last commit, while it knows both sets' flags were clear) or
    without. */
class CVariationsOwner
{
public:
    static constexpr int kCount = 6;
    static constexpr int kLimited = 2;
    // At the limit of 0.01 per sample, a block of 10 samples moves the limited parameter by at
    // most 0.1, so a jump from 0 to 1 takes several blocks and leaves a ramp to carry on.
    static constexpr int kBlock = 10;

    explicit CVariationsOwner(bool hinted) : mHinted(hinted)
    {
        for (CFilterProperties* set : {&variations.GetCurrentSet(), &variations.GetNextSet()})
            set->Resize(kCount, 1, 0, 0, 0);
        // Only the next set is given the text; the commit shares it with the current one.
        // HintSnapshot reads string 0 of both sets without a null check and relies on this.
        variations.GetNextSet().SetString(0, "a");
        variations.ApplyChanges(true); // as a setup's commit
        mTargets.fill(0.0);
    }

    /** One block: the moves are the host's values; ramps held back read their target again. */
    void Block(const std::vector<std::pair<int, double>>& moves, bool first, bool text, bool directSet)
    {
        CFilterProperties& next = variations.GetNextSet();
        // Asked before any flag is raised below. If a flag is still up from a block that was not
        // committed, the list gathered here would lack that index, so no hint may be given.
        const bool complete = mHinted && variations.AreParamFlagsCleared();
        // The old hint goes before mChanged is emptied, since it was made from that list.
        variations.ClearParamsChangeHint();
        mChanged.clear();
        for (const auto& [index, value] : moves)
            mTargets[static_cast<std::size_t>(index)] = value;
        // Takes a parameter's target into the next set. An unchanged value is skipped, and an
        // index is listed only while its flag is still down, so it appears once even if a block
        // names it twice: for {0, 0.5}, {0, 0.5} the second call finds 0.5 already stored and
        // returns.
        auto take = [&](int i) {
            const double value = mTargets[static_cast<std::size_t>(i)];
            if (next.GetParams().GetValue(i) == value)
                return;
            next.GetParams().SetValue(i, value);
            if (!next.GetFlags(kParams)[i].IsDirty())
                mChanged.push_back(i);
            next.GetFlags(kParams)[i].SetDirty();
        };
        for (const auto& move : moves)
            take(move.first);
        // ComputeIncrements pulled the next value back to what the limit allows, while mTargets
        // kept the goal. With a goal of 1.0 and 0.1 reached, the two differ, so the parameter is
        // written and flagged again and the ramp goes on.
        if (mHeldBack > 0)
            take(kLimited);
        if (text)
            next.SetString(0, first ? "first" : "text");
        if (directSet)
        {
            // Everything flagged straight, as a reset's direct set: no hint, a full commit.
            for (int i = 0; i < kCount; ++i)
                next.GetFlags(kParams)[i].SetDirty();
            variations.ApplyChanges(true);
            // The direct set takes the target in full without computing increments, so no ramp is
            // left to carry on. usedHint keeps the value of an earlier block on this path.
            mHeldBack = 0;
            return;
        }
        // Set once the list is final. mChanged stays untouched until the next Block, which clears
        // the hint before it empties the list.
        if (complete)
            variations.SetParamsChangeHint(mChanged.data(), static_cast<int>(mChanged.size()));
        // Noted before the sets are applied, because a commit drops the hint.
        usedHint = variations.HasParamsChangeHint();
        if (first)
        {
            // A first block jumps to its values instead of ramping, so even the limited parameter
            // arrives at once and nothing is held back. The flags stay up in the current set until
            // the commit.
            variations.ApplyChanges(false);
            mHeldBack = 0;
        }
        else
        {
            variations.ClearCurrentFlags();
            // Only the third entry limits; the zeros leave the other parameters free to reach
            // their target within the block.
            const double slopes[kCount] = {0.0, 0.0, 0.01, 0.0, 0.0, 0.0};
            const CParamsValues maxSlopes(kCount, slopes);
            mHeldBack = variations.ComputeIncrements(kBlock, &maxSlopes);
        }
    }

    void Commit() { variations.ApplyChanges(true); }
    int HeldBack() const { return mHeldBack; }

    CFilterPropertiesVariations variations;
    bool usedHint = false;

private:
    bool mHinted;
    std::array<double, kCount> mTargets{};
    std::vector<int> mChanged;
    int mHeldBack = 0;
};

/** Both sets' values, flags and texts and the increments of both kinds, comparable. */
std::pair<std::vector<double>, std::vector<std::string>> HintSnapshot(const CFilterPropertiesVariations& variations)
{
    // Flattens the state in a fixed order, the current set before the next one, so that two owners
    // can be compared with one equality check.
    std::vector<double> out;
    std::vector<std::string> texts;
    for (const IConstFilterProperties* set : {&variations.GetCurrent(), &variations.GetNext()})
    {
        for (int i = 0; i < set->GetParamsValues().GetCount(); ++i)
            out.push_back(set->GetParamsValues().GetValue(i));
        for (int kind : {kParams, kStrings})
            for (int i = 0; i < set->GetDirtyFlags(kind).GetCount(); ++i)
                out.push_back(set->GetDirtyFlags(kind).GetItem(i).IsDirty() ? 1.0 : 0.0);
        texts.emplace_back(set->GetStrings().GetValue(0)->GetItem());
    }
    for (int kind : {kParams, kStrings})
    {
        const auto& increments = variations.GetIncrements(kind);
        // The count goes in ahead of the entries, so an empty list and a list of zeros give
        // different snapshots.
        out.push_back(increments.GetCount());
        for (int e = 0; e < increments.GetCount(); ++e)
            for (int i = 0; i < increments.GetItem(e).GetCount(); ++i)
                out.push_back(increments.GetItem(e).GetValue(i));
    }
    return {out, texts};
}

} // namespace

TEST(CFilterPropertiesVariations, AChangeHintGivesWhatTheFullWalkGives)
{
    constexpr int kLimited = CVariationsOwner::kLimited;
    const struct
    {
        const char* name;
        std::vector<std::pair<int, double>> moves;
        // The hinted column says whether the hinting owner could give a hint. It fails after "its
        // ramp going on, no commit", which leaves the limited parameter's flag up in the next set.
        // "none moving" is not committed either but raises no flag, so the block after it still
        // has a hint.
        bool first, text, directSet, commit, hinted;
    } blocks[] = {
        {"a first block", {{1, 0.5}, {4, 0.25}}, true, true, false, true, true},
        {"after a first block", {{1, 0.75}}, false, false, false, true, true},
        {"one moving", {{3, 0.5}}, false, false, false, true, true},
        {"none moving", {}, false, false, false, false, true},
        {"several moving", {{0, 1.0}, {5, -1.0}, {3, 0.125}}, false, false, false, true, true},
        {"one moving, the same value twice", {{0, 0.5}, {0, 0.5}}, false, false, false, true, true},
        {"a limited jump", {{kLimited, 1.0}}, false, false, false, true, true},
        {"its ramp going on", {}, false, false, false, true, true},
        {"its ramp with another and a text", {{1, 0.0}}, false, true, false, true, true},
        {"its ramp going on, no commit", {}, false, false, false, false, true},
        {"flags left from an intake: a full walk", {{4, 1.0}}, false, false, false, true, false},
        {"its ramp going on", {}, false, false, false, true, true},
        {"a text only", {}, false, true, false, true, true},
        {"a reset's direct set", {{4, 0.5}, {kLimited, 0.0}}, false, false, true, true, false},
        {"after it", {{4, 0.75}}, false, false, false, true, true},
        {"a first block again", {{2, 0.5}}, true, false, false, true, true},
        {"and one after it", {{5, 0.5}}, false, false, false, true, true},
        {"a ramp and a move", {{5, 0.0}, {kLimited, -1.0}}, false, false, false, true, true},
        {"its ramp going on", {}, false, false, false, true, true},
    };
    CVariationsOwner hinted(true), full(false);
    for (const auto& b : blocks)
    {
        SCOPED_TRACE(b.name);
        hinted.Block(b.moves, b.first, b.text, b.directSet);
        full.Block(b.moves, b.first, b.text, b.directSet);
        // A direct set returns before usedHint is written, so its value would be that of an
        // earlier block.
        if (!b.directSet)
            EXPECT_EQ(hinted.usedHint, b.hinted);
        EXPECT_FALSE(full.usedHint);
        EXPECT_EQ(hinted.HeldBack(), full.HeldBack());
        // Compared before the commit, while flags and increments still show what the block did,
        // and once more after it, when the values have been handed over.
        EXPECT_EQ(HintSnapshot(hinted.variations), HintSnapshot(full.variations));
        if (!b.commit)
            continue;
        hinted.Commit();
        full.Commit();
        EXPECT_FALSE(hinted.variations.HasParamsChangeHint());
        EXPECT_EQ(HintSnapshot(hinted.variations), HintSnapshot(full.variations));
    }
}

/** A set seen only through the interface: a copy cannot read it as its own kind of storage. */
class CInterfaceOnlyProperties final : public IConstFilterProperties
{
public:
    // Holds a reference only: the wrapped set must outlive this object, and later changes to it
    // are seen through the wrapper.
    explicit CInterfaceOnlyProperties(const IConstFilterProperties& inner) : mInner(inner) {}
    const Velmor::Containers::IConstValueVector<double>& GetParamsValues() const override
    {
        return mInner.GetParamsValues();
    }
    const Velmor::Containers::IConstValueVector<IStringItem*>& GetStrings() const override
    {
        return mInner.GetStrings();
    }
    const Velmor::Containers::IConstValueVector<ICurveItem*>& GetCurves() const override { return mInner.GetCurves(); }
    const Velmor::Containers::IConstValueVector<ISurfaceItem*>& GetSurfaces() const override
    {
        return mInner.GetSurfaces();
    }
    const Velmor::Containers::IConstValueVector<IPropertyItem*>& GetCustomProperties() const override
    {
        return mInner.GetCustomProperties();
    }
    const Velmor::Containers::IVector<Velmor::Core::IDirty>& GetDirtyFlags(int kind) const override
    {
        return mInner.GetDirtyFlags(kind);
    }

private:
    const IConstFilterProperties& mInner;
};

// Read in its own storage or through the interface, a source hands over the same values.
TEST(CFilterProperties, CopyDirtyTakesOnlyFlaggedCommonValues)
{
    for (const bool throughInterface : {false, true})
    {
        SCOPED_TRACE(throughInterface ? "through the interface" : "in its storage");
        CFilterProperties source;
        // The source is larger than the target in parameters (3 against 2) and properties (2
        // against 1). Parameter 2 is flagged but has no place in the target, and parameter 1 has a
        // place but no flag, so only parameter 0 is taken.
        source.Resize(3, 2, 0, 0, 2);
        source.GetParams().SetValue(0, 1.0);
        source.GetParams().SetValue(2, 3.0);
        source.GetDirtyFlags(kParams).GetItem(0).SetDirty();
        source.GetDirtyFlags(kParams).GetItem(2).SetDirty();
        source.SetString(1, "text");
        // Both properties flagged (holding none): the target has room for the first only.
        source.SetCustomProperty(0, nullptr);
        source.SetCustomProperty(1, nullptr);
        const CInterfaceOnlyProperties seen(source);
        // The cast gives both arms of the conditional the interface type, so from refers to the
        // chosen object itself.
        const IConstFilterProperties& from = throughInterface ? static_cast<const IConstFilterProperties&>(seen) : source;

        CFilterProperties target;
        target.Resize(2, 2, 0, 0, 1);
        EXPECT_TRUE(target.CopyDirtyFrom(from));
        EXPECT_EQ(target.GetParamsValues().GetValue(0), 1.0);
        EXPECT_TRUE(target.GetDirtyFlags(kParams).GetItem(0).IsDirty());
        EXPECT_FALSE(target.GetDirtyFlags(kParams).GetItem(1).IsDirty());
        EXPECT_EQ(target.GetStrings().GetValue(0), nullptr);
        EXPECT_FALSE(target.GetDirtyFlags(kStrings).GetItem(0).IsDirty());
        // The text is taken as a shared item, which then counts one reference for each set.
        ASSERT_EQ(target.GetStrings().GetValue(1), source.GetStrings().GetValue(1));
        EXPECT_TRUE(target.GetDirtyFlags(kStrings).GetItem(1).IsDirty());
        EXPECT_EQ(target.GetStrings().GetValue(1)->GetRefCount(), 2);
        EXPECT_TRUE(target.GetDirtyFlags(kProperties).GetItem(0).IsDirty());
        EXPECT_EQ(target.GetDirtyFlags(kProperties).GetCount(), 1);

        source.ClearDirtyFlags();
        // The wrapper only refers to source, so the cleared flags show through it too. With
        // nothing flagged the copy reports false.
        EXPECT_FALSE(HasChanges(from));
        EXPECT_FALSE(target.CopyDirtyFrom(from));

        // Releasing gives up the items but keeps the sizes and the plain parameter values. The
        // source's reference is untouched, so its text lives on with a count of 1.
        target.ReleaseValues();
        EXPECT_EQ(target.GetStrings().GetValue(1), nullptr);
        EXPECT_EQ(source.GetStrings().GetValue(1)->GetRefCount(), 1);
        EXPECT_EQ(target.GetStrings().GetCount(), 2);
        EXPECT_EQ(target.GetParamsValues().GetValue(0), 1.0);
        source.ReleaseValues();
    }
}

// Two sets cleared for one list in one walk are cleared as each for the list on its own: the
// listed parameters in range (a set may hold fewer), every flag of the other kinds.
TEST(CFilterProperties, TwoSetsClearedForAListAreClearedAsEachAlone)
{
    const struct
    {
        const char* name;
        std::vector<int> listed;
        int firstParams, secondParams;
    } cases[] = {
        {"none listed", {}, 4, 4},
        {"some listed", {2, 0}, 4, 4},
        {"out of range and negative", {-1, 3, 7, 1}, 4, 4},
        {"one set holds fewer", {3, 1}, 4, 2},
        {"named twice", {1, 1}, 3, 4},
    };
    // Lists the flags kind by kind, so a flag cleared in the wrong kind shows up as well as one in
    // the wrong place.
    const auto flagged = [](const CFilterProperties& set) {
        std::vector<bool> flags;
        for (int kind = 0; kind < kFilterPropertyKindsCount; ++kind)
            for (int i = 0; i < set.GetDirtyFlags(kind).GetCount(); ++i)
                flags.push_back(set.GetDirtyFlags(kind).GetItem(i).IsDirty());
        return flags;
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFilterProperties sets[4];
        for (int k = 0; k < 4; ++k)
        {
            // Sets 0 and 2 have the first size, 1 and 3 the second. Sets 0 and 1 are cleared
            // together, 2 and 3 one by one as the reference for them.
            sets[k].Resize(k % 2 == 0 ? c.firstParams : c.secondParams, 2, 1, 0, 1);
            // Every flag starts raised, so one that the clearing misses or wrongly takes makes the
            // pairs differ.
            for (int kind = 0; kind < kFilterPropertyKindsCount; ++kind)
                for (int i = 0; i < sets[k].GetDirtyFlags(kind).GetCount(); ++i)
                    sets[k].GetDirtyFlags(kind).GetItem(i).SetDirty();
        }
        const int count = static_cast<int>(c.listed.size());
        // For an empty list data() may be null, so with a count of 0 the pointer must not be read.
        CFilterProperties::ClearDirtyFlags(sets[0], sets[1], c.listed.data(), count);
        sets[2].ClearDirtyFlags(c.listed.data(), count);
        sets[3].ClearDirtyFlags(c.listed.data(), count);
        EXPECT_EQ(flagged(sets[0]), flagged(sets[2]));
        EXPECT_EQ(flagged(sets[1]), flagged(sets[3]));
    }
}

TEST(CFilterProperties, OutOfRangeKindsHaveNoFlags)
{
    CFilterProperties properties;
    // Each real kind gets one item, so a count of 0 can only come from the kind being out of
    // range. The accessor answers with an empty list, which callers can walk without checking the
    // kind first.
    properties.Resize(1, 1, 1, 1, 1);
    for (int kind : {-1, 5})
    {
        EXPECT_EQ(properties.GetDirtyFlags(kind).GetCount(), 0);
        EXPECT_FALSE(HasChanges(properties, kind));
    }
}
