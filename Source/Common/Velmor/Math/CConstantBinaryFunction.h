#pragma once

#include "Velmor/Math/IBinaryFunction.h"

namespace Velmor::Math
{
/** A function of two variables with the same value everywhere.
    Stored as "value"; the registry makes it with value 0. */
class CConstantBinaryFunction : public IBinaryFunction
{
public:
    static constexpr const char* ClassId = "{D21815E0-885C-4996-B493-90E08E953055}";

    CConstantBinaryFunction() noexcept = default;
    explicit CConstantBinaryFunction(double value) noexcept : mValue(value) {}

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    const char* GetTypeId() const override { return ClassId; }
    double Evaluate(double, double) const override { return mValue; }
    IBinaryFunction* Clone() const override { return new CConstantBinaryFunction(mValue); }
    /** An absent value becomes 0 and fails, unless the stream's mode flag keeps it. */
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    double GetValue() const noexcept { return mValue; }
    void SetValue(double value) noexcept { mValue = value; }

private:
    double mValue = 0.0;
};
} // namespace Velmor::Math
