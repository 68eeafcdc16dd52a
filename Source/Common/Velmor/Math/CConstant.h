#pragma once

#include "Velmor/Math/IConstant.h"

namespace Velmor::Math
{
/** A constant value.
    Stored as "value"; the registry makes it with value 0. */
class CConstant : public IConstant
{
public:
    static constexpr const char* ClassId = "{8794ACBA-1CC8-4ab8-902F-3A2C352E66CE}";

    CConstant() noexcept = default;
    explicit CConstant(double value) noexcept : mValue(value) {}

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    const char* GetTypeId() const override { return ClassId; }
    double GetValue() const override { return mValue; }
    IConstant* Clone() const override { return new CConstant(mValue); }
    /** An absent value becomes 0 and fails, unless the stream's mode flag keeps it. */
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    void SetValue(double value) noexcept { mValue = value; }

private:
    double mValue = 0.0;
};
} // namespace Velmor::Math
