#include <gtest/gtest.h>

#include "Velmor/Core/Text/AbbreviateString.h"

namespace Velmor::Core
{
namespace
{

std::string Abbreviate(const char* text, int maxLength, bool dropPunctuation = false,
                       const AbbreviationTable* table = nullptr)
{
    CCharString result("stale");
    AbbreviateString(result, CCharString(text), maxLength, table, dropPunctuation);
    return result.GetString();
}

TEST(AbbreviateString, DropsSpacesThenVowelsThenInnerLettersThenCuts)
{
    const struct
    {
        const char* text;
        int maxLength;
        bool dropPunctuation;
        const char* expected;
    } cases[] = {
        {"In Gain", 7, false, "In Gain"}, // fits, spaces kept
        {"In Gain", 20, false, "In Gain"},
        {"In Gain", 6, false, "InGain"}, // one too long: the space only
        {"a b c d", 5, false, "a bcd"},  // spaces go from the end
        {"Input Gain Level", 8, false, "InptGnLl"},
        {"abcdefgh", 3, false, "abh"}, // the first letter survives the passes
        {"abc", 0, false, ""},         // cut after the passes
        {"", 0, false, ""},
        {"a-b.c", 3, false, "a-."}, // punctuation stays unless asked
        {"a-b.c", 3, true, "abc"},
        {"(a)(b)", 2, true, "()"},     // parentheses only go with the final cut
        {"Attack", 5, false, "Attck"}, // vowels before doubled letters
        {"Attt", 3, false, "Att"},     // doubled letters
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.maxLength));
        const std::string result = Abbreviate(c.text, c.maxLength, c.dropPunctuation);
        EXPECT_EQ(result, c.expected);
        EXPECT_LE(static_cast<int>(result.size()), std::max(c.maxLength, 0));
    }
}

TEST(AbbreviateString, ReplacementsCountWhatTheySave)
{
    const AbbreviationTable table = {{CCharString("Frequency"), CCharString("Freq")}};
    // Replacing saves five characters: enough at 9, where only the space goes after it.
    EXPECT_EQ(Abbreviate("Frequency Shift", 9, false, &table), "FreqShift");
    // One more to drop at 8 comes from the last word's vowels.
    EXPECT_EQ(Abbreviate("Frequency Shift", 8, false, &table), "FreqShft");
}

} // namespace
} // namespace Velmor::Core
