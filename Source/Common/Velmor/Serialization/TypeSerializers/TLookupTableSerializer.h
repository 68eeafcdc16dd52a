#pragma once

#include "Velmor/Serialization/ISerialize.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <cstdint>
#include <type_traits>

namespace Velmor::Serialization
{

/** Writes one lookup table: "min", "max" (float or double, as the table), "valuesCount" and
    "values", the values as one binary block in host order without the guards. The table is
    borrowed and must outlive the serializer. */
template <class Table>
class TLookupTableSerializer : public ISerialize
{
    using T = typename Table::ValueType;

public:
    explicit TLookupTableSerializer(const Table& table) noexcept : mTable(table) {}

    bool SerializeTo(IWriteDataStream& stream) const override
    {
        const int count = mTable.GetCount();
        const bool minWritten = WriteBound(stream, "min", mTable.GetMin());
        const bool maxWritten = WriteBound(stream, "max", mTable.GetMax());
        const bool countWritten = stream.WriteInt("valuesCount", count);
        const bool valuesWritten =
            stream.WriteBinary("values", mTable.GetValues(), static_cast<std::uint64_t>(count) * sizeof(T));
        return minWritten && maxWritten && countWritten && valuesWritten;
    }

private:
    static bool WriteBound(IWriteDataStream& stream, const char* name, T value)
    {
        if constexpr (std::is_same_v<T, float>)
            return stream.WriteFloat(name, value);
        else
            return stream.WriteDouble(name, value);
    }

    const Table& mTable;
};

} // namespace Velmor::Serialization
