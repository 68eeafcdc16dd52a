/*
 * Takes a printf format apart into flags, width, precision and conversion letter, and puts it
 * together again from those pieces to print one double. Both public parsers end in ParsePieces,
 * which fills a fresh object and assigns it only once the whole text is accepted, so a failed
 * parse leaves the earlier format in place. Print rebuilds the format on each call.
 */
#include "Velmor/DataModel/Objects/ValueText/CNumberFormat.h"

#include "Velmor/Core/Text/ClassicLocale.h"

#include <cstdio>
#include <cstring>

namespace Velmor::DataModel::Objects
{

namespace
{
bool IsDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

/** Up to two digits; answers false when there are more. */
bool ReadSmallNumber(const char*& text, int& out) noexcept
{
    // Without digits the number is 0, so "%.f" gets precision 0, as printf reads it. The width is
    // read only when a digit is there and otherwise stays -1, unset.
    int value = 0;
    int digits = 0;
    while (IsDigit(*text))
    {
        if (++digits > 2)
            return false;
        value = value * 10 + (*text - '0');
        ++text;
    }
    out = value;
    return true;
}
} // namespace

bool CNumberFormat::ParsePieces(const char*& text) noexcept
{
    CNumberFormat parsed;
    int flagCount = 0;
    while (*text != '\0' && std::strchr("-+ #0", *text) != nullptr)
    {
        // A repeated flag is skipped, so at most five are stored and the last byte of mFlags stays
        // the terminator. '0' is taken as a flag here: "08" gives flag '0' and width 8.
        if (std::strchr(parsed.mFlags, *text) == nullptr)
        {
            if (flagCount >= 5)
                return false;
            parsed.mFlags[flagCount++] = *text;
        }
        ++text;
    }
    if (IsDigit(*text) && !ReadSmallNumber(text, parsed.mWidth))
        return false;
    if (*text == '.')
    {
        ++text;
        if (!ReadSmallNumber(text, parsed.mPrecision))
            return false;
    }
    if (*text != '\0')
    {
        if (std::strchr("fFeEgG", *text) == nullptr)
            return false;
        parsed.mConversion = *text++;
    }
    if (*text != '\0')
        return false;
    *this = parsed;
    return true;
}

bool CNumberFormat::Parse(const char* format) noexcept
{
    if (format == nullptr || format[0] != '%')
        return false;
    const char* text = format + 1;
    // The conversion letter is required in a whole format.
    const size_t length = std::strlen(text);
    // ParsePieces lets the letter default to 'f', so "%.2" has to be turned away here.
    if (length == 0 || std::strchr("fFeEgG", text[length - 1]) == nullptr)
        return false;
    return ParsePieces(text);
}

bool CNumberFormat::ParseValueFormat(const char* valueFormat) noexcept
{
    if (valueFormat == nullptr)
        return false;
    const char* text = valueFormat;
    return ParsePieces(text);
}

CNumberFormat CNumberFormat::FromText(const char* text, const char* fallback) noexcept
{
    CNumberFormat format;
    if (!format.Parse(text))
        (void)format.Parse(fallback); // a fallback that does not parse either leaves the default format
    return format;
}

void CNumberFormat::Rebuild(char* out) const noexcept
{
    // At most 13 bytes are written: '%', five flags, two width digits, '.', two precision digits,
    // the letter and the NUL.
    char* p = out;
    *p++ = '%';
    for (const char* flag = mFlags; *flag != '\0'; ++flag)
        *p++ = *flag;
    if (mWidth >= 0)
        p += std::snprintf(p, 3, "%d", mWidth);
    if (mPrecision >= 0)
    {
        *p++ = '.';
        p += std::snprintf(p, 3, "%d", mPrecision);
    }
    *p++ = mConversion;
    *p = '\0';
}

int CNumberFormat::Print(char (&buffer)[BufferSize], double value) const noexcept
{
    char format[16];
    Rebuild(format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The format was rebuilt above from checked pieces and converts exactly one double; the
    // classic locale keeps the decimal point whatever locale the host chose.
    const Core::CClassicLocaleScope classic;
    const int written = std::snprintf(buffer, BufferSize, format, value);
#pragma GCC diagnostic pop
    if (written < 0)
    {
        buffer[0] = '\0';
        return 0;
    }
    // snprintf answers the length the full text would have had, so a cut text is reported as the
    // 511 characters kept.
    return written < BufferSize ? written : BufferSize - 1;
}

} // namespace Velmor::DataModel::Objects
