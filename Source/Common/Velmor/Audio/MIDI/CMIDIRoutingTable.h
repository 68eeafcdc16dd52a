#pragma once

#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Velmor/Serialization/ISerializable.h"

#include <list>

namespace Velmor::Audio::MIDI
{

/** A set of MIDI connections, each from a source to a destination on one channel (1 ... 16) or
    on all channels (0), kept sorted by (source type, source index, destination type,
    destination index, channel). What the types and indices mean belongs to the code that fills
    the table. A custom property value: compared, cloned, stored with the plug-in's state and
    created by class identifier. No lock. */
class CMIDIRoutingTable final : public DataModel::Objects::IDynamicPropertyValue
{
public:
    static constexpr const char* ClassId = "{8AEA2701-2745-4DF5-A676-A38410DC2723}";

    class MIDIConnection final : public Serialization::ISerializable
    {
    public:
        MIDIConnection() = default;
        MIDIConnection(int sourceType, int sourceIndex, int destinationType, int destinationIndex, int channel) noexcept
            : sourceType(sourceType),
              sourceIndex(sourceIndex),
              destinationType(destinationType),
              destinationIndex(destinationIndex),
              channel(channel)
        {
        }
        MIDIConnection(const MIDIConnection&) = default;
        MIDIConnection& operator=(const MIDIConnection&) = default;

        bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
        /** A missing value keeps its field. */
        bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

        bool operator==(const MIDIConnection& other) const noexcept;
        bool operator<(const MIDIConnection& other) const noexcept;
        bool HasSameRoute(const MIDIConnection& other) const noexcept;

        int sourceType = -1;
        int sourceIndex = -1;
        int destinationType = -1;
        int destinationIndex = -1;
        int channel = 0;
    };

    using CConnections = std::list<MIDIConnection>;

    CMIDIRoutingTable() = default;
    CMIDIRoutingTable(const CMIDIRoutingTable&) = default;
    CMIDIRoutingTable& operator=(const CMIDIRoutingTable&) = default;
    ~CMIDIRoutingTable() override = default;

    void* QueryInterface(const char* interfaceId) override;
    const void* QueryInterface(const char* interfaceId) const override;
    IDynamicPropertyValue* Clone() const override { return new CMIDIRoutingTable(*this); }
    /** Same class, same connections in the same order. */
    bool IsEqual(const IDynamicPropertyValue& other) const override;
    const char* GetTypeId() const override { return ClassId; }
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    /** A stored list in any order comes back sorted; a count whose items the stream lacks
        leaves the table as it was. */
    [[nodiscard]] bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    /** False for a negative field or a connection already there. A channel connection replaces
        the all-channels one of its route; an all-channels connection replaces every channel
        connection of its route. */
    bool AddConnection(const MIDIConnection& connection);
    /** Removes every connection that matches; -1 (sources and destinations) and channel 0 match
        anything. True when one was removed. */
    bool RemoveConnections(const MIDIConnection& pattern);

    const CConnections& GetConnections() const noexcept { return mConnections; }

private:
    CConnections mConnections;
};

} // namespace Velmor::Audio::MIDI
