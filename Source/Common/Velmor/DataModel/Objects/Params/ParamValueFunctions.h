#pragma once

#include "Velmor/DataModel/Objects/Params/EParamType.h"

namespace Velmor::DataModel::Objects
{

/** Into [min, max], max first; a NaN gives the minimum. */
double LimitToRange(double value, double min, double max) noexcept;

/** The most significant digits a double holds; larger counts round to as many. */
constexpr int MaxSignificantDigits = 17;

/** Rounds to digits significant digits, halves up on the value's exact digits, to the double
    nearest the digits kept, so that rounding again changes nothing; digits <= 0 rounds to the
    nearest integer. Zero, NaN and infinities come back unchanged, as does a value that rounding
    would take past the largest double. */
double RoundToSignificantDigits(int digits, double value) noexcept;

/** Snaps a value to what the type can hold: two-state types to min or max (the midpoint gives
    min), integers to the nearest integer (halves away from zero); no type clamps. Inline: every
    position mapper's conversion passes here. */
inline double QuantizeParamValue(EParamType type, double value, double min, double max) noexcept
{
    if (IsTwoStateParamType(type))
        return (max - min) * 0.5 < value - min ? max : min;
    if (type == EParamType::Integer)
        return RoundToSignificantDigits(-1, value);
    return value;
}

/** Reads a value of the type; out is written only on success. Two-state types also read
    "true", "yes", "false" and "no". */
[[nodiscard]] bool ParseParamValueText(const char* text, double& out, EParamType type) noexcept;

/** The type's default printf format: "%.0f" for boolean, integer and trigger, else "%.2f". */
const char* GetDefaultParamValueFormat(EParamType type) noexcept;

/** Prints the value with the type's default format; out receives a new[] text the caller
    releases. */
void FormatParamValueDefault(char*& out, EParamType type, double value);

/** Whether text may stand between "%" and the end of a number format: flags, width, precision
    and an optional conversion letter (".2", ".2f", "+08.3e"). Null and empty are valid (they
    mean "no value format"). */
bool IsValidValueFormat(const char* text) noexcept;

} // namespace Velmor::DataModel::Objects
