/*
 * Checks the collections that describe a module's parameters, strings and curves, and the property
 * values made from them. Copies are tested by changing the copy and reading the source again, and
 * sharing by comparing addresses. The last test goes the whole way: a filter fills its
 * descriptions in its constructor, and SetDefaults turns them into values flagged as dirty.
 */
#include "Velmor/Audio/DSP/FilterInfo/FilterDescriptions.h"

#include "Common/Velmor/Audio/DSP/TestFilter.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProperties.h"

#include <gtest/gtest.h>

using namespace Velmor::Audio::DSP;
using Velmor::DataModel::Objects::EParamType;

TEST(FilterDescriptions, GrownParametersAreEmptyRealOnes)
{
    CParamInfos params;
    ASSERT_TRUE(params.SetSize(2, false));
    for (int i = 0; i < 2; ++i)
    {
        const auto& info = params.GetItem(i);
        EXPECT_EQ(info.GetType(), EParamType::Real);
        EXPECT_STREQ(info.GetName(), "");
        EXPECT_EQ(info.GetMinValue(), 0.0);
        EXPECT_EQ(info.GetMaxValue(), 0.0);
        EXPECT_EQ(info.GetDefaultValue(), 0.0);
    }
    // Shrinking to 0 with false as the second argument keeps the storage, so the capacity stays 2.
    ASSERT_TRUE(params.SetSize(0, false));
    EXPECT_EQ(params.GetCount(), 0);
    EXPECT_EQ(params.GetCapacity(), 2);
}

TEST(FilterDescriptions, CopiesAreDeep)
{
    CStringInfos strings;
    strings.SetSize(1, false);
    strings[0] = Velmor::DataModel::Objects::CStringInfo("Label", nullptr, "default");
    CStringInfos copy(strings);
    copy[0].SetName("Other");
    EXPECT_STREQ(strings.GetItem(0).GetName(), "Label");

    CStringInfos filled;
    // filled starts empty, so the copy has to set its size as well as its items.
    CopyDescriptions(
        filled,
        static_cast<const Velmor::Containers::IConstVector<Velmor::DataModel::Objects::IConstStringInfo>&>(strings));
    ASSERT_EQ(filled.GetCount(), 1);
    EXPECT_STREQ(filled.GetItem(0).GetDefaultValue(), "default");
}

TEST(FilterDescriptions, AModulesOwnCollectionIsMadeOnItsFirstWriteAndCopiedDeep)
{
    using CLazyStrings = TLazyDescriptions<Velmor::DataModel::Objects::CStringInfo,
                                           Velmor::DataModel::Objects::IConstStringInfo>;
    // Never written: every one reads the same empty collection.
    const CLazyStrings unwritten, other;
    EXPECT_EQ(unwritten.GetCount(), 0);
    EXPECT_EQ(&unwritten.Get(), &other.Get());

    CLazyStrings written;
    // SetSize is the first write and gives this object a collection of its own, at a different
    // address from the shared empty one.
    written.SetSize(1, false);
    written[0] = Velmor::DataModel::Objects::CStringInfo("Label", nullptr, "default");
    EXPECT_NE(&written.Get(), &unwritten.Get());
    CLazyStrings copy(written);
    copy[0].SetName("Other");
    EXPECT_STREQ(written.Get().GetItem(0).GetName(), "Label");
    EXPECT_STREQ(copy.Get().GetItem(0).GetName(), "Other");

    // Drops the collection of written alone, which then reads as empty again; copy keeps its item
    // because it owns a separate collection.
    written.Release();
    EXPECT_EQ(written.GetCount(), 0);
    EXPECT_EQ(copy.GetCount(), 1);
    EXPECT_EQ(unwritten.Get().GetCount(), 0);
}

namespace
{
/** The test module with a string input. */
class CLabelledFilter : public Velmor::Audio::DSP::Testing::CTestFilter
{
public:
    // The base constructor runs first, so these descriptions add to what it set up. The curve's
    // description stays as SetSize makes it, default function included.
    CLabelledFilter()
    {
        mInputStringsInfo.SetSize(1, false);
        mInputStringsInfo[0] = Velmor::DataModel::Objects::CStringInfo("Label", nullptr, "none");
        mInputCurvesInfo.SetSize(1, false);
    }
};
} // namespace

TEST(CFilterProperties, DefaultsFollowTheDescriptionsAndAreFlagged)
{
    CLabelledFilter filter;
    CFilterProperties properties;
    properties.SetDefaults(filter);
    EXPECT_EQ(properties.GetParamsValues().GetValue(0), 1.0);
    // Has to stop the test on null, as the next check dereferences the pointer.
    ASSERT_NE(properties.GetStrings().GetValue(0), nullptr);
    EXPECT_STREQ(properties.GetStrings().GetValue(0)->GetItem(), "none");
    // The curve holds its own copy of the description's default function.
    ASSERT_NE(properties.GetCurves().GetValue(0), nullptr);
    EXPECT_NE(&properties.GetCurves().GetValue(0)->GetItem(),
              filter.GetInputCurvesInfo().GetItem(0).GetDefaultFunction());
    // Set 1 holds the string flags and set 2 the curve flags.
    EXPECT_TRUE(properties.GetDirtyFlags(1).GetItem(0).IsDirty());
    EXPECT_TRUE(properties.GetDirtyFlags(2).GetItem(0).IsDirty());
    properties.ReleaseValues();
}
