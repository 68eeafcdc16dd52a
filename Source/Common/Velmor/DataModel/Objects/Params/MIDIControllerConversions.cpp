/*
 * Converts between a controller's normalized 0..1 value and a parameter value, with or without a
 * controller setting. Each direction goes through mapper positions: a fraction is placed between
 * the positions of the two range ends, then mapped to a value, and the way back reverses this.
 * With a setting, the ends come from its sub-range and a response curve is added;
 * CSettingConversions gathers all of that once so that the conversions need not look it up again.
 * Values produced by the mapper are limited to the parameter's range, as mappers do not clamp.
 */
#include "Velmor/DataModel/Objects/Params/MIDIControllerConversions.h"

#include "Velmor/Audio/Plugin/MIDIControl/IMIDICCSetting.h"
#include "Velmor/DataModel/Objects/Params/EParamValueCurve.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"
#include "Velmor/DataModel/Objects/Params/IParamPositionMapper.h"
#include "Velmor/DataModel/Objects/Params/PositionMappers.h"
#include "Velmor/Math/FunctionsLibrary.h"
#include "Velmor/Math/IFunction.h"
#include "Velmor/Math/TFunction.h"

#include <cmath>

namespace Velmor::DataModel::Objects
{

namespace
{

using ConversionSteps::LimitedFraction;
using ConversionSteps::LimitFraction;
using ConversionSteps::LimitToRange;

/** The setting's sub-range as positions, each end limited to the info's range: a setting read
    from a file may hold any numbers. */
void SubRangePositions(const IConstParamInfo& info, const Audio::Plugin::IMIDICCSetting& setting, double& lo,
                       double& hi) noexcept
{
    const IParamPositionMapper& mapper = *info.GetPositionMapper();
    // For a range of 0 to 10 and a setting of 2 to 15, the upper end is limited to 10, giving
    // positions 0.2 and 1 with a plain linear mapper. A setting whose minimum exceeds its maximum
    // keeps that order, so the controller runs backwards.
    lo = mapper.ValueToPosition(LimitToParamRange(info, setting.GetMin(), info.GetMinValue()));
    hi = mapper.ValueToPosition(LimitToParamRange(info, setting.GetMax(), info.GetMaxValue()));
}

void FullRangePositions(const IConstParamInfo& info, double& lo, double& hi) noexcept
{
    const IParamPositionMapper& mapper = *info.GetPositionMapper();
    // The ends are asked of the mapper and not taken as 0 and 1: an info copied at 0..10 whose
    // maximum is then set to 20 still maps 20 to position 2.
    lo = mapper.ValueToPosition(info.GetMinValue());
    hi = mapper.ValueToPosition(info.GetMaxValue());
}

double ValueAtFraction(const IConstParamInfo& info, double lo, double hi, double t, double fallback) noexcept
{
    // Interpolates positions, not values, so the mapper's shape is kept: ends 0.2 and 0.6 with t
    // 0.5 give position 0.4.
    return LimitToParamRange(info, info.GetPositionMapper()->PositionToValue(lo + (hi - lo) * t), fallback);
}

double FractionOfValue(const IConstParamInfo& info, double lo, double hi, double value) noexcept
{
    return LimitedFraction(info.GetPositionMapper()->ValueToPosition(value), lo, hi);
}

/** The info's range, lowest end first. */
void OrderedRange(const IConstParamInfo& info, double& lo, double& hi) noexcept
{
    // The info does not keep its minimum below its maximum, so a range of 10 to 0 comes out as 0
    // and 10.
    const double min = info.GetMinValue();
    const double max = info.GetMaxValue();
    lo = min < max ? min : max;
    hi = min < max ? max : min;
}

/** The function, null for the identity, which returns its argument as it is. */
const Math::IFunction* UnlessIdentity(const Math::IFunction* function) noexcept
{
    // Comparing addresses is enough because the identity has one shared instance.
    return function == Math::TFunction<&Math::FunctionsLibrary::Identity>::GetInstance() ? nullptr : function;
}

} // namespace

double LimitToParamRange(const IConstParamInfo& info, double value, double fallback) noexcept
{
    double lo = 0.0;
    double hi = 0.0;
    OrderedRange(info, lo, hi);
    return LimitToRange(value, lo, hi, fallback);
}

// Takes a snapshot: later changes to the info's range or to the setting are not seen. The mapper
// is kept by pointer, so it must outlive this object.
CSettingConversions::CSettingConversions(const IConstParamInfo& info,
                                         const Audio::Plugin::IMIDICCSetting& setting) noexcept
    : mMapper(info.GetPositionMapper()), mDefault(info.GetDefaultValue())
{
    // Both kinds are final: the cast finds exactly the mappers whose conversions these are.
    SMapperShape shape;
    if (const auto* linear = dynamic_cast<const CLinearPositionMapper*>(mMapper))
    {
        shape = linear->GetShape();
        mShapeKind = EShape::Linear;
    }
    else if (const auto* log = dynamic_cast<const CLogPositionMapper*>(mMapper))
    {
        shape = log->GetShape();
        mShapeKind = EShape::Log;
    }
    // A mapper of another kind leaves the shape at its defaults, and the conversions then depend
    // on the mapper pointer.
    mShapeType = shape.type;
    mShapeMin = shape.min;
    mShapeMax = shape.max;
    mShapeScale = shape.scale;
    // The functions are borrowed from the shared library, so nothing here releases them.
    GetParamValueCurveFunctions(setting.GetCurve(), mCurve, mInverse);
    mCurve = UnlessIdentity(mCurve);
    mInverse = UnlessIdentity(mInverse);
    double hi = 0.0;
    SubRangePositions(info, setting, mLo, hi);
    OrderedRange(info, mRangeLo, mRangeHi);
    // Negative for a backwards sub-range: ends 0.8 and 0.2 give -0.6.
    mSpan = hi - mLo;
    // False when the ends coincide or one of them is NaN, where the span is no usable divisor.
    mDivide = mLo < hi || mLo > hi;
    // Needs both the kind and the type found above. The check for Other matters because a default
    // shape says nothing about an unknown mapper.
    if (shape.type == EParamType::Real && mShapeKind != EShape::Other)
        mShapeKind = mShapeKind == EShape::Linear ? EShape::LinearReal : EShape::LogReal;
}

double NormalizedToParamValue(const IConstParamInfo& info, const Audio::Plugin::IMIDICCSetting& setting,
                              double normalized) noexcept
{
    // Builds the snapshot for a single conversion, so the current info and setting are read on
    // every call.
    return CSettingConversions(info, setting).ToParamValue(normalized);
}

double ParamValueToNormalized(const IConstParamInfo& info, const Audio::Plugin::IMIDICCSetting& setting,
                              double value) noexcept
{
    return CSettingConversions(info, setting).ToNormalized(value);
}

double NormalizedToParamValue(const IConstParamInfo& info, double normalized, double fallback) noexcept
{
    double lo = 0.0;
    double hi = 0.0;
    FullRangePositions(info, lo, hi);
    // The fraction is limited before mapping and the value after it, since the mapper itself would
    // extrapolate past the ends.
    return ValueAtFraction(info, lo, hi, LimitFraction(normalized), fallback);
}

double ParamValueToNormalized(const IConstParamInfo& info, double value) noexcept
{
    double lo = 0.0;
    double hi = 0.0;
    FullRangePositions(info, lo, hi);
    // No curve is involved, so this undoes the conversion above except where limiting or value
    // snapping lost information.
    return FractionOfValue(info, lo, hi, value);
}

} // namespace Velmor::DataModel::Objects
