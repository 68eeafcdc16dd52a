/*
 * Checks a converter that fills a text template from a value and from the parameter info set on
 * it. Until an info is set it works with a default one, and setting one raises its change event.
 * Reading text goes through the info's own converter first and then falls back to the parameter
 * type.
 */
#include "Velmor/DataModel/Objects/ValueText/CParamDataToText.h"
#include "Common/Velmor/DataModel/Objects/ModelTestObjects.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Core/Events/IEventProvider.h"
#include "Velmor/DataModel/Objects/ValueText/CEnumToText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Velmor::DataModel::Objects;
using Velmor::DataModel::Testing::TextOf;

namespace
{

CParamInfo MakeGainInfo()
{
    // The suffix "dB!" differs from the unit "dB", so a result shows which of the two a
    // placeholder used.
    return CParamInfo(EParamType::Real, "Gain", "dB", "Input gain", new CParamValueToText("%.1f", false, "{value} dB!"),
                      -24, 24, 3);
}

} // namespace

TEST(CParamDataToText, ExpandsTheParameterPlaceholders)
{
    const CParamInfo gain = MakeGainInfo();
    // {text_value} uses the info's converter and gives "10.0 dB!", while {value} uses the
    // template's own "%.0f" and gives "7". An unknown placeholder stays as written, and "{{"
    // becomes a single brace.
    const struct
    {
        const char* content;
        double value;
        const char* expected;
    } cases[] = {
        {"{text_value} {unit}", 10, "10.0 dB! dB"},
        {"{name}: {min} to {max}", 0, "Gain: -24 to 24"},
        {"{default} {comment}", 0, "3 Input gain"},
        {"{value}{unknown}{{", 7, "7{unknown}{"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.content);
        CParamDataToText converter("%.0f", false, c.content);
        converter.SetParamInfo(gain);
        EXPECT_EQ(TextOf(converter, c.value), c.expected);
    }
}

TEST(CParamDataToText, UsesADefaultInfoUntilSetAndCopiesDoNotKeepIt)
{
    CParamDataToText converter("%.1f", false, "{text_value} {unit}");
    // The default info shows two decimals and has no unit; the trailing space comes from the
    // template.
    EXPECT_EQ(TextOf(converter, 10), "10.00 ");

    CParamInfo delay(EParamType::Real, "Delay", "ms", "", new CParamValueToText("%.1f", false, "{value}"), 0, 100, 0);
    converter.SetParamInfo(delay);
    EXPECT_EQ(TextOf(converter, 10), "10.0 ms");

    // The clone keeps the template but not the info, so it shows two decimals again.
    const std::unique_ptr<IParamValueToText> copy(converter.Clone());
    EXPECT_EQ(TextOf(*copy, 10), "10.00 ");
}

TEST(CParamDataToText, SetParamInfoRaisesTheChangeEvent)
{
    CParamDataToText converter("%.1f", false, "{value}");
    struct SCounter : Velmor::Core::ICommand
    {
        int count = 0;
        void Execute() override { ++count; }
    } listener;
    converter.GetEventProvider()->AddListener(&listener);
    converter.SetParamInfo(MakeGainInfo());
    EXPECT_EQ(listener.count, 1);
}

TEST(CParamDataToText, ReadsThroughTheHeldInfoThenByType)
{
    CParamInfo choice(EParamType::Integer, "Mode", "", "", new CEnumToText("Off;On", 0), 0, 1, 0);
    CParamDataToText converter("%.0f", false, "{value}");
    converter.SetParamInfo(choice);
    // "On" is entry 1 of the enumeration. "7" is no entry but reads as an integer, even above the
    // maximum of 1. "Maybe" fails both ways.
    const struct
    {
        const char* text;
        bool ok;
        double value;
    } cases[] = {{"On", true, 1}, {"7", true, 7}, {"Maybe", false, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        double value = -1;
        EXPECT_EQ(converter.TextToValue(c.text, value), c.ok);
        if (c.ok)
        {
            EXPECT_EQ(value, c.value);
        }
    }
}
