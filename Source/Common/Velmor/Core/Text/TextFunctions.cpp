/*
 * Searches, compares, parses, matches and formats plain character strings. The search functions
 * work with int indexes counted from the start of the string, take their bounds from
 * GetStringLength and report failure as -1. Number parsing goes through the classic-locale
 * wrappers, and number formatting does not follow the process locale either. TransformByWildcards
 * combines two tokenizers with FindInString to carry text from one pattern into another.
 */
#include "Velmor/Core/Text/TextFunctions.h"

#include "Velmor/Core/Text/CCharStringTokenizer.h"
#include "Velmor/Core/Text/ClassicLocale.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <sstream>

namespace Velmor::Core
{

namespace
{
// Saturates instead of wrapping: where long has 64 bits, a plain cast would turn 4294967296 into
// 0.
int Clamp(long value) noexcept
{
    return value > INT_MAX ? INT_MAX : (value < INT_MIN ? INT_MIN : static_cast<int>(value));
}

char FoldAscii(char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EndsAt(char c, char terminator) noexcept
{
    return c == '\0' || (terminator != '\0' && c == terminator);
}
} // namespace

bool IsEmptyString(const char* s) noexcept
{
    return s == nullptr || *s == '\0';
}

int GetStringLength(const char* s) noexcept
{
    if (s == nullptr)
        return 0;
    const std::size_t length = std::strlen(s);
    return length > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(length);
}

bool AreStringsEqual(const char* a, const char* b) noexcept
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::strcmp(a, b) == 0;
}

int FindCharInString(const char* s, char c, int start) noexcept
{
    if (s == nullptr)
        return -1;
    const int length = GetStringLength(s);
    start = std::max(start, 0);
    if (start > length)
        return -1;
    // The range leaves out the NUL, so searching for '\0' gives -1, as does a start equal to the
    // length, where zero bytes are searched.
    const void* found = std::memchr(s + start, c, static_cast<std::size_t>(length - start));
    return found == nullptr ? -1 : static_cast<int>(static_cast<const char*>(found) - s);
}

int FindInString(const char* s, const char* text, int start) noexcept
{
    start = std::max(start, 0);
    // The length test comes before strstr, so an empty search text matches at start only while
    // start is inside s; in an empty s it gives -1.
    if (s == nullptr || text == nullptr || start >= GetStringLength(s))
        return -1;
    const char* found = std::strstr(s + start, text);
    return found == nullptr ? -1 : static_cast<int>(found - s);
}

int FindFirstOfInString(const char* s, const char* chars, int start) noexcept
{
    start = std::max(start, 0);
    // A null s has length 0 and start is at least 0 here, so null leaves at this test too.
    if (start >= GetStringLength(s))
        return -1;
    return start + static_cast<int>(std::strcspn(s + start, chars == nullptr ? "" : chars));
}

int FindLastCharInString(const char* s, char c, int start) noexcept
{
    if (s == nullptr)
        return -1;
    const int length = GetStringLength(s);
    // For an empty string this sets start to -1, and the loop below does not run.
    if (start <= 0 || start >= length)
        start = length - 1;
    for (int i = start; i >= 0; --i)
        if (s[i] == c)
            return i;
    return -1;
}

int GetCommonPrefixLength(const char* a, const char* b) noexcept
{
    if (a == nullptr || b == nullptr)
        return 0;
    int length = 0;
    // Only the end of a needs a test: where b ends first, its NUL already differs from the
    // character in a.
    while (a[length] != '\0' && a[length] == b[length] && length < INT_MAX)
        ++length;
    return length;
}

int ParseInt(const char* s, int& out, int base) noexcept
{
    if (s == nullptr)
        return 0;
    // Base 0 is let through because strtol then picks the base from the prefix: "0x1f" gives 31.
    if (base != 0 && (base < 2 || base > 36))
    {
        out = 0;
        return 0;
    }
    char* end = nullptr;
    out = Clamp(StringToLongClassic(s, &end, base));
    // The count includes leading white space and the sign: "  42x" gives the value 42 and returns
    // 4. Without digits, end stays at s and the result is 0.
    return end == nullptr ? 0 : static_cast<int>(end - s);
}

int ParseDouble(const char* s, double& out) noexcept
{
    if (s == nullptr)
        return 0;
    char* end = nullptr;
    out = StringToDoubleClassic(s, &end);
    return end == nullptr ? 0 : static_cast<int>(end - s);
}

void ToUpperFirstChar(char* s) noexcept
{
    if (s != nullptr && *s != '\0')
        *s = static_cast<char>(std::toupper(static_cast<unsigned char>(*s)));
}

void ToUpperString(char* s) noexcept
{
    if (s == nullptr)
        return;
    // toupper is defined only for unsigned char values and EOF, so a negative char must be cast
    // first. Unlike FoldAscii, it follows the current C locale.
    for (; *s != '\0'; ++s)
        *s = static_cast<char>(std::toupper(static_cast<unsigned char>(*s)));
}

bool HasWildcards(const char* s) noexcept
{
    return s != nullptr && std::strpbrk(s, "*?") != nullptr;
}

bool MatchWildcard(const char* text, const char* pattern, bool caseSensitive, char terminator) noexcept
{
    if (text == nullptr)
        text = "";
    if (pattern == nullptr)
        pattern = "";
    // Greedy walk that, on a mismatch, lets the last star take one more character: this tries
    // every split of the text among the stars without exponential backtracking.
    const char* starPattern = nullptr;
    const char* starText = nullptr;
    while (!EndsAt(*text, terminator))
    {
        const char p = *pattern;
        if (p == '*')
        {
            starPattern = ++pattern;
            starText = text;
            continue;
        }
        if (!EndsAt(p, terminator) && (p == '?' || p == *text || (!caseSensitive && FoldAscii(p) == FoldAscii(*text))))
        {
            ++pattern;
            ++text;
            continue;
        }
        // A pattern that ran out while text remains lands here too. With "a*bd" on "abcbd", the b
        // after a matches but c is not d, so the star takes "b", then "bc", and "bd" matches the
        // rest.
        if (starPattern == nullptr)
            return false;
        pattern = starPattern;
        text = ++starText;
    }
    // Stars left over match an empty run, so "ab**" matches "ab".
    while (*pattern == '*')
        ++pattern;
    return EndsAt(*pattern, terminator);
}

bool IsInDelimitedList(const char* item, const char* list, char separator) noexcept
{
    // An item holding the separator spans several entries, so it is none of them.
    if (IsEmptyString(item) || IsEmptyString(list) || std::strchr(item, separator) != nullptr)
        return false;
    const std::size_t itemLength = std::strlen(item);
    const std::size_t listLength = std::strlen(list);
    if (itemLength > listLength)
        return false;
    // Going on after the whole hit misses no entry: the item holds no separator, so no entry can
    // begin inside a hit. For "in" in "main,in", the hit at 2 fails on the 'a' before it and the
    // one at 5 is accepted.
    for (const char* at = std::strstr(list, item); at != nullptr; at = std::strstr(at + itemLength, item))
    {
        const bool starts = at == list || at[-1] == separator;
        const char after = at[itemLength];
        const bool ends = after == '\0' || after == separator;
        if (starts && ends)
            return true;
    }
    return false;
}

// Walks both patterns piece by piece; pos is the index in text just after the last source piece
// found, or -1. For "in3_gain", "in*_gain" and "out*_level", pos starts at 2, "out" is appended,
// "_gain" is found at 3, so "3" is copied, and "_level" follows from the last loop.
CCharString TransformByWildcards(const char* text, const CCharString& sourcePattern, const CCharString& targetPattern,
                                 char wildcard, bool oneCharForEmptyParts)
{
    CCharString result;
    const int textLength = GetStringLength(text);
    CCharStringTokenizer source(sourcePattern, wildcard);
    CCharStringTokenizer target(targetPattern, wildcard);
    source.First();
    target.First();

    // A piece that is not in the text gives no position: nothing of the text is copied from there.
    const auto after = [](int index, const CCharString& piece) { return index < 0 ? -1 : index + piece.GetLength(); };

    if (!source.IsDone())
    {
        int pos = after(FindInString(text, source.GetToken(), 0), source.GetToken());
        source.Next();
        while (!source.IsDone() && !target.IsDone())
        {
            result.Append(target.GetToken(), false);
            int end = -1;
            if (!source.GetToken().IsEmpty())
            {
                // After a missing piece the search starts again at 0; the gap itself is not
                // copied, but a hit gives pos a valid value again.
                end = FindInString(text, source.GetToken(), std::max(pos, 0));
            }
            else if (oneCharForEmptyParts)
            {
                end = pos < 0 ? -1 : std::min(pos + 1, textLength);
            }
            else
            {
                // An empty piece means that the pattern ends here or another wildcard follows. At
                // the end the wildcard takes the rest of the text; otherwise pos stays put, and
                // the whole run goes to the last wildcard of the row.
                source.Next();
                if (source.IsDone())
                {
                    end = textLength;
                }
                else
                {
                    // Two wildcards in a row: the next target piece follows directly.
                    target.Next();
                    continue;
                }
            }
            // This also guards a null text, for which pos is still -1 here.
            if (pos >= 0 && end > pos)
                result.AppendChars(text + pos, end - pos, false);
            pos = after(end, source.GetToken());
            source.Next();
            target.Next();
        }
    }
    // Target pieces beyond the source's wildcards are appended with nothing in between.
    for (; !target.IsDone(); target.Next())
        result.Append(target.GetToken(), false);
    return result;
}

void IntToString(const int& value, CCharString& out, bool allowShrink, bool fixedNotation)
{
    // Integers print the same in fixed notation; the digits never depend on the locale.
    (void)fixedNotation;
    char digits[16];
    // to_chars writes no NUL, so one byte is held back for it; the longest value, -2147483648,
    // takes 11 of the other 15.
    const auto converted = std::to_chars(digits, digits + sizeof digits - 1, value);
    *converted.ptr = '\0';
    out.Assign(digits, allowShrink);
}

void DoubleToString(const double& value, CCharString& out, bool allowShrink, bool fixedNotation)
{
    std::ostringstream stream;
    // A new stream starts with the global C++ locale, which could bring a decimal comma or digit
    // grouping.
    stream.imbue(std::locale::classic());
    stream.precision(20);
    // Fixed notation makes the precision count digits after the point, so 0.5 prints with 20
    // decimals instead of as "0.5".
    if (fixedNotation)
        stream << std::fixed;
    stream << value;
    out.Assign(stream.str().c_str(), allowShrink);
}

void InitCharBuffer(char** buffer) noexcept
{
    if (buffer != nullptr)
        *buffer = nullptr;
}

void FreeCharBuffer(char** buffer) noexcept
{
    if (buffer == nullptr)
        return;
    // The buffer must come from new[]. Setting the variable to null afterwards makes a second call
    // harmless, since delete[] on null does nothing.
    delete[] * buffer;
    *buffer = nullptr;
}

char* NewCharBuffer(std::string_view text)
{
    // The size comes from the view, so NULs inside the text are copied too, and an empty view
    // still gets one byte.
    char* copy = new char[text.size() + 1];
    if (!text.empty())
        std::memcpy(copy, text.data(), text.size()); // an empty view may have no data at all
    copy[text.size()] = '\0';
    return copy;
}

} // namespace Velmor::Core
