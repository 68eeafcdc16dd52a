#pragma once

#include "Velmor/Serialization/IDeSerialize.h"
#include "Velmor/Serialization/IReadDataStream.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

namespace Velmor::Serialization
{

/** Reads one lookup table as TLookupTableSerializer writes it. An absent "min", "max" or
    "valuesCount" keeps the current one when the stream holds partial values and is 0 otherwise.
    Stored data is checked before anything changes: a negative or oversized count, or a "values"
    block whose size is not the count of values, rejects the whole record and leaves the table as
    it was (false). A complete record that lacks "min", "max" or "values" fails and leaves the
    table as it was too, so a stated count costs nothing before its values are seen; a partial
    record without "values" takes the bounds and the count (new values 0) and answers true.
    The table is borrowed and must outlive the reader. */
template <class Table>
class TLookupTableDeSerializer : public IDeSerialize
{
    using T = typename Table::ValueType;

public:
    /** Largest count a stored table may give (128 MiB of doubles). */
    static constexpr int MaxStoredCount = 1 << 24;

    explicit TLookupTableDeSerializer(Table& table) noexcept : mTable(table) {}

    /** True after a read that refused inconsistent data. */
    bool WasRejected() const noexcept { return mRejected; }

    bool DeSerializeFrom(const IReadDataStream& stream) override
    {
        mRejected = false;
        const bool partial = stream.GetModeFlag();
        T min = mTable.GetMin();
        T max = mTable.GetMax();
        int count = mTable.GetCount();
        const bool minRead = ReadBound(stream, "min", min);
        if (!minRead && !partial)
            min = T(0);
        const bool maxRead = ReadBound(stream, "max", max);
        if (!maxRead && !partial)
            max = T(0);
        if (!stream.ReadInt("valuesCount", count) && !partial)
            count = 0;

        void* data = nullptr;
        std::uint64_t size = 0;
        const bool valuesRead = stream.ReadBinary("values", data, size);
        const std::unique_ptr<std::uint8_t[]> block(static_cast<std::uint8_t*>(data));
        if (!partial && !(minRead && maxRead && valuesRead))
            return false;
        if (count < 0 || count > MaxStoredCount ||
            (valuesRead && size != static_cast<std::uint64_t>(count) * sizeof(T)))
        {
            mRejected = true;
            return false;
        }

        const int oldCount = mTable.GetCount();
        if (!mTable.SetCount(count))
        {
            mRejected = true;
            return false;
        }
        mTable.SetMin(min);
        mTable.SetMax(max);
        T* values = mTable.GetValues();
        if (valuesRead)
        {
            if (count > 0)
                std::memcpy(values, block.get(), static_cast<std::size_t>(count) * sizeof(T));
        }
        else
        {
            for (int i = oldCount; i < count; ++i)
                values[i] = T(0);
        }
        mTable.UpdateGuards();
        return true;
    }

private:
    static bool ReadBound(const IReadDataStream& stream, const char* name, T& value)
    {
        if constexpr (std::is_same_v<T, float>)
            return stream.ReadFloat(name, value);
        else
            return stream.ReadDouble(name, value);
    }

    Table& mTable;
    bool mRejected = false;
};

} // namespace Velmor::Serialization
