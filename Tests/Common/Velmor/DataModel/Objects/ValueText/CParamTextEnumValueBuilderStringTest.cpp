/*
 * Checks a string whose semicolon-separated entries become the value texts of a parameter. Setting
 * the string gives the info an enumeration converter; an empty string brings back the default
 * converter, if one was passed. The builder works on an info it doesn't own, and that info must
 * stay usable after the builder disconnects or is destroyed.
 */
#include "Velmor/DataModel/Objects/ValueText/CParamTextEnumValueBuilderString.h"
#include "Common/Velmor/DataModel/Objects/ModelTestObjects.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Objects/ValueText/CParamValueToText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Velmor::DataModel::Objects;
using Velmor::DataModel::Testing::TextOf;

namespace
{

CParamInfo MakeChoiceInfo()
{
    return CParamInfo(EParamType::Integer, "Mode", "", "", nullptr, 0, 2, 0);
}

/** Shows every value as "default". */
class CDefaultConverter : public CParamValueToText
{
public:
    // Ignores the value, so seeing "default" proves that this converter is the one in use.
    CDefaultConverter() : CParamValueToText("%.0f", false, "default") {}
};

} // namespace

TEST(CParamTextEnumValueBuilderString, TextsBecomeTheParameterValueTexts)
{
    CParamInfo info = MakeChoiceInfo();
    CParamTextEnumValueBuilderString builder(info, new CDefaultConverter());
    // The default serves from construction on, before a text is set.
    EXPECT_EQ(TextOf(info, 1), "default");
    EXPECT_STREQ(builder.GetValue(), "");

    builder.SetValue("Low;Mid;High");
    EXPECT_EQ(TextOf(info, 2), "High");
    double value = -1;
    // Reading ignores case: "mid" finds "Mid", entry 1 counted from a minimum of 0.
    EXPECT_TRUE(info.GetValueToText()->TextToValue("mid", value));
    EXPECT_EQ(value, 1);

    builder.SetValue("");
    EXPECT_EQ(TextOf(info, 2), "default");
}

TEST(CParamTextEnumValueBuilderString, TextsFollowTheMinimumOnly)
{
    CParamInfo info = MakeChoiceInfo();
    CParamTextEnumValueBuilderString builder(info, nullptr);
    builder.SetValue("Low;Mid;High");
    // The first entry sits at the minimum, so with 1 the texts cover 1 to 3. Raising the maximum
    // to 7 doesn't spread them: 3 is still "High".
    info.SetMinValue(1);
    EXPECT_EQ(TextOf(info, 1), "Low");
    info.SetMaxValue(7);
    EXPECT_EQ(TextOf(info, 3), "High");
    // The minimum is rounded, not cut off: 0.6 becomes 1, so 1 shows "Low". A start at 0 would
    // show "Mid".
    info.SetMinValue(0.6);
    EXPECT_EQ(TextOf(info, 1), "Low");
}

TEST(CParamTextEnumValueBuilderString, SameTextRebuildsOnceAndDisconnectStopsServing)
{
    CParamInfo info = MakeChoiceInfo();
    CParamTextEnumValueBuilderString builder(info, nullptr);
    struct SCounter : Velmor::Core::ICommand
    {
        int count = 0;
        void Execute() override { ++count; }
    } infoChanges;
    // Listening starts after the builder exists, so the count covers just the two SetValue calls,
    // of which the repeated one changes nothing.
    info.GetEventProvider()->AddListener(&infoChanges);
    builder.SetValue("A;B");
    builder.SetValue("A;B");
    EXPECT_EQ(infoChanges.count, 1);

    builder.Disconnect();
    // The builder still stores the new text, but the info keeps the converter for "A;B".
    builder.SetValue("C;D");
    EXPECT_STREQ(builder.GetValue(), "C;D");
    EXPECT_EQ(TextOf(info, 0), "A");
}

TEST(CParamTextEnumValueBuilderString, WithoutDefaultAnEmptyListShowsOutOfBounds)
{
    CParamInfo info = MakeChoiceInfo();
    CParamTextEnumValueBuilderString builder(info, nullptr);
    builder.SetValue("X");
    builder.SetValue("");
    // An enumeration without entries has no text for 1, yet reading "2" still works as a number.
    EXPECT_EQ(TextOf(info, 1), "Out Of Bounds");
    double value = -1;
    EXPECT_TRUE(info.GetValueToText()->TextToValue("2", value));
    EXPECT_EQ(value, 2);
}

TEST(CParamTextEnumValueBuilderString, InfoKeepsWorkingConvertersAfterTheBuilderGoes)
{
    const struct
    {
        const char* name;
        const char* text;
        // The rows combine both kinds of converter with both endings: destruction alone, or
        // Disconnect followed by destruction.
        bool withDefault;
        bool disconnectFirst;
        const char* shown;
    } cases[] = {
        {"enumeration, teardown", "On;Off", false, false, "Off"},
        {"enumeration, disconnect", "On;Off", true, true, "Off"},
        {"default, teardown", "", true, false, "default"},
        {"default, disconnect", "", true, true, "default"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Declared outside the inner block so that it outlives the builder.
        CParamInfo info = MakeChoiceInfo();
        {
            CParamTextEnumValueBuilderString builder(info, c.withDefault ? new CDefaultConverter() : nullptr);
            builder.SetValue(c.text);
            if (c.disconnectFirst)
                builder.Disconnect();
        }
        // Under the address sanitizer a converter freed with the builder fails here.
        EXPECT_EQ(TextOf(info, 1), c.shown);
    }
}
