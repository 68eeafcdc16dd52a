#pragma once

#include "Velmor/Core/Storage/CExpGrowthStrategy.h"
#include "Velmor/Core/Storage/TDynamicVector.h"
#include "Velmor/Core/Storage/TMemoryCopier.h"

#include <cstdarg>

namespace Velmor::Core
{

/** The framework's owned text: one growable buffer holding the characters and the terminating
    NUL. Text accessors never return null; an empty string reads as "". The buffer grows by half
    again in multiples of 4 and gives memory back only where the caller allows it (the trailing
    allowShrink arguments; constructors and assignments allow it). Positions and lengths are
    byte counts. No lock: owners that share one across threads guard it. */
class CCharString
{
public:
    CCharString() noexcept = default;
    CCharString(const char* text);
    /** With adopt, takes over a new[]-allocated buffer; otherwise copies it. */
    CCharString(char* buffer, bool adopt);
    CCharString(const CCharString& other);
    CCharString(CCharString&& other) noexcept;
    ~CCharString() = default;

    CCharString& operator=(const char* text);
    CCharString& operator=(const CCharString& other);
    CCharString& operator=(CCharString&& other) noexcept;

    /** Replaces the text by a copy; null empties and releases the buffer. */
    void Assign(const char* text, bool allowShrink);
    void Assign(const CCharString& other, bool allowShrink);
    /** Releases the own buffer and takes over a new[]-allocated one (null empties); returns the length. */
    int Adopt(char* buffer);
    /** Hands the buffer (null when none) to the caller, who releases it with delete[]. */
    char* Detach() noexcept;
    /** A new[] copy of the text, at least one byte; the caller releases it with delete[]. */
    char* Duplicate() const;

    int GetLength() const noexcept { return mBuffer.GetCount() > 0 ? mBuffer.GetCount() - 1 : 0; }
    bool IsEmpty() const noexcept { return mBuffer.GetCount() < 2; }
    int GetCapacity() const noexcept { return mBuffer.GetCapacity(); }
    const char* GetString() const noexcept;
    operator const char*() const noexcept { return GetString(); }
    /** The writable buffer, null when nothing was ever allocated. */
    char* GetBuffer() noexcept { return mBuffer.GetData(); }
    /** The text from index on; "" for an index outside 0 ... length. */
    const char* GetStringFrom(int index) const noexcept;

    /** Makes room for length characters and the NUL without changing the text. */
    void Reserve(int length, bool allowShrink);
    void Clear(bool freeMemory);
    /** Cuts the text at length when it is longer. */
    void Truncate(int length, bool allowShrink);
    void Append(const char* text, bool allowShrink);
    void Append(const CCharString& other, bool allowShrink);
    /** Appends exactly count bytes as they are, then a NUL; a negative count changes nothing. */
    void AppendChars(const char* data, int count, bool allowShrink);
    /** Inserts before index position (position = length appends); out-of-range positions change nothing. */
    void Insert(const char* text, int position);
    void AssignLeft(const CCharString& source, int count, bool allowShrink);
    /** The characters first to last, both included; last = -1 reaches the end. */
    void AssignSubString(const CCharString& source, int first, int last, bool allowShrink);
    void GetSubString(int first, int last, CCharString& out) const;

    int Find(const char* text, int start) const noexcept;
    int FindChar(char c, int start) const noexcept;
    /** Searches backwards from start; a start outside the text searches from the end. */
    int FindLastChar(char c, int start) const noexcept;
    int CountOccurrences(const char* text) const noexcept;
    /** Replaces every non-overlapping occurrence, left to right; returns their number. */
    int ReplaceAll(const char* pattern, const char* replacement);

    /** out always receives the value read (0 when nothing was); true when a character was used. */
    bool ToInt(int& out, int base) const noexcept;
    bool ToDouble(double& out) const noexcept;
    void ToLower() noexcept;

    /** printf-style formatting that replaces the text; the buffer grows to fit the result, never
        shrinks. False (and an empty text) on a null format or a formatting error. */
    bool Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool FormatV(const char* format, va_list arguments);

    void Swap(CCharString& other) noexcept { mBuffer.Swap(other.mBuffer); }

    bool operator==(const CCharString& other) const noexcept;
    bool operator==(const char* text) const noexcept;
    bool operator<(const CCharString& other) const noexcept;
    bool operator<(const char* text) const noexcept;
    friend bool operator<(const char* text, const CCharString& string) noexcept { return string.CompareTo(text) > 0; }

private:
    /** Sets the text to count bytes from data (which may lie in this string's own buffer). */
    void AssignChars(const char* data, int count, bool allowShrink);
    bool Owns(const char* pointer) const noexcept;
    int CompareTo(const char* text) const noexcept;

    TDynamicVector<char, CExpGrowthStrategy, TMemoryCopier> mBuffer;
};

} // namespace Velmor::Core
