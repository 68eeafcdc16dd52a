/*
 * Checks a stream that holds nothing: the writes tried here report failure, and so do the reads,
 * which leave their targets unchanged. The writes come first and use the same names as the reads,
 * so a value that had been kept would be found. The mode flag and context given to the constructor
 * are still reported.
 */
#include "Velmor/Serialization/Documents/CEmptyDataObject.h"

#include "Support/StreamProbes.h"

#include <gtest/gtest.h>

using Velmor::Serialization::CEmptyDataObject;
using Velmor::Serialization::IReadDataStream;
using Velmor::Serialization::IWriteDataStream;
using Velmor::Testing::CReadWith;
using Velmor::Testing::CWriteWith;

TEST(CEmptyDataObject, FindsNothingAfterWritesAndLeavesTargetsAlone)
{
    const int context = 0;
    CEmptyDataObject stream(true, &context);
    EXPECT_TRUE(stream.GetModeFlag());
    EXPECT_EQ(static_cast<const IReadDataStream&>(stream).GetContext(), &context);
    EXPECT_EQ(static_cast<const IWriteDataStream&>(stream).GetContext(), &context);

    // This source would succeed, so the failure of WriteObject comes from the stream.
    CWriteWith source([](IWriteDataStream&) { return true; });
    EXPECT_FALSE(stream.WriteInt("i", 3));
    EXPECT_FALSE(stream.WriteDouble("d", 1.5));
    EXPECT_FALSE(stream.WriteString("s", "x"));
    EXPECT_FALSE(stream.WriteBinary("b", "ab", 2));
    EXPECT_FALSE(stream.WriteObject("o", source));

    // The presets differ from what was written, so an overwritten target would show.
    int i = 7;
    double d = 2.5;
    char* s = nullptr;
    void* data = nullptr;
    int size = 9;
    CReadWith target([](const IReadDataStream&) { return true; });
    EXPECT_FALSE(stream.ReadInt("i", i));
    EXPECT_FALSE(stream.ReadDouble("d", d));
    EXPECT_FALSE(stream.ReadString("s", s));
    EXPECT_FALSE(stream.ReadBinary("b", data, size));
    EXPECT_FALSE(stream.ReadObject("o", target));
    EXPECT_EQ(i, 7);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 9);
    // The object must not even be handed a stream.
    EXPECT_EQ(target.GetCalls(), 0);
}
