/*
 * Checks the Base64 and XML text codecs, mostly by encoding, decoding and comparing with the
 * original. The functions that return text or bytes hand over new[] arrays, which the tests put
 * straight into CText or unique_ptr. A null result is a separate answer from an empty one: Base64
 * decoding gives null for bad input but an array for "", while the XML functions give null when
 * there is no text.
 */
#include "Velmor/CoreUtilities/TextCodecs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Velmor::CoreUtilities;

namespace
{

// Takes over a new[] text; null stays distinguishable from "".
struct CText
{
    explicit CText(char* text) : mText(text) {}
    bool IsNull() const { return mText == nullptr; }
    // Null reads as "<null>", so a comparison with "" fails instead of hiding the difference.
    std::string Str() const { return mText ? std::string(mText.get()) : std::string("<null>"); }
    std::unique_ptr<char[]> mText;
};

std::string Bytes(const std::uint8_t* data, std::uint64_t size)
{
    // Built from pointer and size, so zero bytes inside the data are kept.
    return std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
}

} // namespace

TEST(TextCodecs, Base64EncodesTheRfcVectorsAndDecodesThemBack)
{
    const struct
    {
        const char* plain;
        const char* encoded;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(CText(EncodeBase64(c.plain, std::strlen(c.plain))).Str(), c.encoded);

        std::uint64_t size = 99;
        std::unique_ptr<std::uint8_t[]> decoded(DecodeBase64(c.encoded, size));
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(Bytes(decoded.get(), size), c.plain);
        EXPECT_EQ(GetDecodedBase64Length(c.encoded, std::strlen(c.encoded)), std::strlen(c.plain));

        // The filler 0xEE marks untouched bytes. The longest plain text has six, so the byte
        // checked behind it is still inside the buffer.
        std::vector<std::uint8_t> buffer(8, 0xEE);
        EXPECT_EQ(DecodeBase64Into(buffer.data(), c.encoded), std::strlen(c.plain));
        EXPECT_EQ(Bytes(buffer.data(), std::strlen(c.plain)), c.plain);
        EXPECT_EQ(buffer[std::strlen(c.plain)], 0xEE) << "wrote past the decoded length";
    }
}

TEST(TextCodecs, Base64RoundTripsEveryByteValue)
{
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = std::uint8_t(i);
    // Sizes on both sides of a multiple of three bring out zero, one and two padding characters.
    for (std::uint64_t size : {1u, 2u, 3u, 254u, 255u, 256u})
    {
        SCOPED_TRACE(size);
        CText encoded(EncodeBase64(all.data(), size));
        // Each started group of three bytes becomes four characters: 256 bytes make 86 groups and
        // so 344 characters.
        EXPECT_EQ(encoded.Str().size(), (size + 2) / 3 * 4);
        EXPECT_TRUE(IsValidBase64(encoded.mText.get()));
        int intSize = -1;
        std::unique_ptr<std::uint8_t[]> decoded(DecodeBase64(encoded.mText.get(), intSize));
        ASSERT_NE(decoded, nullptr);
        ASSERT_EQ(intSize, int(size));
        EXPECT_EQ(std::memcmp(decoded.get(), all.data(), size), 0);
    }
}

TEST(TextCodecs, Base64DecodingRefusesBadLengthsAndLeavesSizeAlone)
{
    // Lengths 5, 1 and 3 are no multiple of four, so the text is refused before its content
    // matters.
    for (const char* bad : {static_cast<const char*>(nullptr), "Zm9vY", "Z", "Zm9"})
    {
        SCOPED_TRACE(bad ? bad : "<null>");
        std::uint64_t size = 42;
        int intSize = 43;
        EXPECT_EQ(DecodeBase64(bad, size), nullptr);
        EXPECT_EQ(DecodeBase64(bad, intSize), nullptr);
        // A failed call leaves the size alone, so callers must test the pointer and not the size.
        EXPECT_EQ(size, 42u);
        EXPECT_EQ(intSize, 43);
        std::uint8_t buffer[8] = {};
        EXPECT_EQ(DecodeBase64Into(buffer, bad), 0u);
        EXPECT_EQ(GetDecodedBase64Length(bad, bad ? std::strlen(bad) : 0), 0u);
        EXPECT_FALSE(IsValidBase64(bad));
    }
    std::uint64_t size = 42;
    std::unique_ptr<std::uint8_t[]> empty(DecodeBase64("", size));
    // Empty text decodes successfully to zero bytes, so the pointer isn't null.
    EXPECT_NE(empty, nullptr);
    EXPECT_EQ(size, 0u);
}

TEST(TextCodecs, IsValidBase64AcceptsOnlyTheAlphabetWithTrailingPadding)
{
    // Padding may be one or two characters at the very end, which rules out "Z===" and "Zg==Zg==".
    // Blanks and the '.' and '_' of the name alphabet are refused too.
    const struct
    {
        const char* text;
        bool valid;
    } cases[] = {{"", true},      {"Zm9v", true},  {"Zg==", true},  {"Zm8=", true},
                 {"ab+/", true},  {"Zm9*", false}, {"Z===", false}, {"Zg==Zg==", false},
                 {"Zm=v", false}, {"Zm 9", false}, {"ab._", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsValidBase64(c.text), c.valid);
    }
}

TEST(TextCodecs, NameEncodingUsesTheNameAlphabetWithoutPadding)
{
    EXPECT_EQ(CText(EncodeBase64Name("abc", 3)).Str(), "YWJj");
    EXPECT_EQ(CText(EncodeBase64Name("content", 7)).Str(), "Y29udGVudA");
    // A length of -1 means up to the terminator.
    EXPECT_EQ(CText(EncodeBase64Name("content", -1)).Str(), "Y29udGVudA");
    EXPECT_EQ(CText(EncodeBase64Name("", 0)).Str(), "");

    // Bytes whose standard encoding holds '+' and '/' get '.' and '_'.
    const char bytes[] = {char(0xFB), char(0xFF), char(0xBF)};
    EXPECT_EQ(CText(EncodeBase64(bytes, 3)).Str(), "+/+/");
    EXPECT_EQ(CText(EncodeBase64Name(bytes, 3)).Str(), "._._");

    const char* guid = "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}";
    const std::string name = CText(EncodeBase64Name(guid, -1)).Str();
    // Without padding the length is 4/3 of the input, rounded up: 38 characters give 154 / 3 = 51.
    EXPECT_EQ(name.size(), (4 * std::strlen(guid) + 2) / 3);
    EXPECT_EQ(name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._"),
              std::string::npos);
}

TEST(TextCodecs, EscapeXMLTextReplacesSpecialAndControlCharacters)
{
    // Control characters become references with two hex digits, and UTF-8 bytes pass unchanged. An
    // ampersand is escaped even where it seems to start a reference, so typed text isn't mistaken
    // for markup.
    const struct
    {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"a<b", "a&lt;b"},
        {"\t", "&#x09;"},
        {"line\nbreak", "line&#x0A;break"},
        {"Tom & Jerry", "Tom &amp; Jerry"},
        {"\"q\" 'a' >", "&quot;q&quot; &apos;a&apos; &gt;"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"not kept &#x41;", "not kept &amp;#x41;"},
        {"&#65;", "&amp;#65;"},
        {"&#xZZ;", "&amp;#xZZ;"},
        {"&#x41", "&amp;#x41"},
        {"&#x;", "&amp;#x;"},
        {"&#x100;", "&amp;#x100;"},
        {"&#x", "&amp;#x"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CText(EscapeXMLText(c.text)).Str(), c.escaped);
    }
    EXPECT_TRUE(CText(EscapeXMLText(nullptr)).IsNull());
    EXPECT_TRUE(CText(EscapeXMLText("")).IsNull());
}

TEST(TextCodecs, UnescapeXMLTextDecodesEntitiesAndStopsAtMalformedReferences)
{
    // A malformed numeric reference ends the result there, so "ab&#x4G;cd" gives "ab", while
    // unknown names and a bare "&#" at the end stay as text. The value is cut to one byte: 0x141
    // becomes 0x41, "A". The expected text with \x0C is split because the following "cd" would be
    // read as more hex digits.
    const struct
    {
        const char* text;
        const char* plain;
    } cases[] = {
        {"x &amp; y", "x & y"},
        {"a &#x41; b", "a A b"},
        {"&#65;&#x6a;&#X", "Aj"},
        {"fish & chips", "fish & chips"},
        {"&lt;&gt;&quot;&apos;", "<>\"'"},
        {"&unknown;", "&unknown;"},
        {"&#x141;", "A"},
        {"ab&#x4G;cd", "ab"},
        {"ab&#12;cd&#1a;", "ab\x0C"
                           "cd"},
        {"ab&#x41", "ab"},
        {"ab&#x", "ab"},
        {"ab&#", "ab&#"},
        {"ab&#;cd", "ab"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CText(UnescapeXMLText(c.text)).Str(), c.plain);
    }
    // Nothing is left in these cases, either because the first reference is malformed or because
    // it gives a NUL, and the answer is then null.
    for (const char* empty : {static_cast<const char*>(nullptr), "", "&#xZ;", "&#x;tail", "&#x00;"})
    {
        SCOPED_TRACE(empty ? empty : "<null>");
        EXPECT_TRUE(CText(UnescapeXMLText(empty)).IsNull());
    }
}

TEST(TextCodecs, EscapedUserTextUnescapesToItself)
{
    // Texts a user may type, among them look-alikes of character references.
    const char* texts[] = {"plain",
                           "a<b>&c",
                           "&#xZZ; not hex",
                           "&#x",
                           "&#x41",
                           "ends with &#x4",
                           "&#x;",
                           "&#12;",
                           "&#",
                           "&amp;",
                           "&#x100;",
                           "\x01\x1F tab\there",
                           "quote\" and '",
                           "caf\xC3\xA9 \xE2\x82\xAC",
                           "&&&;;;",
                           "&#x0;",
                           "&#xG1;&#x41;"};
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        CText escaped(EscapeXMLText(text));
        ASSERT_FALSE(escaped.IsNull());
        // Holds because escaping turns each '&' into "&amp;" and unescaping goes over the text
        // once: "&#x0;" travels as "&amp;#x0;" and comes back whole, not as a NUL.
        EXPECT_EQ(CText(UnescapeXMLText(escaped.mText.get())).Str(), text);
    }
}
