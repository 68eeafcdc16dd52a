#pragma once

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

/** The normalized value is not clamped. */
double NormalizedToParamValue(const IConstParamInfo& info, const Audio::Plugin::IMIDICCSetting& setting,
                              double normalized) noexcept;
/** The result lies in [0, 1]. */
double ParamValueToNormalized(const IConstParamInfo& info, const Audio::Plugin::IMIDICCSetting& setting,
                              double value) noexcept;

} // namespace Velmor::DataModel::Objects
