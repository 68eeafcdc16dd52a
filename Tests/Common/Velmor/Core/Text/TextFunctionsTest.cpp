/*
 * Checks the free text functions on plain char pointers: searching, parsing, wildcard matching,
 * list lookup, number formatting and raw buffer handling. Most cases sit in tables, with null,
 * empty and out-of-range input next to the ordinary ones. Searches answer an index or -1, and the
 * parsers answer the number of characters used. The two number formatting tests change the
 * process-wide locale and put it back at the end, so a new early exit there would affect later
 * tests.
 */
#include "Velmor/Core/Text/TextFunctions.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstring>
#include <string>
#include <string_view>

using namespace Velmor::Core;

TEST(TextFunctions, NullStringsCountAsAbsent)
{
    EXPECT_TRUE(IsEmptyString(nullptr));
    EXPECT_TRUE(IsEmptyString(""));
    EXPECT_FALSE(IsEmptyString(" "));
    EXPECT_EQ(GetStringLength(nullptr), 0);
    EXPECT_EQ(GetStringLength("abc"), 3);
    EXPECT_TRUE(AreStringsEqual(nullptr, nullptr));
    // Null equals null but differs from "", unlike the comparison operators of CCharString, which
    // treat the two alike.
    EXPECT_FALSE(AreStringsEqual(nullptr, ""));
    EXPECT_FALSE(AreStringsEqual("", nullptr));
    EXPECT_TRUE(AreStringsEqual("ab", "ab"));
    EXPECT_FALSE(AreStringsEqual("ab", "aB"));
    EXPECT_EQ(FindCharInString(nullptr, 'a', 0), -1);
    EXPECT_EQ(FindInString(nullptr, "a", 0), -1);
    EXPECT_EQ(FindInString("abc", nullptr, 0), -1);
    EXPECT_EQ(FindFirstOfInString(nullptr, "a", 0), -1);
    EXPECT_EQ(FindLastCharInString(nullptr, 'a', 0), -1);
    EXPECT_EQ(GetCommonPrefixLength(nullptr, "abc"), 0);
    EXPECT_FALSE(HasWildcards(nullptr));
    // These two pass if they return without touching the pointer.
    ToUpperFirstChar(nullptr);
    ToUpperString(nullptr);
}

TEST(TextFunctions, SearchesAnswerIndicesOrMinusOne)
{
    EXPECT_EQ(FindCharInString("a/b/c", '/', 2), 3);
    EXPECT_EQ(FindCharInString("a/b/c", '/', 4), -1);
    EXPECT_EQ(FindCharInString("abc", 'a', 10), -1);
    EXPECT_EQ(FindInString("abcabc", "bc", 2), 4);
    EXPECT_EQ(FindInString("abc", "a", 3), -1);
    // Without a hit the answer is the length, here 3, not -1; -1 means the start was already at
    // the end.
    EXPECT_EQ(FindFirstOfInString("abc", "xyz", 1), 3);
    EXPECT_EQ(FindFirstOfInString("abc", "c", 3), -1);
    EXPECT_EQ(FindFirstOfInString("a,b;c", ";,", 2), 3);
    // A start of 0 or less means the whole text, as does one past the end. A start of 2 searches
    // backwards from there and finds the slash at 1.
    EXPECT_EQ(FindLastCharInString("a/b/c", '/', 0), 3);
    EXPECT_EQ(FindLastCharInString("a/b/c", '/', 2), 1);
    EXPECT_EQ(FindLastCharInString("a/b/c", '/', -4), 3);
    EXPECT_EQ(FindLastCharInString("a/b/c", '/', 50), 3);
    EXPECT_EQ(FindLastCharInString("abc", '/', 0), -1);
    EXPECT_EQ(GetCommonPrefixLength("abcd", "abxy"), 2);
    EXPECT_EQ(GetCommonPrefixLength("ab", "abc"), 2);
    EXPECT_EQ(GetCommonPrefixLength("", "abc"), 0);
}

TEST(TextFunctions, ParseAnswersTheCharactersUsed)
{
    // The count takes in leading blanks, sign and prefix: "-0x10" uses five characters. An
    // overflowing number uses all its digits and gives INT_MAX, while an invalid base uses none.
    const struct
    {
        const char* text;
        int base, used, value;
    } cases[] = {
        {"12abc", 10, 2, 12},
        {"abc", 10, 0, 0},
        {"-0x10", 16, 5, -16},
        {"  7", 10, 3, 7},
        {"99999999999", 10, 11, INT_MAX},
        {"5", 1, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        int value = -123;
        EXPECT_EQ(ParseInt(c.text, value, c.base), c.used);
        EXPECT_EQ(value, c.value);
    }
    int untouched = 77;
    EXPECT_EQ(ParseInt(nullptr, untouched, 10), 0);
    // Null text leaves the output as it was, whereas text without a number sets it to 0.
    EXPECT_EQ(untouched, 77);

    double value = -1;
    EXPECT_EQ(ParseDouble("0.25;", value), 4);
    EXPECT_EQ(value, 0.25);
    EXPECT_EQ(ParseDouble("x", value), 0);
    EXPECT_EQ(value, 0.0);
    value = 5;
    EXPECT_EQ(ParseDouble(nullptr, value), 0);
    EXPECT_EQ(value, 5.0);
}

TEST(TextFunctions, UpperCasingWorksInPlace)
{
    char word[] = "gain 2x";
    ToUpperFirstChar(word);
    EXPECT_STREQ(word, "Gain 2x");
    ToUpperString(word);
    EXPECT_STREQ(word, "GAIN 2X");
    // The first character is the terminator here and must stay so.
    char empty[] = "";
    ToUpperFirstChar(empty);
    EXPECT_STREQ(empty, "");
}

TEST(TextFunctions, MatchWildcardTriesEverySplit)
{
    // A star covers any run, even an empty one, and '?' exactly one character. In "in3_gain_gain"
    // the star has to take "3_gain", so stopping at the first "_gain" would miss the match. The
    // terminator ends the text and the pattern alike. Brackets and braces differ by the same bit
    // as upper and lower case letters, yet must not match. The long row of stars takes far too
    // long if each split is tried recursively.
    const struct
    {
        const char *text, *pattern;
        bool caseSensitive;
        char terminator;
        bool matches;
    } cases[] = {
        {"", "", true, 0, true},
        {"", "*", true, 0, true},
        {"", "?", true, 0, false},
        {"ab", "*?", true, 0, true},
        {"ab", "a*", true, 0, true},
        {"ab", "*b*", true, 0, true},
        {"ab", "a?", true, 0, true},
        {"ab", "a", true, 0, false},
        {"a", "ab", true, 0, false},
        {"in3_gain", "in*_gain", true, 0, true},
        {"in3_gain_gain", "in*_gain", true, 0, true},
        {"in3_gainx", "in*_gain", true, 0, false},
        {"abc;def", "abc", true, ';', true},
        {"abc;def", "abc;xyz", true, ';', true},
        {"abc", "abc;zzz", true, ';', true},
        {"AB", "a*", false, 0, true},
        {"AB", "a*", true, 0, false},
        {"[x]", "{X}", false, 0, false},
        {"mississippi", "m*iss*ppi", true, 0, true},
        {"mississippi", "m*iss*x", true, 0, false},
        {nullptr, "*", true, 0, true},
        {"a", nullptr, true, 0, false},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*a*a*a*c", true, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.text ? c.text : "(null)") << " ~ " << (c.pattern ? c.pattern : "(null)"));
        EXPECT_EQ(MatchWildcard(c.text, c.pattern, c.caseSensitive, c.terminator), c.matches);
    }
    EXPECT_TRUE(HasWildcards("a?"));
    EXPECT_TRUE(HasWildcards("*"));
    EXPECT_FALSE(HasWildcards("abc"));
}

TEST(TextFunctions, IsInDelimitedListNeedsWholeEntries)
{
    // An entry must match from delimiter to delimiter: "b" is not found in "bc", and the "a"
    // inside "ba" is passed over for the later one. An empty item is never found, nor is one that
    // holds the delimiter itself.
    const struct
    {
        const char *item, *list;
        bool found;
    } cases[] = {
        {"b", "a,b,c", true},    {"b", "a,bc", false},  {"bc", "a,bc", true}, {"a", "ba,a", true},
        {"a", "a", true},        {"ab", "a", false},    {"", "a,,b", false},  {"a", "", false},
        {nullptr, "a", false},   {"a", nullptr, false}, {"c", "abc,c", true}, {"B", "a,b", false},
        {"a,b", "a,b,c", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.item ? c.item : "(null)") << " in " << (c.list ? c.list : "(null)"));
        EXPECT_EQ(IsInDelimitedList(c.item, c.list, ','), c.found);
    }
}

TEST(TextFunctions, TransformByWildcardsMovesTheCoveredParts)
{
    // What a source star covers fills the matching target star: "in*_gain" covers "3" in
    // "in3_gain", which turns "out*_level" into "out3_level". A target star with nothing to take,
    // through a missing source star or a failed match, vanishes. With oneChar a star carries a
    // single character, so "in12" gives "out1".
    const struct
    {
        const char *text, *source, *target;
        bool oneChar;
        const char* expected;
    } cases[] = {
        {"in3_gain", "in*_gain", "out*_level", false, "out3_level"},
        {"pre_x_post", "pre_*_post", "*", false, "x"},
        {"in12", "in*", "out*", false, "out12"},
        {"a1b2c", "a*b*c", "<*|*>", false, "<1|2>"},
        {"abc", "abc", "xyz", false, "xyz"},
        {"abc", "abc", "x*y", false, "xy"},
        {"", "*", "x*y", false, "xy"},
        {"in12", "in*", "out*", true, "out1"},
        {"nomatch", "in*_gain", "out*_level", false, "out_level"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.text << ": " << c.source << " -> " << c.target);
        EXPECT_EQ(TransformByWildcards(c.text, CCharString(c.source), CCharString(c.target), '*', c.oneChar),
                  c.expected);
    }
}

TEST(TextFunctions, IntToStringIgnoresTheLocale)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because the next setlocale() call may overwrite the string it returned.
    const std::string saved = previous != nullptr ? previous : "C";
    std::setlocale(LC_ALL, "en_US.UTF-8"); // digit grouping, when installed
    const struct
    {
        int value;
        const char* text;
    } cases[] = {{0, "0"}, {-7, "-7"}, {1234567, "1234567"}, {INT_MIN, "-2147483648"}, {INT_MAX, "2147483647"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        for (bool fixed : {false, true})
        {
            CCharString out("previous");
            IntToString(c.value, out, true, fixed);
            EXPECT_EQ(out, c.text);
        }
    }
    // The locale belongs to the whole process and would otherwise leak into other tests.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(TextFunctions, DoubleToStringWritesTwentyDigitsWhateverTheLocale)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";
    std::setlocale(LC_ALL, "de_DE.UTF-8"); // a decimal comma, when installed
    // Unfixed output has up to 20 significant digits without trailing zeros, so 2.0 is "2" and 1/3
    // shows the digits of the nearest double. Fixed output has 20 digits after the point, zeros
    // included.
    const struct
    {
        double value;
        bool fixed;
        const char* text;
    } cases[] = {
        {1.0 / 3.0, false, "0.33333333333333331483"},
        {0.1, false, "0.10000000000000000555"},
        {2.0, false, "2"},
        {-2.5, false, "-2.5"},
        {1e300, false, "1.0000000000000000525e+300"},
        {1e10, false, "10000000000"},
        {0.5, true, "0.50000000000000000000"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        CCharString out("previous");
        DoubleToString(c.value, out, true, c.fixed);
        EXPECT_EQ(out, c.text);
    }
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(TextFunctions, CharBuffersStartNullAndAreFreed)
{
    // A made-up non-null address: InitCharBuffer() must overwrite it without reading or freeing
    // it.
    char* buffer = reinterpret_cast<char*>(0x1);
    InitCharBuffer(&buffer);
    EXPECT_EQ(buffer, nullptr);
    // Freeing a null buffer does nothing.
    FreeCharBuffer(&buffer);
    buffer = new char[4];
    FreeCharBuffer(&buffer);
    // The pointer is reset after the release, so a second call can't free the block twice.
    EXPECT_EQ(buffer, nullptr);
    // Here the address of the pointer itself is null, which both functions accept.
    InitCharBuffer(nullptr);
    FreeCharBuffer(nullptr);
}

TEST(TextFunctions, NewCharBufferCopiesAndTerminates)
{
    const char source[] = "abcdef";
    char* whole = NewCharBuffer(source);
    EXPECT_STREQ(whole, "abcdef");
    EXPECT_NE(whole, source);
    // A piece of a longer text gets its own NUL.
    char* piece = NewCharBuffer(std::string_view(source + 1, 3));
    // In the source an 'e' follows the "bcd", so the copy must go by the view's length and not
    // look for a terminator.
    EXPECT_STREQ(piece, "bcd");
    char* empty = NewCharBuffer("");
    EXPECT_STREQ(empty, "");
    char* none = NewCharBuffer(std::string_view()); // no data pointer at all
    EXPECT_STREQ(none, "");
    FreeCharBuffer(&whole);
    FreeCharBuffer(&piece);
    FreeCharBuffer(&empty);
    FreeCharBuffer(&none);
}
