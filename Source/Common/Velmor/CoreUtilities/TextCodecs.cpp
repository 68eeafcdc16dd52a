/*
 * Converts bytes to and from Base64 and text to and from XML-escaped form. Both Base64 encoders
 * share EncodeGroups and differ in alphabet and padding; the decoders share DecodeGroups, which
 * writes as many bytes as DecodedLengthOfGroups predicts because both apply the same tests for
 * '='. Decoding is lenient, and IsValidBase64 is a separate strict check that the decoders do not
 * call. UnescapeXMLText hands numeric references to DecodeNumericReference and looks up the named
 * entities in its own table.
 */
#include "Velmor/CoreUtilities/TextCodecs.h"

#include "Velmor/Core/Text/TextFunctions.h"

#include <climits>
#include <cstring>
#include <string>

namespace Velmor::CoreUtilities
{
namespace
{

const char kStandardAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Sextets 62 and 63 become '.' and '_'. SextetOf gives zero for both, so the decoders here do not
// reverse this alphabet.
const char kNameAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._";

// Writes the characters of every complete and the final partial group; padding is the caller's.
std::string EncodeGroups(const std::uint8_t* bytes, std::uint64_t size, const char* alphabet, bool pad)
{
    std::string out;
    out.reserve(static_cast<std::size_t>((size + 2) / 3 * 4));
    std::uint64_t i = 0;
    for (; i + 3 <= size; i += 3)
    {
        // Three bytes form a 24-bit number that is cut into four 6-bit indexes: "Man" is 0x4D616E,
        // giving 19, 22, 5 and 46, so "TWFu".
        const std::uint32_t group = (std::uint32_t(bytes[i]) << 16) | (std::uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        out += alphabet[(group >> 18) & 63];
        out += alphabet[(group >> 12) & 63];
        out += alphabet[(group >> 6) & 63];
        out += alphabet[group & 63];
    }
    const std::uint64_t rest = size - i;
    if (rest == 1)
    {
        // A lone byte fills 8 of the 12 bits that two characters carry and the low 4 stay zero, so
        // "M" gives "TQ", or "TQ==" when padded.
        const std::uint32_t group = std::uint32_t(bytes[i]) << 16;
        out += alphabet[(group >> 18) & 63];
        out += alphabet[(group >> 12) & 63];
        if (pad)
            out += "==";
    }
    else if (rest == 2)
    {
        // Two bytes fill 16 of the 18 bits of three characters, so "Ma" gives "TWE", or "TWE="
        // when padded.
        const std::uint32_t group = (std::uint32_t(bytes[i]) << 16) | (std::uint32_t(bytes[i + 1]) << 8);
        out += alphabet[(group >> 18) & 63];
        out += alphabet[(group >> 12) & 63];
        out += alphabet[(group >> 6) & 63];
        if (pad)
            out += '=';
    }
    return out;
}

// Anything outside the alphabet, '=' included, stands for zero bits.
std::uint32_t SextetOf(char c)
{
    if (c >= 'A' && c <= 'Z')
        return std::uint32_t(c - 'A');
    if (c >= 'a' && c <= 'z')
        return std::uint32_t(c - 'a' + 26);
    if (c >= '0' && c <= '9')
        return std::uint32_t(c - '0' + 52);
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return 0;
}

bool IsInStandardAlphabet(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// The length must be a multiple of 4, since each step reads text[i + 3]; the callers check this
// first. Padding is looked for in every group, not just the last, so "TQ==TWFu" counts 1 + 3 = 4.
std::uint64_t DecodedLengthOfGroups(const char* text, std::uint64_t length)
{
    std::uint64_t total = 0;
    for (std::uint64_t i = 0; i < length; i += 4)
    {
        if (text[i + 2] == '=' && text[i + 3] == '=')
            total += 1;
        else if (text[i + 3] == '=')
            total += 2;
        else
            total += 3;
    }
    return total;
}

std::uint64_t DecodeGroups(std::uint8_t* out, const char* text, std::uint64_t length)
{
    std::uint64_t written = 0;
    for (std::uint64_t i = 0; i < length; i += 4)
    {
        const std::uint32_t group = (SextetOf(text[i]) << 18) | (SextetOf(text[i + 1]) << 12) |
                                    (SextetOf(text[i + 2]) << 6) | SextetOf(text[i + 3]);
        out[written++] = std::uint8_t(group >> 16);
        // The '=' tests here must stay the same as those in DecodedLengthOfGroups; if they
        // differed, a buffer sized by that function could be overrun.
        if (text[i + 2] == '=' && text[i + 3] == '=')
            continue;
        out[written++] = std::uint8_t(group >> 8);
        if (text[i + 3] == '=')
            continue;
        out[written++] = std::uint8_t(group);
    }
    return written;
}

// A new buffer (at least one byte) with the decoded text; null for a null text, a length that is
// not a multiple of 4, or more than limit decoded bytes.
std::uint8_t* DecodeToNewBuffer(const char* text, std::uint64_t limit, std::uint64_t& size)
{
    if (text == nullptr)
        return nullptr;
    const std::uint64_t length = std::strlen(text);
    if (length % 4 != 0)
        return nullptr;
    // Measuring before allocating lets a text over the limit be refused without taking any memory.
    const std::uint64_t decodedLength = DecodedLengthOfGroups(text, length);
    if (decodedLength > limit)
        return nullptr;
    auto* out = new std::uint8_t[decodedLength > 0 ? decodedLength : 1];
    size = DecodeGroups(out, text, length);
    return out;
}

enum class EReference
{
    Byte,
    End
};

// Decodes "&#..." at text (text[0] == '&', text[1] == '#', text[2] != 0). Byte: one byte and the
// characters consumed; End: decoding stops here.
EReference DecodeNumericReference(const char* text, std::uint8_t& byte, std::size_t& consumed)
{
    // Only a lower-case 'x' selects base 16; after "&#X" the 'X' fails the decimal digit test and
    // gives End.
    const bool hex = text[2] == 'x';
    std::size_t i = hex ? 3 : 2;
    unsigned value = 0;
    for (; text[i] != ';'; ++i)
    {
        if (text[i] == '\0')
            return EReference::End;
        const int digit = hex ? HexDigitValue(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (digit < 0)
            return EReference::End;
        // Masking at every step keeps the value from overflowing however many digits follow, and
        // gives the same result as one reduction at the end: 321 runs through 3, 32 and 65, which
        // is 'A'.
        value = (value * (hex ? 16u : 10u) + unsigned(digit)) & 0xFFu;
    }
    byte = std::uint8_t(value);
    // The index stands on the ';', so one more steps past it: "&#x41;" consumes 6 characters.
    consumed = i + 1;
    return EReference::Byte;
}

} // namespace

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

char* EncodeBase64(const void* data, std::uint64_t size)
{
    if (data == nullptr)
        size = 0;
    return Core::NewCharBuffer(EncodeGroups(static_cast<const std::uint8_t*>(data), size, kStandardAlphabet, true));
}

char* EncodeBase64Name(const char* text, int length)
{
    // Null is tested before the negative length, so that strlen is not called on a null pointer.
    if (text == nullptr)
        length = 0;
    else if (length < 0)
        length = static_cast<int>(std::strlen(text));
    return Core::NewCharBuffer(
        EncodeGroups(reinterpret_cast<const std::uint8_t*>(text), std::uint64_t(length), kNameAlphabet, false));
}

std::uint64_t GetDecodedBase64Length(const char* text, std::uint64_t length)
{
    if (text == nullptr || length % 4 != 0)
        return 0;
    return DecodedLengthOfGroups(text, length);
}

std::uint8_t* DecodeBase64(const char* text, std::uint64_t& size)
{
    return DecodeToNewBuffer(text, UINT64_MAX, size);
}

std::uint8_t* DecodeBase64(const char* text, int& size)
{
    std::uint64_t wideSize = 0;
    // The limit guarantees that the cast below fits; size is written only when a buffer comes
    // back.
    std::uint8_t* out = DecodeToNewBuffer(text, std::uint64_t(INT_MAX), wideSize);
    if (out != nullptr)
        size = static_cast<int>(wideSize);
    return out;
}

std::uint64_t DecodeBase64Into(void* buffer, const char* text)
{
    if (buffer == nullptr || text == nullptr)
        return 0;
    const std::uint64_t length = std::strlen(text);
    if (length % 4 != 0)
        return 0;
    return DecodeGroups(static_cast<std::uint8_t*>(buffer), text, length);
}

bool IsValidBase64(const char* text)
{
    if (text == nullptr)
        return false;
    const std::size_t length = std::strlen(text);
    if (length % 4 != 0)
        return false;
    std::size_t padding = 0;
    // Counts at most two trailing '='. A third stays in the range checked below and fails there,
    // since '=' is not in the alphabet, so "A===" is invalid.
    while (padding < 2 && padding < length && text[length - 1 - padding] == '=')
        ++padding;
    for (std::size_t i = 0; i < length - padding; ++i)
    {
        if (!IsInStandardAlphabet(text[i]))
            return false;
    }
    return true;
}

char* EscapeXMLText(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return nullptr;
    std::string out;
    out.reserve(std::strlen(text) + 16);
    for (std::size_t i = 0; text[i] != '\0';)
    {
        // Taken as unsigned, bytes from 128 up, such as those of UTF-8 sequences, pass the test
        // for 32 and are copied unchanged even where char is signed.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c)
        {
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '\'': out += "&apos;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default:
            if (c >= 32)
            {
                out += char(c);
            }
            else
            {
                // Two hexadecimal digits are enough below 32; a line feed, 10, becomes "&#x0A;".
                static const char kHex[] = "0123456789ABCDEF";
                out += "&#x";
                out += kHex[c >> 4];
                out += kHex[c & 15];
                out += ';';
            }
        }
        ++i;
    }
    return Core::NewCharBuffer(out);
}

char* UnescapeXMLText(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return nullptr;
    static const struct
    {
        const char* entity;
        char value;
    } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    out.reserve(std::strlen(text));
    for (std::size_t i = 0; text[i] != '\0';)
    {
        if (text[i] != '&')
        {
            out += text[i++];
            continue;
        }
        if (text[i + 1] == '#' && text[i + 2] != '\0')
        {
            std::uint8_t byte = 0;
            std::size_t consumed = 0;
            // What was decoded so far is kept: "ab&#zz;" gives "ab".
            if (DecodeNumericReference(text + i, byte, consumed) == EReference::End || byte == 0)
                break; // a malformed reference, or a zero byte that ends the text
            out += char(byte);
            i += consumed;
            continue;
        }
        bool matched = false;
        for (const auto& e : kEntities)
        {
            const std::size_t length = std::strlen(e.entity);
            if (std::strncmp(text + i, e.entity, length) == 0)
            {
                out += e.value;
                // Scanning goes on after the entity and does not reread the output, so "&amp;lt;"
                // gives "&lt;" and not '<'.
                i += length;
                matched = true;
                break;
            }
        }
        // An unknown entity such as "&foo;" loses nothing: its '&' is copied and scanning resumes
        // at the next character.
        if (!matched)
            out += text[i++];
    }
    if (out.empty())
        return nullptr;
    return Core::NewCharBuffer(out);
}

} // namespace Velmor::CoreUtilities
