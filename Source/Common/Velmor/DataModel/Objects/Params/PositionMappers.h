#pragma once

// The position mappers of parameter infos: linear, logarithmic, and over a function.

#include "Velmor/DataModel/Objects/Params/EParamType.h"
#include "Velmor/DataModel/Objects/Params/IParamPositionMapper.h"
#include "Velmor/DataModel/Objects/Params/ParamValueFunctions.h"

#include <cmath>

namespace Velmor::Math
{
class IFunction;
}

namespace Velmor::DataModel::Objects
{
/** What a linear or logarithmic mapper converts with, for a caller that keeps a copy (a host's
    points convert through one kept for each parameter, without a visit to the mapper). */
struct SMapperShape
{
    EParamType type = EParamType::Real;
    double min = 0.0;
    double max = 0.0;
    double scale = 1.0;
};

// The conversions of the two mappers over their shape: the mappers' own and the kept copies'.
// The Real ones are the arithmetic alone, for a real value, whose quantization leaves it as it is.
inline double LinearRealValueToPosition(const SMapperShape& shape, double value) noexcept
{
    return (value - shape.min) * shape.scale;
}
inline double LinearRealPositionToValue(const SMapperShape& shape, double position) noexcept
{
    return shape.min + position * (shape.max - shape.min);
}
inline double LogRealValueToPosition(const SMapperShape& shape, double value) noexcept
{
    if (shape.min == 0.0)
        return value == shape.max ? 1.0 : 0.0;
    return std::log(value / shape.min) * shape.scale;
}
inline double LogRealPositionToValue(const SMapperShape& shape, double position) noexcept
{
    return std::pow(shape.min, 1.0 - position) * std::pow(shape.max, position);
}

inline double LinearValueToPosition(const SMapperShape& shape, double value) noexcept
{
    return LinearRealValueToPosition(shape, QuantizeParamValue(shape.type, value, shape.min, shape.max));
}
inline double LinearPositionToValue(const SMapperShape& shape, double position) noexcept
{
    return QuantizeParamValue(shape.type, LinearRealPositionToValue(shape, position), shape.min, shape.max);
}
inline double LogValueToPosition(const SMapperShape& shape, double value) noexcept
{
    if (shape.min == 0.0)
        return value == shape.max ? 1.0 : 0.0;
    return LogRealValueToPosition(shape, QuantizeParamValue(shape.type, value, shape.min, shape.max));
}
inline double LogPositionToValue(const SMapperShape& shape, double position) noexcept
{
    return QuantizeParamValue(shape.type, LogRealPositionToValue(shape, position), shape.min, shape.max);
}

/** Positions proportional to the value, quantized by type. A parameter info embeds one and
    keeps its type and range in step with its own. */
class CLinearPositionMapper final : public IParamPositionMapper
{
public:
    CLinearPositionMapper(EParamType type, double min, double max) noexcept;

    void SetType(EParamType type) noexcept { mType = type; }
    void SetMinValue(double min) noexcept;
    void SetMaxValue(double max) noexcept;

    double ValueToPosition(double value) const override { return LinearValueToPosition(GetShape(), value); }
    double PositionToValue(double position) const override { return LinearPositionToValue(GetShape(), position); }
    IParamPositionMapper* Clone() const override;
    SMapperShape GetShape() const noexcept { return {mType, mMin, mMax, mScale}; }

private:
    void UpdateScale() noexcept;

    EParamType mType;
    double mMin;
    double mMax;
    double mScale = 1.0;
};

/** Positions proportional to the logarithm of the value (frequencies). Meant for a range whose
    bounds have one sign; with a minimum of 0 only the maximum maps to 1, everything else to 0. */
class CLogPositionMapper final : public IParamPositionMapper
{
public:
    CLogPositionMapper(EParamType type, double min, double max) noexcept;

    double ValueToPosition(double value) const override { return LogValueToPosition(GetShape(), value); }
    double PositionToValue(double position) const override { return LogPositionToValue(GetShape(), position); }
    SMapperShape GetShape() const noexcept { return {mType, mMin, mMax, mScale}; }
    IParamPositionMapper* Clone() const override;

private:
    EParamType mType;
    double mMin;
    double mMax;
    double mScale;
};

/** Positions through a curve and its inverse over the normalized range: value = min + curve(p)
    × (max − min). Owns both functions. */
class CFunctionPositionMapper final : public IParamPositionMapper
{
public:
    /** Takes both functions over (pass clones of shared ones); null stands for the identity. */
    CFunctionPositionMapper(EParamType type, Math::IFunction* curve, Math::IFunction* inverse, double min,
                            double max) noexcept;
    ~CFunctionPositionMapper() override;
    CFunctionPositionMapper(const CFunctionPositionMapper&) = delete;
    CFunctionPositionMapper& operator=(const CFunctionPositionMapper&) = delete;

    double ValueToPosition(double value) const override;
    double PositionToValue(double position) const override;
    /** Clones both functions. */
    IParamPositionMapper* Clone() const override;

private:
    EParamType mType;
    double mMin;
    double mMax;
    double mScale;
    Math::IFunction* mCurve;
    Math::IFunction* mInverse;
};
} // namespace Velmor::DataModel::Objects
