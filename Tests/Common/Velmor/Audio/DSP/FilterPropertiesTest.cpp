#include "Velmor/Audio/DSP/FilterInfo/CFilterProperties.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterPropertiesVariations.h"

#include "Velmor/Audio/DSP/FilterInfo/CParamsValues.h"

#include <gtest/gtest.h>

#include <string>

using namespace Velmor::Audio::DSP;

namespace
{

constexpr int kParams = static_cast<int>(EFilterPropertyKind::Params);
constexpr int kStrings = static_cast<int>(EFilterPropertyKind::Strings);

/** Variations with two parameters and one string, flags clear. */
CFilterPropertiesVariations MakeVariations(double current0, double current1)
{
    CFilterPropertiesVariations variations;
    variations.GetCurrentSet().Resize(2, 1, 0, 0, 0);
    variations.GetNextSet().Resize(2, 1, 0, 0, 0);
    variations.GetCurrentSet().GetParams().SetValue(0, current0);
    variations.GetCurrentSet().GetParams().SetValue(1, current1);
    variations.GetNextSet().GetParams().SetValue(0, current0);
    variations.GetNextSet().GetParams().SetValue(1, current1);
    variations.GetCurrentSet().SetString(0, "a");
    variations.GetCurrentSet().ClearDirtyFlags();
    return variations;
}

void SetNext(CFilterPropertiesVariations& variations, int index, double value)
{
    variations.GetNextSet().GetParams().SetValue(index, value);
    variations.GetNextSet().GetDirtyFlags(kParams).GetItem(index).SetDirty();
}

double Increment(const CFilterPropertiesVariations& variations, int index)
{
    return variations.GetIncrements(kParams).GetItem(0).GetValue(index);
}

} // namespace

TEST(CFilterPropertiesVariations, IncrementsRampFlaggedParameters)
{
    CFilterPropertiesVariations variations = MakeVariations(0.0, 1.0);
    variations.ComputeIncrements(100, nullptr);
    EXPECT_EQ(variations.GetIncrements(kParams).GetCount(), 0);

    SetNext(variations, 0, 0.5);
    SetNext(variations, 1, 1.0); // flagged without moving
    variations.ComputeIncrements(100, nullptr);
    ASSERT_EQ(variations.GetIncrements(kParams).GetCount(), 1);
    EXPECT_DOUBLE_EQ(Increment(variations, 0), 0.005);
    EXPECT_EQ(Increment(variations, 1), 0.0);
    EXPECT_EQ(variations.GetIncrements(kStrings).GetCount(), 0);

    variations.ComputeIncrements(0, nullptr);
    ASSERT_EQ(variations.GetIncrements(kParams).GetCount(), 1);
    EXPECT_EQ(Increment(variations, 0), 0.0);
}

TEST(CFilterPropertiesVariations, SlopeLimitsMoveTheNextValue)
{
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
    EXPECT_EQ(variations.GetIncrements(kStrings).GetCount(), 1);
    variations.ApplyChanges(false);
    EXPECT_TRUE(HasChanges(variations.GetCurrent()));
    EXPECT_FALSE(HasChanges(variations.GetNext()));
    EXPECT_EQ(variations.GetIncrements(kParams).GetCount(), 0);
    EXPECT_EQ(variations.GetIncrements(kStrings).GetCount(), 0);

    IStringItem* current = variations.GetCurrent().GetStrings().GetValue(0);
    IStringItem* next = variations.GetNext().GetStrings().GetValue(0);
    ASSERT_EQ(current, next);
    EXPECT_EQ(current->GetRefCount(), 2);
    EXPECT_EQ(variations.GetNext().GetParamsValues().GetValue(1), 2.0);

    // A new text in the next set leaves the current one alone.
    variations.GetNextSet().SetString(0, "again");
    EXPECT_STREQ(variations.GetCurrent().GetStrings().GetValue(0)->GetItem(), "changed");
    variations.ApplyChanges(true);
    EXPECT_FALSE(HasChanges(variations.GetCurrent()));
    EXPECT_FALSE(HasChanges(variations.GetNext()));
    EXPECT_STREQ(variations.GetCurrent().GetStrings().GetValue(0)->GetItem(), "again");
}

TEST(CFilterPropertiesVariations, TrimDropsTrailingZeroEntries)
{
    const struct
    {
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

TEST(CFilterProperties, CopyDirtyTakesOnlyFlaggedCommonValues)
{
    CFilterProperties source;
    source.Resize(3, 2, 0, 0, 0);
    source.GetParams().SetValue(0, 1.0);
    source.GetParams().SetValue(2, 3.0);
    source.GetDirtyFlags(kParams).GetItem(0).SetDirty();
    source.GetDirtyFlags(kParams).GetItem(2).SetDirty();
    source.SetString(1, "text");

    CFilterProperties target;
    target.Resize(2, 2, 0, 0, 0);
    EXPECT_TRUE(target.CopyDirtyFrom(source));
    EXPECT_EQ(target.GetParamsValues().GetValue(0), 1.0);
    EXPECT_TRUE(target.GetDirtyFlags(kParams).GetItem(0).IsDirty());
    EXPECT_FALSE(target.GetDirtyFlags(kParams).GetItem(1).IsDirty());
    EXPECT_EQ(target.GetStrings().GetValue(0), nullptr);
    ASSERT_EQ(target.GetStrings().GetValue(1), source.GetStrings().GetValue(1));
    EXPECT_EQ(target.GetStrings().GetValue(1)->GetRefCount(), 2);

    source.ClearDirtyFlags();
    EXPECT_FALSE(HasChanges(source));
    EXPECT_FALSE(target.CopyDirtyFrom(source));

    target.ReleaseValues();
    EXPECT_EQ(target.GetStrings().GetValue(1), nullptr);
    EXPECT_EQ(source.GetStrings().GetValue(1)->GetRefCount(), 1);
    EXPECT_EQ(target.GetStrings().GetCount(), 2);
    EXPECT_EQ(target.GetParamsValues().GetValue(0), 1.0);
}

TEST(CFilterProperties, OutOfRangeKindsHaveNoFlags)
{
    CFilterProperties properties;
    properties.Resize(1, 1, 1, 1, 1);
    for (int kind : {-1, 5})
    {
        EXPECT_EQ(properties.GetDirtyFlags(kind).GetCount(), 0);
        EXPECT_FALSE(HasChanges(properties, kind));
    }
}
