#pragma once

#include <utility>
#include <vector>

#include "Velmor/Core/Text/CCharString.h"

namespace Velmor::Core
{

/** Replacements tried in order before letters are dropped: (text, shorter form). */
using AbbreviationTable = std::vector<std::pair<CCharString, CCharString>>;

/** Shortens text to at most maxLength characters while keeping it readable: spaces go first
    (from the end), then the table's replacements, then in passes over the words from the last:
    punctuation (only with dropPunctuation; never parentheses), lowercase vowels, doubled
    letters, lowercase letters inside words; the end is cut only as a last resort. A word's
    first character is dropped only by the punctuation pass or the cut. Works on bytes with the
    "C" locale's character classes. */
void AbbreviateString(CCharString& result, const CCharString& text, int maxLength,
                      const AbbreviationTable* replacements, bool dropPunctuation);

} // namespace Velmor::Core
