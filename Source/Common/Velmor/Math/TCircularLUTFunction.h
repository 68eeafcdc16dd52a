#pragma once

#include "Velmor/Containers/ICount.h"
#include "Velmor/Math/TLUTFunction.h"

#include <cstdint>

namespace Velmor::Math
{
/** A lookup table used as a ring of values that scroll over time (history curves). x = min
    maps to ring position offset; positions wrap once by count - 1. When limit differs from
    currentIndex only the circular part [currentIndex, limit) holds valid values and every other
    position shows the value at currentIndex. Owns its table; one thread at a time. */
template <class Table>
class TCircularLUTFunction : public IFunction, public virtual Containers::ICount
{
    using T = typename Table::ValueType;

public:
    static constexpr const char* ClassId = TLookupTableClassIds<Table>::Circular;

    TCircularLUTFunction() = default;
    TCircularLUTFunction(const TCircularLUTFunction& other) = default;

    TLUTFunction<Table>& GetFunction() noexcept { return mFunction; }
    const TLUTFunction<Table>& GetFunction() const noexcept { return mFunction; }

    int GetOffset() const noexcept { return mOffset; }
    int GetCurrentIndex() const noexcept { return mCurrentIndex; }
    int GetLimit() const noexcept { return mLimit; }
    void SetOffset(int offset) noexcept { mOffset = offset; }
    void SetCurrentIndex(int currentIndex) noexcept { mCurrentIndex = currentIndex; }
    void SetLimit(int limit) noexcept { mLimit = limit; }

    /** The table's count: the ring is the table. */
    int GetCount() const override { return mFunction.GetTable().GetCount(); }
    /** Resizes the ring (keeping the leading values); a currentIndex past the new end goes back
        to 0. Offset and limit stay. */
    bool SetCount(int count) override
    {
        if (!mFunction.GetTable().SetCount(count))
            return false;
        if (mCurrentIndex >= count)
            mCurrentIndex = 0;
        return true;
    }

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override
    {
        bool written = stream.WriteObject("function", mFunction);
        written = stream.WriteInt("offset", mOffset) && written;
        written = stream.WriteInt("currentIndex", mCurrentIndex) && written;
        written = stream.WriteInt("count", GetCount()) && written;
        written = stream.WriteInt("limit", mLimit) && written;
        return written;
    }

    const char* GetTypeId() const override { return ClassId; }

    double Evaluate(double x) const override
    {
        const Table& table = mFunction.GetTable();
        const int count = table.GetCount();
        if (count <= 0)
            return 0.0;
        T at = static_cast<T>(x);
        if (at > table.GetMax())
            at = table.GetMax();
        else if (!(at >= table.GetMin()))
            at = table.GetMin();
        T position = static_cast<T>(mOffset) + (at - table.GetMin()) * table.GetScale();
        const T span = static_cast<T>(count - 1);
        if (position >= span)
            position = position - span;
        // Indexes set in code may not fit the ring; reads stay inside it all the same.
        const int current = mCurrentIndex >= 0 && mCurrentIndex < count ? mCurrentIndex : 0;
        if (mLimit != mCurrentIndex)
        {
            const T first = static_cast<T>(current);
            const T end = static_cast<T>(mLimit);
            const bool valid =
                current < mLimit ? position >= first && position < end : position >= first || position < end;
            if (!valid)
                return static_cast<double>(table.GetValues()[current]);
        }
        return static_cast<double>(table.ReadAtPosition(position));
    }

    IFunction* Clone() const override { return new TCircularLUTFunction(*this); }

    /** Stored indexes must fit the stored ring (0 <= offset, currentIndex < count, 0 <= limit <=
        count, count equal to the table's); otherwise, when the table is inconsistent, or when a
        complete stream lacks one of the five values, the read fails and nothing changes. */
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
    {
        const bool partial = stream.GetModeFlag();
        CTableReader reader(mFunction);
        const bool functionRead = stream.ReadObject("function", reader);
        if (reader.rejected)
            return false;
        int offset = mOffset;
        int currentIndex = mCurrentIndex;
        int count = GetCount();
        int limit = mLimit;
        bool allRead = stream.ReadInt("offset", offset);
        allRead = stream.ReadInt("currentIndex", currentIndex) && allRead;
        allRead = stream.ReadInt("count", count) && allRead;
        allRead = stream.ReadInt("limit", limit) && allRead;

        const int ringEnd = count > 0 ? count : 1;
        if (count != reader.function.GetTable().GetCount() || offset < 0 || offset >= ringEnd || currentIndex < 0 ||
            currentIndex >= ringEnd || limit < 0 || limit > count)
            return false;
        if (!(functionRead && allRead) && !partial)
            return false;
        mFunction = reader.function;
        mOffset = offset;
        mCurrentIndex = currentIndex;
        mLimit = limit;
        return true;
    }

private:
    // Reads the embedded function's stored form into a copy, so a refused record changes nothing.
    struct CTableReader final : Serialization::IDeSerialize
    {
        explicit CTableReader(const TLUTFunction<Table>& current) : function(current) {}
        bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
        {
            Serialization::TLookupTableDeSerializer<Table> tableReader(function.GetTable());
            const bool read = stream.ReadObject("table", tableReader);
            rejected = tableReader.WasRejected();
            return read;
        }
        TLUTFunction<Table> function;
        bool rejected = false;
    };

    TLUTFunction<Table> mFunction;
    std::int32_t mOffset = 0;
    std::int32_t mCurrentIndex = 0;
    std::int32_t mLimit = 0;
};

using CFloatNearestCircularLUTFunction = TCircularLUTFunction<CFloatNearestTable>;
using CFloatLinearCircularLUTFunction = TCircularLUTFunction<CFloatLinearTable>;
using CFloatSplineCircularLUTFunction = TCircularLUTFunction<CFloatSplineTable>;
using CDoubleSplineCircularLUTFunction = TCircularLUTFunction<CDoubleSplineTable>;
} // namespace Velmor::Math
