/*
 * Rounds, parses and prints parameter values according to the parameter's type. Integer and
 * two-state types share the integer parsing and the format without decimals, and other types are
 * read and printed as decimals. Nothing is kept between calls.
 */
#include "Velmor/DataModel/Objects/ParamValueFunctions.h"

#include "Velmor/Core/TextFunctions.h"
#include "Velmor/DataModel/Objects/CNumberFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Velmor::DataModel::Objects
{

double QuantizeParamValue(EParamType type, double value, double min, double max) noexcept
{
    // The midpoint itself still gives the minimum: in 0 to 1, 0.5 gives 0 and 0.51 gives 1. A NaN
    // fails the comparison and gives the minimum too.
    if (IsTwoStateParamType(type))
        return (max - min) * 0.5 < value - min ? max : min;
    // A digit count of -1 selects the rounding to a whole number. The range is not applied here.
    if (type == EParamType::Integer)
        return RoundToSignificantDigits(-1, value);
    return value;
}

double RoundToSignificantDigits(int digits, double value) noexcept
{
    // The first test catches zero, which has no logarithm.
    if (value == -value || !std::isfinite(value))
        return value;
    // Mirrored so that halves round away from zero: -2.5 gives -3, where floor(-2.5 + 0.5) would
    // give -2.
    if (value < 0)
        return -RoundToSignificantDigits(digits, -value);
    if (digits <= 0)
        return std::floor(value + 0.5);
    digits = std::min(digits, MaxSignificantDigits); // a double holds no more
    const int magnitude = static_cast<int>(std::log10(value) + 1.0);
    // Scaled in two steps, because 10^shift overflows for values near the smallest doubles.
    const int shift = digits - magnitude;
    if (shift < 0)
    {
        // Divided by the power, which is exact up to 10^22, rather than multiplied by its inexact
        // reciprocal, so that a rounded value is the double nearest to its digits.
        const double power = std::pow(10.0, -shift);
        // For 1234 and 2 digits the magnitude is 4 and the shift -2: 1234 / 100 + 0.5 is floored
        // to 12 and gives 1200.
        const double rounded = std::floor(value / power + 0.5) * power;
        return std::isfinite(rounded) ? rounded : value;
    }
    const int firstShift = std::min(shift, 300);
    const double first = std::pow(10.0, firstShift);
    const double second = std::pow(10.0, shift - firstShift);
    // For 3.14159 and 3 digits the shift is 2: 314.159 is rounded to 314 and divided back to 3.14.
    const double rounded = std::floor(value * first * second + 0.5) / second / first;
    return std::isfinite(rounded) ? rounded : value; // rounding up past the largest double
}

// The output is written only on success, so a caller's default survives a failed parse.
bool ParseParamValueText(const char* text, double& out, EParamType type) noexcept
{
    if (text == nullptr)
        return false;
    if (type == EParamType::Integer || IsTwoStateParamType(type))
    {
        int integer = 0;
        if (Core::ParseInt(text, integer, 10) > 0)
        {
            out = integer;
            return true;
        }
        if (type == EParamType::Integer)
            return false;
        // The words are matched exactly, in lower case.
        if (std::strcmp(text, "true") == 0 || std::strcmp(text, "yes") == 0)
        {
            out = 1.0;
            return true;
        }
        if (std::strcmp(text, "false") == 0 || std::strcmp(text, "no") == 0)
        {
            out = 0.0;
            return true;
        }
        return false;
    }
    double number = 0.0;
    if (Core::ParseDouble(text, number) <= 0)
        return false;
    out = number;
    return true;
}

const char* GetDefaultParamValueFormat(EParamType type) noexcept
{
    return type == EParamType::Integer || IsTwoStateParamType(type) ? "%.0f" : "%.2f";
}

void FormatParamValueDefault(char*& out, EParamType type, double value)
{
    char buffer[CNumberFormat::BufferSize];
    const int length = CNumberFormat::FromText(GetDefaultParamValueFormat(type), "%.2f").Print(buffer, value);
    // The pointer passed in is overwritten without being released, so it must not own a buffer on
    // entry.
    out = Core::NewCharBuffer(std::string_view(buffer, static_cast<std::size_t>(length)));
}

bool IsValidValueFormat(const char* text) noexcept
{
    // A caller that needs an actual format must check for null and empty text itself.
    if (text == nullptr || text[0] == '\0')
        return true;
    CNumberFormat format;
    return format.ParseValueFormat(text);
}

} // namespace Velmor::DataModel::Objects
