/*
 * Loads small XML models that declare links, multi-links, connections and property selectors, then
 * checks how values travel between the objects they name. A test passes its text to a fixture load
 * method, finds the built objects by id, changes a source and reads the destination. Table-driven
 * tests clear the shared model and log before a case, so that ids and messages of the previous one
 * do not mix in. Faults are judged by the load's result and by text searched for in the formatted
 * log.
 */
#include "Velmor/AppEngine/CSkinModelFactory.h"

#include "ModelFileFixture.h"
#include "Velmor/DataModel/Objects/Curves/CCaptureCurve.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParamTimerProxy.h"
#include "Velmor/DataModel/Objects/Properties/IConstCustomPropertyInfo.h"
#include "Velmor/Math/FormulaBuilders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velmor;
using AppEngine::CSkinModel;
using AppEngine::Testing::FormatLog;
using ModelFactoryTest = AppEngine::Testing::CModelFactoryTest;

namespace
{

TEST_F(ModelFactoryTest, ParameterLinksMapValues)
{
    struct Case
    {
        const char* link;
        const char* source;
        const char* destination;
        double set;
        double expected;
    };
    const Case cases[] = {
        {"normalized='true' reverse='true'", "max='10'", "min='100' max='200'", 2, 180},
        {"reverse='1'", "max='1'", "max='1'", 0.25, 0.75},
        {"formula='2*y' variable='y'", "max='1'", "max='1'", 0.25, 0.5},
        {"formula='2*x' response_curve='square'", "max='1'", "max='1'", 0.25, 0.5},
        {"response_curve='square'", "max='1'", "max='1'", 0.5, 0.25},
        {"mode='diff' normalized='1'", "max='1' default='0.5'", "max='1' default='0.95'", 0.6, 1},
        {"mode='diff' normalized='1'", "max='1' default='0.5'", "max='1' default='0.2'", 0.6, 0.3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.link);
        model.Clear();
        log.Clear();
        // The link comes first: ids resolve only once the whole file is read.
        ASSERT_TRUE(LoadAll(std::string("<MODEL><PARAM_LINK from='a' to='b' ") + c.link + "/><PARAM id='a' " +
                            c.source + "/><PARAM id='b' " + c.destination + "/></MODEL>"))
            << FormatLog(log);
        Param("a")->SetValue(c.set);
        EXPECT_NEAR(Param("b")->GetValue(), c.expected, 1e-12);
    }
}

// Two links leave the same source with different settings, so b and c can be compared. With
// trigger_condition='modify' the link skips the transfer at load time; with capture_enabled='0'
// the begin of a capture is not passed on.
TEST_F(ModelFactoryTest, ModifyTriggerAndCaptureForwarding)
{
    ASSERT_TRUE(LoadAll("<MODEL><PARAM id='a' max='1' default='0.5'/><PARAM id='b' max='1' default='0.1'/>"
                        "<PARAM id='c' max='1'/>"
                        "<PARAM_LINK from='a' to='b' trigger_condition='modify' capture_enabled='0'/>"
                        "<PARAM_LINK from='a' to='c'/></MODEL>"));
    EXPECT_EQ(Param("b")->GetValue(), 0.1); // untouched until the source changes
    EXPECT_EQ(Param("c")->GetValue(), 0.5);
    Param("a")->BeginCapture();
    EXPECT_FALSE(Param("b")->IsCapturing());
    EXPECT_TRUE(Param("c")->IsCapturing());
    Param("a")->SetValue(0.7);
    Param("a")->EndCapture();
    // Switching capture forwarding off does not stop values: 0.7 still arrives at b.
    EXPECT_EQ(Param("b")->GetValue(), 0.7);
    EXPECT_FALSE(Param("c")->IsCapturing());
}

// A faulty link makes the load return false but does not stop the build. Each text puts one bad
// element before a good link from x to y, which must still be connected. The first case lacks both
// attributes and reports to, so to is checked before from.
TEST_F(ModelFactoryTest, LinkFaultsAreReported)
{
    struct Case
    {
        const char* element;
        const char* message;
    };
    const Case cases[] = {
        {"<PARAM_LINK/>", "E:PARAM_LINK: invalid link, missing to attribute."},
        {"<PARAM_LINK to='b'/>", "E:PARAM_LINK: invalid link, missing from attribute."},
        {"<STRING_LINK from='s'/>", "E:STRING_LINK: invalid link, missing to attribute."},
        {"<PARAM_LINK from='a' to='s'/>", "E:s: Unknown parameter identifier (wrong object type)."},
        {"<PARAM_LINK from='nothing' to='b'/>", "E:nothing: Unknown identifier (object does not exist)."},
        {"<PARAM_LINK from='a' to='b' formula='2*'/>", "E:Cannot create curve for link, invalid formula."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.element);
        model.Clear();
        log.Clear();
        EXPECT_FALSE(LoadAll(std::string("<MODEL><PARAM id='a' max='9'/><PARAM id='b' max='9'/><STRING id='s'/>") +
                             c.element + "<PARAM id='x' max='9'/><PARAM id='y' max='9'/>" +
                             "<PARAM_LINK from='x' to='y'/></MODEL>"));
        EXPECT_NE(FormatLog(log).find(c.message), std::string::npos) << FormatLog(log);
        // The model still works.
        EXPECT_TRUE(model.IsEnabled());
        Param("x")->SetValue(3);
        EXPECT_EQ(Param("y")->GetValue(), 3);
    }
}

// Settings of a link can be parameters of their own, named by the link's id, a dot and the
// setting. In a restricted load they are made when required: l.enabled and l.reverse are listed,
// l.mode is not.
TEST_F(ModelFactoryTest, LinkSubObjects)
{
    ASSERT_TRUE(LoadRestricted("<MODEL><REQUIRED_OBJECTS object_ids='l.enabled;l.reverse'/>"
                               "<PARAM id='a' max='1'/><PARAM id='b' max='1'/>"
                               "<PARAM_LINK id='l' from='a' to='b' reverse='true'/>"
                               "<PARAM_LINK from='a' to='b' enabled='no'/></MODEL>"))
        << FormatLog(log);
    ASSERT_TRUE(Has("a")); // referenced only by the links
    EXPECT_FALSE(Has("l.mode"));
    auto* enabled = Param("l.enabled");
    auto* reverse = Param("l.reverse");
    ASSERT_NE(enabled, nullptr);
    ASSERT_NE(reverse, nullptr);
    EXPECT_EQ(enabled->GetValue(), 1);
    EXPECT_EQ(reverse->GetValue(), 1);
    EXPECT_EQ(reverse->GetInfo().GetDefaultValue(), 1);
    EXPECT_STREQ(enabled->GetInfo().GetName(), "l.enabled");

    int notified = 0;
    Testing::CFunctionCommand count([&] { ++notified; });
    enabled->GetValueChangedEventProvider()->AddListener(&count);
    enabled->SetValue(0);
    EXPECT_EQ(enabled->GetValue(), 0);
    EXPECT_GE(notified, 1);
    // With l switched off, b gets the plain 0.25. Were l still at work, its reversal would send 1
    // - 0.25 = 0.75 to the same parameter.
    Param("a")->SetValue(0.25);
    EXPECT_EQ(Param("b")->GetValue(), 0.25); // the second link, not disabled by "no", still works
    // The listener is a local and the model lives on in the fixture, so it is taken off the list
    // before it is destroyed.
    enabled->GetValueChangedEventProvider()->PurgeListener(&count);
}

// A string link copies at load time and again when its source changes. The parameter-to-string
// link formats first: '.2' turns 2.5 into 2.50, which then replaces {value} in the content.
TEST_F(ModelFactoryTest, LinksOfTheOtherKinds)
{
    ASSERT_TRUE(LoadAll("<MODEL><PARAM id='p' max='10'/><STRING id='s' default='one'/><STRING id='t'/>"
                        "<STRING id='shown'/><STRING_LINK from='s' to='t'/>"
                        "<PARAM_TO_STRING_LINK from='p' to='shown' value_format='.2' content='{value}'/></MODEL>"))
        << FormatLog(log);
    EXPECT_STREQ(String("t")->GetValue(), "one");
    String("s")->SetValue("two");
    EXPECT_STREQ(String("t")->GetValue(), "two");
    Param("p")->SetValue(2.5);
    EXPECT_STREQ(String("shown")->GetValue(), "2.50");
}

// The proxy is added by hand under the id a, so that attributes of the MODEL element can reach it:
// refresh_time_ms is the general one, a_refresh_time carries the proxy's id.
TEST_F(ModelFactoryTest, RefreshPeriodsBelowOneMillisecondCountAsOne)
{
    DataModel::Objects::CCaptureParam source;
    auto* proxy = new DataModel::Objects::CCaptureParamTimerProxy(source, timer);
    ASSERT_TRUE(model.AddParamTimerProxy("a", proxy, nullptr, true));
    ASSERT_TRUE(LoadAll("<MODEL refresh_time_ms='0'/>"));
    EXPECT_EQ(proxy->GetRefreshTime(), 1);
    ASSERT_TRUE(LoadAll("<MODEL a_refresh_time='-5'/>"));
    EXPECT_EQ(proxy->GetRefreshTime(), 1);
    // The proxy was built on source, a local that is destroyed before the fixture's model, so the
    // model is emptied while source still exists.
    model.Clear();
}

// The default function is the mean: (1 + 2 + 6) / 3 = 3. A leading minus negates the result, so
// the minimum 1 becomes -1. Comparisons give 1 or 0 and must hold between neighbours: 1, 2, 2
// fails for < at the second pair but passes for <=. In the last case the sources are normalized
// first, 0.2 between -10 and 10 being 0.51; their mean 0.515 is negated, limited to 0 and mapped
// back to -10.
TEST_F(ModelFactoryTest, MultiLinkMuxFunctions)
{
    struct Case
    {
        const char* attributes;
        double a, b, c;
        double expected;
    };
    const Case cases[] = {
        {"", 1, 2, 6, 3},
        {"mux_function='max'", 1, 5, 2, 5},
        {"mux_function='-min'", 1, 5, 2, -1},
        {"mux_function='-mean'", 0.2, 0.4, 0.3, -0.3},
        {"mux_function='&lt;'", 1, 2, 2, 0},
        {"mux_function='&lt;'", 1, 2, 3, 1},
        {"mux_function='&lt;='", 1, 2, 2, 1},
        {"mux_function='='", 2, 2, 2, 1},
        {"mux_function='-mean' normalized='1'", 0.2, 0.4, 0.3, -10}, // limited to 0: the minimum
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        model.Clear();
        log.Clear();
        const std::string params = "<PARAM id='a' min='-10' max='10' default='" + std::to_string(c.a) +
                                   "'/><PARAM id='b' min='-10' max='10' default='" + std::to_string(c.b) +
                                   "'/><PARAM id='c' min='-10' max='10' default='" + std::to_string(c.c) +
                                   "'/><PARAM id='d' min='-10' max='10'/>";
        ASSERT_TRUE(LoadAll("<MODEL>" + params + "<PARAM_MULTI_LINK from='a;b;c' to='d' " + c.attributes +
                            "/></MODEL>"))
            << FormatLog(log);
        // No source is set after loading: the defaults of a, b and c have to pass through the link
        // during the load itself.
        EXPECT_NEAR(Param("d")->GetValue(), c.expected, 1e-9);
    }
}

// The same three parameters are sources and destinations, so they exclude one another. Setting b
// to 1 passes the gate; the maximum 1 is reversed to 0 and reaches a and c, while b keeps its 1.
TEST_F(ModelFactoryTest, MultiLinkRadioGroup)
{
    ASSERT_TRUE(LoadAll("<MODEL><PARAM id='a' type='boolean' default='1'/><PARAM id='b' type='boolean'/>"
                        "<PARAM id='c' type='boolean'/><PARAM_MULTI_LINK from='a;b;c' to='a;b;c' mux_function='max' "
                        "normalized='true' reverse='true' trigger_min='1'/></MODEL>"))
        << FormatLog(log);
    Param("b")->SetValue(1);
    EXPECT_EQ(Param("a")->GetValue(), 0);
    EXPECT_EQ(Param("b")->GetValue(), 1);
    EXPECT_EQ(Param("c")->GetValue(), 0);
    // Without the gate, switching b off would give a maximum of 0, reversed to 1, and turn the
    // others on. Since 0 lies below trigger_min, the whole group may be off.
    Param("b")->SetValue(0);
    EXPECT_EQ(Param("a")->GetValue(), 0);
    EXPECT_EQ(Param("c")->GetValue(), 0);
}

TEST_F(ModelFactoryTest, MultiLinkTriggerGatesAreDoubles)
{
    // A gate written 0.1 lets a source at 0.1 through; text that is no number leaves the gate off.
    ASSERT_TRUE(LoadAll("<MODEL><PARAM id='a' max='1'/><PARAM id='b' max='1'/><PARAM id='c' max='1'/>"
                        "<PARAM id='d' max='1'/><PARAM_MULTI_LINK from='a' to='b' trigger_min='0.1'/>"
                        "<PARAM_MULTI_LINK from='c' to='d' trigger_min='O.5'/></MODEL>"))
        << FormatLog(log);
    // The gate includes its own value and needs double precision: 0.1 as a float is about
    // 0.1000000015, so a source at 0.1 would fall below it.
    Param("a")->SetValue(0.1);
    EXPECT_EQ(Param("b")->GetValue(), 0.1);
    Param("a")->SetValue(0.05);
    EXPECT_EQ(Param("b")->GetValue(), 0.1); // below the gate
    Param("c")->SetValue(0.2);
    EXPECT_EQ(Param("d")->GetValue(), 0.2);
    EXPECT_NE(FormatLog(log).find("W:PARAM_MULTI_LINK, 'O.5' : invalid trigger_min, the gate stays off."),
              std::string::npos)
        << FormatLog(log);
}

// The curves are added by hand first, and the links in the file find them by id. At x = 3 the
// sources give 30, 3 and 2, so '-' subtracts the later ones from the first. Without a mux_function
// curves are summed, unlike parameter links, which take the mean.
TEST_F(ModelFactoryTest, CurveAndStringMultiLinks)
{
    const char* formulas[] = {"10*x", "x", "2"};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(model.AddCurve(("f" + std::to_string(i + 1)).c_str(),
                                   new DataModel::Objects::CCaptureCurve(
                                       Math::CreateFunctionFromFormula(formulas[i], "x"), true),
                                   nullptr, true));
    ASSERT_TRUE(model.AddCurve("g", new DataModel::Objects::CCaptureCurve, nullptr, true));
    ASSERT_TRUE(model.AddCurve("sum", new DataModel::Objects::CCaptureCurve, nullptr, true));
    ASSERT_TRUE(LoadAll("<MODEL><CURVE_MULTI_LINK from='f1;f2;f3' to='g' mux_function='-'/>"
                        "<CURVE_MULTI_LINK from='f1;f2' to='sum'/>"
                        "<STRING id='s1' default='a'/><STRING id='s2'/><STRING id='s3' default='c'/><STRING id='t'/>"
                        "<STRING_MULTI_LINK from='s1;s2;s3' to='t' separator=', '/></MODEL>"))
        << FormatLog(log);
    auto curve = [&](const char* id) {
        return AppEngine::FindAppObject<DataModel::ICaptureCurve>(model.GetObjects(), id, false);
    };
    EXPECT_DOUBLE_EQ(curve("g")->GetValue().Evaluate(3), 30 - 3 - 2);
    EXPECT_DOUBLE_EQ(curve("sum")->GetValue().Evaluate(3), 33);
    // The empty s2 keeps its place between two separators.
    EXPECT_STREQ(String("t")->GetValue(), "a, , c");
    String("s2")->SetValue("b");
    EXPECT_STREQ(String("t")->GetValue(), "a, b, c");
    model.Clear();
}

// The separator after a makes a second, empty id. It is looked up like the others, so the message
// has nothing between its two colons.
TEST_F(ModelFactoryTest, MultiLinkListEndingWithSeparatorFailsAtLinkTime)
{
    EXPECT_FALSE(LoadAll("<MODEL><PARAM id='a'/><PARAM id='b'/><PARAM_MULTI_LINK from='a;' to='b'/></MODEL>"));
    EXPECT_NE(FormatLog(log).find("E:: Unknown identifier (object does not exist)."), std::string::npos)
        << FormatLog(log);
}

// A connection works in both directions. Normalized, 5 of 10 gives 150 between 100 and 200, and
// 120 gives 2 back. With the default constraint the end that was set follows what the other could
// accept: q stops at its maximum 1, so p falls from 5 to 1 too.
TEST_F(ModelFactoryTest, ParameterConnections)
{
    struct Case
    {
        const char* attributes;
        const char* first;
        const char* second;
        bool setFirst;
        double set;
        double expectedFirst, expectedSecond;
    };
    const Case cases[] = {
        {"normalized='true'", "max='10'", "min='100' max='200'", true, 5, 5, 150},
        {"normalized='true'", "max='10'", "min='100' max='200'", false, 120, 2, 120},
        {"", "max='10'", "max='1'", true, 5, 1, 1},
        {"constraint='false'", "max='10'", "max='1'", true, 5, 5, 1},
        {"", "max='1'", "max='1'", false, 0.3, 0.3, 0.3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        model.Clear();
        log.Clear();
        ASSERT_TRUE(LoadAll(std::string("<MODEL><PARAM id='p' ") + c.first + "/><PARAM id='q' " + c.second +
                            "/><PARAM_CONNECTION id1='p' id2='q' " + c.attributes + "/></MODEL>"))
            << FormatLog(log);
        (c.setFirst ? Param("p") : Param("q"))->SetValue(c.set);
        EXPECT_NEAR(Param("p")->GetValue(), c.expectedFirst, 1e-9);
        EXPECT_NEAR(Param("q")->GetValue(), c.expectedSecond, 1e-9);
    }
    log.Clear();
    EXPECT_FALSE(LoadAll("<MODEL><PARAM_CONNECTION id1='p'/></MODEL>"));
    EXPECT_NE(FormatLog(log).find("E:PARAM_CONNECTION: invalid connection, missing id2 attribute."), std::string::npos);
}

TEST_F(ModelFactoryTest, APropertySelectorNobodyNeedsCreatesNothingAndSucceeds)
{
    EXPECT_TRUE(LoadRestricted("<MODEL><PROPERTY id='p'/><CONST_PROPERTY_SELECTOR id='sel' object_ids='p'/></MODEL>"))
        << FormatLog(log);
    EXPECT_FALSE(Has("sel"));
    EXPECT_EQ(log.GetMessageCount(0), 0);
}

// A wrong id does not prevent the selector: x is a parameter and not a property, so it is reported
// and skipped, and sel works with p0, p1 and p2. The load still returns false.
TEST_F(ModelFactoryTest, PropertySelector)
{
    EXPECT_FALSE(LoadAll("<MODEL><REQUIRED_OBJECTS object_ids='sel.selected_index'/>"
                         "<PROPERTY id='p0' name='zero'/><PROPERTY id='p1' name='one'/><PARAM id='x'/>"
                         "<PROPERTY id='p2' name='two'/>"
                         "<CONST_PROPERTY_SELECTOR id='sel' object_ids='p0;p1;x;p2' selected_index.name='Which'/>"
                         "<CONST_PROPERTY_SELECTOR id='empty'/></MODEL>"));
    const std::string text = FormatLog(log);
    EXPECT_NE(text.find("E:x: Unknown read only custom property identifier (wrong object type)."), std::string::npos)
        << text;
    EXPECT_NE(text.find("E:Cannot create property selector, custom_prop_ids field is empty."), std::string::npos)
        << text;

    auto* selector =
        AppEngine::FindAppObject<DataModel::IConstCaptureCustomProperty>(model.GetObjects(), "sel", false);
    auto* index = Param("sel.selected_index");
    ASSERT_NE(selector, nullptr);
    ASSERT_NE(index, nullptr);
    EXPECT_STREQ(index->GetInfo().GetName(), "Which");
    EXPECT_EQ(index->GetInfo().GetMinValue(), -1);
    // The range comes from the list as written, 4 - 1 = 3, although x was skipped; the tighter
    // limit applies when a value is set.
    EXPECT_EQ(index->GetInfo().GetMaxValue(), 3); // four ids listed
    EXPECT_EQ(index->GetValue(), -1);
    EXPECT_STREQ(selector->GetInfo().GetName(), "");

    int changes = 0, begins = 0, ends = 0;
    Testing::CFunctionCommand onChange([&] { ++changes; });
    Testing::CFunctionCommand onBegin([&] { ++begins; });
    Testing::CFunctionCommand onEnd([&] { ++ends; });
    selector->GetValueChangedEventProvider()->AddListener(&onChange);
    selector->GetBeginCaptureEventProvider()->AddListener(&onBegin);
    selector->GetEndCaptureEventProvider()->AddListener(&onEnd);

    index->SetValue(5); // clamped: the third source found, p2
    EXPECT_EQ(index->GetValue(), 2);
    EXPECT_STREQ(selector->GetInfo().GetName(), "two");
    EXPECT_EQ(changes, 1);
    index->SetValue(2);
    EXPECT_EQ(changes, 1); // the same index notifies nothing

    auto* p2 = AppEngine::FindAppObject<DataModel::ICaptureCustomProperty>(model.GetObjects(), "p2", false);
    p2->BeginCapture();
    EXPECT_EQ(begins, 1);
    index->SetValue(0); // p0 is not being edited: the gesture ends for the selector's listeners
    EXPECT_EQ(ends, 1);
    EXPECT_STREQ(selector->GetInfo().GetName(), "zero");
    // p2 is no longer selected and its gesture was already closed for the listeners, so this end
    // must not be counted again.
    p2->EndCapture();
    EXPECT_EQ(ends, 1);

    index->SetValue(-7);
    EXPECT_EQ(index->GetValue(), -1);
    EXPECT_STREQ(selector->GetInfo().GetName(), "");

    selector->GetValueChangedEventProvider()->PurgeListener(&onChange);
    selector->GetBeginCaptureEventProvider()->PurgeListener(&onBegin);
    selector->GetEndCaptureEventProvider()->PurgeListener(&onEnd);
    index->SetValue(1);
    // Disconnecting takes the sources away and resets the index to -1, no selection. After that
    // even 1 is limited to -1.
    model.DisconnectAll();
    EXPECT_EQ(index->GetValue(), -1);
    index->SetValue(1);
    EXPECT_EQ(index->GetValue(), -1); // no sources left
}

} // namespace
