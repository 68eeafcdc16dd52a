#pragma once

#include <cstddef>
#include <cstdint>

// How the text-based data objects (XML and INI) write and read their values as text. Numbers
// are text in the classic locale whatever the process locale is: the host owns it.
namespace Velmor::Serialization
{

/** Room for any number FormatNumberText writes, with its NUL. */
constexpr std::size_t kNumberTextSize = 32;

/** Writes value; false (and empty text) only when it does not fit. */
bool FormatNumberText(std::int64_t value, char (&out)[kNumberTextSize]);
/** The general form with that many significant digits, as printf's %.*g. */
bool FormatNumberText(double value, int digits, char (&out)[kNumberTextSize]);

/** Reads a number from the start of text: leading blanks are skipped and reading stops at the
    first character that cannot go on. Text that does not begin with a number gives 0, an integer
    beyond the range the nearest limit, a boolean true for any number but 0. Null or blank text
    leaves the value as it is. */
void ParseNumberText(const char* text, bool& value);
void ParseNumberText(const char* text, int& value);
void ParseNumberText(const char* text, std::int64_t& value);
void ParseNumberText(const char* text, float& value);
void ParseNumberText(const char* text, double& value);

/** Decodes stored Base64 text into a new[] block; null text is an empty block. Text that is not
    strict Base64 (a hand-edited file) or a size that does not fit fails and leaves data and size
    alone. */
bool DecodeBase64Text(const char* text, void*& data, std::uint64_t& size);
bool DecodeBase64Text(const char* text, void*& data, int& size);
/** As above into the caller's buffer. With a null buffer, answers the size needed; a buffer too
    small gets nothing and learns the size. */
bool DecodeBase64TextInto(const char* text, void* buffer, std::uint64_t& size);

} // namespace Velmor::Serialization
