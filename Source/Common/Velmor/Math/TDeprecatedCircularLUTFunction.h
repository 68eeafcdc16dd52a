#pragma once

#include "Velmor/Math/TLUTFunction.h"

namespace Velmor::Math
{
/** The older ring curve, kept so that stored data still loads: x is shifted by offsetValue and
    wrapped once by the range before the table is read. Stored as "table" and "offsetValue". */
template <class Table>
class TDeprecatedCircularLUTFunction : public TLUTFunction<Table>
{
    using T = typename Table::ValueType;

public:
    static constexpr const char* ClassId = TLookupTableClassIds<Table>::DeprecatedCircular;

    TDeprecatedCircularLUTFunction() = default;
    TDeprecatedCircularLUTFunction(const TDeprecatedCircularLUTFunction& other)
        : TLUTFunction<Table>(other), mOffsetValue(other.mOffsetValue)
    {
    }

    T GetOffsetValue() const noexcept { return mOffsetValue; }
    void SetOffsetValue(T offsetValue) noexcept { mOffsetValue = offsetValue; }

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override
    {
        const bool tableWritten = TLUTFunction<Table>::SerializeTo(stream);
        const bool offsetWritten = stream.WriteFloat("offsetValue", static_cast<float>(mOffsetValue));
        return tableWritten && offsetWritten;
    }
    const char* GetTypeId() const override { return ClassId; }
    double Evaluate(double x) const override
    {
        const Table& table = this->GetTable();
        T at = static_cast<T>(x) + mOffsetValue;
        if (at > table.GetMax())
            at = at - table.GetMax() + table.GetMin();
        return static_cast<double>(table.GetValue(at));
    }
    IFunction* Clone() const override { return new TDeprecatedCircularLUTFunction(*this); }
    /** Both values must be present; no partial-read fallback. A failed read changes nothing. */
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
    {
        float offsetValue = 0.0f;
        if (!stream.ReadFloat("offsetValue", offsetValue))
            return false;
        // The offset goes first: a failed table read leaves the table as it was, so nothing changes.
        if (!TLUTFunction<Table>::DeSerializeFrom(stream))
            return false;
        mOffsetValue = static_cast<T>(offsetValue);
        return true;
    }

private:
    T mOffsetValue = T(0);
};

using CFloatSplineDeprecatedCircularLUTFunction = TDeprecatedCircularLUTFunction<CFloatSplineTable>;
} // namespace Velmor::Math
