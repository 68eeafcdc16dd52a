#include "Velmor/DataModel/Objects/Params/ParamValueFunctions.h"

#include "Velmor/Core/Text/TextFunctions.h"
#include "Velmor/DataModel/Objects/ValueText/CNumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <system_error>

namespace Velmor::DataModel::Objects
{

namespace
{
/** Rounds a positive finite value half up to a multiple of 10^place, on its exact decimal digits,
    and answers the double nearest to the digits kept; the value itself when that is past the
    largest double. Scaling by 10^-place and back in double is inexact beyond 10^22: the result
    then stands for other digits than those kept and moves on each time it is rounded again. */
double RoundAtDecimalPlace(double value, int place) noexcept
{
    // Every double is a finite decimal of at most 767 significant digits, so printed with as many
    // it is exact and no digit is rounded twice.
    constexpr int ExactDigits = 767;
    char exact[ExactDigits + 16];
    const auto printed =
        std::to_chars(std::begin(exact), std::end(exact), value, std::chars_format::scientific, ExactDigits);
    if (printed.ec != std::errc())
        return value;
    // "d.ddd...e-123": the digits without the point, after a zero that takes a carry.
    const char* const mark = std::find(std::begin(exact), printed.ptr, 'e');
    const char* exponentText = mark + 1;
    if (exponentText < printed.ptr && *exponentText == '+')
        ++exponentText;
    int exponent = 0;
    if (std::from_chars(exponentText, printed.ptr, exponent).ec != std::errc())
        return value;
    char digits[ExactDigits + 16];
    int count = 0;
    digits[count++] = '0';
    for (const char* p = exact; p < mark; ++p)
        if (*p != '.')
            digits[count++] = *p;

    // digits[i] stands for 10^(exponent + 1 - i).
    const long kept = static_cast<long>(exponent) + 2 - place;
    if (kept <= 0)
        return 0.0; // below a tenth of 10^place
    if (kept >= count)
        return value; // no digit to drop
    if (digits[kept] >= '5')
    {
        long i = kept - 1;
        while (digits[i] == '9')
            digits[i--] = '0';
        ++digits[i]; // the leading zero stops the carry
    }
    char* end = digits + kept;
    *end++ = 'e';
    const auto placed = std::to_chars(end, std::end(digits), place);
    if (placed.ec != std::errc())
        return value;
    double rounded = 0.0;
    if (std::from_chars(digits, placed.ptr, rounded).ec != std::errc())
        return value; // past the largest double
    return rounded;
}

/** log10 of the value plus one, truncated toward zero. The double nearest a power of ten counts
    as that power, as log10 finds for normal values; below the normal range that double is too far
    from the power for log10 to see it, and a value rounded to 1e-317 would round again to 0. */
int Magnitude(double value) noexcept
{
    const double logarithm = std::log10(value);
    const int power = static_cast<int>(std::lround(logarithm));
    char text[16] = "1e";
    const auto written = std::to_chars(text + 2, std::end(text), power);
    double nearest = 0.0;
    if (written.ec == std::errc() && std::from_chars(text, written.ptr, nearest).ec == std::errc() && nearest == value)
        return power + 1;
    return static_cast<int>(logarithm + 1.0);
}
} // namespace

double LimitToRange(double value, double min, double max) noexcept
{
    if (value > max)
        value = max;
    if (!(value >= min))
        value = min;
    return value;
}

double RoundToSignificantDigits(int digits, double value) noexcept
{
    if (value == -value || !std::isfinite(value))
        return value;
    if (value < 0)
        return -RoundToSignificantDigits(digits, -value);
    if (digits <= 0)
        return std::round(value); // adding one half first rounds by itself above 2^52 and just below 0.5
    digits = std::min(digits, MaxSignificantDigits); // a double holds no more
    return RoundAtDecimalPlace(value, Magnitude(value) - digits);
}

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
    out = Core::NewCharBuffer(std::string_view(buffer, static_cast<std::size_t>(length)));
}

bool IsValidValueFormat(const char* text) noexcept
{
    if (text == nullptr || text[0] == '\0')
        return true;
    CNumberFormat format;
    return format.ParseValueFormat(text);
}

} // namespace Velmor::DataModel::Objects
