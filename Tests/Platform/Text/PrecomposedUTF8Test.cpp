/*
 * Converts UTF-8 strings to their precomposed form and compares the bytes, then checks null and
 * malformed input. The result comes back through a pointer to a new char array, which the loops
 * hand to a unique_ptr before any assertion can leave the test.
 */
#include "Platform/Text/PrecomposedUTF8.h"

#include <gtest/gtest.h>

#include <memory>

using Velmor::Platform::Text::ConvertToPrecomposedUTF8;

TEST(PrecomposedUTF8, ComposesCanonicalSequences)
{
    // The literals with a B are split before it, since B is a hex digit and would be read as part
    // of the escape.
    const struct
    {
        const char *input, *expected;
    } cases[] = {
        {"", ""},
        {"plain ascii", "plain ascii"},
        {"e\xCC\x81", "\xC3\xA9"}, // e + combining acute
        {"\xC3\xA9", "\xC3\xA9"},  // already composed
        {"A\xCC\x8A"
         "B",
         "\xC3\x85"
         "B"},                                        // A + ring above
        {"\xE1\x84\x80\xE1\x85\xA1", "\xEA\xB0\x80"}, // Hangul jamo to syllable
        {"\xEF\xAC\x81", "\xEF\xAC\x81"},             // ligature fi: compatibility, kept
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.input);
        char* out = nullptr;
        ASSERT_TRUE(ConvertToPrecomposedUTF8(c.input, &out));
        const std::unique_ptr<char[]> owned(out);
        ASSERT_NE(out, nullptr);
        EXPECT_STREQ(out, c.expected);
    }
}

TEST(PrecomposedUTF8, NullAndInvalidInput)
{
    // A non-null start value shows that null input sets the pointer to null.
    char* out = reinterpret_cast<char*>(0x1);
    EXPECT_TRUE(ConvertToPrecomposedUTF8(nullptr, &out));
    EXPECT_EQ(out, nullptr);

    for (const char* invalid : {"\xFF", "ab\xC3", "\xC0\x80", "\xED\xA0\x80"})
    {
        SCOPED_TRACE(testing::PrintToString(invalid));
        out = nullptr;
        EXPECT_FALSE(ConvertToPrecomposedUTF8(invalid, &out));
        const std::unique_ptr<char[]> owned(out);
        ASSERT_NE(out, nullptr);
        EXPECT_STREQ(out, "");
    }

    EXPECT_FALSE(ConvertToPrecomposedUTF8("x", nullptr));
}
