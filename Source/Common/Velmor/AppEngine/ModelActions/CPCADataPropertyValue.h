#pragma once

#include "Velmor/AppEngine/ModelActions/CPCAModel.h"
#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValue.h"

#include <cstdint>

namespace Velmor::AppEngine::ModelActions
{

/** A property value holding parameter configurations (one row each), their principal components
    and the triangulated plane of the first two. Only the table is stored; the rest is derived
    again after reading. */
class CPCADataPropertyValue final : public DataModel::Objects::IDynamicPropertyValue
{
public:
    static constexpr const char* ClassId = "{8A0BC79F-ADAB-4435-9537-FBEF9CBB138C}";
    /** A stored table beyond these is refused: each cell is a preset's number, and the analysis
        costs k cubed. */
    static constexpr std::int64_t kMaxVariables = 1024;
    static constexpr std::int64_t kMaxCells = std::int64_t(1) << 22;

    CPCADataPropertyValue() : mMap(mModel) {}
    CPCADataPropertyValue(const CPCADataPropertyValue&) = delete;
    CPCADataPropertyValue& operator=(const CPCADataPropertyValue&) = delete;

    void* QueryInterface(const char* interfaceId) override;
    const void* QueryInterface(const char* interfaceId) const override;
    IDynamicPropertyValue* Clone() const override;
    /** Equal tables (rows, columns and every value). */
    bool IsEqual(const IDynamicPropertyValue& other) const override;
    const char* GetTypeId() const override { return ClassId; }
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    /** A record with a negative count, a table beyond the bounds or binary data of another size
        than the counts ask for is refused (false) and the value stays as it was. */
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    CPCAModel& GetModel() { return mModel; }
    const CPCAModel& GetModel() const { return mModel; }
    CPCAMap& GetMap() { return mMap; }
    const CPCAMap& GetMap() const { return mMap; }
    /** Compute, then build the map. */
    void Refresh();

private:
    CPCAModel mModel;
    CPCAMap mMap;
};

} // namespace Velmor::AppEngine::ModelActions
