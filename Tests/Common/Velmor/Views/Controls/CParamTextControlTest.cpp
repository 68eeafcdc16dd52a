/*
 * Checks the text side of a parameter: the viewer renders the value and unit through a content
 * template, and the control also parses typed text back into the parameter. A change of the value
 * or of its info renders the text again and raises the viewer's value event. Typed text is limited
 * to the range or refused, and afterwards the text shown is that of the parameter's value. The
 * last test replaces the number format and checks what an invalid one does.
 */
#include "ControlTestObjects.h"
#include "Velmor/Views/Controls/CParamTextControl.h"
#include "Velmor/Views/Controls/CParamTextViewer.h"

#include <gtest/gtest.h>

#include <string>

namespace Velmor::DataModel::Controls
{
namespace
{

using Objects::EParamType;
using Testing::CEventLog;
using Testing::MakeParam;

TEST(ParamText, FormatsWithTheParametersOwnTextAndUnit)
{
    auto param = MakeParam(EParamType::Real, 0, 10, 2.5, "dB");
    CParamTextViewer viewer(param.get());
    char* own = nullptr;
    // ValueToText allocates the buffer and stores it in the pointer passed; the caller frees it
    // with delete[].
    param->GetInfo().GetValueToText()->ValueToText(own, 2.5);
    EXPECT_EQ(std::string(viewer.GetValue()), std::string(own) + " dB");
    delete[] own;

    auto unitless = MakeParam(EParamType::Real, 0, 10, 2.5);
    CParamTextViewer bare(unitless.get());
    EXPECT_EQ(std::string(bare.GetValue()).back(), ' ') << "an empty unit still leaves the space";
}

struct SFormatCase
{
    EParamType type;
    double value;
    const char* text;
};

TEST(ParamText, ValueFormatDependsOnTheTypeGivenAtConstruction)
{
    // 2.25 is exact in binary, so one decimal is a true tie, which goes to the even digit: "2.2"
    // and not "2.3".
    const SFormatCase cases[] = {
        {EParamType::Real, 2.25, "2.2 Hz"}, // "%.1f"
        {EParamType::Integer, 3, "3 Hz"},   // "%.0f"
        {EParamType::Boolean, 1, "1 Hz"},
        {EParamType::Trigger, 0, "0 Hz"},
    };
    for (const SFormatCase& c : cases)
    {
        auto param = MakeParam(c.type, 0, 10, c.value, "Hz");
        CParamTextViewer viewer(param.get());
        viewer.GetConverter().SetContent("{value} {unit}");
        EXPECT_STREQ(viewer.GetValue(), c.text);
    }
    auto integer = MakeParam(EParamType::Integer, 0, 10, 3);
    // Built without a parameter, the viewer has no type to choose a format by. Connecting an
    // integer afterwards doesn't choose again, so 3 is shown as "3.0".
    CParamTextViewer later;
    later.Connect(integer.get());
    later.GetConverter().SetContent("{value}");
    EXPECT_STREQ(later.GetValue(), "3.0") << "connected later: the format stays \"%.1f\"";
}

TEST(ParamText, FollowsValueAndInfoAndKeepsItsTextWhenDisconnected)
{
    auto param = MakeParam(EParamType::Real, 0, 10, 1, "s");
    CParamTextViewer viewer(param.get());
    viewer.GetConverter().SetContent("{value} {unit}");
    CEventLog log;
    log.Listen(viewer.GetValueChangedEventProvider(), "text");
    // The unit change and the value change each raise one text event, hence the two counted below.
    param->GetInfoObject().SetUnit("ms");
    EXPECT_STREQ(viewer.GetValue(), "1.0 ms");
    param->SetValue(2);
    EXPECT_STREQ(viewer.GetValue(), "2.0 ms");
    EXPECT_EQ(log.Take().size(), 2u);

    viewer.Connect(nullptr);
    EXPECT_STREQ(viewer.GetValue(), "2.0 ms");
    EXPECT_FALSE(viewer.IsCapturing());
    EXPECT_TRUE(log.Take().empty());
}

// One typed text with the value it must leave in the parameter and the number of text events it
// must raise.
struct STypedCase
{
    const char* typed;
    double written; // the parameter's value afterwards (it starts at 4)
    int textEvents;
};

TEST(ParamTextControl, TypedTextIsParsedLimitedOrRefused)
{
    const STypedCase cases[] = {
        {"7", 7.0, 2},
        {"100", 10.0, 2},  // above the maximum: the maximum
        {"-3", 0.0, 2},    // below the minimum
        {"abc", 4.0, 2},   // the typed text, then the value's text again
        {"nan", 4.0, 2},   // parses, but is no value
        {"inf", 4.0, 2},
        {"-inf", 4.0, 2},
        {"1e999", 4.0, 2}, // overflows to infinity
    };
    for (const STypedCase& c : cases)
    {
        auto param = MakeParam(EParamType::Real, 0, 10, 4);
        CParamTextControl control(param.get());
        control.GetConverter().SetContent("{value}");
        CEventLog log;
        log.Listen(control.GetValueChangedEventProvider(), "text");
        // Listens to the parameter's set event. The value alone can't tell a refused text from one
        // that writes the starting value 4 again.
        CEventLog written;
        written.Listen(&param->GetValueSetEvent(), "set");
        control.SetValue(c.typed);
        EXPECT_EQ(param->GetValue(), c.written) << c.typed;
        EXPECT_EQ(log.Take().size(), static_cast<std::size_t>(c.textEvents)) << c.typed;
        // A row expecting 4 is a refused one. A new row whose text is a valid "4" would break this
        // reading.
        EXPECT_EQ(written.Take().size(), c.written == 4.0 ? 0u : 1u) << c.typed << ": nothing written";
    }
}

TEST(ParamTextControl, GesturesReachTheParameterAndDisconnectingStopsWrites)
{
    auto param = MakeParam(EParamType::Real, 0, 10, 4);
    CParamTextControl control(param.get());
    CEventLog log;
    log.Listen(control.GetBeginCaptureEventProvider(), "begin");
    log.Listen(control.GetEndCaptureEventProvider(), "end");
    control.BeginCapture();
    EXPECT_TRUE(control.IsCapturing());
    control.EndCapture();
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"begin", "end"}));
    control.Disconnect();
    // "9" lies within the range and would be written if the control were still connected.
    control.SetValue("9");
    EXPECT_EQ(param->GetValue(), 4.0);
    EXPECT_EQ(control.GetParam(), nullptr);
}

} // namespace
} // namespace Velmor::DataModel::Controls

#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/Views/Controls/ParamTextFormat.h"

namespace Velmor::DataModel::Controls
{
namespace
{

// A format is first accepted and then refused on the same viewer, so that the refusal can be
// checked against a format other than the initial one.
TEST(ParamText, AnInvalidValueFormatIsReportedAndChangesNothing)
{
    auto param = Testing::MakeParam(Objects::EParamType::Real, 0, 10, 2.5);
    CParamTextViewer viewer(param.get());
    viewer.GetConverter().SetContent("{value}");
    CoreUtilities::CMemMessageLog log;
    // The short form ".3" is accepted and gives three decimals, so 2.5 becomes "2.500".
    EXPECT_TRUE(ApplyValueFormat(viewer.GetConverter(), "PARAM_TEXT", ".3", &log));
    EXPECT_STREQ(viewer.GetValue(), "2.500") << "the format change updates the text";
    // In a printf format "%n" and "%s" expect pointers, which a floating-point value can't supply,
    // so such a text must not reach the formatting.
    EXPECT_FALSE(ApplyValueFormat(viewer.GetConverter(), "PARAM_TEXT", "%n%s", &log));
    // Still three decimals: the refused format leaves the one applied before in place. A return to
    // "%.1f" would show "2.5".
    EXPECT_STREQ(viewer.GetValue(), "2.500");
    ASSERT_EQ(log.GetMessageCount(1), 1);
    EXPECT_STREQ(log.GetEntries()[0].text.GetString(), "PARAM_TEXT, '%n%s' : Invalid value format. Using default.");
}

} // namespace
} // namespace Velmor::DataModel::Controls
