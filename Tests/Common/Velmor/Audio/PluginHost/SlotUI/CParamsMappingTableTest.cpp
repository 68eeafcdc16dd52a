/*
 * Checks how a table of plug-in parameter mappings and a list of parameter indices are written to
 * a data object and read back. The reading tests are driven by rows of cases: each row fills a
 * memory stream, and the object read into already holds values, so the result shows what was
 * replaced and what was kept. Whether missing data is tolerated is a property of the stream, not
 * of the table or list. Writing goes through an XML document whose printed text is searched for
 * the expected pieces. The other tests cover comparing, cloning, interface queries and creation
 * through the registry.
 */
#include "Velmor/Audio/PluginHost/SlotUI/CParamsMappingTable.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"

#include "Support/CMemoryDataStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmor::Audio::PluginHost
{
namespace
{

using Entry = CParamsMappingTable::PluginParamIndex;

// Fills the entries directly and so bypasses the checks made on reading. An entry is {slot index,
// parameter index}, and {} stands for -1 in both.
CParamsMappingTable MakeTable(const std::vector<Entry>& entries)
{
    CParamsMappingTable table;
    table.GetEntries() = entries;
    return table;
}

std::string Print(const Serialization::CXmlDataObject& document)
{
    char* text = nullptr;
    EXPECT_TRUE(document.Print(text));
    std::string printed = text != nullptr ? text : "";
    // Print hands over an array that the caller has to free; deleting it is harmless when it
    // stayed null.
    delete[] text;
    return printed;
}

struct SItem
{
    int index;
    // Left unset, the field is not written to the stream at all, which is a different case from a
    // stored negative number.
    std::optional<int> slot;
    std::optional<int> param;
};

/** A stream holding "map" (when hasMap) with the count and items given. */
void FillMap(Testing::CMemoryDataStream& root, bool hasMap, std::optional<int> count, const std::vector<SItem>& items)
{
    if (!hasMap)
        return;
    Testing::CMemoryDataStream& map = root.MakeChild("map");
    // The count is written as given and not derived from the items, so a row can claim three
    // entries and supply none.
    if (count)
        map.Set("mCount", *count);
    for (const SItem& item : items)
    {
        Testing::CMemoryDataStream& entry = map.MakeChild(("m" + std::to_string(item.index)).c_str());
        if (item.slot)
            entry.Set("pluginPropIndex", *item.slot);
        if (item.param)
            entry.Set("paramIndex", *item.param);
    }
}

TEST(CParamsMappingTableTest, WritesMapWithCountAndNumberedEntries)
{
    const CParamsMappingTable table = MakeTable({{0, 5}, {}, {1, 2}});
    Serialization::CXmlDataObject document("Root");
    EXPECT_TRUE(table.SerializeTo(document));
    const std::string printed = Print(document);
    // These searches find a piece anywhere in the text and do not prove which entry it belongs to.
    // Reading the document back below does that.
    for (const char* expected : {"<map", "mCount=\"3\"", "<m0", "pluginPropIndex=\"0\"", "paramIndex=\"5\"", "<m1",
                                 "pluginPropIndex=\"-1\"", "<m2", "paramIndex=\"2\""})
        EXPECT_NE(printed.find(expected), std::string::npos) << expected << " in " << printed;

    CParamsMappingTable readBack;
    EXPECT_TRUE(readBack.DeSerializeFrom(document));
    EXPECT_TRUE(readBack.IsEqual(table));
}

struct SReadCase
{
    const char* name;
    bool hasMap;
    std::optional<int> count;
    std::vector<SItem> items;
    bool tolerant;
    bool answer;
    std::vector<Entry> after; // from a table [slot 3 / param 4]
};

class CParamsMappingTableReadTest : public ::testing::TestWithParam<SReadCase>
{
};

TEST_P(CParamsMappingTableReadTest, ReadsOrKeepsTheTable)
{
    const SReadCase& c = GetParam();
    CParamsMappingTable table = MakeTable({{3, 4}});
    Testing::CMemoryDataStream stream(c.tolerant);
    FillMap(stream, c.hasMap, c.count, c.items);
    // A tolerant read may answer true without having changed anything, so the answer and the
    // entries are checked separately.
    EXPECT_EQ(table.DeSerializeFrom(stream), c.answer);
    EXPECT_EQ(table.GetEntries(), c.after);
}

// The smallest count that has to be refused.
constexpr int kAbove = CParamsMappingTable::kMaxEntries + 1;

// With no count, a tolerant read keeps the present size: item 0 brings only parameter 9, so {3, 4}
// becomes {3, 9}. A count of 3 without items fails on a strict stream and must leave {3, 4}, not a
// half-read table. A count outside the bounds also leaves the table alone, although the tolerant
// stream answers true. The stored fields -7 and -2 both become -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, CParamsMappingTableReadTest,
    ::testing::Values(
        SReadCase{"Grows", true, 2, {{0, 1, 2}, {1, 0, 7}}, false, true, {{1, 2}, {0, 7}}},
        SReadCase{"Shrinks", true, 0, {}, false, true, {}},
        SReadCase{"CountMissingStrict", true, {}, {{0, 1, 2}}, false, false, {{3, 4}}},
        SReadCase{"CountMissingTolerantReadsInPlace", true, {}, {{0, {}, 9}}, true, true, {{3, 9}}},
        SReadCase{"CountMissingTolerantNothingThere", true, {}, {}, true, true, {{3, 4}}},
        SReadCase{"MapMissingStrict", false, {}, {}, false, false, {{3, 4}}},
        SReadCase{"MapMissingTolerant", false, {}, {}, true, true, {{3, 4}}},
        SReadCase{"NegativeCount", true, -1, {}, true, true, {{3, 4}}},
        SReadCase{"CountAboveBoundTolerant", true, kAbove, {{kAbove - 1, 0, 0}}, true, true, {{3, 4}}},
        SReadCase{"CountAboveBoundStrict", true, kAbove, {{kAbove - 1, 0, 0}}, false, false, {{3, 4}}},
        SReadCase{"ItemsMissingStrict", true, 3, {}, false, false, {{3, 4}}},
        SReadCase{"MissingFieldKeepsItTolerant", true, 1, {{0, 6, {}}}, true, true, {{6, 4}}},
        SReadCase{"NegativeFieldsReadAsNone", true, 1, {{0, -7, -2}}, false, true, {{-1, -1}}}),
    [](const ::testing::TestParamInfo<SReadCase>& info) { return std::string(info.param.name); });

TEST(CParamsMappingTableTest, ComparesClonesAndAnswersItsClassOnly)
{
    const CParamsMappingTable table = MakeTable({{0, 1}, {}});
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> clone(table.Clone());
    EXPECT_TRUE(clone->IsEqual(table));
    EXPECT_FALSE(MakeTable({{0, 1}}).IsEqual(table));
    // Same number of entries as the table, so only the second one, {0, 2} against {-1, -1}, makes
    // them differ.
    EXPECT_FALSE(MakeTable({{0, 1}, {0, 2}}).IsEqual(table));
    EXPECT_STREQ(table.GetTypeId(), CParamsMappingTable::ClassId);
    EXPECT_EQ(table.QueryInterface(CParamsMappingTable::ClassId), &table);
    // Only the class's own identifier is answered. Asking for the interface the table implements
    // gives null.
    EXPECT_EQ(table.QueryInterface(DataModel::Objects::IDynamicPropertyValue::InterfaceId), nullptr);
}

TEST(CParamsMappingTableTest, RegistryCreatesAnEmptyTableForItsClass)
{
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> created(
        Runtime::CreateTypedObject<DataModel::Objects::IDynamicPropertyValue>(CParamsMappingTable::ClassId));
    ASSERT_NE(created, nullptr);
    // Finds the concrete table behind the interface pointer; it does not take ownership, which
    // stays with created.
    const CParamsMappingTable* table = CParamsMappingTable::From(created.get());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetCount(), 0);
}

struct SListCase
{
    const char* name;
    std::optional<int> count;
    std::vector<std::pair<int, int>> items; // (index, value)
    bool tolerant;
    bool answer;
    std::vector<int> after; // from a list [8, 9]
};

class CParamIndexListReadTest : public ::testing::TestWithParam<SListCase>
{
};

TEST_P(CParamIndexListReadTest, ReadsOrKeepsTheList)
{
    const SListCase& c = GetParam();
    CParamIndexList list({8, 9});
    Testing::CMemoryDataStream stream(c.tolerant);
    if (c.count)
        stream.Set("itemCount", *c.count);
    for (const auto& [index, value] : c.items)
        stream.Set(("item" + std::to_string(index)).c_str(), value);
    EXPECT_EQ(list.DeSerializeFrom(stream), c.answer);
    EXPECT_EQ(list.GetItems(), c.after);
}

// Unlike the table, the list answers false for a count that is negative or above the bound even
// when the stream is tolerant. Without a count, a tolerant read goes over the present items: item0
// turns 8 into 1, and the missing item1 leaves 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, CParamIndexListReadTest,
    ::testing::Values(SListCase{"Overwrites", 2, {{0, 1}, {1, 3}}, false, true, {1, 3}},
                      SListCase{"DropsSurplus", 1, {{0, 4}}, false, true, {4}},
                      SListCase{"Appends", 3, {{0, 1}, {1, 2}, {2, 5}}, false, true, {1, 2, 5}},
                      SListCase{"CountMissingStrict", {}, {{0, 1}}, false, false, {8, 9}},
                      SListCase{"CountMissingTolerant", {}, {{0, 1}}, true, true, {1, 9}},
                      SListCase{"CountAboveBound", kAbove, {{kAbove - 1, 1}}, true, false, {8, 9}},
                      SListCase{"NegativeCount", -3, {}, true, false, {8, 9}}),
    [](const ::testing::TestParamInfo<SListCase>& info) { return std::string(info.param.name); });

TEST(CParamIndexListTest, WritesCountAndItems)
{
    Serialization::CXmlDataObject document("Root");
    EXPECT_TRUE(CParamIndexList({4, 0, 7}).SerializeTo(document));
    const std::string printed = Print(document);
    // The zero in the middle is written like any other value, and the items are numbered from 0.
    for (const char* expected : {"itemCount=\"3\"", "item0=\"4\"", "item1=\"0\"", "item2=\"7\""})
        EXPECT_NE(printed.find(expected), std::string::npos) << expected << " in " << printed;
}

} // namespace
} // namespace Velmor::Audio::PluginHost
