/*
 * Checks how parameter values become text and how text becomes values again. The first tests cover
 * the free functions that snap, round, parse and format a number and the checks on format strings;
 * the later ones cover the converters for numbers, enumerations and ratios, which build on the
 * same rules. Cases sit mostly in tables, with a trace naming the row that failed. Converters are
 * driven through TextOf, which frees the text they allocate, and TextToValue, whose result tells
 * whether the text could be read. Change events are counted by a listener bound to a small
 * counter.
 */
#include "ModelTestObjects.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/Objects/ValueText/CEnumToText.h"
#include "Velmor/DataModel/Objects/ValueText/CNumberFormat.h"
#include "Velmor/DataModel/Objects/ValueText/CParamValueToText.h"
#include "Velmor/DataModel/Objects/ValueText/CRatioToText.h"
#include "Velmor/DataModel/Objects/Params/ParamValueFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <memory>
#include <string>

using namespace Velmor;
using namespace Velmor::DataModel::Objects;
using Velmor::DataModel::Testing::TextOf;

namespace
{

// Target of a TCommand listener: a notification calls Increment, so the count tells how many
// events a converter has raised.
struct SCounter
{
    int count = 0;
    void Increment() { ++count; }
};

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

/** The value shows as expected and the text reads back: to the value itself when exact, else to
    a value that shows the same text. */
void ExpectShowsAndReadsBack(const CParamValueToText& converter, double value, const char* expected, bool exact)
{
    const std::string text = TextOf(converter, value);
    EXPECT_EQ(text, expected);
    double back = -1;
    // A failed ASSERT returns from this helper only, so the caller's loop still goes on to its
    // next row.
    ASSERT_TRUE(converter.TextToValue(text.c_str(), back));
    if (exact)
        EXPECT_DOUBLE_EQ(back, value);
    else
        EXPECT_EQ(TextOf(converter, back), text);
}

} // namespace

// Over [0, 1] a Boolean turns on only above the middle: 0.5 gives 0 and 0.5000001 gives 1. Integer
// halves go away from zero, so 2.5 gives 3 and -2.5 gives -3. A Real of 12 stays 12 although the
// maximum is 10, so callers that need the range must clamp for themselves.
TEST(ParamValueFunctions, QuantizeSnapsByTypeWithoutClamping)
{
    const struct
    {
        EParamType type;
        double value, min, max, expected;
    } cases[] = {
        {EParamType::Boolean, 0.5, 0, 1, 0},      {EParamType::Boolean, 0.5000001, 0, 1, 1},
        {EParamType::Trigger, 0.9, 0, 1, 1},      {EParamType::Integer, 2.5, 0, 10, 3},
        {EParamType::Integer, -2.5, -10, 10, -3}, {EParamType::Integer, 2.4999, 0, 10, 2},
        {EParamType::Real, 12, 0, 10, 12},        {static_cast<EParamType>(7), 2.5, 0, 10, 2.5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(QuantizeParamValue(c.type, c.value, c.min, c.max), c.expected);
    }
}

TEST(ParamValueFunctions, RoundToSignificantDigits)
{
    EXPECT_DOUBLE_EQ(RoundToSignificantDigits(2, 567.8), 570);
    // Below 0.1 one digit fewer is kept, so 2 digits of 0.0567 leave a single one, 0.06, and not
    // 0.057.
    EXPECT_DOUBLE_EQ(RoundToSignificantDigits(2, 0.0567), 0.06);
    EXPECT_DOUBLE_EQ(RoundToSignificantDigits(2, -567.8), -570);
    // Zero digits round to a whole number.
    EXPECT_EQ(RoundToSignificantDigits(0, 2.5), 3);
    const double negativeZero = RoundToSignificantDigits(3, -0.0);
    EXPECT_EQ(negativeZero, 0.0);
    // The comparison above holds for both zeros, so the sign has to be looked at on its own.
    EXPECT_TRUE(std::signbit(negativeZero));
    EXPECT_TRUE(std::isnan(RoundToSignificantDigits(3, NaN)));
}

TEST(ParamValueFunctions, RoundingLargeValuesGivesTheNearestDouble)
{
    // Values above the digits kept are divided by an exact power of ten: multiplying by its
    // inexact reciprocal shows 1e18 rounded to 2 digits as 999999999999999872.
    const struct
    {
        int digits;
        double value;
        double expected;
    } cases[] = {
        {2, 1e18, 1e18}, {3, 1.23456789e18, 1.23e18}, {1, 7e22, 7e22}, {4, 98765.4321, 98770}, {2, 3.3e200, 3.3e200},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.digits << " digits of " << c.value);
        // The comparison must be exact. Near 1e18 doubles lie 128 apart, so 999999999999999872 is
        // the direct neighbour of 1e18 and EXPECT_DOUBLE_EQ, which allows four steps, would let it
        // pass.
        EXPECT_EQ(RoundToSignificantDigits(c.digits, c.value), c.expected);
    }
}

TEST(ParamValueFunctions, RoundingGivesTheDoubleNearestToTheKeptDigitsAndSettles)
{
    // Scaling by 10^155 and back is inexact: 8.4e-140 kept to 17 digits came back as
    // 8.40000000000000256e-140, and each further rounding moved it on. Integers above 2^52 and the
    // double just below one half were also moved by adding one half before the floor.
    const struct
    {
        // Zero and negative counts both round to a whole number, as the rows with 0 and -1 show.
        int digits;
        double value;
        // 4503599627370497 is 2^52 + 1, where doubles lie 1 apart. Adding one half there falls
        // midway between two doubles and rounds to the even one, ending in 498, so such a value
        // has to come back without that step.
        double expected;
    } cases[] = {
        {17, 8.4e-140, 8.4e-140},
        {17, 0.1, 0.1},
        {17, 1.2345678901234567e-300, 1.234567890123457e-300},
        {16, 3.0000000000000004e200, 3e200},
        {3, 9.996e-100, 1e-99},
        {17, 5e-324, 5e-324},
        {1, 5.814644e-318, 1e-317}, // too coarse a double for log10 to see a power of ten
        {3, 1.25e-5, 1.3e-5},
        {2, 0.125, 0.13}, // an exact half rounds up
        {0, 0.49999999999999994, 0},
        {0, 4503599627370497.0, 4503599627370497.0},
        {-1, 2.5, 3},
    };
    for (const auto& c : cases)
    {
        // Seventeen digits tell neighbouring doubles apart in the trace; the default six would
        // print 0.49999999999999994 as 0.5.
        SCOPED_TRACE(testing::Message() << c.digits << " digits of " << std::setprecision(17) << c.value);
        const double rounded = RoundToSignificantDigits(c.digits, c.value);
        EXPECT_EQ(rounded, c.expected);
        // Rounding a rounded value must change nothing, or a text that is read and shown
        // repeatedly would drift.
        EXPECT_EQ(RoundToSignificantDigits(c.digits, rounded), rounded);
    }
}

// Where a rounded result cannot be formed, the value comes back as it was. One digit of the
// largest double would be 2e308, which no double holds, while six digits give 1.79769e308, which
// fits. Counts such as 400 ask for more digits than a double has, so there is nothing to round.
TEST(ParamValueFunctions, RoundToSignificantDigitsKeepsWhatItCannotRound)
{
    constexpr double Infinity = std::numeric_limits<double>::infinity();
    constexpr double Largest = std::numeric_limits<double>::max();
    constexpr double Smallest = std::numeric_limits<double>::denorm_min();
    const struct
    {
        int digits;
        double value;
        double expected;
    } cases[] = {
        {3, Infinity, Infinity},
        {3, -Infinity, -Infinity},
        {0, Infinity, Infinity},
        {400, 1.5, 1.5},
        {std::numeric_limits<int>::max(), 1.5, 1.5},
        {MaxSignificantDigits, 0.1, 0.1},
        {1, Largest, Largest}, // 2e308 is out of range
        {6, Largest, 1.79769e308},
        {3, Smallest, Smallest},
        {2, 1.23456e-310, 1e-310}, // below 0.1 fewer digits stay, as for any value
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.digits << " digits of " << c.value);
        EXPECT_DOUBLE_EQ(RoundToSignificantDigits(c.digits, c.value), c.expected);
    }
}

// Words count only for Boolean and Trigger and only in lower case, so "Yes" fails, and so does
// "yes" for an Integer. Numbers are not forced into the type's range: "2" read as a Boolean gives
// 2. An Integer drops its fraction, so "2.7" gives 2.
TEST(ParamValueFunctions, ParseReadsByType)
{
    const struct
    {
        const char* text;
        EParamType type;
        bool ok;
        double expected;
    } cases[] = {
        {"yes", EParamType::Boolean, true, 1},  {"no", EParamType::Boolean, true, 0},
        {"true", EParamType::Trigger, true, 1}, {"Yes", EParamType::Boolean, false, 0},
        {"2", EParamType::Boolean, true, 2},    {"1e3", EParamType::Real, true, 1000},
        {"2.7", EParamType::Integer, true, 2},  {"abc", EParamType::Real, false, 0},
        {"yes", EParamType::Integer, false, 0}, {"  -4.5", static_cast<EParamType>(9), true, -4.5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // No row expects -99, so finding it afterwards proves that a failed parse wrote nothing.
        double out = -99;
        EXPECT_EQ(ParseParamValueText(c.text, out, c.type), c.ok);
        EXPECT_EQ(out, c.ok ? c.expected : -99); // untouched on failure
    }
    double out = 5;
    EXPECT_FALSE(ParseParamValueText(nullptr, out, EParamType::Real));
}

TEST(ParamValueFunctions, FormatDefaultUsesTheTypeFormat)
{
    const struct
    {
        EParamType type;
        double value;
        // Null marks the row whose text is checked by length only. An Integer is rounded here, 2.6
        // to "3", whereas parsing cuts the fraction off.
        const char* expected;
    } cases[] = {{EParamType::Boolean, 1, "1"},
                 {EParamType::Real, 1, "1.00"},
                 {static_cast<EParamType>(7), 1, "1.00"},
                 {EParamType::Integer, 2.6, "3"},
                 {EParamType::Real, 1e300, nullptr}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        char* text = nullptr;
        FormatParamValueDefault(text, c.type, c.value);
        ASSERT_NE(text, nullptr);
        if (c.expected != nullptr)
            EXPECT_STREQ(text, c.expected);
        else
            EXPECT_EQ(std::string(text).size(), 304u); // 301 digits, ".00"
        // The formatter hands over an array made for the caller, who must free it with delete[].
        // The text can be long, as 1e300 shows, so its size may not be assumed.
        delete[] text;
    }
}

// A format is taken only if it is one floating-point conversion with nothing around it. A width
// given as "*", a length letter as in "%ld" or "%.2lf", a second conversion or text such as " dB"
// would make printf read other arguments or print more than the number. Rebuild writes the parsed
// parts in a plain form: the repeated flag of "%--5g" appears once and "%.f" gets its implied
// precision, "%.0f".
TEST(CNumberFormat, AcceptsOnlyOneNumberConversion)
{
    const struct
    {
        const char* format;
        const char* rebuilt; // null: refused
    } cases[] = {
        {"%.2f", "%.2f"},     {"%f", "%f"},        {"%+08.3e", "%+08.3e"}, {"%--5g", "%-5g"},  {"%.f", "%.0f"},
        {"%s", nullptr},      {"%n", nullptr},     {"%.2f%s", nullptr},    {"%*.2f", nullptr}, {"x%.2f", nullptr},
        {"%.2f dB", nullptr}, {"%.999f", nullptr}, {"%100f", nullptr},     {"%ld", nullptr},   {"%", nullptr},
        {"", nullptr},        {"%.2lf", nullptr},  {"%%", nullptr},        {"%1$f", nullptr},  {nullptr, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.format != nullptr ? c.format : "<null>");
        CNumberFormat format;
        EXPECT_EQ(format.Parse(c.format), c.rebuilt != nullptr);
        // Rebuild is called only after an accepted Parse. Its output goes into the caller's array,
        // so the accepted widths and precisions must stay short enough for it; the longest text
        // here, "%+08.3e", takes 8 characters with its terminator.
        if (c.rebuilt != nullptr)
        {
            char rebuilt[16];
            format.Rebuild(rebuilt);
            EXPECT_STREQ(rebuilt, c.rebuilt);
        }
    }
}

// A value format is the part after the percent sign, with or without the conversion letter: ".2"
// and ".2f" are both valid. Null and empty are valid too and set no format of their own. A second
// percent sign, a letter such as "s" or a trailing blank is refused.
TEST(ParamValueFunctions, ValueFormatsMustBeTheMiddleOfANumberFormat)
{
    const struct
    {
        const char* text;
        bool valid;
    } cases[] = {{nullptr, true}, {"", true},      {".2", true},    {".2f", true},    {"+5.1e", true},
                 {"#", true},     {"x", false},    {".2s", false},  {".2f%n", false}, {"5%s", false},
                 {"-%n", false},  {".2f ", false}, {"0.%d", false}, {"..2", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text != nullptr ? c.text : "<null>");
        EXPECT_EQ(IsValidValueFormat(c.text), c.valid);
    }
}

// Only the exact token "{value}" is replaced; unknown or unclosed braces stay as written. A
// doubled opening brace gives one brace and ends the search for a token there, so "{{value}}"
// becomes "{value}}". Closing braces are not paired, which is why both remain.
TEST(CParamValueToText, ExpandsTheContentTemplate)
{
    const struct
    {
        const char* content;
        const char* expected;
    } cases[] = {{"{value}", "3.14"},
                 {"{value} dB", "3.14 dB"},
                 {"a{{b", "a{b"},
                 {"{x}", "{x}"},
                 {"{value", "{value"},
                 {"Gain {value", "Gain {value"},
                 {"a{b{{c", "a{b{c"},
                 {"{{value}}", "{value}}"},
                 {"", ""},
                 {"{value}/{value}", "3.14/3.14"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.content);
        const CParamValueToText converter("%.2f", false, c.content);
        EXPECT_EQ(TextOf(converter, 3.14159), c.expected);
    }
}

// Prefixes apply to positive values from 1000 up and from 0.001 down, so 999, 0.0011 and -1500 are
// shown unscaled. The letter p goes with a factor of 1e-9, as 1e-9 shows "1.0p". The space is
// added even without a letter, giving "12.0 ". Dropping zeros touches only those after the decimal
// point and stops at the significant digits asked for: 1 with 3 digits stays "1.00" and 100 stays
// "100".
TEST(CParamValueToText, FormatsWithPrefixesDigitsAndTrailingZeros)
{
    const struct
    {
        const char* format;
        bool suffix;
        bool space;
        bool dropZeros;
        int digits;
        double value;
        const char* expected;
    } cases[] = {
        {"%.1f", true, false, false, -1, 1500, "1.5k"},     {"%.1f", true, false, false, -1, 2e6, "2.0M"},
        {"%.1f", true, false, false, -1, -1500, "-1500.0"}, {"%.1f", true, false, false, -1, 0, "0.0"},
        {"%.1f", true, false, false, -1, 999, "999.0"},     {"%.1f", true, false, false, -1, 0.001, "1.0m"},
        {"%.4f", true, false, false, -1, 0.0011, "0.0011"}, {"%.1f", true, false, false, -1, 1e-9, "1.0p"},
        {"%.1f", true, true, false, -1, 1500, "1.5 k"},     {"%.1f", true, true, false, -1, 12, "12.0 "},
        {"%.1f", true, false, false, -1, INFINITY, "inf"},  {"%.3f", false, false, true, -1, 2, "2"},
        {"%.3f", false, false, true, -1, 2.5, "2.5"},       {"%.3f", false, false, true, -1, 100, "100"},
        {"%.2f", false, false, true, -1, 10, "10"},         {"%.3f", false, false, true, 3, 1, "1.00"},
        {"%.0f", false, false, true, -1, 100, "100"},       {"%.1f", false, false, false, 2, 567.8, "570.0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected);
        CParamValueToText converter(c.format, c.suffix, "{value}");
        converter.SetAddSpaceAfterValue(c.space);
        converter.SetDropTrailingZeros(c.dropZeros);
        // The digits round the value before it is printed but do not shorten the format: 567.8
        // with 2 digits becomes 570 and "%.1f" still writes "570.0".
        converter.SetSignificantDigits(c.digits);
        EXPECT_EQ(TextOf(converter, c.value), c.expected);
    }
}

// More digits than the text holds leave no zero to spare, so "1.50" keeps its zero even when zeros
// are to be dropped. Infinity passes through rounding and dropping unchanged.
TEST(CParamValueToText, SignificantDigitsOutOfRangeShowTheValue)
{
    const struct
    {
        int digits;
        bool dropZeros;
        double value;
        const char* expected;
    } cases[] = {
        {3, false, INFINITY, "inf"},
        {3, true, -INFINITY, "-inf"},
        {400, false, 1.5, "1.50"},
        {std::numeric_limits<int>::max(), true, 1.5, "1.50"},
        {std::numeric_limits<int>::max(), true, 12.25, "12.25"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected);
        CParamValueToText converter("%.2f", false, "{value}");
        converter.SetSignificantDigits(c.digits);
        converter.SetDropTrailingZeros(c.dropZeros);
        EXPECT_EQ(TextOf(converter, c.value), c.expected);
    }
}

TEST(CParamValueToText, RoundedTextsReadBackUnchanged)
{
    // A value kept to some significant digits shows a text that reads back as a value showing
    // the same text, however many digits the format prints.
    const struct
    {
        const char* format;
        bool suffix;
        int digits;
        double value;
        // The long digit runs are the true decimal expansion of the nearest double. 9.99e36 with 2
        // digits rounds to 1e37, whose double is 9999999999999999538762658202121142272.
        const char* expected;
    } cases[] = {
        {"%.17e", false, 255, 8.4e-140, "8.40000000000000070e-140"},
        {"%.10e", false, 1, 5.814644e-318, "1.0000002307e-317"},
        {"%.2f", false, 2, 9.99e36, "9999999999999999538762658202121142272.00"},
        {"%.54f", true, 17, 2001.9999999999998, "2.001999999999999779731751914368942379951477050781250000k"},
        {"%.54f", true, 16, 4027686.8996874127, "4.027686899687413557558102183975279331207275390625000000M"},
        {"%.20e", true, 3, 1.23456e-7, "1.19999999999999995559e-01u"}, // fewer digits below 0.1
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected);
        CParamValueToText converter(c.format, c.suffix, "{value}");
        converter.SetSignificantDigits(c.digits);
        // The check is not exact because rounding has already lost the original: a text made from
        // 9.99e36 reads back as about 1e37, which must then show the same text.
        ExpectShowsAndReadsBack(converter, c.value, c.expected, false);
    }
}

// Zeros go from the mantissa only. Cutting from the end of the text would turn "1e+10" into
// "1e+1", a different number. With 3 digits asked for, "1.00e+10" keeps its two zeros, and without
// a fraction "10000000000" has none to lose.
TEST(CParamValueToText, DroppingZerosKeepsTheExponentAndReadsBack)
{
    const struct
    {
        const char* format;
        int digits;
        double value;
        const char* expected;
    } cases[] = {
        {"%e", -1, 1e10, "1e+10"},
        {"%.3e", -1, 1500, "1.5e+03"},
        {"%.2E", -1, -2.5e-7, "-2.5E-07"},
        {"%.3e", -1, 1e100, "1e+100"},
        {"%e", -1, 0, "0e+00"},
        {"%e", 3, 1e10, "1.00e+10"},
        {"%.1e", -1, 120, "1.2e+02"},
        {"%.4f", -1, 1e10, "10000000000"},
        {"%e", -1, 1.5e-300, "1.5e-300"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected);
        CParamValueToText converter(c.format, false, "{value}");
        converter.SetSignificantDigits(c.digits);
        converter.SetDropTrailingZeros(true);
        // Exact, since the texts in this table carry the whole value despite the dropped zeros.
        ExpectShowsAndReadsBack(converter, c.value, c.expected, true);
    }
}

TEST(CParamValueToText, HostileFormatsPrintAsTheDefault)
{
    // Formats reach the converter from model files and writable string objects.
    for (const char* format : {"%s", "%n", "%.2f%n", "%.2f%s%s", "%*d", "%d", "%1000f", "x", ""})
    {
        SCOPED_TRACE(format);
        CParamValueToText converter(format, false, "{value}");
        EXPECT_EQ(TextOf(converter, 3.14159), "3.14");
        EXPECT_STREQ(converter.GetFormat(), format); // kept as given, never used as such

        // The setter must refuse the same formats as the constructor. Starting from "%.1f" shows
        // that a refused format falls back to two decimals and not to the format set before.
        CParamValueToText changed("%.1f", false, "{value}");
        changed.SetFormat(format);
        EXPECT_EQ(TextOf(changed, 3.14159), "3.14");
        // No value format can be derived from a refused format, so it is left empty.
        EXPECT_STREQ(changed.GetValueFormat(), "");
    }
}

TEST(CParamValueToText, ValueFormatDrivesTheFormat)
{
    CParamValueToText converter("%.2f", false, "{value}");
    SCounter counter;
    Core::TCommand<SCounter> listener(&counter, &SCounter::Increment);
    converter.GetEventProvider()->AddListener(listener);

    // The value format is empty from the start, so this changes nothing: no event comes and the
    // format given to the constructor stays.
    converter.SetValueFormat("");
    EXPECT_EQ(counter.count, 0);
    EXPECT_STREQ(converter.GetFormat(), "%.2f");

    // Without a conversion letter "f" is added, making "%.3f".
    converter.SetValueFormat(".3");
    EXPECT_STREQ(converter.GetFormat(), "%.3f");
    EXPECT_STREQ(converter.GetValueFormat(), ".3");
    EXPECT_EQ(TextOf(converter, 2), "2.000");
    EXPECT_EQ(counter.count, 1);

    // Setting the same text again is no change and must stay silent.
    converter.SetValueFormat(".3");
    EXPECT_EQ(counter.count, 1);

    for (const char* hostile : {"x", ".2f%n", "%s", "5s"})
    {
        SCOPED_TRACE(hostile);
        // Set anew in each round, so that the fallback seen below comes from this round's text and
        // not from the one before.
        converter.SetValueFormat(".3");
        converter.SetValueFormat(hostile);
        // A refused value format falls back to one decimal, unlike a refused SetFormat, which
        // prints with two.
        EXPECT_STREQ(converter.GetFormat(), "%.1f");
        EXPECT_STREQ(converter.GetValueFormat(), "");
        EXPECT_EQ(TextOf(converter, 2), "2.0");
    }

    // What SetFormat derives can be written back unchanged.
    converter.SetFormat("%.0f");
    // The derived text keeps its conversion letter, so a format that uses "e" would not come back
    // as "f" when written to another converter.
    EXPECT_STREQ(converter.GetValueFormat(), ".0f");
    CParamValueToText other("%.2f", false, "{value}");
    other.SetValueFormat(converter.GetValueFormat());
    EXPECT_STREQ(other.GetFormat(), "%.0f");

    converter.SetFormat("%f");
    // Nothing stands between the percent sign and the letter of "%f", so the derived value format
    // is empty.
    EXPECT_STREQ(converter.GetValueFormat(), "");
    converter.SetValueFormat("+.1e");
    EXPECT_EQ(TextOf(converter, 1500), "+1.5e+03");
    // The listener and its counter are destroyed before the converter, being declared after it, so
    // the listener is taken off first.
    converter.GetEventProvider()->PurgeListener(&listener);
}

TEST(CParamValueToText, SettersNotifyOnlyOnChange)
{
    CParamValueToText converter("%.2f", false, "{value}");
    SCounter counter;
    Core::TCommand<SCounter> listener(&counter, &SCounter::Increment);
    converter.GetEventProvider()->AddListener(listener);
    // These six calls repeat what the converter already holds, which also fixes its defaults: no
    // digit limit (-1), zeros kept and no space added.
    converter.SetContent("{value}");
    converter.SetFormat("%.2f");
    converter.SetValueSuffix(false);
    converter.SetSignificantDigits(-1);
    converter.SetDropTrailingZeros(false);
    converter.SetAddSpaceAfterValue(false);
    EXPECT_EQ(counter.count, 0);
    converter.SetContent("{value} Hz");
    converter.SetFormat("%.1f");
    converter.SetValueSuffix(true);
    converter.SetSignificantDigits(3);
    converter.SetDropTrailingZeros(true);
    converter.SetAddSpaceAfterValue(true);
    // Six real changes, six events.
    EXPECT_EQ(counter.count, 6);
    converter.GetEventProvider()->PurgeListener(&listener);
}

// The text must begin with a number, so "Gain 3" fails. With prefixes on, the letter after the
// number scales it, even past a blank: "12 kHz" gives 12000, while the H of "12 Hz" is no prefix
// and leaves 12. With prefixes off the letter is ignored and "2.5k" reads as 2.5.
TEST(CParamValueToText, ReadsNumbersWithPrefixLetters)
{
    const struct
    {
        bool suffix;
        const char* text;
        bool ok;
        double expected;
    } cases[] = {{true, "2.5k", true, 2500}, {true, "3m", true, 0.003},  {true, "12 kHz", true, 12000},
                 {true, "12 Hz", true, 12},  {true, "1e3", true, 1000},  {true, "4G", true, 4e9},
                 {false, "2.5k", true, 2.5}, {true, "Gain 3", false, 0}, {false, "Gain 3", false, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const CParamValueToText converter("%.2f", c.suffix, "{value}");
        double out = 0;
        EXPECT_EQ(converter.TextToValue(c.text, out), c.ok);
        if (c.ok)
        {
            EXPECT_DOUBLE_EQ(out, c.expected);
        }
    }
}

TEST(CParamValueToText, PrefixedTextsKeepEveryShownDigit)
{
    // With many digits shown, the scaling for a prefix must not add digits of its own, and a shown
    // text must read back to a value that shows the same text.
    const struct
    {
        const char* format;
        double value;
        const char* expected;
    } cases[] = {
        {"%.9f", 1500, "1.500000000k"},
        {"%.6f", 666666.032, "666.666032k"},
        {"%.9f", 123456789012.0, "123.456789012G"},
        {"%.9f", 4.2e13, "42.000000000T"},
        {"%.9f", 0.000123456789, "0.123456789m"},
        {"%.9f", 2.5e-7, "0.250000000u"},
        {"%.12f", 4.4e-10, "0.440000000000p"},
        // Read back as the double next to the product of number and prefix that shows the same.
        {"%.16f", 0.00048874617433032684, "0.4887461743303269m"},
        {"%.16f", 4.8221460405966705e-10, "0.4822146040596670p"},
        {"%.3f", 1.3661830869686147e-12, "0.001p"}, // 1e-12 itself shows as "0.000"
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected);
        const CParamValueToText converter(c.format, true, "{value}");
        // Not exact, since a text may show fewer digits than the value has: 1.3661830869686147e-12
        // shows only "0.001p".
        ExpectShowsAndReadsBack(converter, c.value, c.expected, false);
    }
}

// The number in front of the letter is itself in exponent form, so both scales apply: "1.50e+01 G"
// is 15 times 1e9, or 1.5e10, and "3.0e-03 u" is 0.003 times 1e-6. With "%.1g", 2e7 becomes 20 M,
// which one significant digit writes as "2e+01M".
TEST(CParamValueToText, PrefixedExponentTextsReadBack)
{
    // The prefix letter comes after the exponent, which the scan for it must pass over.
    const struct
    {
        const char* format;
        int digits;
        bool space;
        double value;
        const char* expected;
    } cases[] = {
        {"%.2e", 3, true, 1.5e10, "1.50e+01 G"},
        {"%e", -1, false, 2500, "2.500000e+00k"},
        {"%.1E", -1, false, 0.00042, "4.2E-01m"},
        {"%.1e", -1, true, 3e-9, "3.0e-03 u"},
        {"%.1g", -1, false, 2e7, "2e+01M"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected);
        CParamValueToText converter(c.format, true, "{value}");
        converter.SetSignificantDigits(c.digits);
        converter.SetAddSpaceAfterValue(c.space);
        ExpectShowsAndReadsBack(converter, c.value, c.expected, true);
    }
}

TEST(CParamValueToText, CloneFormatsLikeItsSourceWithoutValueFormat)
{
    CParamValueToText source("%.2f", true, "{value}Hz");
    source.SetValueFormat(".3");
    source.SetDropTrailingZeros(true);
    source.SetSignificantDigits(2);
    std::unique_ptr<IParamValueToText> clone(source.Clone());
    auto* typed = dynamic_cast<CParamValueToText*>(clone.get());
    ASSERT_NE(typed, nullptr);
    // The values reach different settings: 1234 needs the prefix and the rounding, and 3.0 has
    // trailing zeros to drop.
    for (double value : {1234.0, 0.5, 3.0})
        EXPECT_EQ(TextOf(*clone, value), TextOf(source, value));
    // The clone takes over the resulting format "%.3f" but not the value format that produced it,
    // so the two getters disagree on a clone.
    EXPECT_STREQ(typed->GetValueFormat(), "");
    EXPECT_STREQ(typed->GetFormat(), "%.3f");
}

// The value is rounded to the nearest item, so 1.4 shows "On" and -0.6 becomes -1, which lies
// outside. NaN and 1e300 fit no integer and must be caught before any conversion to an index.
TEST(CEnumToText, ShowsAndReadsItems)
{
    CEnumToText onOff("Off;On", 0);
    const struct
    {
        double value;
        const char* expected;
    } shown[] = {{0, "Off"},
                 {1.4, "On"},
                 {2, "Out Of Bounds"},
                 {-0.6, "Out Of Bounds"},
                 {NaN, "Out Of Bounds"},
                 {1e300, "Out Of Bounds"}};
    for (const auto& c : shown)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(TextOf(onOff, c.value), c.expected);
    }

    double out = -1;
    EXPECT_TRUE(onOff.TextToValue("on", out));
    EXPECT_EQ(out, 1);
    // Text that names no item is read as a number and not checked against the list, so 5 is
    // accepted with only two items.
    EXPECT_TRUE(onOff.TextToValue("5", out));
    EXPECT_EQ(out, 5);
    EXPECT_FALSE(onOff.TextToValue("maybe", out));
    // Until this is set, items match in either case, which is why "on" was found above.
    onOff.SetCaseSensitive(true);
    EXPECT_FALSE(onOff.TextToValue("on", out));
    EXPECT_TRUE(onOff.TextToValue("On", out));

    // The second argument is the value of the first item: with 1, the value 3 is the third item,
    // "C", and reading "B" gives 2.
    const CEnumToText letters("A;B;C", 1);
    EXPECT_EQ(TextOf(letters, 1), "A");
    EXPECT_EQ(TextOf(letters, 3), "C");
    EXPECT_TRUE(letters.TextToValue("B", out));
    EXPECT_EQ(out, 2);

    // The separator at the end opens one more item with an empty name, so value 2 is in bounds and
    // shows no text.
    const CEnumToText trailing("Off;On;", 0);
    EXPECT_EQ(trailing.GetCount(), 3);
    EXPECT_EQ(TextOf(trailing, 2), "");

    // A null list has no items, yet numbers can still be read.
    const CEnumToText none(nullptr, 0);
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_TRUE(none.TextToValue("7", out));
    EXPECT_EQ(out, 7);

    std::unique_ptr<IParamValueToText> clone(onOff.Clone());
    EXPECT_FALSE(clone->TextToValue("on", out)); // the case flag travels
    EXPECT_EQ(TextOf(*clone, 1), "On");
}

// Values below 1 are shown as their reciprocal on the left, so 0.25 gives "4.0:1"; larger ones
// stand on the right, so 4 gives "1:4.0". Exactly 1 is written without decimals. Zero has no
// reciprocal and shows "oo:1", as does NaN.
TEST(CRatioToText, ShowsAndReadsRatios)
{
    const CRatioToText ratio("%.1f", true);
    const struct
    {
        double value;
        const char* expected;
    } shown[] = {{0, "oo:1"}, {NaN, "oo:1"}, {1, "1:1"}, {0.25, "4.0:1"}, {4, "1:4.0"}, {-2, "1:-2.0"}};
    for (const auto& c : shown)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(TextOf(ratio, c.value), c.expected);
    }

    // A pair reads as right divided by left: "2:1" gives 0.5. A zero on the left gives 0 instead
    // of a division by zero. With the flag on, a lone "3" is taken as 3:1 and gives one third,
    // while "0.5" stays 0.5.
    const struct
    {
        const char* text;
        bool ok;
        double expected;
    } read[] = {{"oo:1", true, 0},    {"2:1", true, 0.5}, {"1:2", true, 2}, {"0:5", true, 0},
                {"3", true, 1.0 / 3}, {"0.5", true, 0.5}, {"x", false, 0}};
    for (const auto& c : read)
    {
        SCOPED_TRACE(c.text);
        double out = -1;
        EXPECT_EQ(ratio.TextToValue(c.text, out), c.ok);
        if (c.ok)
        {
            EXPECT_DOUBLE_EQ(out, c.expected);
        }
    }

    // With the flag off, a lone number is the value itself.
    const CRatioToText plain("%.1f", false);
    double out = 0;
    EXPECT_TRUE(plain.TextToValue("3", out));
    EXPECT_EQ(out, 3);

    // A refused format is replaced by one decimal, as the result shows.
    const CRatioToText hostile("%s%n", false);
    EXPECT_EQ(TextOf(hostile, 4), "1:4.0");
}
