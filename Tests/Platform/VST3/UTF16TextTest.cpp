#include "Platform/VST3/UTF16Text.h"

#include <gtest/gtest.h>

namespace Velmor::Platform::VST3
{
namespace
{

TEST(UTF16, ConvertsBothWaysAndReplacesMalformedUnits)
{
    const char16_t text[] = {u'G', 0x00E9, 0x20AC, 0xD834, 0xDD1E, 0};
    EXPECT_EQ(UTF16ToUTF8(text, 128), "G\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E");
    EXPECT_EQ(UTF16ToUTF8(text, 2), "G\xC3\xA9"); // the length bound holds without a zero
    const char16_t lone[] = {0xDC00, u'a', 0xD800, 0};
    EXPECT_EQ(UTF16ToUTF8(lone, 128), "\xEF\xBF\xBD" "a" "\xEF\xBF\xBD");
    EXPECT_EQ(UTF16ToUTF8(nullptr, 5), "");
    std::string strict;
    EXPECT_FALSE(UTF16ToUTF8(lone, 128, strict, true));
    EXPECT_TRUE(UTF16ToUTF8(text, 128, strict, true));
    EXPECT_EQ(strict, "G\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E");

    char16_t buffer[8];
    EXPECT_EQ(UTF8ToUTF16("G\xC3\xA9\xF0\x9D\x84\x9E", buffer, 8), 4u);
    EXPECT_EQ(buffer[1], 0x00E9);
    EXPECT_EQ(buffer[2], 0xD834);
    EXPECT_EQ(buffer[4], 0);
    // A surrogate pair that does not fit is left out whole; the text always ends with a zero.
    EXPECT_EQ(UTF8ToUTF16("ab\xF0\x9D\x84\x9E", buffer, 4), 2u);
    EXPECT_EQ(buffer[2], 0);
    EXPECT_EQ(UTF8ToUTF16("\xC0\xAF\xED\xA0\x80", buffer, 8), 5u); // overlong and surrogate bytes
    EXPECT_EQ(buffer[0], 0xFFFD);
}

} // namespace
} // namespace Velmor::Platform::VST3
