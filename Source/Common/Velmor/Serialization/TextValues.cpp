/*
 * Turns numbers into text and back, and stored Base64 text into bytes. Booleans and both integer
 * widths share one template that clamps instead of failing, while floats go through the double
 * parser. Number parsing reports no result, so blank text shows only in the value staying as it
 * was. The Base64 functions check the whole text before they decode any of it.
 */
#include "Velmor/Serialization/TextValues.h"

#include "Velmor/Core/Text/ClassicLocale.h"
#include "Velmor/CoreUtilities/TextCodecs.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>

namespace Velmor::Serialization
{
namespace
{

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The text after its leading blanks, or null when there is no text left.
const char* SkipBlanks(const char* text)
{
    if (text == nullptr)
        return nullptr;
    while (IsBlank(*text))
        ++text;
    return *text != '\0' ? text : nullptr;
}

template <class T>
void ParseInteger(const char* text, T& value)
{
    text = SkipBlanks(text);
    if (text == nullptr)
        return;
    const bool negative = *text == '-';
    if (*text == '+' || *text == '-')
        ++text;
    // Blank text has already returned with the value kept; here a sign without a digit after it,
    // such as "-x" or "+-5", gives 0.
    if (*text < '0' || *text > '9')
    {
        value = 0;
        return;
    }
    // Parse the magnitude as unsigned so that the lowest value of T parses too. A magnitude
    // beyond 64 bits leaves it untouched (0), so the range error is tested first.
    unsigned long long magnitude = 0;
    const auto result = std::from_chars(text, text + std::strlen(text), magnitude);
    const bool outOfRange = result.ec == std::errc::result_out_of_range;
    const unsigned long long maxMagnitude = static_cast<unsigned long long>(std::numeric_limits<T>::max());
    // The negative range reaches one further than the positive. For the lowest 64-bit value the
    // magnitude is 9223372036854775808; negating magnitude - 1 and then subtracting 1 gets there
    // without signed overflow. Zero has its own branch because magnitude - 1 would wrap around.
    if (negative)
    {
        if (outOfRange || magnitude > maxMagnitude + 1)
            value = std::numeric_limits<T>::min();
        else if (magnitude == 0)
            value = 0;
        else
            value = static_cast<T>(-static_cast<long long>(magnitude - 1) - 1);
    }
    else if (outOfRange || magnitude > maxMagnitude)
        value = std::numeric_limits<T>::max();
    else
        value = static_cast<T>(magnitude);
}

// Decodes into locals and assigns data and size together at the end, so neither failure return can
// leave one of them changed.
template <class TSize>
bool DecodeBase64Block(const char* text, void*& data, TSize& size)
{
    if (text == nullptr)
        text = "";
    if (!CoreUtilities::IsValidBase64(text))
        return false;
    TSize decodedSize = 0;
    std::uint8_t* decoded = CoreUtilities::DecodeBase64(text, decodedSize);
    if (decoded == nullptr)
        return false;
    data = decoded;
    size = decodedSize;
    return true;
}

} // namespace

bool FormatNumberText(std::int64_t value, char (&out)[kNumberTextSize])
{
    // One byte of the array is held back for the NUL, so the digits may fill 31 at most.
    const auto result = std::to_chars(out, out + kNumberTextSize - 1, value);
    const bool ok = result.ec == std::errc();
    *(ok ? result.ptr : out) = '\0';
    return ok;
}

bool FormatNumberText(double value, int digits, char (&out)[kNumberTextSize])
{
    const auto result = std::to_chars(out, out + kNumberTextSize - 1, value, std::chars_format::general, digits);
    const bool ok = result.ec == std::errc();
    *(ok ? result.ptr : out) = '\0';
    return ok;
}

void ParseNumberText(const char* text, bool& value)
{
    // The present value seeds the number, so blank text hands the same boolean back. "-3" gives
    // true, but "0.9" gives false because integer parsing stops at the point.
    std::int64_t number = value ? 1 : 0;
    ParseInteger(text, number);
    value = number != 0;
}

void ParseNumberText(const char* text, int& value)
{
    ParseInteger(text, value);
}

void ParseNumberText(const char* text, std::int64_t& value)
{
    ParseInteger(text, value);
}

void ParseNumberText(const char* text, float& value)
{
    double number = value;
    ParseNumberText(text, number);
    value = static_cast<float>(number);
}

void ParseNumberText(const char* text, double& value)
{
    text = SkipBlanks(text);
    if (text == nullptr)
        return;
    // Overflow gives an infinity, underflow 0 or a subnormal, no number at all 0.
    value = Core::StringToDoubleClassic(text, nullptr);
}

bool DecodeBase64Text(const char* text, void*& data, std::uint64_t& size)
{
    return DecodeBase64Block(text, data, size);
}

bool DecodeBase64Text(const char* text, void*& data, int& size)
{
    return DecodeBase64Block(text, data, size);
}

bool DecodeBase64TextInto(const char* text, void* buffer, std::uint64_t& size)
{
    if (text == nullptr)
        text = "";
    if (!CoreUtilities::IsValidBase64(text))
        return false;
    // Measured before the buffer is looked at, so the size query and the capacity check use the
    // same figure: with 10 bytes needed and a size of 4, size becomes 10 and the buffer stays
    // unwritten.
    const std::uint64_t needed = CoreUtilities::GetDecodedBase64Length(text, std::strlen(text));
    if (buffer == nullptr)
    {
        size = needed;
        return true;
    }
    if (size < needed)
    {
        size = needed;
        return false;
    }
    size = needed == 0 ? 0 : CoreUtilities::DecodeBase64Into(buffer, text);
    return true;
}

} // namespace Velmor::Serialization
