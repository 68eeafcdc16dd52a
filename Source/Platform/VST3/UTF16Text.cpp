/*
 * Converts text between UTF-16 and UTF-8 one code point at a time. Towards UTF-8, surrogate pairs
 * are joined and then encoded by AppendUTF8; towards UTF-16, DecodeUTF8 reads a code point that is
 * split into a pair when needed. Malformed input turns into a replacement character, except in
 * strict mode, where it ends the conversion.
 */
#include "Platform/VST3/UTF16Text.h"

namespace Velmor::Platform::VST3
{

namespace
{

constexpr char32_t kReplacement = 0xFFFD;

void AppendUTF8(std::string& out, char32_t c)
{
    if (c < 0x80)
    {
        out += static_cast<char>(c);
    }
    else if (c < 0x800)
    {
        // U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// One character from UTF-8; advances past it (one byte for a malformed sequence).
char32_t DecodeUTF8(const unsigned char*& p)
{
    const unsigned char lead = *p++;
    if (lead < 0x80)
        return lead;
    int extra = 0;
    char32_t c = 0;
    // The smallest value that needs this length; it rejects overlong forms such as C0 80, which
    // would otherwise decode to a zero inside the text.
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0)
    {
        extra = 1;
        c = lead & 0x1F;
        minimum = 0x80;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        extra = 2;
        c = lead & 0x0F;
        minimum = 0x800;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        extra = 3;
        c = lead & 0x07;
        minimum = 0x10000;
    }
    else
    {
        return kReplacement;
    }
    // Reads ahead on a copy, so a failure leaves p just after the lead byte and decoding resumes
    // there. A cut-off E2 82 therefore gives two replacements.
    const unsigned char* q = p;
    for (int i = 0; i < extra; ++i, ++q)
    {
        // The terminating zero is no continuation byte, so a sequence cut short by the end of the
        // text stops here and is not read past.
        if ((*q & 0xC0) != 0x80)
            return kReplacement;
        c = (c << 6) | (*q & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return kReplacement;
    p = q;
    return c;
}

} // namespace

bool UTF16ToUTF8(const char16_t* text, std::size_t maxUnits, std::string& out, bool strict)
{
    out.clear();
    if (text == nullptr)
        return true;
    for (std::size_t i = 0; i < maxUnits && text[i] != 0; ++i)
    {
        char32_t c = text[i];
        // The bound is tested before the next unit is read, so a high surrogate in the last
        // allowed unit counts as unpaired.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < maxUnits && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
        {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        else if (c >= 0xD800 && c <= 0xDFFF)
        {
            if (strict)
                return false;
            c = kReplacement;
        }
        AppendUTF8(out, c);
    }
    return true;
}

std::string UTF16ToUTF8(const char16_t* text, std::size_t maxUnits)
{
    std::string out;
    UTF16ToUTF8(text, maxUnits, out, false);
    return out;
}

std::size_t UTF8ToUTF16(const char* text, char16_t* buffer, std::size_t capacity)
{
    // Nothing is written in this case, not even the terminating zero.
    if (buffer == nullptr || capacity == 0)
        return 0;
    std::size_t written = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text != nullptr ? text : "");
    while (*p != 0)
    {
        const char32_t c = DecodeUTF8(p);
        const std::size_t units = c >= 0x10000 ? 2 : 1;
        // The extra unit keeps room for the zero. With capacity 3 and one unit written, a pair
        // needs 1 + 2 + 1 = 4, so the text ends before it and no half pair is left.
        if (written + units + 1 > capacity)
            break;
        if (units == 2)
        {
            buffer[written++] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            buffer[written++] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        else
        {
            buffer[written++] = static_cast<char16_t>(c);
        }
    }
    buffer[written] = 0;
    return written;
}

} // namespace Velmor::Platform::VST3
