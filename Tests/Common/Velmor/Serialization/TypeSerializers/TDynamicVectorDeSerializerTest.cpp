/*
 * Checks the vector serializer and its two readers against streams held in memory. The serializer
 * stores a count and numbered elements; one reader fills the slots the vector already has, the
 * other first resizes it to the stored count. Complete and partial streams are compared
 * throughout, since a missing entry is an error in the first and means "unchanged" in the second.
 * Some lists are written by hand to get counts and gaps that the serializer would not produce.
 */
#include "Common/Velmor/Serialization/CTestRecord.h"
#include "Support/CMemoryDataStream.h"

#include "Velmor/Core/Storage/Array.h"
#include "Velmor/Core/Storage/CStepGrowthStrategy.h"
#include "Velmor/Core/Storage/TDynamicVector.h"
#include "Velmor/Serialization/TypeSerializers/TDynamicVectorDeSerializer.h"
#include "Velmor/Serialization/TypeSerializers/TVectorDeSerializer.h"
#include "Velmor/Serialization/TypeSerializers/TVectorSerializer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

using namespace Velmor::Serialization;
using Velmor::Testing::CMemoryDataStream;

namespace
{

// Stores the values through the real serializer, as "vCount", "v0", "v1" and so on.
CMemoryDataStream StoredDoubles(const std::vector<double>& values)
{
    CMemoryDataStream list;
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(TVectorSerializer<std::vector<double>>(values, "v").SerializeTo(list));
    return list;
}

} // namespace

TEST(TVectorSerializer, WritesCountAndEveryElement)
{
    const std::vector<CTestRecord> records = {{1.0, 1}, {2.0, 2}};
    CMemoryDataStream stream;
    ASSERT_TRUE(stream.WriteObject("records", TVectorSerializer<std::vector<CTestRecord>>(records, "rec")));
    int count = 0;
    EXPECT_TRUE(stream.Child("records")->ReadInt("recCount", count));
    EXPECT_EQ(count, 2);
    CTestRecord second;
    // Numbering starts at 0, so "rec1" is the second record.
    EXPECT_TRUE(stream.Child("records")->ReadObject("rec1", second));
    EXPECT_EQ(second, CTestRecord(2.0, 2));
}

TEST(TVectorDeSerializer, ReadsOverTheCurrentSizeWhateverTheStoredCount)
{
    CMemoryDataStream list = StoredDoubles({1.5, 2.5, 3.5});
    // Two slots for three stored values: v0 and v1 are read, v2 is ignored, and that counts as
    // success.
    std::vector<double> shorter = {0, 0};
    EXPECT_TRUE(TVectorDeSerializer<std::vector<double>>(shorter, "v").DeSerializeFrom(list));
    EXPECT_EQ(shorter, std::vector<double>({1.5, 2.5}));

    // The fourth slot asks for v3, which is not stored, so the result is false and the 9 stays.
    std::vector<double> longer = {0, 0, 0, 9};
    EXPECT_FALSE(TVectorDeSerializer<std::vector<double>>(longer, "v").DeSerializeFrom(list));
    EXPECT_EQ(longer, std::vector<double>({1.5, 2.5, 3.5, 9})) << "reading goes on after a failure";

    // Without v0 a partial stream leaves the first slot at 1 and still succeeds.
    CMemoryDataStream partial(true);
    partial.WriteDouble("v1", 8.0);
    std::vector<double> target = {1, 2};
    EXPECT_TRUE(TVectorDeSerializer<std::vector<double>>(target, "v").DeSerializeFrom(partial));
    EXPECT_EQ(target, std::vector<double>({1, 8}));
}

TEST(TDynamicVectorDeSerializer, ResizesToTheStoredCount)
{
    const std::vector<double> cases[] = {{}, {1.5}, {1.5, 2.5, 3.5}, {1, 2, 3, 4, 5, 6}};
    for (const auto& stored : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(stored));
        CMemoryDataStream list = StoredDoubles(stored);
        // Three old values against 0, 1, 3 and 6 stored ones cover shrinking, an equal size and
        // growing.
        std::vector<double> target = {9, 9, 9};
        EXPECT_TRUE(TDynamicVectorDeSerializer<std::vector<double>>(target, "v").DeSerializeFrom(list));
        EXPECT_EQ(target, stored);
    }
}

TEST(TDynamicVectorDeSerializer, AbsentCountFailsUnlessTheStreamIsPartial)
{
    for (bool partial : {false, true})
    {
        SCOPED_TRACE(partial ? "partial" : "complete");
        CMemoryDataStream list(partial);
        list.WriteDouble("v0", 5.0);
        std::vector<double> target = {1, 2};
        // Without a count a complete stream fails before v0 is read. A partial one keeps the size
        // of 2 and reads what is there: v0 replaces the 1, and the 2 stays.
        EXPECT_EQ(TDynamicVectorDeSerializer<std::vector<double>>(target, "v").DeSerializeFrom(list), partial);
        EXPECT_EQ(target, partial ? std::vector<double>({5, 2}) : std::vector<double>({1, 2}));
    }
}

TEST(TDynamicVectorDeSerializer, BadCountsFailBeforeTheVectorIsResized)
{
    const struct
    {
        const char* what;
        int count;
        int storedItems;
    } cases[] = {
        {"negative", -3, 2},
        {"huge", INT_MAX, 2},
        {"above what is stored", 5, 4},
    };
    for (bool partial : {false, true})
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (partial ? " partial" : " complete"));
            CMemoryDataStream list(partial);
            // The count is written by hand so that it can contradict the number of items.
            list.WriteInt("vCount", c.count);
            for (int i = 0; i < c.storedItems; ++i)
                list.WriteDouble(("v" + std::to_string(i)).c_str(), 7.0);
            std::vector<double> target = {1, 2};
            EXPECT_FALSE(TDynamicVectorDeSerializer<std::vector<double>>(target, "v").DeSerializeFrom(list));
            // The vector keeps both size and values, on partial streams too: a count that is
            // itself wrong is not excused as a missing entry.
            EXPECT_EQ(target, std::vector<double>({1, 2}));
            // However large the count, it must be rejected after a few reads; trying the items one
            // by one would go far past this limit.
            EXPECT_LE(list.GetReadCount(), 3);
        }
    }
}

TEST(TDynamicVectorDeSerializer, MissingMiddleItemOfAGrowingVectorFailsOnlyOnCompleteStreams)
{
    for (bool partial : {false, true})
    {
        SCOPED_TRACE(partial ? "partial" : "complete");
        CMemoryDataStream list(partial);
        list.WriteInt("vCount", 4);
        // Items 1 and 2 are missing but the last one, v3, is stored, unlike in the case of a count
        // above what is stored.
        list.WriteDouble("v0", 10);
        list.WriteDouble("v3", 13);
        std::vector<double> target = {1};
        EXPECT_EQ(TDynamicVectorDeSerializer<std::vector<double>>(target, "v").DeSerializeFrom(list), partial);
        // On the partial stream the gaps in the grown part hold 0. On the complete one the vector
        // is not even resized and keeps its single 1.
        EXPECT_EQ(target, partial ? std::vector<double>({10, 0, 0, 13}) : std::vector<double>({1}));
    }
}

TEST(TDynamicVectorDeSerializer, WorksOnFrameworkVectorsAndResetsSlotsReusedWithinTheCapacity)
{
    using Velmor::Core::Array;
    using Velmor::Core::CStepGrowthStrategy;
    using Velmor::Core::TDynamicVector;

    using CStepVector = TDynamicVector<int, CStepGrowthStrategy>;
    // The stored list comes from a vector with another growth strategy than the target's; the
    // stream holds just a count and elements, so the two need not match.
    CStepVector stored(3);
    stored[0] = 4;
    stored[1] = 5;
    stored[2] = 6;
    CMemoryDataStream list;
    ASSERT_TRUE(TVectorSerializer<CStepVector>(stored, "i").SerializeTo(list));

    // Shrunk without giving memory back: the stale 8 and 9 must not show through.
    TDynamicVector<int> target(4);
    target[0] = 6;
    target[1] = 7;
    target[2] = 8;
    target[3] = 9;
    target.SetSize(1, false);
    ASSERT_TRUE(TDynamicVectorDeSerializer<TDynamicVector<int>>(target, "i").DeSerializeFrom(list));
    // Asserted before indexing, since a shorter vector would make the accesses below run past its
    // end.
    ASSERT_EQ(target.GetCount(), 3);
    EXPECT_EQ(target[0], 4);
    EXPECT_EQ(target[1], 5);
    EXPECT_EQ(target[2], 6);

    // Starts empty, so all three slots have to be created by the reader.
    Array<int> array;
    ASSERT_TRUE(TDynamicVectorDeSerializer<Array<int>>(array, "i").DeSerializeFrom(list));
    ASSERT_EQ(array.GetCount(), 3);
    EXPECT_EQ(array[2], 6);
}

TEST(TDynamicVectorDeSerializer, TextElementsReleaseWhatTheyReplace)
{
    CMemoryDataStream list;
    list.WriteInt("tCount", 1);
    list.WriteString("t0", "kept");
    Velmor::Core::TDynamicVector<char*> texts(3);
    for (int i = 0; i < 3; ++i)
    {
        // Allocated with new[] to match the delete[] at the end. The vector goes from three texts
        // to one, so "old0" is replaced while "old1" and "old2" are dropped with their slots.
        texts[i] = new char[5]{'o', 'l', 'd', static_cast<char>('0' + i), '\0'};
    }
    ASSERT_TRUE(TDynamicVectorDeSerializer<Velmor::Core::TDynamicVector<char*>>(texts, "t").DeSerializeFrom(list));
    ASSERT_EQ(texts.GetCount(), 1);
    EXPECT_STREQ(texts[0], "kept");
    // The text the reader stored is released here by hand, once it has been compared.
    delete[] texts[0]; // the leak checker reports any text the reader dropped without releasing
}
