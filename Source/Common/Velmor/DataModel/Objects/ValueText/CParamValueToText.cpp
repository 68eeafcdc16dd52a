#include "Velmor/DataModel/Objects/ValueText/CParamValueToText.h"

#include "Velmor/Core/Text/TextFunctions.h"
#include "Velmor/DataModel/Objects/Params/ParamValueFunctions.h"
#include "Velmor/DataModel/Objects/ValueText/TextTemplate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

namespace Velmor::DataModel::Objects
{

namespace
{
constexpr const char* FallbackFormat = "%.2f";

char* DetachText(Core::CCharString& text)
{
    char* result = text.Detach();
    if (result == nullptr)
    {
        result = new char[1];
        result[0] = '\0';
    }
    return result;
}

/** Drops the zeros after the separator of the mantissa, keeping at least digits + 1 characters
    of it; an exponent ("e+10") keeps its digits. Answers the new length. */
int DropTrailingZeros(char* text, int length, int digits) noexcept
{
    const char* exponent = std::strpbrk(text, "eE");
    const int mantissaLength = exponent != nullptr ? static_cast<int>(exponent - text) : length;
    const std::string_view mantissa(text, static_cast<std::size_t>(mantissaLength));
    if (mantissa.find_first_of(".,") == std::string_view::npos)
        return length;
    const int keep = std::clamp(digits, 0, CNumberFormat::BufferSize) + 1;
    int end = mantissaLength;
    while (end > keep && text[end - 1] == '0')
        --end;
    if (end > 0 && (text[end - 1] == '.' || text[end - 1] == ','))
        --end;
    std::memmove(text + end, text + mantissaLength, static_cast<std::size_t>(length - mantissaLength) + 1);
    return length - (mantissaLength - end);
}
} // namespace

CParamValueToText::CParamValueToText(const char* format, bool valueSuffix, const char* content)
    : mContent(content), mValueSuffix(valueSuffix)
{
    StoreFormat(format);
}

CParamValueToText::CParamValueToText(const CParamValueToText& other)
    : IParamValueToText(),
      mContent(other.mContent),
      mFormat(other.mFormat),
      mValueSuffix(other.mValueSuffix),
      mSignificantDigits(other.mSignificantDigits),
      mDropTrailingZeros(other.mDropTrailingZeros),
      mAddSpaceAfterValue(other.mAddSpaceAfterValue),
      mNumberFormat(other.mNumberFormat)
{
}

void CParamValueToText::StoreFormat(const char* format)
{
    mFormat.Assign(format, true);
    mNumberFormat = CNumberFormat::FromText(format, FallbackFormat);
}

IParamValueToText* CParamValueToText::Clone() const
{
    return new CParamValueToText(*this);
}

void CParamValueToText::ValueToText(char*& out, double value) const
{
    Core::CCharString result;
    ExpandTextTemplate(mContent.GetString(), result, [&](const char* placeholder, int length, Core::CCharString& into) {
        if (length != 7 || std::strncmp(placeholder, "{value}", 7) != 0)
            return false;
        FormatValue(into, value);
        return true;
    });
    out = DetachText(result);
}

double CParamValueToText::ToShownNumber(double value, const char*& prefix) const noexcept
{
    double v = value;
    if (mSignificantDigits > 0)
        v = RoundToSignificantDigits(mSignificantDigits, v);

    prefix = "";
    if (mValueSuffix && v > 0.0 && std::isfinite(v))
    {
        const int exponent = static_cast<int>(std::log10(v));
        const int group = exponent / 3;
        static const char* const prefixes[] = {"p", "u", "m", "", "k", "M", "G", "T"};
        if (group >= -3 && group <= 4 && group != 0)
        {
            prefix = prefixes[group + 3];
            // Scaled by an exact power of ten in double: a single-precision factor shows 1500 as
            // 1.500000071 with enough digits, and a shown text would drift each time it is read.
            const double power = std::pow(10.0, 3 * std::abs(group));
            v = group > 0 ? v / power : v * power;
        }
    }
    return v;
}

void CParamValueToText::FormatValue(Core::CCharString& string, double value) const
{
    const char* prefix = "";
    const double v = ToShownNumber(value, prefix);

    char buffer[CNumberFormat::BufferSize];
    int length = mNumberFormat.Print(buffer, v);

    if (mDropTrailingZeros && length > 0)
        length = DropTrailingZeros(buffer, length, mSignificantDigits);

    string.Append(buffer, false);
    if (mAddSpaceAfterValue)
        string.Append(" ", false);
    string.Append(prefix, false);
}

bool CParamValueToText::TextToValue(const char* text, double& out) const
{
    double number = 0.0;
    const int used = Core::ParseDouble(text, number);
    if (used <= 0)
        return false;
    out = number;
    if (!mValueSuffix)
        return true;
    // The prefix letter follows the number, so the scan starts after all the number used: an
    // exponent format shows 1.5e10 as "1.50e+01 G", whose 'e' is not the end of the number.
    const char* p = text + used;
    while (*p != '\0' && std::strchr("0123456789.,+- ", *p) != nullptr)
        ++p;
    // Small prefixes divide by the exact power of ten, as showing multiplies by it.
    switch (*p)
    {
    case 'T': out *= 1e12; break;
    case 'G': out *= 1e9; break;
    case 'M': out *= 1e6; break;
    case 'k': out *= 1e3; break;
    case 'm': out /= 1e3; break;
    case 'u': out /= 1e6; break;
    case 'p': out /= 1e9; break;
    default: return true;
    }
    // Scaling there and back is not exact, nor is rounding to significant digits one to one, so
    // the product may show as a number next to the one read, and each edit would move the last
    // digit of a long text on. Of the doubles next to the product, the nearest that prints as
    // the number read does, with the same prefix, is taken; without one the product stands. The
    // doubles next to a power of ten take a different prefix where log10 gives the power itself:
    // "0.001p" reads as 1e-12, which shows as "0.000" and reads as 0.
    char wanted[CNumberFormat::BufferSize];
    mNumberFormat.Print(wanted, number);
    const char letter = *p;
    auto showsAsRead = [&](double candidate) {
        const char* prefix = "";
        const double shown = ToShownNumber(candidate, prefix);
        char printed[CNumberFormat::BufferSize];
        mNumberFormat.Print(printed, shown);
        return *prefix == letter && std::strcmp(printed, wanted) == 0;
    };
    if (!std::isfinite(out) || showsAsRead(out))
        return true;
    const double product = out;
    double below = product;
    double above = product;
    for (int step = 0; step < 16; ++step)
    {
        below = std::nextafter(below, 0.0);
        above = std::nextafter(above, std::numeric_limits<double>::infinity());
        for (const double candidate : {below, above})
        {
            if (std::isfinite(candidate) && showsAsRead(candidate))
            {
                out = candidate;
                return true;
            }
        }
    }
    return true;
}

void CParamValueToText::SetContent(const char* content)
{
    if (mContent == (content != nullptr ? content : ""))
        return;
    mContent.Assign(content, true);
    mChangeEvent.Notify();
}

void CParamValueToText::SetFormat(const char* format)
{
    if (mFormat == (format != nullptr ? format : ""))
        return;
    StoreFormat(format);
    const char* derived = mFormat.GetLength() >= 3 ? mFormat.GetStringFrom(1) : "";
    mValueFormat.Assign(IsValidValueFormat(derived) ? derived : "", true);
    mChangeEvent.Notify();
}

void CParamValueToText::SetValueFormat(const char* valueFormat)
{
    const char* wanted = valueFormat != nullptr && IsValidValueFormat(valueFormat) ? valueFormat : "";
    if (mValueFormat == wanted)
        return;
    if (wanted[0] == '\0')
    {
        mValueFormat.Clear(true);
        StoreFormat("%.1f");
    }
    else
    {
        CNumberFormat parsed;
        (void)parsed.ParseValueFormat(wanted); // checked by IsValidValueFormat
        char rebuilt[16];
        parsed.Rebuild(rebuilt);
        mValueFormat.Assign(wanted, true);
        StoreFormat(rebuilt);
    }
    mChangeEvent.Notify();
}

void CParamValueToText::SetValueSuffix(bool valueSuffix)
{
    if (mValueSuffix == valueSuffix)
        return;
    mValueSuffix = valueSuffix;
    mChangeEvent.Notify();
}

void CParamValueToText::SetSignificantDigits(int digits)
{
    if (mSignificantDigits == digits)
        return;
    mSignificantDigits = digits;
    mChangeEvent.Notify();
}

void CParamValueToText::SetDropTrailingZeros(bool drop)
{
    if (mDropTrailingZeros == drop)
        return;
    mDropTrailingZeros = drop;
    mChangeEvent.Notify();
}

void CParamValueToText::SetAddSpaceAfterValue(bool addSpace)
{
    if (mAddSpaceAfterValue == addSpace)
        return;
    mAddSpaceAfterValue = addSpace;
    mChangeEvent.Notify();
}

} // namespace Velmor::DataModel::Objects
