#pragma once

#include <cstddef>
#include <string>

// The interfaces' texts are UTF-16; ours are UTF-8.
namespace Velmor::Platform::VST3
{

/** UTF-16 up to a zero or maxUnits units, to UTF-8 in out. An unpaired surrogate becomes
    U+FFFD, or, when strict, ends the conversion with false (out then undefined). Null gives an
    empty text. */
bool UTF16ToUTF8(const char16_t* text, std::size_t maxUnits, std::string& out, bool strict);
/** The same, unpaired surrogates replaced. */
std::string UTF16ToUTF8(const char16_t* text, std::size_t maxUnits);
/** UTF-8 into a zero-terminated UTF-16 buffer of capacity units, cut at a whole character;
    malformed bytes become U+FFFD. Answers the units written before the zero. */
std::size_t UTF8ToUTF16(const char* text, char16_t* buffer, std::size_t capacity);

} // namespace Velmor::Platform::VST3
