/*
 * Checks that a reader or writer bound to a stream and a name passes its calls on to that stream
 * under that name. Each test writes through one holder and reads through another, so the values
 * have to survive in the stream itself. With an empty name an object is written and read without a
 * nested level.
 */
#include "CTestRecord.h"
#include "Support/CMemoryDataStream.h"

#include "Velmor/Serialization/CReadDataStreamAttribute.h"
#include "Velmor/Serialization/CWriteDataStreamAttribute.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

using namespace Velmor::Serialization;
using Velmor::Testing::CMemoryDataStream;

TEST(CDataStreamAttribute, NamedHoldersForwardUnderTheirName)
{
    const int context = 0;
    CMemoryDataStream stream(true, &context);
    CWriteDataStreamAttribute writer(stream, "level");
    EXPECT_TRUE(writer.WriteDouble(0.25));
    CWriteDataStreamAttribute objectWriter(stream, "record");
    EXPECT_TRUE(objectWriter.WriteObject(CTestRecord(1.5, 3)));
    EXPECT_NE(stream.Child("record"), nullptr);

    CReadDataStreamAttribute reader(stream, "level");
    double level = 0;
    EXPECT_TRUE(reader.ReadDouble(level));
    EXPECT_EQ(level, 0.25);
    // The stored value is a double, so the int read must fail and leave the preset 5 alone.
    int wrongKind = 5;
    EXPECT_FALSE(reader.ReadInt(wrongKind));
    EXPECT_EQ(wrongKind, 5);
    EXPECT_TRUE(reader.GetModeFlag());
    EXPECT_EQ(reader.GetContext(), &context);

    CTestRecord record;
    EXPECT_TRUE(CReadDataStreamAttribute(stream, "record").ReadObject(record));
    EXPECT_EQ(record, CTestRecord(1.5, 3));
    // The mode flag is true, so a CTestRecord read straight from this stream would succeed even
    // without "gain"; the false has to come from the missing name.
    EXPECT_FALSE(CReadDataStreamAttribute(stream, "absent").ReadObject(record));
}

TEST(CDataStreamAttribute, EmptyNameReadsAndWritesTheObjectStraightIntoTheStream)
{
    CMemoryDataStream stream;
    EXPECT_TRUE(CWriteDataStreamAttribute(stream, "").WriteObject(CTestRecord(2.5, 4)));
    // CTestRecord writes two values, so a size of 2 shows that no nested stream was put in
    // between.
    EXPECT_EQ(stream.Size(), 2u);
    EXPECT_TRUE(stream.Has("gain"));
    EXPECT_TRUE(stream.Has("mode"));

    CTestRecord record;
    EXPECT_TRUE(CReadDataStreamAttribute(stream, "").ReadObject(record));
    EXPECT_EQ(record, CTestRecord(2.5, 4));
}

TEST(CDataStreamAttribute, EmptyBinaryValuesPassThroughTheHolders)
{
    CMemoryDataStream stream;
    EXPECT_TRUE(CWriteDataStreamAttribute(stream, "blob").WriteBinary(nullptr, 0));

    void* data = nullptr;
    // Starts at 7 so that the 0 expected below must come from the read.
    std::uint64_t size = 7;
    ASSERT_TRUE(CReadDataStreamAttribute(stream, "blob").ReadBinary(data, size));
    // The caller owns the buffer that ReadBinary returns and frees it with delete[].
    const std::unique_ptr<std::uint8_t[]> owned(static_cast<std::uint8_t*>(data));
    EXPECT_NE(data, nullptr) << "an empty value still hands over a buffer";
    EXPECT_EQ(size, 0u);

    std::uint8_t buffer[4] = {9, 9, 9, 9};
    size = sizeof(buffer);
    EXPECT_TRUE(stream.ReadBinaryInto("blob", buffer, size));
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(buffer[0], 9);
}
