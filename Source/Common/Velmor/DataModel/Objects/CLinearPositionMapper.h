#pragma once

#include "Velmor/DataModel/Objects/EParamType.h"
#include "Velmor/DataModel/Objects/IParamPositionMapper.h"

namespace Velmor::DataModel::Objects
{

/** Positions proportional to the value, quantized by type. A parameter info embeds one and
    keeps its type and range in step with its own. */
class CLinearPositionMapper final : public IParamPositionMapper
{
public:
    CLinearPositionMapper(EParamType type, double min, double max) noexcept;

    void SetType(EParamType type) noexcept { mType = type; }
    void SetMinValue(double min) noexcept;
    void SetMaxValue(double max) noexcept;

    double ValueToPosition(double value) const override;
    double PositionToValue(double position) const override;
    IParamPositionMapper* Clone() const override;

private:
    void UpdateScale() noexcept;

    EParamType mType;
    double mMin;
    double mMax;
    double mScale = 1.0;
};

} // namespace Velmor::DataModel::Objects
