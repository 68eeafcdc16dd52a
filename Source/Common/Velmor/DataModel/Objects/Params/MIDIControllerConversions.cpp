#include "Velmor/DataModel/Objects/Params/MIDIControllerConversions.h"

#include "Velmor/Audio/Plugin/MIDIControl/IMIDICCSetting.h"
#include "Velmor/DataModel/Objects/Params/EParamValueCurve.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"
#include "Velmor/DataModel/Objects/Params/IParamPositionMapper.h"
#include "Velmor/Math/IFunction.h"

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

} // namespace

double LimitToParamRange(const IConstParamInfo& info, double value, double fallback) noexcept
{
    if (std::isnan(value))
        return fallback;
    const double min = info.GetMinValue();
    const double max = info.GetMaxValue();
    const double lo = min < max ? min : max;
    const double hi = min < max ? max : min;
    return value < lo ? lo : (value > hi ? hi : value);
}

CSettingConversions::CSettingConversions(const IConstParamInfo& info,
                                         const Audio::Plugin::IMIDICCSetting& setting) noexcept
    : mMapper(info.GetPositionMapper()), mDefault(info.GetDefaultValue())
{
    GetParamValueCurveFunctions(setting.GetCurve(), mCurve, mInverse);
    SubRangePositions(info, setting, mLo, mHi);
    const double min = info.GetMinValue();
    const double max = info.GetMaxValue();
    mRangeLo = min < max ? min : max;
    mRangeHi = min < max ? max : min;
}

double CSettingConversions::ToParamValue(double normalized) const noexcept
{
    // ValueAtFraction and LimitToParamRange over what the constructor read.
    const double value = mMapper->PositionToValue(mLo + (mHi - mLo) * mCurve->Evaluate(LimitFraction(normalized)));
    if (std::isnan(value))
        return mDefault;
    return value < mRangeLo ? mRangeLo : (value > mRangeHi ? mRangeHi : value);
}

double CSettingConversions::ToNormalized(double value) const noexcept
{
    return mInverse->Evaluate(LimitedFraction(mMapper->ValueToPosition(value), mLo, mHi));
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
