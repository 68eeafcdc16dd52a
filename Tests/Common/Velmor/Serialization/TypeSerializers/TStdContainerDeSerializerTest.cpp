/*
 * Checks how lists are written and read back as a count followed by numbered items, such as
 * "itemCount", "item0" and "item1". The writing side is checked by looking at the stored names,
 * the reading side by reading over lists that are shorter, longer or empty beforehand. Many tests
 * turn on the stream's partial flag, because a partial stream lets absent entries keep what the
 * target holds, while a complete one fails on them. Element types cover numbers, owned texts,
 * records and framework strings.
 */
#include "Common/Velmor/Serialization/CTestRecord.h"
#include "Support/CMemoryDataStream.h"

#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Core/Commands/TIArgCommand.h"
#include "Velmor/Serialization/TypeSerializers/TStdContainerDeSerializer.h"
#include "Velmor/Serialization/TypeSerializers/TStdContainerSerializer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <list>
#include <string>

using namespace Velmor::Serialization;
using Velmor::Testing::CMemoryDataStream;

namespace
{

// Owns the new[] texts of a list of char*.
struct CTextList
{
    CTextList(std::initializer_list<const char*> texts)
    {
        for (const char* t : texts)
        {
            // The extra byte holds the terminating NUL. Memory must come from new[] because the
            // destructor frees every item with delete[], whether it was made here or put in by a
            // reader.
            char* copy = new char[std::strlen(t) + 1];
            std::strcpy(copy, t);
            items.push_back(copy);
        }
    }
    ~CTextList()
    {
        for (char* t : items)
            delete[] t;
    }
    // Copies the texts for comparison by content rather than by address. A null item gets a
    // visible marker, since a std::string cannot be built from a null pointer.
    std::list<std::string> Strings() const
    {
        std::list<std::string> out;
        for (const char* t : items)
            out.push_back(t ? t : "<null>");
        return out;
    }
    std::list<char*> items;
};

CMemoryDataStream WriteIntList(const std::list<int>& values, bool modeFlag = false)
{
    CMemoryDataStream stream(modeFlag);
    EXPECT_TRUE(stream.WriteObject("list", TStdContainerSerializer<std::list<int>>(values, "item")));
    return stream;
}

} // namespace

TEST(TStdContainerSerializer, WritesCountThenItemsNamedInDecimal)
{
    // Eleven values are enough to reach a two-digit index, so the item names can be checked for
    // plain decimal without padding.
    const std::list<int> values = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    CMemoryDataStream stream;
    ASSERT_TRUE(stream.WriteObject("params", TStdContainerSerializer<std::list<int>>(values, "p")));
    const CMemoryDataStream* list = stream.Child("params");
    ASSERT_NE(list, nullptr);
    // One count and eleven items make twelve entries.
    EXPECT_EQ(list->Size(), 12u);
    int value = -1;
    EXPECT_TRUE(list->ReadInt("pCount", value));
    EXPECT_EQ(value, 11);
    EXPECT_TRUE(list->ReadInt("p10", value));
    EXPECT_EQ(value, 10);
    EXPECT_FALSE(list->Has("p010"));

    const std::list<int> empty;
    ASSERT_TRUE(stream.WriteObject("empty", TStdContainerSerializer<std::list<int>>(empty, "item")));
    // An empty list still stores its count of 0, which tells it apart from an absent list when
    // read.
    EXPECT_EQ(stream.Child("empty")->Size(), 1u);
    EXPECT_TRUE(stream.Child("empty")->ReadInt("itemCount", value));
    EXPECT_EQ(value, 0);
}

TEST(TStdContainerDeSerializer, ReadsStoredCountOverExistingElements)
{
    // Each case pairs what the stream holds with what the target held before. For {1, 2} over {7,
    // 8, 9, 4, 5}, the first two elements are overwritten and the last three removed.
    const struct
    {
        std::list<int> stored;
        std::list<int> before;
    } cases[] = {
        {{}, {7, 8, 9}},           // an empty list empties the target
        {{1, 2}, {7, 8, 9, 4, 5}}, // surplus elements are removed
        {{1, 2, 3}, {7}},          // missing ones are appended
        {{1, 2, 3}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.stored) + " into " + ::testing::PrintToString(c.before));
        CMemoryDataStream stream = WriteIntList(c.stored);
        std::list<int> target = c.before;
        TStdContainerDeSerializer<std::list<int>> reader(target, "item");
        EXPECT_TRUE(stream.ReadObject("list", reader));
        EXPECT_TRUE(reader.WasRead());
        EXPECT_EQ(target, c.stored);
    }
}

TEST(TStdContainerDeSerializer, AbsentCountFailsOnCompleteStreamAndReadsInPlaceOnPartialOne)
{
    for (bool partial : {false, true})
    {
        SCOPED_TRACE(partial ? "partial" : "complete");
        CMemoryDataStream stream(partial);
        CMemoryDataStream list(partial);
        list.WriteInt("item1", 42); // no itemCount, no item0
        std::list<int> target = {7, 8, 9};
        TStdContainerDeSerializer<std::list<int>> reader(target, "item");
        // Without a count the partial read keeps the present three elements: items 0 and 2 are
        // absent and leave 7 and 9, item 1 turns 8 into 42. The complete read stops at the missing
        // count and changes nothing.
        EXPECT_EQ(reader.DeSerializeFrom(list), partial);
        // True even for the failed read: it tells that the reader ran, not that it succeeded.
        EXPECT_TRUE(reader.WasRead());
        EXPECT_EQ(target, partial ? std::list<int>({7, 42, 9}) : std::list<int>({7, 8, 9}));
    }

    std::list<int> target = {1};
    TStdContainerDeSerializer<std::list<int>> reader(target, "item");
    EXPECT_FALSE(CMemoryDataStream().ReadObject("list", reader));
    EXPECT_FALSE(reader.WasRead()) << "an absent list never runs the reader";
}

TEST(TStdContainerDeSerializer, BadCountsFailAndLeaveTheListAsItWas)
{
    // Counts that must be refused before any element is touched. The last case claims four items
    // when only item0 to item2 exist, and is refused on a partial stream too.
    const struct
    {
        const char* what;
        int count;
        int storedItems;
    } cases[] = {
        {"negative", -1, 2},
        {"very negative", INT_MIN, 0},
        {"huge", INT_MAX, 3},
        {"one more than stored", 4, 3},
    };
    for (bool partial : {false, true})
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (partial ? " partial" : " complete"));
            CMemoryDataStream list(partial);
            list.WriteInt("itemCount", c.count);
            // The stored texts differ from the target's, so even one item applied before the
            // refusal would show in the comparison.
            for (int i = 0; i < c.storedItems; ++i)
                list.WriteString(("item" + std::to_string(i)).c_str(), "new");
            CTextList target = {"a", "b"};
            TStdContainerDeSerializer<std::list<char*>> reader(target.items, "item");
            EXPECT_FALSE(reader.DeSerializeFrom(list));
            EXPECT_EQ(target.Strings(), std::list<std::string>({"a", "b"}));
            EXPECT_LE(list.GetReadCount(), 3) << "the count must be checked before looping over it";
        }
    }
}

TEST(TStdContainerDeSerializer, FailedElementReadsKeepWhatWasReadBeforeThem)
{
    CMemoryDataStream list;
    list.WriteInt("itemCount", 3);
    list.WriteInt("item0", 10);
    list.WriteString("item1", "not an int");
    list.WriteInt("item2", 12);
    std::list<int> target = {1, 2, 3, 4};
    TStdContainerDeSerializer<std::list<int>> reader(target, "item");
    EXPECT_FALSE(reader.DeSerializeFrom(list));
    // Item 1 fails and keeps its old 2, yet item 2 is still read and the surplus 4 is removed.
    // Unlike a refused count, a failed element does not leave the list as it was.
    EXPECT_EQ(target, std::list<int>({10, 2, 12}));
}

TEST(TStdContainerDeSerializer, PartialStreamAppendsFreshElementsForAbsentItems)
{
    CMemoryDataStream list(true);
    list.WriteInt("itemCount", 4);
    // The last item the count of 4 promises is present and only earlier ones are absent, unlike
    // the refused count of 4 above, where item3 was missing.
    list.WriteInt("item3", 33);
    std::list<int> target = {1, 2};
    TStdContainerDeSerializer<std::list<int>> reader(target, "item");
    EXPECT_TRUE(reader.DeSerializeFrom(list));
    // The two present elements stay, absent item 2 is appended as a zero int, and item 3 takes its
    // stored 33.
    EXPECT_EQ(target, std::list<int>({1, 2, 0, 33}));
}

TEST(TStdContainerDeSerializer, TextAndObjectElementsRoundTrip)
{
    CTextList texts = {"alpha", "", "gamma"};
    const std::list<CTestRecord> records = {{0.5, 1}, {-2.25, 7}};
    CMemoryDataStream stream;
    ASSERT_TRUE(stream.WriteObject("texts", TStdContainerSerializer<std::list<char*>>(texts.items, "t")));
    ASSERT_TRUE(stream.WriteObject("records", TStdContainerSerializer<std::list<CTestRecord>>(records, "r")));

    // Three old texts give way to new ones and the fourth is dropped. The reader has to free the
    // old texts, because the destructor of CTextList sees only what is still in the list.
    CTextList readTexts = {"old", "older", "oldest", "gone"};
    TStdContainerDeSerializer<std::list<char*>> textReader(readTexts.items, "t");
    EXPECT_TRUE(stream.ReadObject("texts", textReader));
    EXPECT_EQ(readTexts.Strings(), texts.Strings());

    std::list<CTestRecord> readRecords = {{9.0, 9}};
    TStdContainerDeSerializer<std::list<CTestRecord>> recordReader(readRecords, "r");
    EXPECT_TRUE(stream.ReadObject("records", recordReader));
    EXPECT_EQ(readRecords, records);
}

TEST(TStdContainerDeSerializer, InitializerPreparesOnlyFreshElements)
{
    // The mark 99 occurs nowhere in the stream, so a record carrying it must have passed through
    // here.
    struct CInit : Velmor::Core::TIArgCommand<CTestRecord&>
    {
        void Execute(CTestRecord& record) override
        {
            record.mode = 99;
            ++calls;
        }
        int calls = 0;
    } init;

    // Writes a record without its mode, so the mode found after reading is the one the element had
    // before.
    struct CGainOnly : ISerialize
    {
        explicit CGainOnly(double g) : gain(g) {}
        bool SerializeTo(IWriteDataStream& stream) const override { return stream.WriteDouble("gain", gain); }
        double gain;
    };
    CMemoryDataStream list;
    list.WriteInt("rCount", 3);
    for (int i = 0; i < 3; ++i)
        list.WriteObject(("r" + std::to_string(i)).c_str(), CGainOnly(i + 0.5));

    std::list<CTestRecord> target = {{7.0, 7}};
    TStdContainerDeSerializer<std::list<CTestRecord>> reader(target, "r", &init);
    EXPECT_TRUE(reader.DeSerializeFrom(list));
    // Gains come from the stream as i + 0.5. The present record keeps its mode 7, while the two
    // appended ones were prepared first and keep 99, hence two calls.
    EXPECT_EQ(target, std::list<CTestRecord>({{0.5, 7}, {1.5, 99}, {2.5, 99}}));
    EXPECT_EQ(init.calls, 2);
}

TEST(TStdContainerDeSerializer, FrameworkStringsAreTextItems)
{
    using Velmor::Core::CCharString;
    const std::list<CCharString> names = {"in", "", "out"};
    CMemoryDataStream stream;
    ASSERT_TRUE(stream.WriteObject("names", TStdContainerSerializer<std::list<CCharString>>(names, "n")));
    // ReadString hands over a new[] text that the caller must free. Reading one item this way
    // shows that framework strings are stored as plain text.
    char* text = nullptr;
    ASSERT_TRUE(stream.Child("names")->ReadString("n2", text));
    EXPECT_STREQ(text, "out");
    delete[] text;

    std::list<CCharString> read = {"x"};
    TStdContainerDeSerializer<std::list<CCharString>> reader(read, "n");
    EXPECT_TRUE(stream.ReadObject("names", reader));
    EXPECT_EQ(read, names);
}
