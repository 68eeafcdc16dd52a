#pragma once

#include "Velmor/DataModel/Objects/Params/IParamPositionMapper.h"
#include "Velmor/DataModel/Objects/Params/PositionMappers.h"
#include "Velmor/Math/IFunction.h"

#include <cmath>

namespace Velmor::Audio::Plugin
{
class IMIDICCSetting;
}

namespace Velmor::DataModel::Objects
{

class IConstParamInfo;

// Conversions between a normalized controller (or host) value and a parameter value: the
// setting's response curve shapes the travel between the positions of its sub-range, on top
// of the info's position mapper. Both read the info and the setting afresh and keep nothing.

/** A value limited to the info's range; a NaN gives fallback. What reaches a parameter from a
    state, a preset, a MIDI setting, a host or the framework's own edits (a model's links, learned
    controllers, the GUI) passes here, so nothing outside the range (and nothing that is not a
    finite number) reaches the processing. */
double LimitToParamRange(const IConstParamInfo& info, double value, double fallback) noexcept;

/** The normalized value is limited to [0, 1] (a NaN counts as 0) and the setting's sub-range to
    the info's range (a NaN end is the info's), so the result always lies in the info's range. */
double NormalizedToParamValue(const IConstParamInfo& info, const Audio::Plugin::IMIDICCSetting& setting,
                              double normalized) noexcept;
/** The result lies in [0, 1]; the setting's sub-range is limited as above. */
double ParamValueToNormalized(const IConstParamInfo& info, const Audio::Plugin::IMIDICCSetting& setting,
                              double value) noexcept;

/** The two conversions above through one reading of the setting (its curve and sub-range) and of
    the info (its mapper, range and default), for a caller that converts both ways at once or many
    times, such as a host's points checked against the current value and then taken: the same
    results, without reading either again. The info must not change while it is used. */
class CSettingConversions
{
public:
    CSettingConversions(const IConstParamInfo& info, const Audio::Plugin::IMIDICCSetting& setting) noexcept;
    /** Converts nothing: only to be assigned one made of an info and a setting. */
    CSettingConversions() noexcept = default;
    // Inline: a host's every point passes both ways.
    double ToParamValue(double normalized) const noexcept;
    /** ToParamValue of a normalized value already in 0 ... 1 (not a NaN), which the limit leaves
        as it is. */
    double ToParamValueOfFraction(double fraction) const noexcept;
    double ToNormalized(double value) const noexcept;

private:
    double ToPosition(double value) const noexcept;
    double ToValue(double position) const noexcept;

    // A real-valued mapper's quantization leaves every value as it is: its kinds skip it.
    enum class EShape : unsigned char
    {
        Other,
        Linear,
        Log,
        LinearReal,
        LogReal
    };

    /** The kept shape as the mappers' arithmetic takes it. */
    SMapperShape Shape() const noexcept { return {mShapeType, mShapeMin, mShapeMax, mShapeScale}; }

    // The small fields last, together, and no field that no conversion reads: a keeper of many
    // (a host's parameters, one in each of their adapters) reads each on as few cache lines as
    // can hold it, and holds as few lines.
    const IParamPositionMapper* mMapper = nullptr;
    // Null for the identity, which is skipped.
    const Math::IFunction* mCurve = nullptr;
    const Math::IFunction* mInverse = nullptr;
    // The sub-range's lower end as a position, the span to its upper end, and whether
    // LimitedFraction divides by it (mDivide): what stays the same for every value.
    double mLo = 0.0;
    double mSpan = 0.0;
    // The info's range, lowest end first, and its default: what LimitToParamRange reads.
    double mRangeLo = 0.0;
    double mRangeHi = 0.0;
    double mDefault = 0.0;
    // A linear or logarithmic mapper's shape (SMapperShape), kept field by field so that its
    // type packs with the kinds: the same arithmetic without the call through the interface nor
    // a visit to the mapper.
    double mShapeMin = 0.0;
    double mShapeMax = 0.0;
    double mShapeScale = 1.0;
    EParamType mShapeType = EParamType::Real;
    EShape mShapeKind = EShape::Other;
    bool mDivide = false;
};

namespace ConversionSteps
{
/** A normalized value limited to 0 ... 1, a NaN giving 0. */
inline double LimitFraction(double normalized) noexcept
{
    return std::isnan(normalized) ? 0.0 : (normalized < 0.0 ? 0.0 : (normalized > 1.0 ? 1.0 : normalized));
}

/** LimitedFraction with span = hi - lo and divide = (lo < hi || lo > hi) given, for a caller
    that keeps them. */
inline double LimitedFractionOfSpan(double position, double lo, double span, bool divide) noexcept
{
    double t = position - lo;
    if (divide)
        t /= span;
    if (std::isnan(t))
        t = 0.0; // an unreadable value must not reach the host as full scale
    if (t > 1.0)
        t = 1.0;
    if (t < 0.0)
        t = 0.0;
    return t;
}

/** Where position lies from lo to hi, limited to 0 ... 1. */
inline double LimitedFraction(double position, double lo, double hi) noexcept
{
    return LimitedFractionOfSpan(position, lo, hi - lo, lo < hi || lo > hi);
}

inline double LimitToRange(double value, double lo, double hi, double fallback) noexcept
{
    if (std::isnan(value))
        return fallback;
    return value < lo ? lo : (value > hi ? hi : value);
}

/** A curve kept by the conversions: null is the identity. */
inline double ApplyCurve(const Math::IFunction* function, double x) noexcept
{
    return function != nullptr ? function->Evaluate(x) : x;
}
} // namespace ConversionSteps

inline double CSettingConversions::ToPosition(double value) const noexcept
{
    // The real kinds: the mappers' arithmetic without the quantization.
    switch (mShapeKind)
    {
    case EShape::LinearReal: return LinearRealValueToPosition(Shape(), value);
    case EShape::LogReal: return LogRealValueToPosition(Shape(), value);
    case EShape::Linear: return LinearValueToPosition(Shape(), value);
    case EShape::Log: return LogValueToPosition(Shape(), value);
    case EShape::Other: break;
    }
    return mMapper->ValueToPosition(value);
}

inline double CSettingConversions::ToValue(double position) const noexcept
{
    switch (mShapeKind)
    {
    case EShape::LinearReal: return LinearRealPositionToValue(Shape(), position);
    case EShape::LogReal: return LogRealPositionToValue(Shape(), position);
    case EShape::Linear: return LinearPositionToValue(Shape(), position);
    case EShape::Log: return LogPositionToValue(Shape(), position);
    case EShape::Other: break;
    }
    return mMapper->PositionToValue(position);
}

inline double CSettingConversions::ToParamValueOfFraction(double fraction) const noexcept
{
    // ValueAtFraction and LimitToParamRange over what the constructor read.
    const double value = ToValue(mLo + mSpan * ConversionSteps::ApplyCurve(mCurve, fraction));
    return ConversionSteps::LimitToRange(value, mRangeLo, mRangeHi, mDefault);
}

inline double CSettingConversions::ToParamValue(double normalized) const noexcept
{
    return ToParamValueOfFraction(ConversionSteps::LimitFraction(normalized));
}

inline double CSettingConversions::ToNormalized(double value) const noexcept
{
    // LimitedFraction(ToPosition(value), mLo, mHi) with its test and difference made once.
    const double t = ConversionSteps::LimitedFractionOfSpan(ToPosition(value), mLo, mSpan, mDivide);
    return ConversionSteps::ApplyCurve(mInverse, t);
}

/** The same over the info's whole range without a curve: what a parameter with no MIDI setting
    answers a host. A value the mapper cannot place gives fallback. */
double NormalizedToParamValue(const IConstParamInfo& info, double normalized, double fallback) noexcept;
double ParamValueToNormalized(const IConstParamInfo& info, double value) noexcept;

} // namespace Velmor::DataModel::Objects
