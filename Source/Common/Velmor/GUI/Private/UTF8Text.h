#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Velmor::GUI::Private
{

/** Appends a code point as UTF-8; surrogates and values beyond U+10FFFF append nothing and
    answer false. */
bool AppendUTF8(std::string& text, char32_t code);
/** The length of the valid UTF-8 sequence at the start of the bytes, 0 when there is none. */
std::size_t GetValidUTF8Length(std::string_view bytes);
/** The bytes with every byte that starts no valid sequence replaced by U+FFFD. */
std::string MakeValidUTF8(std::string_view bytes);
bool IsValidUTF8(std::string_view bytes);
/** Byte offsets of the code point boundaries around an offset of valid UTF-8 text. */
std::size_t GetNextBoundary(std::string_view text, std::size_t offset);
std::size_t GetPreviousBoundary(std::string_view text, std::size_t offset);

} // namespace Velmor::GUI::Private
