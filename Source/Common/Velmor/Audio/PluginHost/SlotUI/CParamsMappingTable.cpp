/*
 * Stores the table that assigns hosted parameters to host controls, and the clipboard list of one
 * slot's parameters, and moves both through data streams. Both lists are read into a copy through
 * a reader that bounds the stored count, and the copy replaces the content after a successful
 * read, so a refused list changes nothing. Code holding a generic property value gets back to the
 * table by comparing class identifiers. A registration during static initialization makes the
 * table known as a property value class.
 */
#include "Velmor/Audio/PluginHost/SlotUI/CParamsMappingTable.h"

#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"
#include "Velmor/Serialization/TypeSerializers/TDynamicVectorDeSerializer.h"
#include "Velmor/Serialization/TypeSerializers/TStdContainerSerializer.h"

namespace Velmor::Audio::PluginHost
{

namespace
{

// These names are part of the stored form and serve both writing and reading, so a changed name no
// longer finds data saved under the old one.
constexpr const char* kParamsMapName = "map";
constexpr const char* kParamsMapEntryItem = "m";
constexpr const char* kParamIndexListItem = "item";

/** The list reader of the container, after a check of the stored count against the bound:
    the reader itself would walk every index of a huge count on a tolerant stream. */
template <class Vector>
class CBoundedListReader final : public Serialization::IDeSerialize
{
public:
    CBoundedListReader(Vector& vector, const char* itemName) : mVector(vector), mItemName(itemName) {}

    // Checks the count before the vector is touched: 4096 goes on to the list reader, while 4097
    // or -1 returns false.
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
    {
        int count = 0;
        // When no count can be read the bound is skipped, and the list reader decides what a
        // missing count means.
        if (stream.ReadInt(Serialization::GetListCountName(mItemName).c_str(), count) &&
            (count < 0 || count > CParamsMappingTable::kMaxEntries))
            return false;
        Serialization::TDynamicVectorDeSerializer<Vector> reader(mVector, mItemName);
        return reader.DeSerializeFrom(stream);
    }

private:
    // Filled in place, so a failed read may leave it half changed; callers pass a copy for that
    // reason.
    Vector& mVector;
    const char* mItemName;
};

} // namespace

bool CParamsMappingTable::PluginParamIndex::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    // Both results are taken before they are combined, so a failed first write does not suppress
    // the second.
    const bool slot = stream.WriteInt("pluginPropIndex", pluginPropIndex);
    const bool param = stream.WriteInt("paramIndex", paramIndex);
    return slot && param;
}

bool CParamsMappingTable::PluginParamIndex::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    // Both fields are read before the result is tested, so a missing slot does not keep the
    // parameter from being read.
    const bool slot = stream.ReadInt("pluginPropIndex", pluginPropIndex);
    const bool param = stream.ReadInt("paramIndex", paramIndex);
    // Only -1 means none to the assignment rules; any other negative would be neither free nor
    // a parameter.
    if (pluginPropIndex < 0)
        pluginPropIndex = -1;
    // A stored -7 becomes -1 here, which IsFree recognises.
    if (paramIndex < 0)
        paramIndex = -1;
    return (slot && param) || stream.GetModeFlag();
}

void* CParamsMappingTable::QueryInterface(const char* interfaceId)
{
    // The pointer handed out is a CParamsMappingTable as void, so a caller has to cast it back to
    // exactly that class, as From does.
    return interfaceId != nullptr && Runtime::AreIdsEqual(interfaceId, ClassId) ? this : nullptr;
}

const void* CParamsMappingTable::QueryInterface(const char* interfaceId) const
{
    return interfaceId != nullptr && Runtime::AreIdsEqual(interfaceId, ClassId) ? this : nullptr;
}

bool CParamsMappingTable::IsEqual(const IDynamicPropertyValue& other) const
{
    // A value of another class answers null here and so compares as unequal.
    const auto* table = static_cast<const CParamsMappingTable*>(other.QueryInterface(ClassId));
    return table != nullptr && table->mEntries == mEntries;
}

bool CParamsMappingTable::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    (void)stream.WriteObject(kParamsMapName,
                             Serialization::TStdContainerSerializer<CEntries>(mEntries, kParamsMapEntryItem));
    return true;
}

bool CParamsMappingTable::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    // Read into a copy: a refused list leaves the table as it was.
    CEntries entries = mEntries;
    CBoundedListReader<CEntries> reader(entries, kParamsMapEntryItem);
    // A failed read counts as success on a tolerant stream, with the old entries kept; a strict
    // stream gets false.
    if (!stream.ReadObject(kParamsMapName, reader))
        return stream.GetModeFlag();
    mEntries = std::move(entries);
    return true;
}

const CParamsMappingTable* CParamsMappingTable::From(const IDynamicPropertyValue* value)
{
    return value != nullptr ? static_cast<const CParamsMappingTable*>(value->QueryInterface(ClassId)) : nullptr;
}

std::vector<int> CParamsMappingTable::GetSlotParams(int slotIndex) const
{
    std::vector<int> params;
    // Order and duplicates are kept: entries (2,5), (3,1), (2,7), (2,5) give 5, 7, 5 for slot 2.
    // The free check also makes slot -1 answer an empty list instead of matching cleared entries.
    for (const PluginParamIndex& entry : mEntries)
        if (!entry.IsFree() && entry.pluginPropIndex == slotIndex)
            params.push_back(entry.paramIndex);
    return params;
}

bool CParamIndexList::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    // Written straight into the given stream, without a named object around it such as the table's
    // "map".
    return Serialization::TStdContainerSerializer<std::vector<int>>(mItems, kParamIndexListItem).SerializeTo(stream);
}

bool CParamIndexList::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    std::vector<int> items = mItems;
    CBoundedListReader<std::vector<int>> reader(items, kParamIndexListItem);
    // Unlike the table, a refused list is reported as false on a tolerant stream too.
    if (!reader.DeSerializeFrom(stream))
        return false;
    mItems = std::move(items);
    return true;
}

namespace
{
// The variable exists for its initializer, which performs the registration.
[[maybe_unused]] const bool kParamsMappingTableRegistered =
    Runtime::RegisterClass<CParamsMappingTable, DataModel::Objects::IDynamicPropertyValue>();
}

} // namespace Velmor::Audio::PluginHost
