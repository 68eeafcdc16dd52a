/*
 * Encodes code points as UTF-8, checks and repairs byte strings, and steps between code point
 * boundaries. GetValidUTF8Length holds the decoding rules; MakeValidUTF8 and IsValidUTF8 apply it
 * again and again to the front of what is left. The boundary functions only look for continuation
 * bytes, so they need text that is already valid.
 */
#include "Velmor/GUI/Private/UTF8Text.h"

namespace Velmor::GUI::Private
{

bool AppendUTF8(std::string& text, char32_t code)
{
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return false;
    if (code < 0x80)
        text.push_back(static_cast<char>(code));
    else if (code < 0x800)
    {
        // U+00E9 becomes C3 A9: the top bits 3 go into the lead byte, the low six bits 29 into the
        // next.
        text.push_back(static_cast<char>(0xC0 | (code >> 6)));
        text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    else if (code < 0x10000)
    {
        // U+20AC becomes E2 82 AC.
        text.push_back(static_cast<char>(0xE0 | (code >> 12)));
        text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    else
    {
        text.push_back(static_cast<char>(0xF0 | (code >> 18)));
        text.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    return true;
}

std::size_t GetValidUTF8Length(std::string_view bytes)
{
    if (bytes.empty())
        return 0;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char first = byte(0);
    if (first < 0x80)
        return 1;
    std::size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    // C0 and C1 could only start overlong two-byte forms, and F5 upwards would pass U+10FFFF, so
    // none of them counts as a lead byte.
    if (first >= 0xC2 && first <= 0xDF)
        length = 2, code = first & 0x1F, least = 0x80;
    else if (first >= 0xE0 && first <= 0xEF)
        length = 3, code = first & 0x0F, least = 0x800;
    else if (first >= 0xF0 && first <= 0xF4)
        length = 4, code = first & 0x07, least = 0x10000;
    else
        return 0;
    if (bytes.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i)
    {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // Rejects overlong forms that the lead byte alone doesn't show: E0 80 80 decodes to 0, below
    // the least value 0x800 for three bytes.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

std::string MakeValidUTF8(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    while (!bytes.empty())
    {
        const std::size_t length = GetValidUTF8Length(bytes);
        if (length == 0)
        {
            text += "\xEF\xBF\xBD";
            // Only one byte is skipped, so the next one is tried as a start of its own: E2 82 41
            // gives two replacement characters, then "A".
            bytes.remove_prefix(1);
            continue;
        }
        text.append(bytes.substr(0, length));
        bytes.remove_prefix(length);
    }
    return text;
}

bool IsValidUTF8(std::string_view bytes)
{
    while (!bytes.empty())
    {
        const std::size_t length = GetValidUTF8Length(bytes);
        if (length == 0)
            return false;
        bytes.remove_prefix(length);
    }
    return true;
}

std::size_t GetNextBoundary(std::string_view text, std::size_t offset)
{
    if (offset >= text.size())
        return text.size();
    ++offset;
    while (offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80)
        ++offset;
    return offset;
}

// Offsets past the end answer the end, and 0 stays 0. From inside a sequence it goes back to that
// sequence's lead byte.
std::size_t GetPreviousBoundary(std::string_view text, std::size_t offset)
{
    if (offset > text.size())
        return text.size();
    if (offset == 0)
        return 0;
    --offset;
    while (offset > 0 && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80)
        --offset;
    return offset;
}

} // namespace Velmor::GUI::Private
