/*
 * Tests the settings that tie a MIDI controller to a parameter: how they are stored and read back
 * in several versions, when they raise their changed event, and how they map controller values
 * through a curve and a range. Stored() and Read() take a setting through an XML document so that
 * single attributes can be checked or supplied. Further tests cover the copying and growing of
 * lists of settings, and model proxies that write to a setting at once but learn of its own
 * changes at a timer tick.
 */
#include "Velmor/Audio/Plugin/MIDIControl/CInputMIDICCSetting.h"
#include "Velmor/Audio/Plugin/MIDIControl/CopyMIDICCSettings.h"
#include "Velmor/Audio/Plugin/Detail/TMIDICCSettingVector.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParamTimerProxy.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureValueWrapper.h"
#include "Velmor/DataModel/Objects/Params/MIDIControllerConversions.h"
#include "Velmor/Math/IFunction.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"

#include "Common/Velmor/Audio/Plugin/PluginTestSupport.h"
#include "Support/AllocationCounter.h"
#include "Support/AtOnce.h"
#include "Support/CMemoryDataStream.h"
#include "Support/SchedulingFakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>

using namespace Velmor;
using namespace Velmor::Audio::Plugin;
using DataModel::Objects::EParamValueCurve;
using Velmor::Audio::Plugin::Testing::CEventCounter;
using Velmor::Testing::CMemoryDataStream;

namespace
{

// Returns the XML text from the root element on, so whatever Print puts before "<S" does not
// matter to the searches. The answer of SerializeTo goes out through the pointer and is not
// checked here, because one test expects it to be false.
std::string Stored(const CMIDICCSetting& setting, bool* answer = nullptr)
{
    Serialization::CXmlDataObject document("S");
    const bool ok = setting.SerializeTo(document);
    if (answer != nullptr)
        *answer = ok;
    // Print allocates the array and the caller frees it with delete[], so the text must be copied
    // into the string first.
    char* text = nullptr;
    EXPECT_TRUE(document.Print(text));
    std::string result = text;
    delete[] text;
    return result.substr(result.find("<S"));
}

// Wraps the attributes in an <S/> element and returns the answer of DeSerializeFrom. That answer
// may be false although some fields were taken, so callers check the fields as well.
bool Read(CMIDICCSetting& setting, const char* attributes)
{
    Serialization::CXmlDataObject document("S");
    EXPECT_TRUE(document.Parse((std::string("<S ") + attributes + "/>").c_str()));
    return setting.DeSerializeFrom(document);
}

} // namespace

TEST(CMIDICCSetting, FreshSettingsStoreTheirDefaults)
{
    bool ok = false;
    const std::string input = Stored(CInputMIDICCSetting(), &ok);
    EXPECT_TRUE(ok);
    const std::string output = Stored(CMIDICCSetting(false));
    // The parts for min and max leave out the closing quote, so they match however many decimals
    // are written after the 0.
    for (const char* part : {"channel=\"0\"", "version=\"3\"", "number=\"0\"", "midiEnabled=\"0\"", "curve=\"Linear\"",
                             "min=\"0", "max=\"0", "type=\"CC\""})
    {
        EXPECT_NE(input.find(part), std::string::npos) << part << " in " << input;
        EXPECT_NE(output.find(part), std::string::npos) << part << " in " << output;
    }
    EXPECT_NE(input.find("automationEnabled=\"1\""), std::string::npos) << input;
    EXPECT_NE(output.find("automationEnabled=\"0\""), std::string::npos) << output;
}

// The setters accept a curve or kind that has no name, and the problem shows up when storing:
// SerializeTo answers false and leaves out that one attribute, but still writes the others, such
// as max.
TEST(CMIDICCSetting, UnnamedCurveOrKindIsNotStored)
{
    for (int variant = 0; variant < 2; ++variant)
    {
        SCOPED_TRACE(variant);
        CInputMIDICCSetting setting;
        if (variant == 0)
            setting.SetCurve(static_cast<EParamValueCurve>(13));
        else
            setting.SetType(3);
        // In the second variant the curve was not touched, so 6 is the default, the value stored
        // as "Linear".
        EXPECT_EQ(static_cast<int>(setting.GetCurve()), variant == 0 ? 13 : 6);
        bool ok = true;
        const std::string text = Stored(setting, &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(text.find(variant == 0 ? "curve=" : "type="), std::string::npos) << text;
        EXPECT_NE(text.find("max="), std::string::npos) << text;
    }
}

// Runs stored forms through a fresh setting. Version 3 has separate midiEnabled and
// automationEnabled attributes; version 2 has one "enabled" for MIDI, and automation then keeps
// the default given to the constructor: true in the input case, false in the output case. An
// attribute that cannot be used makes the answer false but does not stop the reading, so max is 4
// in each case.
TEST(CMIDICCSetting, ReadsEveryStoredVersion)
{
    const struct
    {
        const char* name;
        bool input;
        const char* attributes;
        bool answer;
        bool midi;
        bool automation;
        int type;
        int curve;
        double min;
    } cases[] = {
        {"version 3", true,
         "channel=\"2\" version=\"3\" number=\"7\" midiEnabled=\"1\" automationEnabled=\"0\" curve=\"Exp2\" "
         "min=\"-1\" max=\"4\" type=\"Note\"",
         true, true, false, 2, 11, -1.0},
        {"version 2 input", true,
         "channel=\"2\" version=\"2\" number=\"7\" enabled=\"1\" curve=\"Square Root\" min=\"1\" max=\"4\" "
         "type=\"NoteOnOff\"",
         true, true, true, 1, 4, 1.0},
        {"version 2 output", false,
         "channel=\"2\" version=\"2\" number=\"7\" enabled=\"1\" curve=\"Log0\" min=\"1\" max=\"4\" type=\"CC\"", true,
         true, false, 0, 3, 1.0},
        {"no version", true,
         "channel=\"2\" number=\"7\" enabled=\"1\" midiEnabled=\"0\" curve=\"Log\" min=\"1\" max=\"4\" type=\"Note\"",
         false, true, true, 2 /* kept */, 5, 1.0},
        {"lower-case curve", true,
         "channel=\"2\" version=\"3\" number=\"7\" midiEnabled=\"1\" automationEnabled=\"1\" curve=\"linear\" "
         "min=\"1\" max=\"4\" type=\"CC\"",
         false, true, true, 0, 6, 1.0},
        {"unknown kind", true,
         "channel=\"2\" version=\"3\" number=\"7\" midiEnabled=\"1\" automationEnabled=\"1\" curve=\"Exp\" "
         "min=\"1\" max=\"4\" type=\"cc\"",
         false, true, true, 2 /* kept */, 7, 1.0},
        {"min not a number", true,
         "channel=\"2\" version=\"3\" number=\"7\" midiEnabled=\"1\" automationEnabled=\"1\" curve=\"Exp\" "
         "min=\"nan\" max=\"4\" type=\"CC\"",
         false, true, true, 0, 7, 0.5 /* kept */},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMIDICCSetting setting(c.input);
        // Type 2 and minimum 0.5 differ from the defaults of 0, so a field that was left alone can
        // be told from one that was reset. With min="nan" the expected minimum is therefore 0.5
        // and not 0.
        setting.SetType(2);
        setting.SetMin(0.5);
        EXPECT_EQ(Read(setting, c.attributes), c.answer);
        EXPECT_EQ(setting.GetChannel(), 2);
        EXPECT_EQ(setting.GetNumber(), 7);
        EXPECT_EQ(setting.IsMIDIEnabled(), c.midi);
        EXPECT_EQ(setting.IsAutomationEnabled(), c.automation);
        EXPECT_EQ(setting.GetType(), c.type);
        EXPECT_EQ(static_cast<int>(setting.GetCurve()), c.curve);
        EXPECT_EQ(setting.GetMin(), c.min);
        EXPECT_EQ(setting.GetMax(), 4.0);
    }
}

// An event stands for a field that really changed. Setting an equal value, setting a NaN minimum,
// which is refused, and reading back the same state all stay silent.
TEST(CMIDICCSetting, RaisesItsEventOnlyOnRealChanges)
{
    CInputMIDICCSetting setting;
    setting.SetMin(1.0);
    setting.SetCurve(EParamValueCurve::Exp);
    // Counting starts after the two setters above, so their changes are not part of the numbers
    // below.
    CEventCounter changes(setting.GetChangedEvent());

    setting.SetMin(1.0);
    setting.SetMin(std::nan(""));
    // 0 and true are what a fresh input setting already holds for maximum, channel and automation,
    // so these calls change nothing.
    setting.SetMax(0.0);
    setting.SetChannel(0);
    setting.SetAutomationEnabled(true);
    EXPECT_EQ(changes.Get(), 0);
    EXPECT_EQ(setting.GetMin(), 1.0);

    const std::string same = Stored(setting);
    Serialization::CXmlDataObject document("S");
    ASSERT_TRUE(document.Parse(same.c_str()));
    EXPECT_TRUE(setting.DeSerializeFrom(document));
    EXPECT_EQ(changes.Get(), 0);

    // The stream first takes the complete state and then a second "curve" entry. Reading it
    // changes just the curve, from Exp to Square, and raises a single event.
    CMemoryDataStream onlyCurve;
    ASSERT_TRUE(setting.SerializeTo(onlyCurve));
    onlyCurve.WriteString("curve", "Square");
    EXPECT_TRUE(setting.DeSerializeFrom(onlyCurve));
    EXPECT_EQ(changes.Get(), 1);
    EXPECT_EQ(setting.GetCurve(), EParamValueCurve::Square);

    setting.SetNumber(5);
    EXPECT_EQ(changes.Get(), 2);
}

TEST(CMIDICCSetting, EveryChangeOfItsCurveOrRangeMovesTheConversionCount)
{
    // Conversions kept over a setting are made again only when this count moved: every way its
    // curve, minimum or maximum changes moves it.
    const struct
    {
        const char* name;
        void (*change)(CMIDICCSetting&);
    } cases[] = {
        {"curve", [](CMIDICCSetting& s) { s.SetCurve(EParamValueCurve::Exp2); }},
        {"minimum", [](CMIDICCSetting& s) { s.SetMin(-3.0); }},
        {"maximum", [](CMIDICCSetting& s) { s.SetMax(4.0); }},
        {"assigned",
         [](CMIDICCSetting& s) {
             CMIDICCSetting other;
             other.SetMin(2.0);
             s = other;
         }},
        {"read curve",
         [](CMIDICCSetting& s) {
             // Apart from the curve, each attribute repeats the default of a fresh input setting,
             // so the count can move here only because of the curve.
             EXPECT_TRUE(Read(s, "version=\"3\" channel=\"0\" number=\"0\" midiEnabled=\"false\" "
                                 "automationEnabled=\"true\" curve=\"Exp\" min=\"0\" max=\"0\" type=\"CC\""));
         }},
        {"read range",
         [](CMIDICCSetting& s) {
             // Here the maximum alone differs from a fresh input setting: 5 instead of 0.
             EXPECT_TRUE(Read(s, "version=\"3\" channel=\"0\" number=\"0\" midiEnabled=\"false\" "
                                 "automationEnabled=\"true\" curve=\"Linear\" min=\"0\" max=\"5\" type=\"CC\""));
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CInputMIDICCSetting setting;
        // Taken after the setting is built, so nothing the constructor does to this static count
        // can pass for the change under test. The number itself has no meaning; it is compared for
        // being different.
        const std::uint64_t before = CMIDICCSetting::GetConversionChanges();
        c.change(setting);
        EXPECT_NE(CMIDICCSetting::GetConversionChanges(), before);
    }
}

// A plug-in keeps a setting for each of its parameters, and a host without the editor open never
// listens to one: the settings take no event provider of their own until one is asked for, their
// changes meanwhile go to nobody and allocate nothing, and a listener that comes later hears
// what follows.
TEST(CMIDICCSetting, SettingsNobodyListensToMakeNoProvider)
{
    constexpr int kSettings = 64;
    const Velmor::Testing::CAllocationCounter built;
    Detail::TMIDICCSettingVector<CInputMIDICCSetting> settings(kSettings);
    // The fields and the pointer to a provider; one provider of 120 bytes each would go beyond.
    EXPECT_LE(built.GetBytes(), kSettings * 96);
    {
        // A second counter, so that the allocations made while building the list are not counted
        // against the setters.
        const Velmor::Testing::CAllocationCounter unheard;
        for (int i = 0; i < kSettings; ++i)
        {
            settings[i].SetNumber(7);
            settings[i].SetCurve(EParamValueCurve::Exp);
        }
        EXPECT_EQ(unheard.GetCount(), 0);
    }
    // Asking for the event is what creates the provider, and it does so for this one setting. The
    // change of its neighbour below goes unheard, which leaves the count at 1.
    CEventCounter changes(settings[kSettings - 1].GetChangedEvent());
    settings[kSettings - 1].SetNumber(8);
    settings[kSettings - 2].SetNumber(8);
    EXPECT_EQ(changes.Get(), 1);
}

// The GUI and a model may ask for the provider first at once while the audio thread learns a
// controller into the setting: both get the same provider, and a listener added through either
// hears the next change.
TEST(CMIDICCSetting, AProviderAskedForOnTwoThreadsAtOnceIsOne)
{
    // The threads meet differently from run to run, so the race is repeated. Each round needs a
    // new setting because the provider is made at the first request only.
    for (int round = 0; round < 50; ++round)
    {
        CInputMIDICCSetting setting;
        Core::IEventProvider* asked[2] = {};
        Velmor::Testing::RunAtOnce({[&] { asked[0] = &setting.GetChangedEvent(); },
                                    [&] { asked[1] = &setting.GetChangedEvent(); },
                                    [&] {
                                        for (int i = 0; i < 20; ++i)
                                            setting.SetNumber(i);
                                    }});
        EXPECT_EQ(asked[0], asked[1]);
        CEventCounter changes(*asked[1]);
        // The third thread writes 0 to 19, so 100 is a real change whichever of these numbers the
        // setting ended with.
        setting.SetNumber(100);
        EXPECT_EQ(changes.Get(), 1);
    }
}

// Walks the curves 0 to 12. Each name must lead back to its own curve when read, and each function
// must keep 0 at 0 and 1 at 1, so that a curve bends the values between the ends of a range but
// does not move the ends.
TEST(CMIDICCSetting, EveryCurveHasANameAFunctionAndItsInverse)
{
    for (int i = 0; i <= 12; ++i)
    {
        SCOPED_TRACE(i);
        const auto curve = static_cast<EParamValueCurve>(i);
        const char* name = CMIDICCSetting::GetCurveName(curve);
        ASSERT_NE(name, nullptr);
        CInputMIDICCSetting setting;
        // The answer is false because the other attributes are absent, yet the curve is taken
        // over; that is why it is checked separately.
        EXPECT_FALSE(Read(setting, (std::string("version=\"3\" curve=\"") + name + "\"").c_str()));
        EXPECT_EQ(setting.GetCurve(), curve);

        const Math::IFunction* function = nullptr;
        const Math::IFunction* inverse = nullptr;
        DataModel::Objects::GetParamValueCurveFunctions(curve, function, inverse);
        EXPECT_NEAR(function->Evaluate(0.0), 0.0, 1e-12);
        EXPECT_NEAR(function->Evaluate(1.0), 1.0, 1e-12);
        // The inner points are compared after a round trip through both functions, with a
        // tolerance for rounding.
        for (double x : {0.1, 0.5, 0.9})
            EXPECT_NEAR(inverse->Evaluate(function->Evaluate(x)), x, 1e-9);
    }
    // 13 is the first value past the named curves and gives null rather than a default name, so
    // callers must check for null before using the result.
    EXPECT_EQ(CMIDICCSetting::GetCurveName(static_cast<EParamValueCurve>(13)), nullptr);
    EXPECT_STREQ(CMIDICCSetting::GetCurveName(EParamValueCurve::Identity3), "Log0");
    EXPECT_STREQ(CMIDICCSetting::GetCurveName(EParamValueCurve::Identity9), "Exp0");
}

// Maps with the default linear curve. A minimum above the maximum turns the direction round: with
// 10 and 0, x = 0 gives 10 and x = 1 gives 0. With 2 and 6, x = 0.5 gives 2 + 0.5 * 4 = 4.
TEST(CMIDICCSetting, MapsControllerValuesThroughItsRange)
{
    const DataModel::Objects::CParamInfo info(DataModel::Objects::EParamType::Real, "p", "", "", nullptr, 0.0, 10.0,
                                              0.0);
    const struct
    {
        double min;
        double max;
        double x;
        double value;
    } cases[] = {{10, 0, 0.0, 10}, {10, 0, 1.0, 0}, {2, 6, 0.5, 4}, {3, 3, 0.7, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.min);
        CInputMIDICCSetting setting;
        setting.SetMin(c.min);
        setting.SetMax(c.max);
        EXPECT_NEAR(DataModel::Objects::NormalizedToParamValue(info, setting, c.x), c.value, 1e-12);
        // With equal ends each x leads to the same value, so there is no single x to get back;
        // that case follows below.
        if (c.min != c.max)
        {
            EXPECT_NEAR(DataModel::Objects::ParamValueToNormalized(info, setting, c.value), c.x, 1e-12);
        }
    }
    CInputMIDICCSetting flat;
    flat.SetMin(3.0);
    flat.SetMax(3.0);
    // Equal ends: the distance from the end, limited to [0, 1].
    EXPECT_NEAR(DataModel::Objects::ParamValueToNormalized(info, flat, 3.5), 0.05, 1e-12);
    // A value below the end gives a negative distance, (2 - 3) / 10 = -0.1, which the limit raises
    // to 0. The 3.5 above gave 0.5 / 10 = 0.05, with 10 being the width of the parameter's range.
    EXPECT_EQ(DataModel::Objects::ParamValueToNormalized(info, flat, 2.0), 0.0);
}

// Copies two output settings over three input settings. The third target has no source and must
// stay as it was, with its automation still on.
TEST(CopyMIDICCSettings, CopiesFieldsOverTheShorterListAndRaisesOnlyOnChange)
{
    Detail::TMIDICCSettingVector<CMIDICCSetting> source(2);
    source[0].SetChannel(3);
    source[0].SetNumber(9);
    source[0].SetMIDIEnabled(true);
    source[0].SetCurve(EParamValueCurve::Exp3);
    source[0].SetMin(-2.0);
    source[0].SetMax(8.0);
    source[0].SetType(1);
    Detail::TMIDICCSettingVector<CInputMIDICCSetting> target(3);
    CEventCounter first(target[0].GetChangedEvent());
    CEventCounter second(target[1].GetChangedEvent());
    CEventCounter third(target[2].GetChangedEvent());

    CopyMIDICCSettings(source, target);
    EXPECT_EQ(target[0].GetChannel(), 3);
    EXPECT_EQ(target[0].GetNumber(), 9);
    EXPECT_TRUE(target[0].IsMIDIEnabled());
    EXPECT_FALSE(target[0].IsAutomationEnabled());
    EXPECT_EQ(target[0].GetCurve(), EParamValueCurve::Exp3);
    EXPECT_EQ(target[0].GetMin(), -2.0);
    EXPECT_EQ(target[0].GetMax(), 8.0);
    EXPECT_EQ(target[0].GetType(), 1);
    // One event per changed field: channel, number, MIDI, curve, minimum, maximum and type make
    // seven, and automation going from true to false is the eighth.
    EXPECT_EQ(first.Get(), 8);
    EXPECT_EQ(second.Get(), 1); // automation only
    EXPECT_EQ(third.Get(), 0);
    EXPECT_TRUE(target[2].IsAutomationEnabled());

    // The fields are equal by now, so a second copy raises nothing.
    CopyMIDICCSettings(source, target);
    EXPECT_EQ(first.Get(), 8);
}

// Growing must carry over the existing settings together with their automation default, while
// added ones start with the default false. A negative count is refused and leaves the list as it
// was.
TEST(TMIDICCSettingVector, GrowingKeepsSettingsAndTheirAutomationDefault)
{
    Detail::TMIDICCSettingVector<CMIDICCSetting> settings(1);
    // Assignment takes over the automation default too; the element was built with false and
    // reports true from here on.
    settings[0] = CMIDICCSetting(true);
    settings[0].SetNumber(42);
    ASSERT_TRUE(settings.SetCount(3));
    EXPECT_EQ(settings[0].GetNumber(), 42);
    EXPECT_TRUE(settings[0].GetAutomationDefault());
    EXPECT_FALSE(settings[2].GetAutomationDefault());
    EXPECT_FALSE(settings[2].IsAutomationEnabled());
    EXPECT_FALSE(settings.SetCount(-1));
    EXPECT_EQ(settings.GetCount(), 3);
    // The cast selects the constructor that takes the interface instead of the copy constructor.
    // It takes over the number 42, but the automation default falls back to false.
    const CMIDICCSetting fromInterface(static_cast<const IMIDICCSetting&>(settings[0]));
    EXPECT_FALSE(fromInterface.GetAutomationDefault());
    EXPECT_EQ(fromInterface.GetNumber(), 42);
}

TEST(CMIDICCSetting, AWriteThroughItsModelProxyShowsWhatTheSettingKept)
{
    using Info = DataModel::Objects::IConstParamInfo;
    using CInfo = DataModel::Objects::CParamInfo;
    using IntWrapper = DataModel::TCaptureValueWrapper<IMIDICCSetting, Info, CInfo, int, int>;
    using BoolWrapper = DataModel::TCaptureValueWrapper<IMIDICCSetting, Info, CInfo, bool, bool>;

    // Order of declaration matters: the proxies are built on the wrappers and the timer, and the
    // wrappers on the setting, so each must be destroyed before what it refers to.
    CMIDICCSetting setting;
    IntWrapper channel(&setting, &IMIDICCSetting::GetChannel, &IMIDICCSetting::SetChannel, &setting.GetChangedEvent());
    IntWrapper number(&setting, &IMIDICCSetting::GetNumber, &IMIDICCSetting::SetNumber, &setting.GetChangedEvent());
    BoolWrapper enabled(&setting, &IMIDICCSetting::IsMIDIEnabled, &IMIDICCSetting::SetMIDIEnabled,
                        &setting.GetChangedEvent());
    Velmor::Testing::CManualTimerProvider timer;
    DataModel::Objects::CCaptureParamTimerProxy channelProxy(channel, timer);
    DataModel::Objects::CCaptureParamTimerProxy numberProxy(number, timer);
    DataModel::Objects::CCaptureParamTimerProxy enabledProxy(enabled, timer);

    const struct
    {
        DataModel::Objects::CCaptureParamTimerProxy* proxy;
        double written;
        double shown;
    } cases[] = {{&channelProxy, 3.7, 3}, {&numberProxy, 64.9, 64}, {&numberProxy, -0.5, 0}, {&enabledProxy, 0.5, 1}};
    // A write must show what the setting kept, without waiting for a tick. The integer fields cut
    // towards zero, so 3.7 gives 3 and -0.5 gives 0, not -1; for the flag, any value other than 0,
    // such as 0.5, reads back as 1.
    for (const auto& c : cases)
    {
        c.proxy->SetValue(c.written);
        EXPECT_EQ(c.proxy->GetValue(), c.shown) << c.written;
    }
    EXPECT_EQ(setting.GetChannel(), 3);
    EXPECT_EQ(setting.GetNumber(), 0);
    EXPECT_TRUE(setting.IsMIDIEnabled());

    // A change the plug-in makes (MIDI learn) reaches the model at the next tick.
    setting.SetChannel(9);
    EXPECT_EQ(channelProxy.GetValue(), 3);
    // The loop runs over a copy of the timers, so a command that adds or removes a timer during
    // its tick cannot break the iteration.
    for (const auto& [command, period] : std::map(timer.timers))
        timer.Tick(command);
    EXPECT_EQ(channelProxy.GetValue(), 9);
}
