#pragma once

#include "Velmor/DataModel/Objects/EParamType.h"
#include "Velmor/DataModel/Objects/IParamPositionMapper.h"

namespace Velmor::DataModel::Objects
{

/** Positions proportional to the logarithm of the value (frequencies). Meant for a range whose
    bounds have one sign; with a minimum of 0 only the maximum maps to 1, everything else to 0. */
class CLogPositionMapper final : public IParamPositionMapper
{
public:
    CLogPositionMapper(EParamType type, double min, double max) noexcept;

    double ValueToPosition(double value) const override;
    double PositionToValue(double position) const override;
    IParamPositionMapper* Clone() const override;

private:
    EParamType mType;
    double mMin;
    double mMax;
    double mScale;
};

} // namespace Velmor::DataModel::Objects
