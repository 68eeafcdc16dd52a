/*
 * Implements a byte string over one growable buffer whose count includes the terminating zero, so
 * "ab" has count 3, and count 0 means no text is held. Assignments end in AssignChars and appends
 * in AppendChars, which check the size, set the count and write the terminator. Sources may lie
 * inside the string's own buffer: Owns detects that, and the bytes are copied aside before the
 * buffer changes. A text too long for an int count is refused, in most operations by leaving the
 * string as it was.
 */
#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Core/Text/ClassicLocale.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace Velmor::Core
{

namespace
{
const char kEmpty[1] = {'\0'};

// Lengths beyond the int range cannot be held in a string.
int LengthOf(const char* text) noexcept
{
    // INT_MAX itself is refused too, since the count needs one more for the terminator. Callers
    // treat -1 as a reason to do nothing.
    const std::size_t length = std::strlen(text);
    return length >= static_cast<std::size_t>(INT_MAX) ? -1 : static_cast<int>(length);
}

// Takes 64 bits so that callers can add lengths first and check the sum afterwards, without
// overflowing an int.
bool FitsInString(std::int64_t count) noexcept
{
    return count >= 0 && count <= INT_MAX;
}
} // namespace

CCharString::CCharString(const char* text)
{
    if (text != nullptr)
        Assign(text, true);
}

CCharString::CCharString(char* buffer, bool adopt)
{
    if (adopt)
        Adopt(buffer);
    else if (buffer != nullptr)
        Assign(buffer, true);
}

CCharString::CCharString(const CCharString& other)
{
    // A source with count 0 leaves this string without text as well; a source holding just a
    // terminator gets copied as an empty text.
    if (other.mBuffer.GetCount() > 0)
        AssignChars(other.GetString(), other.GetLength(), true);
}

CCharString::CCharString(CCharString&& other) noexcept : mBuffer(std::move(other.mBuffer))
{
}

CCharString& CCharString::operator=(const char* text)
{
    Assign(text, true);
    return *this;
}

CCharString& CCharString::operator=(const CCharString& other)
{
    Assign(other, true);
    return *this;
}

CCharString& CCharString::operator=(CCharString&& other) noexcept
{
    if (this != &other)
    {
        // The swap leaves the old text in taken, which releases it at the end of this block, and
        // other keeps no text.
        CCharString taken(std::move(other));
        Swap(taken);
    }
    return *this;
}

void CCharString::Assign(const char* text, bool allowShrink)
{
    if (text == nullptr)
    {
        mBuffer.SetSize(0, true);
        return;
    }
    const int length = LengthOf(text);
    // A text that is too long is ignored and the previous content stays.
    if (length >= 0)
        AssignChars(text, length, allowShrink);
}

void CCharString::Assign(const CCharString& other, bool allowShrink)
{
    if (this == &other)
        return;
    if (other.mBuffer.GetCount() == 0)
        mBuffer.SetSize(0, true);
    else
        AssignChars(other.GetString(), other.GetLength(), allowShrink);
}

int CCharString::Adopt(char* buffer)
{
    if (buffer == nullptr)
    {
        mBuffer.Adopt(nullptr, 0, 0);
        return 0;
    }
    // The buffer must come from new[] and be zero-terminated: its length is measured here, and it
    // is released with delete[].
    const std::size_t length = std::strlen(buffer);
    if (length >= static_cast<std::size_t>(INT_MAX))
    {
        // Too long to be held; the buffer was handed over, so it is released.
        delete[] buffer;
        mBuffer.Adopt(nullptr, 0, 0);
        return 0;
    }
    // The capacity is recorded as just the text and its terminator, even if the caller allocated
    // more.
    mBuffer.Adopt(buffer, static_cast<int>(length) + 1, static_cast<int>(length) + 1);
    return static_cast<int>(length);
}

char* CCharString::Detach() noexcept
{
    return mBuffer.Detach();
}

char* CCharString::Duplicate() const
{
    const int length = GetLength();
    char* copy = new char[static_cast<std::size_t>(length) + 1];
    std::memcpy(copy, GetString(), static_cast<std::size_t>(length) + 1);
    return copy;
}

const char* CCharString::GetString() const noexcept
{
    // A count of 0 or 1 holds no characters, so the shared empty text is returned and callers
    // never have to check for null.
    return mBuffer.GetCount() < 2 ? kEmpty : mBuffer.GetData();
}

const char* CCharString::GetStringFrom(int index) const noexcept
{
    // An index equal to the length is valid and yields the empty text at the terminator.
    if (index < 0 || index > GetLength())
        return kEmpty;
    return GetString() + index;
}

void CCharString::Reserve(int length, bool allowShrink)
{
    const int oldCount = mBuffer.GetCount();
    // The length excludes the terminator, and 64 bits keep the + 1 from overflowing at INT_MAX.
    // Raising the value to the present count means that a small request cannot cut the text.
    std::int64_t needed = std::int64_t{length < 0 ? 0 : length} + 1;
    if (needed < oldCount)
        needed = oldCount;
    if (!FitsInString(needed) || !mBuffer.SetSize(static_cast<int>(needed), allowShrink))
        return;
    // The count was raised only to obtain storage and is now put back without shrinking. A string
    // that held nothing becomes an empty text with its terminator.
    if (oldCount == 0)
    {
        mBuffer[0] = '\0';
        mBuffer.SetSize(1, false);
    }
    else
    {
        mBuffer.SetSize(oldCount, false);
    }
}

void CCharString::Clear(bool freeMemory)
{
    mBuffer.SetSize(0, freeMemory && mBuffer.GetCapacity() >= 2);
}

// Only ever shortens. Cutting "abcdef" to 2 sets the count to 3 and writes the terminator at index
// 2; a negative length counts as 0.
void CCharString::Truncate(int length, bool allowShrink)
{
    const int keep = length < 0 ? 0 : length;
    if (keep >= GetLength())
        return;
    mBuffer.SetSize(keep + 1, allowShrink);
    mBuffer[keep] = '\0';
}

void CCharString::Append(const char* text, bool allowShrink)
{
    if (text == nullptr || *text == '\0')
        return;
    const int length = LengthOf(text);
    if (length > 0)
        AppendChars(text, length, allowShrink);
}

void CCharString::Append(const CCharString& other, bool allowShrink)
{
    if (!other.IsEmpty())
        AppendChars(other.GetString(), other.GetLength(), allowShrink);
}

void CCharString::AppendChars(const char* data, int count, bool allowShrink)
{
    if (count < 0 || (data == nullptr && count > 0))
        return;
    const int oldLength = GetLength();
    // Appending "cd" to "ab" needs 2 + 2 + 1 = 5 bytes: the new text starts at offset 2, over the
    // old terminator, and the new terminator goes to index 4.
    const std::int64_t newCount = std::int64_t{oldLength} + count + 1;
    if (!FitsInString(newCount))
        return;
    if (count > 0 && Owns(data))
    {
        // The source moves if the buffer is reallocated.
        const std::unique_ptr<char[]> copy(new char[static_cast<std::size_t>(count)]);
        std::memcpy(copy.get(), data, static_cast<std::size_t>(count));
        // The copy lies outside the buffer, so this call goes no deeper than one level.
        AppendChars(copy.get(), count, allowShrink);
        return;
    }
    if (!mBuffer.SetSize(static_cast<int>(newCount), allowShrink))
        return;
    if (count > 0)
        std::memcpy(mBuffer.GetData() + oldLength, data, static_cast<std::size_t>(count));
    mBuffer[static_cast<int>(newCount) - 1] = '\0';
}

void CCharString::Insert(const char* text, int position)
{
    const int length = GetLength();
    if (text == nullptr || position < 0 || position > length)
        return;
    const int insertLength = LengthOf(text);
    if (insertLength <= 0)
        return;
    const std::int64_t newCount = std::int64_t{length} + insertLength + 1;
    if (!FitsInString(newCount))
        return;
    // Both a reallocation and the shift of the tail would change a source inside this buffer, so
    // it is copied first.
    if (Owns(text))
    {
        const CCharString copy(text);
        Insert(copy.GetString(), position);
        return;
    }
    if (!mBuffer.SetSize(static_cast<int>(newCount), false))
        return;
    char* data = mBuffer.GetData();
    // The tail overlaps its new place, hence memmove. Inserting "cd" into "abef" at 2 moves "ef"
    // from 2 to 4, puts "cd" at 2 and the terminator at 6.
    std::memmove(data + position + insertLength, data + position, static_cast<std::size_t>(length - position));
    std::memcpy(data + position, text, static_cast<std::size_t>(insertLength));
    data[newCount - 1] = '\0';
}

void CCharString::AssignLeft(const CCharString& source, int count, bool allowShrink)
{
    const int length = source.GetLength();
    AssignChars(source.GetString(), count <= 0 ? 0 : (count > length ? length : count), allowShrink);
}

// Both ends are inclusive and a last of -1 means the end of the source: 1 to 3 of "abcdef" gives
// "bcd". An empty or reversed range gives an empty text. The source may be this string, as
// AssignChars copies aside.
void CCharString::AssignSubString(const CCharString& source, int first, int last, bool allowShrink)
{
    const int length = source.GetLength();
    if (first < 0)
        first = 0;
    if (last == -1 || last >= length)
        last = length - 1;
    if (first >= length || last < first)
    {
        AssignChars(kEmpty, 0, allowShrink);
        return;
    }
    AssignChars(source.GetString() + first, last - first + 1, allowShrink);
}

void CCharString::GetSubString(int first, int last, CCharString& out) const
{
    out.AssignSubString(*this, first, last, false);
}

int CCharString::Find(const char* text, int start) const noexcept
{
    if (start < 0)
        start = 0;
    if (text == nullptr || start >= GetLength())
        return -1;
    const char* found = std::strstr(GetString() + start, text);
    // The index counts from the start of the string, not from start.
    return found == nullptr ? -1 : static_cast<int>(found - GetString());
}

int CCharString::FindChar(char c, int start) const noexcept
{
    const int length = GetLength();
    if (start < 0)
        start = 0;
    // A start at the length is allowed: the search then covers zero bytes and fails. The
    // terminator lies outside the range, so looking for a zero byte finds nothing.
    if (start > length)
        return -1;
    const void* found = std::memchr(GetString() + start, c, static_cast<std::size_t>(length - start));
    return found == nullptr ? -1 : static_cast<int>(static_cast<const char*>(found) - GetString());
}

int CCharString::FindLastChar(char c, int start) const noexcept
{
    const int length = GetLength();
    // Any start outside the text means its last character; for an empty text that is -1 and the
    // loop does not run.
    if (start < 0 || start >= length)
        start = length - 1;
    const char* text = GetString();
    for (int i = start; i >= 0; --i)
        if (text[i] == c)
            return i;
    return -1;
}

int CCharString::CountOccurrences(const char* text) const noexcept
{
    if (text == nullptr || *text == '\0')
        return 0;
    const std::size_t patternLength = std::strlen(text);
    int occurrences = 0;
    // Matches do not overlap, so "aa" occurs once in "aaa". ReplaceAll sizes its result by this
    // count and must step in the same way.
    for (const char* at = std::strstr(GetString(), text); at != nullptr; at = std::strstr(at + patternLength, text))
        ++occurrences;
    return occurrences;
}

int CCharString::ReplaceAll(const char* pattern, const char* replacement)
{
    if (pattern == nullptr || *pattern == '\0')
        return 0;
    if (replacement == nullptr)
        replacement = kEmpty;
    const int occurrences = CountOccurrences(pattern);
    if (occurrences == 0)
        return 0;
    const std::int64_t patternLength = static_cast<std::int64_t>(std::strlen(pattern));
    const std::int64_t replacementLength = static_cast<std::int64_t>(std::strlen(replacement));
    // Replacing "-" by "--" in "a-b-c" gives 5 + 2 * (2 - 1) = 7. The product is computed in 64
    // bits; a result too long returns 0 and changes nothing.
    const std::int64_t newLength = GetLength() + occurrences * (replacementLength - patternLength);
    if (!FitsInString(newLength + 1))
        return 0;
    if (newLength == 0)
    {
        mBuffer.SetSize(0, true);
        return occurrences;
    }

    // Built in a separate buffer, so pattern and replacement may point into this string: the old
    // text stays until Adopt at the end.
    char* result = new char[static_cast<std::size_t>(newLength) + 1];
    char* out = result;
    const char* text = GetString();
    for (const char* at = std::strstr(text, pattern); at != nullptr; at = std::strstr(text, pattern))
    {
        std::memcpy(out, text, static_cast<std::size_t>(at - text));
        out += at - text;
        std::memcpy(out, replacement, static_cast<std::size_t>(replacementLength));
        out += replacementLength;
        text = at + patternLength;
    }
    // Copies the rest behind the last match together with the terminator.
    std::strcpy(out, text);
    const int count = static_cast<int>(newLength) + 1;
    mBuffer.Adopt(result, count, count);
    return occurrences;
}

bool CCharString::ToInt(int& out, int base) const noexcept
{
    if (base != 0 && (base < 2 || base > 36))
    {
        out = 0;
        return false;
    }
    const char* text = GetString();
    char* end = nullptr;
    const long value = StringToLongClassic(text, &end, base);
    // Where long is wider than int, values outside the int range saturate: 3000000000 becomes
    // INT_MAX.
    out = value > INT_MAX ? INT_MAX : (value < INT_MIN ? INT_MIN : static_cast<int>(value));
    // Succeeds once the conversion has moved past the start; what follows the number is not
    // checked. The output is written on failure too.
    return end != nullptr && end != text;
}

bool CCharString::ToDouble(double& out) const noexcept
{
    const char* text = GetString();
    char* end = nullptr;
    out = StringToDoubleClassic(text, &end);
    return end != nullptr && end != text;
}

void CCharString::ToLower() noexcept
{
    char* data = mBuffer.GetData();
    // The cast is required because std::tolower is undefined for negative values other than EOF.
    for (int i = 0; i < GetLength(); ++i)
        data[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(data[i])));
}

bool CCharString::Format(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const bool formatted = FormatV(format, arguments);
    va_end(arguments);
    return formatted;
}

bool CCharString::FormatV(const char* format, va_list arguments)
{
    if (format == nullptr)
    {
        AssignChars(kEmpty, 0, false);
        return false;
    }
    // Formatted aside first: the arguments may point into this string's own buffer. Numbers are
    // written in the classic locale, as everywhere in the framework.
    const CClassicLocaleScope classic;
    char local[512];
    va_list again;
    // The first vsnprintf uses up arguments, so the second attempt needs its own copy, taken
    // beforehand.
    va_copy(again, arguments);
    const int length = std::vsnprintf(local, sizeof local, format, arguments);
    bool formatted = length >= 0;
    if (formatted)
    {
        // The returned length excludes the terminator: 511 characters still fit the local buffer,
        // while 512 need the allocated one of 513 bytes.
        if (static_cast<std::size_t>(length) < sizeof local)
        {
            AssignChars(local, length, false);
        }
        else
        {
            const std::unique_ptr<char[]> large(new char[static_cast<std::size_t>(length) + 1]);
            std::vsnprintf(large.get(), static_cast<std::size_t>(length) + 1, format, again);
            AssignChars(large.get(), length, false);
        }
    }
    else
    {
        AssignChars(kEmpty, 0, false);
    }
    va_end(again);
    return formatted;
}

bool CCharString::operator==(const CCharString& other) const noexcept
{
    return CompareTo(other.GetString()) == 0;
}

bool CCharString::operator==(const char* text) const noexcept
{
    return CompareTo(text) == 0;
}

bool CCharString::operator<(const CCharString& other) const noexcept
{
    return CompareTo(other.GetString()) < 0;
}

bool CCharString::operator<(const char* text) const noexcept
{
    return CompareTo(text) < 0;
}

int CCharString::CompareTo(const char* text) const noexcept
{
    // Null compares as the empty text, and so does a string holding nothing. The order is by byte
    // value, not by the rules of a language.
    return std::strcmp(GetString(), text == nullptr ? kEmpty : text);
}

void CCharString::AssignChars(const char* data, int count, bool allowShrink)
{
    if (count < 0)
        return;
    if (count > 0 && Owns(data))
    {
        const std::unique_ptr<char[]> copy(new char[static_cast<std::size_t>(count)]);
        std::memcpy(copy.get(), data, static_cast<std::size_t>(count));
        AssignChars(copy.get(), count, allowShrink);
        return;
    }
    // One more for the terminator would overflow the int below.
    if (count == INT_MAX)
        return;
    // The old bytes are not needed: drop them before growing so nothing is copied.
    mBuffer.SetSize(0, false);
    // If this fails, the string is left empty, because the count has already been set to 0.
    if (!mBuffer.SetSize(count + 1, allowShrink))
        return;
    if (count > 0)
        std::memcpy(mBuffer.GetData(), data, static_cast<std::size_t>(count));
    mBuffer[count] = '\0';
}

bool CCharString::Owns(const char* pointer) const noexcept
{
    const char* data = mBuffer.GetData();
    if (data == nullptr || pointer == nullptr)
        return false;
    // Compared as integers, since ordering pointers into unrelated objects has no specified result
    // in C++.
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(pointer);
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(data);
    // The range is the capacity rather than the count, so a pointer into the unused part behind
    // the text is recognised as well.
    return address >= begin && address < begin + static_cast<std::uintptr_t>(mBuffer.GetCapacity());
}

} // namespace Velmor::Core
