#pragma once

#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Velmor/Serialization/ISerializable.h"

#include <vector>

namespace Velmor::Audio::PluginHost
{

/** Which hosted parameter each host control stands for: entry k belongs to control k and names
    a slot (the number after "dsp.input_property" in the slot property's identifier) and a
    parameter of that slot's plug-in. The value of one custom property shared by every slot of a
    model, so it is saved, restored and undone with the model. Changed only through copies set
    on the property. No lock. */
class CParamsMappingTable final : public DataModel::Objects::IDynamicPropertyValue
{
public:
    static constexpr const char* ClassId = "{D0A22DA4-83B1-4dd4-A037-7509D066EE26}";
    /** Data type of the clipboard item holding one slot's list of mapped parameters. */
    static constexpr const char* kClipboardDataType = "PluginParamsMap";
    /** Stored tables and clipboard lists are outside input: longer ones are refused. */
    static constexpr int kMaxEntries = 4096;

    /** One entry; free when either field is -1. */
    class PluginParamIndex final : public Serialization::ISerializable
    {
    public:
        PluginParamIndex() = default;
        PluginParamIndex(int slot, int param) noexcept : pluginPropIndex(slot), paramIndex(param) {}
        PluginParamIndex(const PluginParamIndex&) = default;
        PluginParamIndex& operator=(const PluginParamIndex&) = default;

        bool IsFree() const noexcept { return pluginPropIndex == -1 || paramIndex == -1; }
        void Clear() noexcept { pluginPropIndex = paramIndex = -1; }
        bool operator==(const PluginParamIndex& other) const noexcept
        {
            return pluginPropIndex == other.pluginPropIndex && paramIndex == other.paramIndex;
        }

        bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
        /** A missing field keeps its value; a negative one reads as -1. */
        bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

        int pluginPropIndex = -1;
        int paramIndex = -1;
    };

    using CEntries = std::vector<PluginParamIndex>;

    CParamsMappingTable() = default;
    CParamsMappingTable(const CParamsMappingTable&) = default;
    CParamsMappingTable& operator=(const CParamsMappingTable&) = default;
    ~CParamsMappingTable() override = default;

    /** The table itself for its class identifier, else null. */
    void* QueryInterface(const char* interfaceId) override;
    const void* QueryInterface(const char* interfaceId) const override;
    IDynamicPropertyValue* Clone() const override { return new CParamsMappingTable(*this); }
    /** Same class, same entries in the same order. */
    bool IsEqual(const IDynamicPropertyValue& other) const override;
    const char* GetTypeId() const override { return ClassId; }
    /** Writes "map"; answers true whatever the stream answers. */
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    /** Reads "map": resized to the stored count (entries kept, new ones free). A negative count,
        one above kMaxEntries or one whose items the stream lacks leaves the table as it was. */
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    const CEntries& GetEntries() const noexcept { return mEntries; }
    CEntries& GetEntries() noexcept { return mEntries; }
    int GetCount() const noexcept { return static_cast<int>(mEntries.size()); }

    /** The table held by a property value; null when it holds something else. */
    static const CParamsMappingTable* From(const IDynamicPropertyValue* value);
    /** The paramIndex of every entry of the slot, in table order. */
    std::vector<int> GetSlotParams(int slotIndex) const;

private:
    CEntries mEntries;
};

/** A slot's mapped parameters as they travel on the clipboard: int32 items "item0"... after
    "itemCount". Reading overwrites the items in order, drops surplus ones and appends missing
    ones; a missing count keeps the length only on a tolerant stream. Counts above
    CParamsMappingTable::kMaxEntries are refused. */
class CParamIndexList final : public Serialization::ISerializable
{
public:
    CParamIndexList() = default;
    explicit CParamIndexList(std::vector<int> items) : mItems(std::move(items)) {}

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    const std::vector<int>& GetItems() const noexcept { return mItems; }

private:
    std::vector<int> mItems;
};

} // namespace Velmor::Audio::PluginHost
