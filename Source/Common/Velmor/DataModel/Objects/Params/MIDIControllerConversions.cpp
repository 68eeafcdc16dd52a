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

/** The setting's sub-range as positions, each end limited to the info's range: a setting read
    from a file may hold any numbers. */
void SubRangePositions(const IConstParamInfo& info, const Audio::Plugin::IMIDICCSetting& setting, double& lo,
                       double& hi) noexcept
{
    const IParamPositionMapper& mapper = *info.GetPositionMapper();
    lo = mapper.ValueToPosition(LimitToParamRange(info, setting.GetMin(), info.GetMinValue()));
    hi = mapper.ValueToPosition(LimitToParamRange(info, setting.GetMax(), info.GetMaxValue()));
}

void FullRangePositions(const IConstParamInfo& info, double& lo, double& hi) noexcept
{
    const IParamPositionMapper& mapper = *info.GetPositionMapper();
    lo = mapper.ValueToPosition(info.GetMinValue());
    hi = mapper.ValueToPosition(info.GetMaxValue());
}

double LimitFraction(double normalized) noexcept
{
    return std::isnan(normalized) ? 0.0 : (normalized < 0.0 ? 0.0 : (normalized > 1.0 ? 1.0 : normalized));
}

double ValueAtFraction(const IConstParamInfo& info, double lo, double hi, double t, double fallback) noexcept
{
    return LimitToParamRange(info, info.GetPositionMapper()->PositionToValue(lo + (hi - lo) * t), fallback);
}

/** Where position lies from lo to hi, limited to 0 ... 1. */
double LimitedFraction(double position, double lo, double hi) noexcept
{
    double t = position - lo;
    if (lo < hi || lo > hi)
        t /= hi - lo;
    if (std::isnan(t))
        t = 0.0; // an unreadable value must not reach the host as full scale
    if (t > 1.0)
        t = 1.0;
    if (t < 0.0)
        t = 0.0;
    return t;
}

double FractionOfValue(const IConstParamInfo& info, double lo, double hi, double value) noexcept
{
    return LimitedFraction(info.GetPositionMapper()->ValueToPosition(value), lo, hi);
}

/** The info's range, lowest end first. */
void OrderedRange(const IConstParamInfo& info, double& lo, double& hi) noexcept
{
    const double min = info.GetMinValue();
    const double max = info.GetMaxValue();
    lo = min < max ? min : max;
    hi = min < max ? max : min;
}

double LimitToRange(double value, double lo, double hi, double fallback) noexcept
{
    if (std::isnan(value))
        return fallback;
    return value < lo ? lo : (value > hi ? hi : value);
}

/** The function, null for the identity, which returns its argument as it is. */
const Math::IFunction* UnlessIdentity(const Math::IFunction* function) noexcept
{
    return function == Math::TFunction<&Math::FunctionsLibrary::Identity>::GetInstance() ? nullptr : function;
}

double ApplyCurve(const Math::IFunction* function, double x) noexcept
{
    return function != nullptr ? function->Evaluate(x) : x;
}

} // namespace

double LimitToParamRange(const IConstParamInfo& info, double value, double fallback) noexcept
{
    double lo = 0.0;
    double hi = 0.0;
    OrderedRange(info, lo, hi);
    return LimitToRange(value, lo, hi, fallback);
}

CSettingConversions::CSettingConversions(const IConstParamInfo& info,
                                         const Audio::Plugin::IMIDICCSetting& setting) noexcept
    : mMapper(info.GetPositionMapper()), mDefault(info.GetDefaultValue())
{
    // Both kinds are final: the cast finds exactly the mappers whose conversions these are.
    mLinear = dynamic_cast<const CLinearPositionMapper*>(mMapper);
    mLog = dynamic_cast<const CLogPositionMapper*>(mMapper);
    GetParamValueCurveFunctions(setting.GetCurve(), mCurve, mInverse);
    mCurve = UnlessIdentity(mCurve);
    mInverse = UnlessIdentity(mInverse);
    SubRangePositions(info, setting, mLo, mHi);
    OrderedRange(info, mRangeLo, mRangeHi);
}

double CSettingConversions::ToPosition(double value) const noexcept
{
    if (mLinear != nullptr)
        return mLinear->CLinearPositionMapper::ValueToPosition(value);
    if (mLog != nullptr)
        return mLog->CLogPositionMapper::ValueToPosition(value);
    return mMapper->ValueToPosition(value);
}

double CSettingConversions::ToValue(double position) const noexcept
{
    if (mLinear != nullptr)
        return mLinear->CLinearPositionMapper::PositionToValue(position);
    if (mLog != nullptr)
        return mLog->CLogPositionMapper::PositionToValue(position);
    return mMapper->PositionToValue(position);
}

double CSettingConversions::ToParamValue(double normalized) const noexcept
{
    // ValueAtFraction and LimitToParamRange over what the constructor read.
    const double value = ToValue(mLo + (mHi - mLo) * ApplyCurve(mCurve, LimitFraction(normalized)));
    return LimitToRange(value, mRangeLo, mRangeHi, mDefault);
}

double CSettingConversions::ToNormalized(double value) const noexcept
{
    return ApplyCurve(mInverse, LimitedFraction(ToPosition(value), mLo, mHi));
}

double NormalizedToParamValue(const IConstParamInfo& info, const Audio::Plugin::IMIDICCSetting& setting,
                              double normalized) noexcept
{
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
    return ValueAtFraction(info, lo, hi, LimitFraction(normalized), fallback);
}

double ParamValueToNormalized(const IConstParamInfo& info, double value) noexcept
{
    double lo = 0.0;
    double hi = 0.0;
    FullRangePositions(info, lo, hi);
    return FractionOfValue(info, lo, hi, value);
}

} // namespace Velmor::DataModel::Objects
