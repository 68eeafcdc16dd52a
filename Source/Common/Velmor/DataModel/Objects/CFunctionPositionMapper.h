#pragma once

#include "Velmor/DataModel/Objects/EParamType.h"
#include "Velmor/DataModel/Objects/IParamPositionMapper.h"

namespace Velmor::Math
{
class IFunction;
}

namespace Velmor::DataModel::Objects
{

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
