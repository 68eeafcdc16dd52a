#pragma once

#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValue.h"

namespace Velmor::DataModel::Objects
{

/** The value of a property that holds nothing; the default of every custom property info.
    Stores nothing. */
class CEmptyDynamicPropertyValue final : public IDynamicPropertyValue
{
public:
    static constexpr const char* ClassId = "{161949FE-1A10-44e5-80F6-0B946CA65F5B}";

    void* QueryInterface(const char* interfaceId) override;
    const void* QueryInterface(const char* interfaceId) const override;
    IDynamicPropertyValue* Clone() const override { return new CEmptyDynamicPropertyValue(); }
    /** True for any other empty value. */
    bool IsEqual(const IDynamicPropertyValue& other) const override;
    const char* GetTypeId() const override { return ClassId; }
    bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
};

} // namespace Velmor::DataModel::Objects
