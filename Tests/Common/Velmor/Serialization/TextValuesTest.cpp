/*
 * Checks that ParseNumberText stores the nearest limit when a number does not fit its target, with
 * each text parsed into an int, a 64-bit integer and a bool.
 */
#include "Velmor/Serialization/TextValues.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <limits>

using namespace Velmor::Serialization;

TEST(TextValues, IntegersBeyondTheirRangeStoreTheNearestLimit)
{
    constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();
    // Text after the digits, as in "px", does not stop the clamping. The lowest 64-bit value fits
    // exactly; one below it gives the same result.
    const struct
    {
        const char* text;
        int asInt;
        std::int64_t asInt64;
        bool asBool;
    } cases[] = {
        {"99999999999", INT_MAX, 99999999999, true},
        {"-99999999999", INT_MIN, -99999999999, true},
        {"9223372036854775808", INT_MAX, int64Max, true},
        {"-9223372036854775808", INT_MIN, int64Min, true},
        {"-9223372036854775809", INT_MIN, int64Min, true},
        {"18446744073709551616", INT_MAX, int64Max, true}, // past 64 bits unsigned
        {"99999999999999999999", INT_MAX, int64Max, true},
        {"-99999999999999999999", INT_MIN, int64Min, true},
        {"+99999999999999999999px", INT_MAX, int64Max, true},
        {"-0", 0, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A preset that no case expects, so a parse that leaves its target alone fails.
        int asInt = 7;
        ParseNumberText(c.text, asInt);
        EXPECT_EQ(asInt, c.asInt);
        std::int64_t asInt64 = 7;
        ParseNumberText(c.text, asInt64);
        EXPECT_EQ(asInt64, c.asInt64);
        // Starts as the opposite of the expected answer for the same reason.
        bool asBool = !c.asBool;
        ParseNumberText(c.text, asBool);
        EXPECT_EQ(asBool, c.asBool);
    }
}
