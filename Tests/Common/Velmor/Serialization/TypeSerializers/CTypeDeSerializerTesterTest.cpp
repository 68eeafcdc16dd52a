/*
 * Checks that the tester can probe a stored type record without creating its object, on complete,
 * partial and absent records.
 */
#include "Velmor/Serialization/TypeSerializers/CTypeDeSerializerTester.h"

#include "Support/CMemoryDataStream.h"
#include "Velmor/Math/CConstantFunction.h"
#include "Velmor/Serialization/TypeSerializers/CTypeSerializer.h"

#include <gtest/gtest.h>

// A registered function object of Math serves as the stored class.
using Velmor::Math::CConstantFunction;
using Velmor::Serialization::CTypeDeSerializerTester;
using Velmor::Serialization::CTypeSerializer;
using Velmor::Testing::CMemoryDataStream;

TEST(CTypeDeSerializerTester, ProbesWithoutCreating)
{
    CMemoryDataStream stream;
    const CConstantFunction stored(6.0);
    ASSERT_TRUE(stream.WriteObject("f", CTypeSerializer(&stored)));

    CTypeDeSerializerTester full;
    EXPECT_TRUE(stream.ReadObject("f", full));
    EXPECT_TRUE(full.WasVisited());
    EXPECT_FALSE(full.GetModeFlag());
    EXPECT_FALSE(full.HasIsNull()) << "only looked at on partial streams";
    EXPECT_FALSE(full.HasType());

    // The stored data stays the same; the flag alone makes the tester look for the null mark and
    // the type.
    stream.SetModeFlag(true);
    CTypeDeSerializerTester partial;
    EXPECT_TRUE(stream.ReadObject("f", partial));
    EXPECT_TRUE(partial.GetModeFlag());
    EXPECT_TRUE(partial.HasIsNull());
    EXPECT_TRUE(partial.HasType());

    CTypeDeSerializerTester absent;
    // A missing name never reaches the tester, so WasVisited tells an absent record from one that
    // was looked at.
    EXPECT_FALSE(stream.ReadObject("g", absent));
    EXPECT_FALSE(absent.WasVisited());
}
