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
/** Positions proportional to the value, quantized by type. A parameter info embeds one and
    keeps its type and range in step with its own. */
class CLinearPositionMapper final : public IParamPositionMapper
{
public:
    CLinearPositionMapper(EParamType type, double min, double max) noexcept;

    void SetType(EParamType type) noexcept { mType = type; }
    void SetMinValue(double min) noexcept;
    void SetMaxValue(double max) noexcept;

    // Inline: the conversions of a host's points call them by name once they know the mapper.
    double ValueToPosition(double value) const override
    {
        return (QuantizeParamValue(mType, value, mMin, mMax) - mMin) * mScale;
    }
    double PositionToValue(double position) const override
    {
        return QuantizeParamValue(mType, mMin + position * (mMax - mMin), mMin, mMax);
    }
    IParamPositionMapper* Clone() const override;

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

    double ValueToPosition(double value) const override
    {
        if (mMin == 0.0)
            return value == mMax ? 1.0 : 0.0;
        return std::log(QuantizeParamValue(mType, value, mMin, mMax) / mMin) * mScale;
    }
    double PositionToValue(double position) const override
    {
        return QuantizeParamValue(mType, std::pow(mMin, 1.0 - position) * std::pow(mMax, position), mMin, mMax);
    }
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
