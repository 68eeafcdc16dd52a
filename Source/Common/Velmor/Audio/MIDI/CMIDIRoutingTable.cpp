/*
 * Keeps MIDI connections in a sorted list and lets AddConnection settle conflicts between an
 * all-channels entry and single-channel entries of the same route. Ordering and equality both come
 * from one key of the five fields, so sorting, duplicate checks and table comparison agree.
 * Reading and adding both end in a sort, because IsEqual compares the lists position by position.
 * A static initializer registers the class for creation by identifier.
 */
#include "Velmor/Audio/MIDI/CMIDIRoutingTable.h"

#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"
#include "Velmor/Serialization/TypeSerializers/TStdContainerDeSerializer.h"
#include "Velmor/Serialization/TypeSerializers/TStdContainerSerializer.h"

#include <tuple>

namespace Velmor::Audio::MIDI
{

namespace
{

constexpr const char* kConnections = "connections";
constexpr const char* kItem = "c";

// The tie holds references into c, so it must be used while c lives. Comparison goes field by
// field in this order, with the channel last, which puts the connections of one route next to each
// other.
auto Key(const CMIDIRoutingTable::MIDIConnection& c) noexcept
{
    return std::tie(c.sourceType, c.sourceIndex, c.destinationType, c.destinationIndex, c.channel);
}

// The wildcard is a parameter because it differs by field: -1 for types and indices, 0 for the
// channel.
bool Matches(int pattern, int value, int any) noexcept
{
    return pattern == any || pattern == value;
}

} // namespace

bool CMIDIRoutingTable::MIDIConnection::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    bool ok = stream.WriteInt("sourceType", sourceType);
    // The call stands before "&& ok" so that a field is still written after an earlier one failed;
    // swapped, the short circuit would skip it.
    ok = stream.WriteInt("sourceIndex", sourceIndex) && ok;
    ok = stream.WriteInt("destinationType", destinationType) && ok;
    ok = stream.WriteInt("destinationIndex", destinationIndex) && ok;
    ok = stream.WriteInt("channel", channel) && ok;
    return ok;
}

bool CMIDIRoutingTable::MIDIConnection::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    bool ok = stream.ReadInt("sourceType", sourceType);
    ok = stream.ReadInt("sourceIndex", sourceIndex) && ok;
    ok = stream.ReadInt("destinationType", destinationType) && ok;
    ok = stream.ReadInt("destinationIndex", destinationIndex) && ok;
    ok = stream.ReadInt("channel", channel) && ok;
    // With the stream's mode flag set, missing fields still count as success.
    return ok || stream.GetModeFlag();
}

bool CMIDIRoutingTable::MIDIConnection::operator==(const MIDIConnection& other) const noexcept
{
    return Key(*this) == Key(other);
}

bool CMIDIRoutingTable::MIDIConnection::operator<(const MIDIConnection& other) const noexcept
{
    return Key(*this) < Key(other);
}

bool CMIDIRoutingTable::MIDIConnection::HasSameRoute(const MIDIConnection& other) const noexcept
{
    return sourceType == other.sourceType && sourceIndex == other.sourceIndex &&
           destinationType == other.destinationType && destinationIndex == other.destinationIndex;
}

// The void pointer is made from a CMIDIRoutingTable pointer, so a caller must cast it back to
// exactly that type, as IsEqual does.
void* CMIDIRoutingTable::QueryInterface(const char* interfaceId)
{
    return interfaceId != nullptr && Runtime::AreIdsEqual(interfaceId, ClassId) ? this : nullptr;
}

const void* CMIDIRoutingTable::QueryInterface(const char* interfaceId) const
{
    return interfaceId != nullptr && Runtime::AreIdsEqual(interfaceId, ClassId) ? this : nullptr;
}

bool CMIDIRoutingTable::IsEqual(const IDynamicPropertyValue& other) const
{
    // A value of another class that does not answer to this identifier gives null and so compares
    // unequal.
    const auto* table = static_cast<const CMIDIRoutingTable*>(other.QueryInterface(ClassId));
    return table != nullptr && table->mConnections == mConnections;
}

bool CMIDIRoutingTable::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    stream.WriteObject(kConnections, Serialization::TStdContainerSerializer<CConnections>(mConnections, kItem));
    return true;
}

bool CMIDIRoutingTable::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    Serialization::TStdContainerDeSerializer<CConnections> reader(mConnections, kItem);
    const bool ok = stream.ReadObject(kConnections, reader);
    mConnections.sort();
    return ok || stream.GetModeFlag();
}

bool CMIDIRoutingTable::AddConnection(const MIDIConnection& connection)
{
    // Negative fields are refused because -1 is a wildcard in RemoveConnections: the all-channels
    // branch below passes the connection on as a pattern, and a -1 there would erase other routes
    // too.
    if (connection.sourceType < 0 || connection.sourceIndex < 0 || connection.destinationType < 0 ||
        connection.destinationIndex < 0 || connection.channel < 0)
        return false;
    // Checked before anything is replaced, so a refused duplicate leaves the table untouched.
    for (const MIDIConnection& existing : mConnections)
    {
        if (existing == connection)
            return false;
    }
    // If a route has channels 3 and 5, adding channel 0 removes both and leaves one entry; adding
    // channel 3 afterwards replaces that entry again.
    if (connection.channel != 0)
    {
        for (auto it = mConnections.begin(); it != mConnections.end(); ++it)
        {
            if (it->channel == 0 && it->HasSameRoute(connection))
            {
                // Erasing invalidates the iterator, so the loop has to end here.
                mConnections.erase(it);
                break;
            }
        }
    }
    else
        RemoveConnections(connection);
    mConnections.push_back(connection);
    mConnections.sort();
    return true;
}

bool CMIDIRoutingTable::RemoveConnections(const MIDIConnection& pattern)
{
    // The sizes are compared because remove_if reports no count before C++20.
    const auto before = mConnections.size();
    mConnections.remove_if([&pattern](const MIDIConnection& c) {
        return Matches(pattern.sourceType, c.sourceType, -1) && Matches(pattern.sourceIndex, c.sourceIndex, -1) &&
               Matches(pattern.destinationType, c.destinationType, -1) &&
               Matches(pattern.destinationIndex, c.destinationIndex, -1) && Matches(pattern.channel, c.channel, 0);
    });
    return mConnections.size() != before;
}

namespace
{
// Initializing this constant performs the registration; nothing reads its value.
[[maybe_unused]] const bool kRegistered =
    Runtime::RegisterClass<CMIDIRoutingTable, DataModel::Objects::IDynamicPropertyValue>();
}

} // namespace Velmor::Audio::MIDI
