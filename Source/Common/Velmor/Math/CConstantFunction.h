#pragma once

#include "Velmor/Math/IFunction.h"

namespace Velmor::Math
{
/** A function of one variable with the same value everywhere.
    Stored as "value"; the registry makes it with value 0. */
class CConstantFunction : public IFunction
{
public:
    static constexpr const char* ClassId = "{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}";

    CConstantFunction() noexcept = default;
    explicit CConstantFunction(double value) noexcept : mValue(value) {}

    CConstantFunction(const CConstantFunction& other) noexcept : mValue(other.mValue) {}
    CConstantFunction& operator=(const CConstantFunction& other) noexcept
    {
        mValue = other.mValue;
        return *this;
    }

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    const char* GetTypeId() const override { return ClassId; }
    double Evaluate(double) const override { return mValue; }
    double GetValue() const noexcept { return mValue; }
    IFunction* Clone() const override { return new CConstantFunction(mValue); }
    /** An absent value becomes 0 and fails, unless the stream's mode flag keeps it. */
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    void SetValue(double value) noexcept { mValue = value; }

private:
    double mValue = 0.0;
};
} // namespace Velmor::Math
