#pragma once

#include "Velmor/Core/Text/CCharString.h"

#include <string_view>

namespace Velmor::Core
{

// Functions over plain NUL-terminated strings. A null string counts as absent and is never
// dereferenced. Start positions are 0 or more.

bool IsEmptyString(const char* s) noexcept;
int GetStringLength(const char* s) noexcept;
/** Byte equality; two nulls are equal, a null never equals a text. */
bool AreStringsEqual(const char* a, const char* b) noexcept;
int FindCharInString(const char* s, char c, int start) noexcept;
/** -1 when absent or when start is at or past the end. */
int FindInString(const char* s, const char* text, int start) noexcept;
/** The index of the first character from start that is in chars (the length when none is);
    -1 when start is at or past the end. */
int FindFirstOfInString(const char* s, const char* chars, int start) noexcept;
/** Searches backwards from start; a start of 0, negative or past the end searches from the end. */
int FindLastCharInString(const char* s, char c, int start) noexcept;
int GetCommonPrefixLength(const char* a, const char* b) noexcept;
/** Returns the number of characters used; out receives the value (0 when nothing was read)
    except for a null text, which leaves it untouched. */
int ParseInt(const char* s, int& out, int base) noexcept;
int ParseDouble(const char* s, double& out) noexcept;
void ToUpperFirstChar(char* s) noexcept;
void ToUpperString(char* s) noexcept;
bool HasWildcards(const char* s) noexcept;

/** Whole-text match of '*' (any run) and '?' (one character). Both strings end at their first NUL
    or terminator (0: NUL only). Without caseSensitive only A-Z and a-z are folded. */
bool MatchWildcard(const char* text, const char* pattern, bool caseSensitive, char terminator) noexcept;

/** Whether item is one of the separator-delimited entries of list (case-sensitive). */
bool IsInDelimitedList(const char* item, const char* list, char separator) noexcept;

/** Moves the parts of text that the wildcards of sourcePattern cover into the wildcards of
    targetPattern ("in3_gain", "in*_gain", "out*_level" gives "out3_level"). Meant for a text that
    matches sourcePattern. With oneCharForEmptyParts, a wildcard that directly follows another or
    ends the pattern takes exactly one character instead of being skipped. */
CCharString TransformByWildcards(const char* text, const CCharString& sourcePattern, const CCharString& targetPattern,
                                 char wildcard, bool oneCharForEmptyParts);

/** Decimal text in the classic locale; fixedNotation has no effect on integers. */
void IntToString(const int& value, CCharString& out, bool allowShrink, bool fixedNotation);
/** Twenty significant digits in the classic locale, in general notation ("0.1" gives
    0.10000000000000000555, 1e+300 stays short) unless fixedNotation asks for digits after the point. */
void DoubleToString(const double& value, CCharString& out, bool allowShrink, bool fixedNotation);

/** Owned character buffers: a new[]-allocated text held through a char* variable. */
void InitCharBuffer(char** buffer) noexcept;
void FreeCharBuffer(char** buffer) noexcept;
/** A new[]-allocated copy of text followed by a NUL; the caller releases it with delete[]. */
char* NewCharBuffer(std::string_view text);

} // namespace Velmor::Core
