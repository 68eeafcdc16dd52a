// Number, Base64 and escaped texts of the text data objects (hand-edited files): numbers read
// from any text; an integer text reads as the integer, or the nearest limit beyond the range;
// numbers written read back exactly; Base64 and escaped text decode to what was encoded.
#include "Support/CByteReader.h"
#include "Support/FuzzHarness.h"
#include "Support/MemDataComparison.h"
#include "Velmor/CoreUtilities/TextCodecs.h"
#include "Velmor/Serialization/TextValues.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

using namespace Velmor;
using namespace Velmor::Serialization;

namespace
{
// Callers build the message before the condition is tested, so it may only use values that are
// valid when the check passes too.
void Expect(bool condition, const std::string& what)
{
    if (!condition)
        Fuzz::Fail("TextValues", what.c_str());
}

// Blanks, an optional sign and digits, then nothing that could go on as a number.
bool IsPlainInteger(const char* text)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p == '+' || *p == '-')
        ++p;
    if (*p < '0' || *p > '9')
        return false;
    while (*p >= '0' && *p <= '9')
        ++p;
    // strchr also finds the terminating zero of its list, so the end of the text has to be
    // accepted separately. "12" and "12 kg" are plain; "12.5", "1e3" and "0x10" are not, because a
    // number parser could read on past the digits.
    return std::strchr(".eExXpPiInN", *p) == nullptr || *p == '\0';
}

// Reads one text as five value types, compares the integer and boolean reads with the C library
// when the text is a plain integer, then formats what was read and reads that back. The round
// trips run for any text, number or not.
void CheckNumberText(const std::string& text)
{
    bool flag = false;
    // The non-zero start values keep each variable defined when a read stores nothing, and make a
    // "0" that was not stored show up as 7.
    int integer = 7;
    std::int64_t integer64 = 7;
    float single = 7;
    double number = 7;
    ParseNumberText(text.c_str(), flag);
    ParseNumberText(text.c_str(), integer);
    ParseNumberText(text.c_str(), integer64);
    ParseNumberText(text.c_str(), single);
    ParseNumberText(text.c_str(), number);

    if (IsPlainInteger(text.c_str()))
    {
        errno = 0;
        const long long expected = std::strtoll(text.c_str(), nullptr, 10); // saturates
        Expect(integer64 == expected, "\"" + text + "\" read as the 64-bit integer " + std::to_string(integer64));
        // With a 32-bit int, 3000000000 is expected as 2147483647 and -3000000000 as -2147483648,
        // the nearest limits, not a wrapped value.
        const long long clamped = expected > INT_MAX ? INT_MAX : expected < INT_MIN ? INT_MIN : expected;
        Expect(integer == clamped, "\"" + text + "\" read as the integer " + std::to_string(integer));
        // The boolean follows the numeric value: "0" and "-0" are false, "2" is true.
        Expect(flag == (std::strtod(text.c_str(), nullptr) != 0), "\"" + text + "\" read as the wrong boolean");
    }

    // One buffer serves all three round trips, so each text must be read back before the next one
    // is formatted over it.
    char written[kNumberTextSize];
    Expect(FormatNumberText(integer64, written), "a 64-bit integer does not format");
    std::int64_t integer64Back = 0;
    ParseNumberText(written, integer64Back);
    Expect(integer64Back == integer64, std::string("the 64-bit integer text ") + written + " reads differently");

    Expect(FormatNumberText(number, 20, written), "a double does not format");
    double numberBack = 0;
    ParseNumberText(written, numberBack);
    // Comparing with == would fail a NaN that came back correctly and miss a -0 that came back as
    // 0.
    Expect(Fuzz::AreSameFloats(number, numberBack), std::string("the double text ") + written + " reads differently");

    Expect(FormatNumberText(single, 11, written), "a float does not format");
    float singleBack = 0;
    ParseNumberText(written, singleBack);
    Expect(Fuzz::AreSameFloats(single, singleBack), std::string("the float text ") + written + " reads differently");
}

// The two arguments are used independently: text is decoded as it stands and may be no Base64 at
// all, while bytes are encoded first and so have to decode.
void CheckBase64(const std::string& text, const std::string& bytes)
{
    // Decoding any text: the three reads agree.
    void* block = nullptr;
    std::uint64_t blockSize = 0;
    const bool decoded = DecodeBase64Text(text.c_str(), block, blockSize);
    // The decoder allocates and the caller frees, so the block gets its owner before an Expect can
    // end the run.
    const std::unique_ptr<std::uint8_t[]> ownedBlock(static_cast<std::uint8_t*>(block));
    void* intBlock = nullptr;
    int intSize = 0;
    const bool decodedInt = DecodeBase64Text(text.c_str(), intBlock, intSize);
    const std::unique_ptr<std::uint8_t[]> ownedIntBlock(static_cast<std::uint8_t*>(intBlock));
    Expect(decoded == decodedInt, "the two Base64 reads disagree on \"" + text + "\"");
    if (decoded)
    {
        Expect(static_cast<std::uint64_t>(intSize) == blockSize &&
                   (blockSize == 0 || std::memcmp(block, intBlock, blockSize) == 0),
               "the two Base64 reads give different bytes for \"" + text + "\"");
        std::uint64_t needed = 0;
        // With a null buffer the call only reports the size. It is called again below with that
        // size in needed, which must come out unchanged.
        Expect(DecodeBase64TextInto(text.c_str(), nullptr, needed) && needed == blockSize,
               "Base64 read into a buffer asks for another size for \"" + text + "\"");
        // The extra byte gives an empty result storage too.
        const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[needed + 1]);
        Expect(DecodeBase64TextInto(text.c_str(), buffer.get(), needed) && needed == blockSize &&
                   (blockSize == 0 || std::memcmp(buffer.get(), block, blockSize) == 0),
               "Base64 read into a buffer gives other bytes for \"" + text + "\"");
    }

    // Encoding any bytes: they decode back.
    const std::unique_ptr<char[]> encoded(CoreUtilities::EncodeBase64(bytes.data(), bytes.size()));
    void* back = nullptr;
    std::uint64_t backSize = 0;
    Expect(DecodeBase64Text(encoded.get(), back, backSize), "encoded Base64 does not decode");
    const std::unique_ptr<std::uint8_t[]> ownedBack(static_cast<std::uint8_t*>(back));
    Expect(backSize == bytes.size() && (backSize == 0 || std::memcmp(back, bytes.data(), backSize) == 0),
           "encoded Base64 decodes to other bytes");
}

void CheckEscapedText(const std::string& text)
{
    // Text that was never escaped has no expected result, so this call is only run and its array
    // freed.
    const std::unique_ptr<char[]> unescapedAny(CoreUtilities::UnescapeXMLText(text.c_str()));
    const std::unique_ptr<char[]> escaped(CoreUtilities::EscapeXMLText(text.c_str()));
    const std::unique_ptr<char[]> back(CoreUtilities::UnescapeXMLText(escaped.get()));
    // A null result counts as empty text and so passes only for an empty input. The std::string
    // comparison covers the full length while the C strings end at the first zero byte, so text
    // must not contain one.
    Expect(text == (back ? back.get() : ""), "escaped text \"" + text + "\" unescapes differently");
}
} // namespace

// The first byte picks the check and the rest is its material: a first byte of 4 gives 4 % 3 = 1,
// the Base64 check.
VELMOR_FUZZ_TARGET(TextValues)
{
    Fuzz::CByteReader reader(data, size);
    const std::uint8_t selector = reader.Byte();
    // Base64 encoding gets the bytes straight from the input, past the selector. The size tests
    // keep an empty input from stepping beyond data and from wrapping size - 1 to a huge length.
    const std::string rawBytes(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);
    const std::string text = reader.Rest();
    switch (selector % 3)
    {
    case 0: CheckNumberText(text); break;
    case 1: CheckBase64(text, rawBytes); break;
    default: CheckEscapedText(text); break;
    }
    return 0;
}
