// The stored MIDI routing table: any XML document is read; what reads comes back sorted, writes,
// and reads back into an equal table.
#include "Support/FuzzHarness.h"
#include "Velmor/Audio/MIDI/CMIDIRoutingTable.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"

#include <algorithm>

using namespace Velmor;
using Velmor::Audio::MIDI::CMIDIRoutingTable;

VELMOR_FUZZ_TARGET(MIDIRoutingTable)
{
    Serialization::CXmlDataObject document("Root");
    if (!document.Parse(reinterpret_cast<const char*>(data), static_cast<std::int64_t>(size)))
        return 0;
    CMIDIRoutingTable table;
    if (!table.DeSerializeFrom(document))
        return 0;
    const auto& connections = table.GetConnections();
    if (!std::is_sorted(connections.begin(), connections.end()))
        Fuzz::Fail("MIDIRoutingTable", "a stored table reads back unsorted");
    Serialization::CXmlDataObject written("Root");
    if (!table.SerializeTo(written))
        Fuzz::Fail("MIDIRoutingTable", "a table read does not write");
    CMIDIRoutingTable readBack;
    if (!readBack.DeSerializeFrom(written) || !readBack.IsEqual(table))
        Fuzz::Fail("MIDIRoutingTable", "a written table reads back different");
    return 0;
}
