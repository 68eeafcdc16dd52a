/*
 * Shortens a text by working out how many bytes exceed the limit and spending that number through
 * ever harsher steps, ending at the first step that covers it. If the spaces alone cover it,
 * nothing else is touched; otherwise the spaces are counted as gone in advance and remaining holds
 * what the other steps must still remove. The passes share that counter by reference and edit a
 * list of words in place, from the last word back, so the start of the text survives longest. The
 * words are finally joined without spaces.
 */
#include "Velmor/Core/Text/AbbreviateString.h"

#include <string>

namespace Velmor::Core
{

namespace
{

bool IsLower(char c)
{
    return c >= 'a' && c <= 'z';
}

// The unsigned copy matters where char is signed: bytes from 0x80 up would be negative there,
// while here they fall outside the range and are kept.
bool IsDroppablePunctuation(char c)
{
    // The "C" locale's punctuation: printable, not alphanumeric, not a space.
    const auto u = static_cast<unsigned char>(c);
    const bool punctuation =
        u > 0x20 && u < 0x7F && !(c >= '0' && c <= '9') && !(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z');
    return punctuation && c != '(' && c != ')';
}

// Capital vowels are not listed and so survive the vowel pass; y counts as a vowel.
bool IsVowel(char c)
{
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y';
}

/** Drops spaces from the end, at most excess of them. */
std::string DropSpaces(const std::string& text, int excess)
{
    // Splits at each space and rebuilds from the back, leaving out the first excess joints it
    // meets. With "a b c" and excess 1 the joint before c loses its space and the one before b
    // keeps it, giving "a bc".
    std::vector<std::string> words;
    std::size_t start = 0;
    for (std::size_t space = text.find(' '); space != std::string::npos; space = text.find(' ', start))
    {
        words.push_back(text.substr(start, space - start));
        start = space + 1;
    }
    words.push_back(text.substr(start));
    std::string result = words.back();
    int dropped = 0;
    for (std::size_t i = words.size() - 1; i > 0; --i)
    {
        if (dropped < excess)
            ++dropped;
        else
            result.insert(0, " ");
        result.insert(0, words[i - 1]);
    }
    return result;
}

int CountSpaces(const std::string& text)
{
    int count = 0;
    for (char c : text)
        count += c == ' ' ? 1 : 0;
    return count;
}

void ReplaceAll(std::string& text, const std::string& pattern, const std::string& replacement)
{
    if (pattern.empty())
        return;
    // The search resumes behind the inserted text; otherwise a replacement that contains its own
    // pattern would be replaced again without end.
    for (std::size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + replacement.size()))
        text.replace(at, pattern.size(), replacement);
}

/** One pass over the words from the last, ending as soon as nothing remains to drop. */
template <typename TShouldDrop>
void RunPass(std::vector<std::string>& words, int& remaining, TShouldDrop shouldDrop)
{
    for (std::size_t w = words.size(); w-- > 0 && remaining > 0;)
        shouldDrop(words[w], remaining);
}

} // namespace

void AbbreviateString(CCharString& result, const CCharString& text, int maxLength,
                      const AbbreviationTable* replacements, bool dropPunctuation)
{
    std::string current = text.GetString();
    const int excess = static_cast<int>(current.size()) - maxLength;
    if (excess < 0)
    {
        result = text;
        return;
    }
    const int spaces = CountSpaces(current);
    if (excess <= spaces)
    {
        result = DropSpaces(current, excess).c_str();
        return;
    }
    // The word list below is joined without spaces, so the passes only have to find what the
    // spaces do not cover.
    int remaining = excess - spaces;

    if (replacements != nullptr)
    {
        for (const auto& [pattern, replacement] : *replacements)
        {
            if (remaining <= 0)
                break;
            ReplaceAll(current, pattern.GetString(), replacement.GetString());
            // One occurrence is assumed: the text saved is the pattern's length less the replacement's.
            remaining -= pattern.GetLength() - replacement.GetLength();
        }
        if (remaining <= 0)
        {
            // Measured again from the real length, because remaining is only an estimate here. A
            // negative value means there is room to spare and the spaces stay.
            const int newExcess = static_cast<int>(current.size()) - maxLength;
            result = (newExcess < 0 ? current : DropSpaces(current, newExcess)).c_str();
            return;
        }
    }

    std::vector<std::string> words;
    for (std::size_t start = 0; start <= current.size();)
    {
        std::size_t space = current.find(' ', start);
        if (space == std::string::npos)
            space = current.size();
        // Neighbouring, leading and trailing spaces yield no empty words.
        if (space > start)
            words.push_back(current.substr(start, space - start));
        start = space + 1;
    }

    auto dropWhere = [&](auto condition) {
        RunPass(words, remaining, [&](std::string& word, int& left) {
            // Running backwards keeps the indices still to be visited valid after an erase.
            for (std::size_t i = word.size(); i-- > 0 && left > 0;)
            {
                if (condition(word, i))
                {
                    word.erase(i, 1);
                    --left;
                }
            }
        });
    };

    if (dropPunctuation)
        dropWhere([](const std::string& word, std::size_t i) { return IsDroppablePunctuation(word[i]); });
    // Example: "Filter Cutoff" with maxLength 8 has excess 5 and one space, so remaining is 4.
    // This pass takes o and u from the last word, then e and i from the first, and the join gives
    // "FltrCtff", 8 bytes.
    if (remaining > 0)
        dropWhere([](const std::string& word, std::size_t i) { return i > 0 && IsVowel(word[i]); });
    if (remaining > 0)
        dropWhere([&](const std::string& word, std::size_t i) {
            if (i == 0 || word[i] != word[i - 1])
                return false;
            return IsLower(word[i]) || (dropPunctuation && IsDroppablePunctuation(word[i]));
        });
    if (remaining > 0)
    {
        auto droppable = [&](char c) { return IsLower(c) || (dropPunctuation && IsDroppablePunctuation(c)); };
        RunPass(words, remaining, [&](std::string& word, int& left) {
            if (word.size() > 2)
            {
                // Visits the second-last character down to index 1. The last character is tried
                // only afterwards, and the first is not touched at all.
                for (std::size_t i = word.size() - 1; i-- > 1 && left > 0;)
                {
                    if (droppable(word[i]))
                    {
                        word.erase(i, 1);
                        --left;
                    }
                }
            }
            if (word.size() > 1 && left > 0 && droppable(word.back()))
            {
                word.pop_back();
                --left;
            }
        });
    }

    std::string joined;
    for (const std::string& word : words)
        joined += word;
    // Cuts what the passes could not find; a remaining count as large as the text leaves it empty.
    if (remaining > 0)
        joined.resize(
            remaining >= static_cast<int>(joined.size()) ? 0 : joined.size() - static_cast<std::size_t>(remaining));
    result = joined.c_str();
}

} // namespace Velmor::Core
