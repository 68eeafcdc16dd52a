/*
 * Adapts a lookup table to the IFunction interface, so that a curve held as sampled values can be
 * evaluated, cloned and stored like other functions. Evaluation, writing and reading all work on
 * the one table held by value, which callers may also change in place between evaluations.
 */
#pragma once

#include "Velmor/Math/IFunction.h"
#include "Velmor/Math/LookupTableTypes.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"
#include "Velmor/Serialization/TypeSerializers/TLookupTableDeSerializer.h"
#include "Velmor/Serialization/TypeSerializers/TLookupTableSerializer.h"

namespace Velmor::Math
{
/** A lookup table published as a curve: Evaluate reads the table at x. Owns its table; stored as
    the object "table". Registered for the six table types. */
template <class Table>
class TLUTFunction : public IFunction
{
public:
    static constexpr const char* ClassId = TLookupTableClassIds<Table>::Function;

    TLUTFunction() = default;
    TLUTFunction(const TLUTFunction& other) : mTable(other.mTable) {}
    explicit TLUTFunction(const Table& table) : mTable(table) {}
    TLUTFunction& operator=(const TLUTFunction& other)
    {
        mTable = other.mTable;
        return *this;
    }

    Table& GetTable() noexcept { return mTable; }
    const Table& GetTable() const noexcept { return mTable; }

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override
    {
        const Serialization::TLookupTableSerializer<Table> writer(mTable);
        return stream.WriteObject("table", writer);
    }
    // ClassId is static and not virtual, so a derived curve that declares its own must override
    // this too, or it would be stored under this type's identifier.
    const char* GetTypeId() const override { return ClassId; }
    double Evaluate(double x) const override
    {
        // x is narrowed to the table's value type before the lookup: with a float table,
        // 16777217.0 is looked up as 16777216.
        return static_cast<double>(mTable.GetValue(static_cast<typename Table::ValueType>(x)));
    }
    // A derived class must override this as well, otherwise its clone would be a plain
    // TLUTFunction without the added state.
    IFunction* Clone() const override { return new TLUTFunction(*this); }
    /** False, the table unchanged, when the stored table is inconsistent. */
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
    {
        // TDeprecatedCircularLUTFunction relies on a failed read leaving mTable alone, as it sets
        // its offset only after this succeeds.
        Serialization::TLookupTableDeSerializer<Table> reader(mTable);
        return stream.ReadObject("table", reader);
    }

private:
    Table mTable;
};

using CFloatNearestLUTFunction = TLUTFunction<CFloatNearestTable>;
using CFloatLinearLUTFunction = TLUTFunction<CFloatLinearTable>;
using CFloatSplineLUTFunction = TLUTFunction<CFloatSplineTable>;
using CDoubleNearestLUTFunction = TLUTFunction<CDoubleNearestTable>;
using CDoubleLinearLUTFunction = TLUTFunction<CDoubleLinearTable>;
using CDoubleSplineLUTFunction = TLUTFunction<CDoubleSplineTable>;
} // namespace Velmor::Math
