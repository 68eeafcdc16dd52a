/*
 * Checks the table of MIDI connections: how adding and removing keep it free of duplicates and
 * contradictions, and how it is stored in XML and read back. Expected contents are compared in
 * table order, so the sorting is tested along with them. A last case creates a table through the
 * objects factory by its class identifier.
 */
#include "Velmor/Audio/MIDI/CMIDIRoutingTable.h"

#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Velmor::Audio::MIDI;
using Connection = CMIDIRoutingTable::MIDIConnection;
using Velmor::Serialization::CXmlDataObject;

namespace
{

// Copied into a vector so that a whole table can be compared with a literal list.
std::vector<Connection> Contents(const CMIDIRoutingTable& table)
{
    return {table.GetConnections().begin(), table.GetConnections().end()};
}

// Print hands over an array that the caller frees with delete[], so the text is copied first. A
// pointer left null gives an empty string.
std::string Print(const CXmlDataObject& document)
{
    char* text = nullptr;
    EXPECT_TRUE(document.Print(text));
    std::string result = text != nullptr ? text : "";
    delete[] text;
    return result;
}

} // namespace

TEST(CMIDIRoutingTable, AddingKeepsTheSetConsistent)
{
    // The five numbers are source type, source index, destination type, destination index and
    // channel, where channel 0 stands for all channels. Between the same two ends, all channels
    // and single channels exclude each other and the newer entry wins: adding channel 0 drops 5
    // and 7, but leaves the connection to destination index 4 alone.
    const struct
    {
        const char* name;
        std::vector<Connection> before;
        Connection added;
        bool answer;
        std::vector<Connection> after;
    } cases[] = {
        {"twice", {{0, 2, 1, 3, 5}}, {0, 2, 1, 3, 5}, false, {{0, 2, 1, 3, 5}}},
        {"all channels replaces channels",
         {{0, 2, 1, 3, 5}, {0, 2, 1, 3, 7}, {0, 2, 1, 4, 5}},
         {0, 2, 1, 3, 0},
         true,
         {{0, 2, 1, 3, 0}, {0, 2, 1, 4, 5}}},
        {"channel replaces all channels", {{0, 2, 1, 3, 0}}, {0, 2, 1, 3, 5}, true, {{0, 2, 1, 3, 5}}},
        {"negative field", {}, {0, -2, 1, 3, 0}, false, {}},
        {"negative channel", {}, {0, 2, 1, 3, -1}, false, {}},
        {"default", {}, Connection(), false, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMIDIRoutingTable table;
        for (const Connection& connection : c.before)
            ASSERT_TRUE(table.AddConnection(connection));
        EXPECT_EQ(table.AddConnection(c.added), c.answer);
        EXPECT_EQ(Contents(table), c.after);
    }
}

TEST(CMIDIRoutingTable, RemovesByPattern)
{
    CMIDIRoutingTable table;
    for (const Connection& c : {Connection(0, 1, 1, 3, 2), Connection(2, 0, 1, 3, 0), Connection(0, 1, 1, 4, 2)})
        ASSERT_TRUE(table.AddConnection(c));
    // In a pattern -1 matches any value of a field, and channel 0 matches any channel. This one
    // removes both connections to destination {1, 3}, whose channels are 2 and 0, and keeps the
    // one to {1, 4}.
    EXPECT_TRUE(table.RemoveConnections({-1, -1, 1, 3, 0}));
    EXPECT_EQ(Contents(table), std::vector<Connection>({{0, 1, 1, 4, 2}}));
    // A channel other than 0 must match exactly: 3 does not find the connection on channel 2, and
    // false says that nothing was removed.
    EXPECT_FALSE(table.RemoveConnections({0, 1, 1, 4, 3}));
    EXPECT_TRUE(table.RemoveConnections({0, 1, 1, 4, 2}));
    EXPECT_TRUE(table.GetConnections().empty());
}

TEST(CMIDIRoutingTable, StoresSortedAndReadsBack)
{
    CMIDIRoutingTable table;
    // Added out of order on purpose. Sorted by source type and then source index they become {0,
    // 1}, {0, 5}, {1, 0}, so index 1 must be printed before index 5.
    for (const Connection& c : {Connection(1, 0, 0, 0, 0), Connection(0, 5, 0, 0, 0), Connection(0, 1, 2, 0, 0)})
        ASSERT_TRUE(table.AddConnection(c));
    CXmlDataObject document("Root");
    EXPECT_TRUE(table.SerializeTo(document));
    const std::string text = Print(document);
    EXPECT_NE(text.find("cCount=\"3\""), std::string::npos) << text;
    EXPECT_LT(text.find("sourceIndex=\"1\""), text.find("sourceIndex=\"5\"")) << text;

    CMIDIRoutingTable copy;
    EXPECT_TRUE(copy.DeSerializeFrom(document));
    EXPECT_TRUE(copy.IsEqual(table));
    std::unique_ptr<Velmor::DataModel::Objects::IDynamicPropertyValue> clone(table.Clone());
    EXPECT_TRUE(clone->IsEqual(table));
    copy.RemoveConnections({1, -1, -1, -1, 0});
    EXPECT_FALSE(copy.IsEqual(table));
}

TEST(CMIDIRoutingTable, ReadsStoredListsSortedAndRefusesMissingItems)
{
    const struct
    {
        const char* name;
        const char* xml;
        bool answer;
        std::vector<Connection> after;
    } cases[] = {
        {"out of order",
         "<Root><connections cCount=\"2\"><c0 sourceType=\"3\" sourceIndex=\"0\" destinationType=\"0\" "
         "destinationIndex=\"0\" channel=\"0\"/><c1 sourceType=\"1\" sourceIndex=\"0\" destinationType=\"0\" "
         "destinationIndex=\"0\" channel=\"4\"/></connections></Root>",
         true,
         {{1, 0, 0, 0, 4}, {3, 0, 0, 0, 0}}},
        {"huge count", "<Root><connections cCount=\"2000000000\"/></Root>", false, {{9, 9, 9, 9, 9}}},
        {"negative count", "<Root><connections cCount=\"-4\"/></Root>", false, {{9, 9, 9, 9, 9}}},
        {"empty list", "<Root><connections cCount=\"0\"/></Root>", true, {}},
        {"no list", "<Root/>", false, {{9, 9, 9, 9, 9}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CXmlDataObject document("Root");
        ASSERT_TRUE(document.Parse(c.xml));
        CMIDIRoutingTable table;
        // The entry of nines shows what a read did to the old contents: a refused list leaves it
        // in place, an accepted one replaces it, even when the new list is empty.
        ASSERT_TRUE(table.AddConnection({9, 9, 9, 9, 9}));
        EXPECT_EQ(table.DeSerializeFrom(document), c.answer);
        EXPECT_EQ(Contents(table), c.after);
    }
}

TEST(CMIDIRoutingTable, IsCreatedByItsClassIdentifier)
{
    using Velmor::DataModel::Objects::IDynamicPropertyValue;
    std::unique_ptr<IDynamicPropertyValue> value(
        Velmor::Runtime::CreateTypedObject<IDynamicPropertyValue>(CMIDIRoutingTable::ClassId));
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value->GetTypeId(), CMIDIRoutingTable::ClassId);
    EXPECT_TRUE(value->IsEqual(CMIDIRoutingTable()));
}
