#pragma once

#include <cstddef>
#include <string>

namespace Velmor::Audio::PluginHost
{

/** UTF-16 up to a zero or maxUnits units, to UTF-8; unpaired surrogates become U+FFFD. */
std::string UTF16ToUTF8(const char16_t* text, std::size_t maxUnits);
/** UTF-8 into a zero-terminated UTF-16 buffer of capacity units, cut at a whole character;
    malformed bytes become U+FFFD. Answers the units written before the zero. */
std::size_t UTF8ToUTF16(const char* text, char16_t* buffer, std::size_t capacity);

} // namespace Velmor::Audio::PluginHost
