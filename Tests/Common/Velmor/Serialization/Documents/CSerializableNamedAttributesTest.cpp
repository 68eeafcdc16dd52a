/*
 * Checks that a name and an attribute set travel together as one pair: both are written to a
 * memory object, read into a second pair that already holds other data, and then read from objects
 * lacking one half.
 */
#include "Velmor/Serialization/Documents/CSerializableNamedAttributes.h"
#include "Velmor/Serialization/TypeSerializers/TSerializableNamedPointer.h"

#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"

#include <gtest/gtest.h>

#include <string>

using Velmor::Containers::CNamedAttributes;
using namespace Velmor::Serialization;

TEST(SerializableNamedPointer, StoresTheNameAndTheAttributes)
{
    CNamedAttributes attributes;
    attributes.SetValue("base_type", "E");
    attributes.SetValue("x", "");
    CSerializableNamedAttributes value(attributes);
    const TSerializableNamedPointer<CSerializableNamedAttributes> pair("D", &value);
    CMemDataObject stored;
    ASSERT_TRUE(pair.SerializeTo(stored));

    CNamedAttributes read;
    // This entry is not in the stored object, so the count of 2 after reading shows that the old
    // attributes are replaced, not merged.
    read.SetValue("kept", "1");
    CSerializableNamedAttributes target(read);
    TSerializableNamedPointer<CSerializableNamedAttributes> readPair("", &target);
    ASSERT_TRUE(readPair.DeSerializeFrom(stored));
    EXPECT_STREQ(readPair.GetName(), "D");
    EXPECT_EQ(read.GetCount(), 2);
    EXPECT_STREQ(read.GetValue("base_type"), "E");
    EXPECT_STREQ(read.GetValue("x"), "");

    // Both parts must be there.
    CMemDataObject nameOnly;
    ASSERT_TRUE(nameOnly.WriteString("name", "N"));
    EXPECT_FALSE(readPair.DeSerializeFrom(nameOnly));
    // The name is taken over before the missing value fails the read, so a false result can still
    // leave a changed pair.
    EXPECT_STREQ(readPair.GetName(), "N");
    CMemDataObject valueOnly;
    ASSERT_TRUE(valueOnly.WriteObject("value", value));
    EXPECT_FALSE(readPair.DeSerializeFrom(valueOnly));
    // Without an object nothing is written.
    const TSerializableNamedPointer<CSerializableNamedAttributes> empty("E", nullptr);
    CMemDataObject unused;
    EXPECT_FALSE(empty.SerializeTo(unused));
}
