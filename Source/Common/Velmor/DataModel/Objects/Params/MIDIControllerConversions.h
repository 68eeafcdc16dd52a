#pragma once

namespace Velmor::Audio::Plugin
{
class IMIDICCSetting;
}
namespace Velmor::Math
{
class IFunction;
}

namespace Velmor::DataModel::Objects
{

class CLinearPositionMapper;
class CLogPositionMapper;
class IConstParamInfo;
class IParamPositionMapper;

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
    double ToParamValue(double normalized) const noexcept;
    double ToNormalized(double value) const noexcept;

private:
    double ToPosition(double value) const noexcept;
    double ToValue(double position) const noexcept;

    const IParamPositionMapper* mMapper = nullptr;
    // The mapper again when it is of one of these kinds, whose conversions are called by name
    // (the same arithmetic without the call through the interface).
    const CLinearPositionMapper* mLinear = nullptr;
    const CLogPositionMapper* mLog = nullptr;
    // Null for the identity, which is skipped.
    const Math::IFunction* mCurve = nullptr;
    const Math::IFunction* mInverse = nullptr;
    double mLo = 0.0;
    double mHi = 0.0;
    // The info's range, lowest end first, and its default: what LimitToParamRange reads.
    double mRangeLo = 0.0;
    double mRangeHi = 0.0;
    double mDefault = 0.0;
};

/** The same over the info's whole range without a curve: what a parameter with no MIDI setting
    answers a host. A value the mapper cannot place gives fallback. */
double NormalizedToParamValue(const IConstParamInfo& info, double normalized, double fallback) noexcept;
double ParamValueToNormalized(const IConstParamInfo& info, double value) noexcept;

} // namespace Velmor::DataModel::Objects
