/*
 * Saves a parameter's metadata to XML, edits the stored lock value as text, and reads it into a
 * copy of the parameter info. Restoring the identical value must leave the metadata sharing its
 * objects, while any other value must end the sharing for that copy alone.
 */
#include "Velmor/DataModel/MetadataItems.h"
#include "Velmor/DataModel/ObjectValues.h"
#include "Velmor/DataModel/Objects/CMTSharedMetadata.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using Velmor::DataModel::DeSerializeObjectMetadata;
using Velmor::DataModel::ReadMetadataNumber;
using Velmor::DataModel::SerializeObjectMetadata;
using Velmor::DataModel::Objects::CMTSharedMetadata;
using Velmor::DataModel::Objects::CParamInfo;
using Velmor::DataModel::Objects::EParamType;
using Velmor::Serialization::CXmlDataObject;

/** A writable lock off, as a product's descriptions carry it: a copy of what the adder built. */
CMTSharedMetadata SharedLockOff()
{
    CMTSharedMetadata built;
    built.AddLockedParam(false);
    // Names the copy explicitly: returning the local itself would move or elide it, and no copy
    // would be made.
    return CMTSharedMetadata(built);
}

std::string Printed(const CXmlDataObject& document)
{
    char* xml = nullptr;
    // A failed print gives an empty text, which the caller's search for the lock then reports.
    if (!document.Print(xml))
        return {};
    std::string text(xml);
    delete[] xml;
    return text;
}

} // namespace

TEST(ObjectMetadataState, ARestoredItemAsItIsLeavesTheMetadataSharedAndAnotherValueIsRead)
{
    const CMTSharedMetadata lock = SharedLockOff();
    const CParamInfo saved(EParamType::Real, "Gain", "", "", nullptr, 0, 1, 0, nullptr, &lock);
    CXmlDataObject written("Preset");
    ASSERT_TRUE(SerializeObjectMetadata(written, "p0", &saved, nullptr));
    const std::string state = Printed(written);
    // The cases below replace exactly this spelling. If it were absent, find would return npos and
    // replace would throw.
    ASSERT_NE(state.find("locked=\"0\""), std::string::npos) << state;

    struct Case
    {
        const char* label;
        const char* stored;
        double value;
        bool staysShared;
    };
    const Case cases[] = {
        {"as it is", "locked=\"0\"", 0.0, true},
        {"locked", "locked=\"1\"", 1.0, false},
        {"not the same bits", "locked=\"-0\"", 0.0, false}, // read as a host wrote it
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        std::string text = state;
        // 10 is the length of the text locked="0", quotes included.
        text.replace(text.find("locked=\"0\""), 10, c.stored);
        CXmlDataObject read("Preset");
        ASSERT_TRUE(read.Parse(text.c_str()));

        CParamInfo restored(saved);
        // Taken before the read and used after it, so the test relies on the read changing this
        // metadata object in place.
        const auto& metadata = dynamic_cast<const CMTSharedMetadata&>(*restored.GetMetadata());
        ASSERT_TRUE(metadata.SharesObjects());
        EXPECT_TRUE(DeSerializeObjectMetadata(read, "p0", &restored, nullptr));
        EXPECT_EQ(metadata.SharesObjects(), c.staysShared);
        // A missing item becomes -1, which no case expects.
        const double value = ReadMetadataNumber(metadata, "locked").value_or(-1.0);
        // Negative zero compares equal to 0.0, so in the last case only the sharing check above
        // shows that the value was really read.
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(ReadMetadataNumber(lock, "locked"), 0.0); // the source is never written
    }
}
