/*
 * Checks the product description of a module and the mapping between category numbers and
 * sub-category text. Event counters attached to an object show when its setters notify; Take
 * returns the count and resets it, so each group of calls is judged alone. Product fields notify
 * through one event, the name and comment through another, and CopyFrom adds one notice of its own
 * to those of the fields it changes.
 */
#include "Velmor/Audio/DSP/FilterInfo/CFilterProductInfo.h"

#include "Common/Velmor/Audio/DSP/EventCounter.h"

#include <gtest/gtest.h>

using namespace Velmor::Audio::DSP;

TEST(CFilterProductInfo, ShortNameFallsBackToTheName)
{
    // The last argument is the short name; an empty one counts as absent, so the name stands in
    // for it.
    const CFilterProductInfo unnamed("Maker", "Gain", "1.0", "(c)", "Gain stage", 13, "");
    EXPECT_STREQ(unnamed.GetShortName(), "Gain");
    const CFilterProductInfo named("Maker", "Gain Stage", "1.0", "(c)", "", 13, "Gain");
    EXPECT_STREQ(named.GetShortName(), "Gain");

    const CFilterProductInfo empty;
    EXPECT_STREQ(empty.GetVendor(), "");
    EXPECT_STREQ(empty.GetVersion(), "");
    EXPECT_STREQ(empty.GetRightsNotice(), "");
    EXPECT_EQ(empty.GetCategory(), static_cast<int>(EFilterCategory::Unclassified));
}

TEST(CFilterProductInfo, SettersNotifyOnlyRealChanges)
{
    CFilterProductInfo info("Maker", "Gain");
    Velmor::Audio::DSP::Testing::CEventCounter events(info.GetEventProvider());
    info.SetVendor("Maker");
    // Null is treated as the empty version the object already has, so nothing changes. Category 13
    // below is no change either, because an object made from vendor and name alone starts with it.
    info.SetVersion(nullptr);
    info.SetRightsNotice("");
    info.SetCategory(13);
    EXPECT_EQ(events.Take(), 0);
    info.SetVendor("Other");
    info.SetVersion("2.0");
    info.SetCategory(7);
    EXPECT_EQ(events.Take(), 3);
    EXPECT_STREQ(info.GetVendor(), "Other");
    EXPECT_STREQ(info.GetVersion(), "2.0");
}

TEST(CFilterProductInfo, CopyNotifiesEachChangeAndOnceMore)
{
    const CFilterProductInfo source("Maker", "Gain", "1.0", "(c)", "", 13, "G");
    CFilterProductInfo same(source);
    Velmor::Audio::DSP::Testing::CEventCounter sameEvents(same.GetEventProvider());
    same.CopyFrom(static_cast<const IConstFilterProductInfo&>(source));
    EXPECT_EQ(sameEvents.Take(), 1);

    CFilterProductInfo differing(source);
    // Both changes come before the counter is attached and are not counted; the copy then gives 2
    // field changes + 1 = 3 notices.
    differing.SetVersion("0.9");
    differing.SetCategory(7);
    Velmor::Audio::DSP::Testing::CEventCounter differingEvents(differing.GetEventProvider());
    differing.CopyFrom(static_cast<const IConstFilterProductInfo&>(source));
    EXPECT_EQ(differingEvents.Take(), 3);
    EXPECT_STREQ(differing.GetVersion(), "1.0");
    EXPECT_EQ(differing.GetCategory(), 13);
}

TEST(CFilterProductInfo, CopyKeepsTheSourceNameAsShortName)
{
    const CFilterProductInfo source("Maker", "Gain");
    // The copy stores "Gain" as a short name of its own, where the source merely falls back to its
    // name, so the later rename leaves it alone.
    CFilterProductInfo copy(source);
    EXPECT_STREQ(copy.GetShortName(), "Gain");
    copy.SetName("Volume");
    EXPECT_STREQ(copy.GetShortName(), "Gain");
    EXPECT_STREQ(copy.GetName(), "Volume");
}

TEST(CFilterProductInfo, ObjectInfoSettersUseTheirOwnEvent)
{
    CFilterProductInfo info("Maker", "Gain");
    Velmor::Audio::DSP::Testing::CEventCounter productEvents(info.GetEventProvider());
    Velmor::Audio::DSP::Testing::CEventCounter infoEvents(&info.GetChangeEvent());
    info.SetName("Other");
    info.SetComment("text");
    EXPECT_EQ(productEvents.Take(), 0);
    EXPECT_EQ(infoEvents.Take(), 2);
}

TEST(FilterCategories, SubCategoriesMapBothWays)
{
    // A number without a sub-category, -1 included, gives an empty string and not null.
    EXPECT_STREQ(GetFilterCategorySubCategory(5), "Fx|EQ");
    EXPECT_STREQ(GetFilterCategorySubCategory(11), "Fx");
    EXPECT_STREQ(GetFilterCategorySubCategory(2), "");
    EXPECT_STREQ(GetFilterCategorySubCategory(7), "Fx|Distortion");
    EXPECT_STREQ(GetFilterCategorySubCategory(15), "");
    EXPECT_STREQ(GetFilterCategorySubCategory(-1), "");

    // "Fx|Dynamics|Mastering" gives Dynamics, while "Fx|EQ" gives plain Fx; unmatched text, empty
    // text and null give Other.
    const struct
    {
        const char* text;
        EFilterCategory expected;
    } cases[] = {
        {"Fx|EQ", EFilterCategory::Fx},
        {"Instrument|Synth", EFilterCategory::Instrument},
        {"Fx|Dynamics|Mastering", EFilterCategory::Dynamics},
        {"Fx|Generator", EFilterCategory::Generator},
        {"Fx", EFilterCategory::Fx},
        {"Spatial", EFilterCategory::Other},
        {"", EFilterCategory::Other},
        {nullptr, EFilterCategory::Other},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
        EXPECT_EQ(GetFilterCategoryFromSubCategory(c.text), static_cast<int>(c.expected));
    }
}
