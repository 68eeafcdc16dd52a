#include "Velmor/AppEngine/CSkinModelFactory.h"

#include "ParserTestSupport.h"
#include "Support/SchedulingFakes.h"
#include "Velmor/AppEngine/CModelState.h"
#include "Velmor/AppEngine/CSkinModel.h"
#include "Velmor/AppEngine/FindAppObject.h"
#include "Velmor/AppEngine/ICustomActionFactory.h"
#include "Velmor/Core/IRefreshTime.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/DataModel/Objects/CCaptureCurve.h"
#include "Velmor/DataModel/Objects/CCaptureParamAnimation.h"
#include "Velmor/DataModel/Objects/CCaptureParamTimerProxy.h"
#include "Velmor/Math/FormulaBuilders.h"
#include "Velmor/Math/IFunction.h"
#include "Velmor/DataModel/Objects/CCaptureParam.h"
#include "Velmor/DataModel/Objects/IParamInfo.h"
#include "Velmor/Runtime/IDynamicObject.h"
#include "Velmor/Runtime/INamedObjectsFactory.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Velmor;
using AppEngine::CSkinModel;
using AppEngine::CSkinModelFactory;
using AppEngine::CSkinParser;
using AppEngine::Testing::FormatLog;
using AppEngine::Testing::WriteFile;

namespace
{

// One model and a factory over it, reading model text from a file in a fresh folder.
class ModelFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        mFolder = std::filesystem::temp_directory_path() /
                  ("velmor-model-factory-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(mFolder);
    }
    void TearDown() override { std::filesystem::remove_all(mFolder); }

    std::string Write(const std::string& body, const std::string& name = "model.model")
    {
        const std::string path = (mFolder / name).string();
        WriteFile(path, body);
        return path;
    }
    /** Both passes the way the plug-in loads its model: everything of the file is created. */
    bool LoadAll(const std::string& body)
    {
        const std::string path = Write(body);
        factory.PreParseModel(path.c_str());
        return factory.ParseModel(path.c_str(), true);
    }
    /** One restricted parse: only required ids are created. */
    bool LoadRestricted(const std::string& body)
    {
        const std::string path = Write(body);
        return factory.ParseModel(path.c_str(), true);
    }
    DataModel::ICaptureParam* Param(const char* id)
    {
        return AppEngine::FindAppObject<DataModel::ICaptureParam>(model.GetObjects(), id, false);
    }
    DataModel::ICaptureString* String(const char* id)
    {
        return AppEngine::FindAppObject<DataModel::ICaptureString>(model.GetObjects(), id, false);
    }
    bool Has(const char* id) { return model.GetObjects().GetObject(id) != nullptr; }
    std::string Text(const char* id, double value)
    {
        char* text = nullptr;
        Param(id)->GetInfo().GetValueToText()->ValueToText(text, value);
        std::string result(text);
        delete[] text;
        return result;
    }

    std::filesystem::path mFolder;
    Testing::CManualTimerProvider timer;
    Testing::CQueuedInvoker invoker;
    CoreUtilities::CMemMessageLog log;
    CSkinModel model{&timer, &invoker, nullptr, &log};
    CSkinParser parser{&log};
    CSkinModelFactory factory{&log, &parser, &model, nullptr};
};

TEST_F(ModelFactoryTest, ObjectElementsFollowTheConventions)
{
    struct Case
    {
        const char* element;
        const char* message;
    };
    const Case cases[] = {
        {"PARAM", "Cannot create parameter, id field is empty."},
        {"STRING", "Cannot create string, id field is empty."},
        {"PROPERTY", "Cannot create property, id field is empty."},
    };
    // A restricted parse first: the required ids belong to the model and outlive the load, and a
    // full load requires everything.
    std::string restricted = "<MODEL><REQUIRED_OBJECTS object_ids='listed_PARAM;listed_STRING;listed_PROPERTY'/>";
    for (const auto& c : cases)
    {
        const std::string e = c.element;
        restricted += "<" + e + " id='loose_" + e + "'/><" + e + " id='kept_" + e + "' persistent='true'/><" + e +
                      " id='shown_" + e + "' exposed='1'/><" + e + " id='listed_" + e + "'/>";
    }
    EXPECT_TRUE(LoadRestricted(restricted + "</MODEL>"));
    EXPECT_EQ(log.GetMessageCount(0) + log.GetMessageCount(1), 0) << FormatLog(log);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.element);
        const std::string e = c.element;
        EXPECT_FALSE(Has(("loose_" + e).c_str()));
        EXPECT_TRUE(Has(("listed_" + e).c_str()));
        EXPECT_NE(model.GetPersistentObjects().GetObject(("kept_" + e).c_str()), nullptr);
        EXPECT_NE(model.GetExposedObjects().GetObject(("shown_" + e).c_str()), nullptr);
        EXPECT_EQ(model.GetPersistentObjects().GetObject(("shown_" + e).c_str()), nullptr);
    }
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.element);
        log.Clear();
        EXPECT_FALSE(LoadAll(std::string("<MODEL><") + c.element + " id=''/></MODEL>"));
        EXPECT_NE(FormatLog(log).find(std::string("E:") + c.message), std::string::npos) << FormatLog(log);
    }
}

TEST_F(ModelFactoryTest, ADuplicateParameterFailsTheParseButKeepsTheFirst)
{
    EXPECT_FALSE(LoadAll("<MODEL><PARAM id='p' max='10' default='4'/><PARAM id='p' max='2' persistent='true'/></MODEL>"));
    ASSERT_NE(Param("p"), nullptr);
    EXPECT_EQ(Param("p")->GetInfo().GetMaxValue(), 10);
    EXPECT_EQ(model.GetPersistentObjects().GetObject("p"), nullptr);
    EXPECT_TRUE(model.IsEnabled());
}

TEST_F(ModelFactoryTest, RequiredIdListsIncludePrefixesAndIndexes)
{
    EXPECT_TRUE(LoadRestricted("<MODEL><REQUIRED_OBJECTS object_ids='a.b;c;x[].value'/></MODEL>"));
    auto& required = model.GetRequiredObjectIds();
    for (const char* id : {"a", "a.b", "c", "x", "x[2].value", "x[7].value"})
        EXPECT_TRUE(required.IsObjectIdIncluded(id)) << id;
    for (const char* id : {"b", "a.c", "x[2].other"})
        EXPECT_FALSE(required.IsObjectIdIncluded(id)) << id;
}

TEST_F(ModelFactoryTest, APreParseThenParseCreatesEverything)
{
    const std::string path = Write("<MODEL id='m'><PARAM id='loose'/><STRING id='s' default='hi'/></MODEL>");
    ASSERT_TRUE(factory.PreParseModel(path.c_str()));
    EXPECT_FALSE(model.GetRequiredObjectIds().IsObjectIdIncluded("loose"));
    ASSERT_TRUE(factory.ParseModel(path.c_str(), true));
    EXPECT_TRUE(Has("loose"));
    ASSERT_NE(String("s"), nullptr);
    EXPECT_STREQ(String("s")->GetValue(), "hi");
    EXPECT_STREQ(model.GetName(), "m");
}

TEST_F(ModelFactoryTest, ParameterAttributes)
{
    struct Case
    {
        const char* attributes;
        double min, max, value;
        bool warns;
    };
    const Case cases[] = {
        {"type='boolean'", 0, 1, 0, false},
        {"type='boolean' max='5' default='3'", 0, 5, 3, false},
        {"type='enumeration' enum_values='a;b;c' min='1'", 1, 3, 1, false},
        {"type='enumeration' enum_values='a;b;c' min='1' max='2'", 1, 3, 1, true},
        {"type='integer' enum_values='a;b;c' max='10'", 0, 10, 0, false},
        {"min='-1' max='1' default='7'", -1, 1, 1, false},
        {"max='$_PARAM_MAX_INT_$'", 0, 9007199254740992.0, 0, false},
        {"max='$_PARAM_MAX_$'", 0, DBL_MAX, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        log.Clear();
        model.Clear();
        ASSERT_TRUE(LoadAll(std::string("<MODEL><PARAM id='p' ") + c.attributes + "/></MODEL>")) << FormatLog(log);
        ASSERT_NE(Param("p"), nullptr);
        EXPECT_EQ(Param("p")->GetInfo().GetMinValue(), c.min);
        EXPECT_EQ(Param("p")->GetInfo().GetMaxValue(), c.max);
        EXPECT_EQ(Param("p")->GetValue(), c.value);
        EXPECT_EQ(FormatLog(log).find(
                      "W:the number of values in the enumeration list is different from specified min/max range") !=
                      std::string::npos,
                  c.warns);
    }
    EXPECT_EQ(Param("p")->GetInfo().GetDefaultValue(), 0);

    model.Clear();
    ASSERT_TRUE(LoadAll("<MODEL><PARAM id='e' type='enumeration' enum_values='a;b;c' min='1'/>"
                        "<PARAM id='i' type='integer' enum_values='a;b;c' max='3'/></MODEL>"));
    EXPECT_EQ(Text("e", 1), "a");
    EXPECT_EQ(Text("e", 3), "c");
    EXPECT_EQ(Text("i", 1), "1.0");
}

TEST_F(ModelFactoryTest, ValueFormats)
{
    ASSERT_TRUE(LoadAll("<MODEL><PARAM id='good' max='9' value_format='.3'/>"
                        "<PARAM id='bad' max='9' value_format='%.3f'/></MODEL>"));
    EXPECT_EQ(Text("good", 1.23456), "1.235");
    EXPECT_EQ(Text("bad", 1.23456), "1.2");
    EXPECT_NE(FormatLog(log).find("W:PARAM, '%.3f' : Invalid value format. Using default."), std::string::npos)
        << FormatLog(log);
}

TEST_F(ModelFactoryTest, DescriptionMetadata)
{
    ASSERT_TRUE(LoadAll("<MODEL><PARAM id='always' locked='always'/><PARAM id='off' locked='no'/>"
                        "<PARAM id='never' locked='never' lock_context=''/><PARAM id='plain' name='Plain'/>"
                        "</MODEL>"));
    auto metadata = [&](const char* id) { return Param(id)->GetInfo().GetMetadata(); };
    ASSERT_NE(metadata("always"), nullptr);
    EXPECT_TRUE(metadata("always")->HasObject("locked", DataModel::IConstCaptureParam::InterfaceId));
    EXPECT_TRUE(metadata("off")->HasObject("locked", DataModel::IConstCaptureParam::InterfaceId));
    ASSERT_NE(metadata("never"), nullptr);
    EXPECT_FALSE(metadata("never")->HasObject("locked", DataModel::IConstCaptureParam::InterfaceId));
    EXPECT_TRUE(metadata("never")->HasObject("lock_context", DataModel::IConstCaptureString::InterfaceId));
    EXPECT_STREQ(Param("plain")->GetInfo().GetName(), "Plain");
}

TEST_F(ModelFactoryTest, FileLoadersNeedTheirAttributes)
{
    EXPECT_FALSE(LoadAll("<MODEL><PROPERTY id='p' load_file_types='*.wav;*.*' wav_file_loader='NoSuchLoader'/>"
                         "</MODEL>"));
    const std::string text = FormatLog(log);
    EXPECT_NE(text.find("E:NoSuchLoader: invalid file loader type"), std::string::npos) << text;
    EXPECT_NE(text.find("E:missing ANY_file_loader attribute"), std::string::npos) << text;
    EXPECT_TRUE(Has("p")); // the object stays
}

TEST_F(ModelFactoryTest, TheBuildReportsItsStagesInOrderAndEnablesTheModel)
{
    ASSERT_TRUE(LoadAll("<MODEL><PARAM id='p'/></MODEL>"));
    std::vector<std::string> infos;
    for (const auto& entry : log.GetEntries())
        if (entry.type == 2)
            infos.emplace_back(entry.text.GetString());
    const std::vector<std::string> expected = {
        "Pre-Parsing the model...",
        "Parsing the model...",
        "Pre-Linking objects (managing dynamic collections)...",
        "Pre-Compiling Collections...",
        "Storing objects information...",
        "Setting up collections count...",
        "Linking objects...",
        "Executing Post Build Commands",
        "Cleaning...",
    };
    EXPECT_EQ(infos, expected);
    EXPECT_TRUE(model.IsEnabled());
}

TEST_F(ModelFactoryTest, ParamMaxDefinesExpandInBothPasses)
{
    char largest[DBL_MAX_10_EXP + 32];
    std::snprintf(largest, sizeof largest, "%f", DBL_MAX);
    EXPECT_EQ(std::string(largest).size(), 309u + 7u);
    ASSERT_TRUE(LoadRestricted("<MODEL><REQUIRED_OBJECTS object_ids='p$_PARAM_MAX_INT_$'/>"
                               "<STRING id='p9007199254740992' default='$_PARAM_MAX_$'/></MODEL>"));
    ASSERT_NE(String("p9007199254740992"), nullptr);
    EXPECT_STREQ(String("p9007199254740992")->GetValue(), largest);
}

TEST_F(ModelFactoryTest, RefreshTimesFromTheModelElement)
{
    DataModel::Objects::CCaptureParam sourceA;
    DataModel::Objects::CCaptureParam sourceB;
    auto* a = new DataModel::Objects::CCaptureParamTimerProxy(sourceA, timer);
    auto* b = new DataModel::Objects::CCaptureParamTimerProxy(sourceB, timer);
    ASSERT_TRUE(model.AddParamTimerProxy("a", a, nullptr, true));
    ASSERT_TRUE(model.AddParamTimerProxy("b", b, nullptr, true));
    const int before = b->GetRefreshTime();
    ASSERT_TRUE(LoadAll("<MODEL a_refresh_time='100'/>"));
    EXPECT_EQ(a->GetRefreshTime(), 100);
    EXPECT_EQ(b->GetRefreshTime(), before);
    ASSERT_TRUE(LoadAll("<MODEL refresh_time_ms='20' a_refresh_time='100'/>"));
    EXPECT_EQ(a->GetRefreshTime(), 100);
    EXPECT_EQ(b->GetRefreshTime(), 20);
    model.Clear(); // the proxies go before their sources
}

TEST_F(ModelFactoryTest, AModelWithoutIdKeepsItsName)
{
    model.SetName("before");
    ASSERT_TRUE(LoadAll("<MODEL/>"));
    EXPECT_STREQ(model.GetName(), "before");
}

TEST_F(ModelFactoryTest, AValueScriptWithoutEngineWarns)
{
    ASSERT_TRUE(LoadAll("<MODEL><PARAM id='p' on_value_changed_script='x=1'/></MODEL>"));
    EXPECT_EQ(log.GetMessageCount(0), 0);
    EXPECT_NE(FormatLog(log).find("W:PARAM p: on_value_changed_script ignored, no script engine"), std::string::npos)
        << FormatLog(log);
}

TEST_F(ModelFactoryTest, LoadFileAttributeReadsWholeFiles)
{
    char* buffer = nullptr;
    ASSERT_TRUE(CSkinModelFactory::LoadFileAttribute(Write("", "empty.txt").c_str(), buffer, &log));
    ASSERT_NE(buffer, nullptr); // an empty text, never a null buffer
    EXPECT_STREQ(buffer, "");
    delete[] buffer;
    ASSERT_TRUE(CSkinModelFactory::LoadFileAttribute(Write("abc", "abc.txt").c_str(), buffer, &log));
    EXPECT_STREQ(buffer, "abc");
    delete[] buffer;
    const std::string missing = (mFolder / "missing.txt").string();
    EXPECT_FALSE(CSkinModelFactory::LoadFileAttribute(missing.c_str(), buffer, &log));
    EXPECT_EQ(buffer, nullptr);
    EXPECT_NE(FormatLog(log).find("E:Failed to open file '" + missing + "'"), std::string::npos);
}

class CCountingFactory final : public AppEngine::ICustomActionFactory
{
public:
    explicit CCountingFactory(int& destroyed) : mDestroyed(destroyed) {}
    ~CCountingFactory() override { ++mDestroyed; }
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override
    {
        auto* previous = mLog;
        mLog = log;
        return previous;
    }
    AppEngine::ICustomAction* CreateAction(const Containers::IConstNamedAttributes&) const override
    {
        return nullptr;
    }

private:
    int& mDestroyed;
    Core::IMessageLog* mLog = nullptr;
};

TEST_F(ModelFactoryTest, ActionFactoryNamesAreTakenOnce)
{
    int destroyed = 0;
    EXPECT_TRUE(factory.RegisterActionFactory("Do", new CCountingFactory(destroyed), true));
    EXPECT_FALSE(factory.RegisterActionFactory("Do", new CCountingFactory(destroyed), true));
    EXPECT_EQ(destroyed, 1); // the second one is released at once
    EXPECT_FALSE(factory.RegisterActionFactory("", new CCountingFactory(destroyed), true));
    EXPECT_EQ(destroyed, 2);
    EXPECT_TRUE(factory.UnregisterActionFactory("Do"));
    EXPECT_EQ(destroyed, 3);
    EXPECT_FALSE(factory.UnregisterActionFactory("Do"));
}

} // namespace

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
    EXPECT_EQ(Param("b")->GetValue(), 0.7);
    EXPECT_FALSE(Param("c")->IsCapturing());
}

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
    Param("a")->SetValue(0.25);
    EXPECT_EQ(Param("b")->GetValue(), 0.25); // the second link, not disabled by "no", still works
    enabled->GetValueChangedEventProvider()->PurgeListener(&count);
}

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

TEST_F(ModelFactoryTest, RefreshPeriodsBelowOneMillisecondCountAsOne)
{
    DataModel::Objects::CCaptureParam source;
    auto* proxy = new DataModel::Objects::CCaptureParamTimerProxy(source, timer);
    ASSERT_TRUE(model.AddParamTimerProxy("a", proxy, nullptr, true));
    ASSERT_TRUE(LoadAll("<MODEL refresh_time_ms='0'/>"));
    EXPECT_EQ(proxy->GetRefreshTime(), 1);
    ASSERT_TRUE(LoadAll("<MODEL a_refresh_time='-5'/>"));
    EXPECT_EQ(proxy->GetRefreshTime(), 1);
    model.Clear();
}

} // namespace

namespace
{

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
        EXPECT_NEAR(Param("d")->GetValue(), c.expected, 1e-9);
    }
}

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
    EXPECT_STREQ(String("t")->GetValue(), "a, , c");
    String("s2")->SetValue("b");
    EXPECT_STREQ(String("t")->GetValue(), "a, b, c");
    model.Clear();
}

TEST_F(ModelFactoryTest, MultiLinkListEndingWithSeparatorFailsAtLinkTime)
{
    EXPECT_FALSE(LoadAll("<MODEL><PARAM id='a'/><PARAM id='b'/><PARAM_MULTI_LINK from='a;' to='b'/></MODEL>"));
    EXPECT_NE(FormatLog(log).find("E:: Unknown identifier (object does not exist)."), std::string::npos)
        << FormatLog(log);
}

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

} // namespace

namespace
{

TEST_F(ModelFactoryTest, APropertySelectorNobodyNeedsCreatesNothingAndSucceeds)
{
    EXPECT_TRUE(LoadRestricted("<MODEL><PROPERTY id='p'/><CONST_PROPERTY_SELECTOR id='sel' object_ids='p'/></MODEL>"))
        << FormatLog(log);
    EXPECT_FALSE(Has("sel"));
    EXPECT_EQ(log.GetMessageCount(0), 0);
}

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
    p2->EndCapture();
    EXPECT_EQ(ends, 1);

    index->SetValue(-7);
    EXPECT_EQ(index->GetValue(), -1);
    EXPECT_STREQ(selector->GetInfo().GetName(), "");

    selector->GetValueChangedEventProvider()->PurgeListener(&onChange);
    selector->GetBeginCaptureEventProvider()->PurgeListener(&onBegin);
    selector->GetEndCaptureEventProvider()->PurgeListener(&onEnd);
    index->SetValue(1);
    model.DisconnectAll();
    EXPECT_EQ(index->GetValue(), -1);
    index->SetValue(1);
    EXPECT_EQ(index->GetValue(), -1); // no sources left
}

} // namespace

namespace
{

DataModel::IConstCaptureParam* ConstParam(CSkinModel& model, const char* id)
{
    return AppEngine::FindAppObject<DataModel::IConstCaptureParam>(model.GetObjects(), id, false);
}

TEST_F(ModelFactoryTest, FormulaParametersFollowTheirVariables)
{
    ASSERT_TRUE(LoadAll("<MODEL><FORMULA_PARAM id='f' formula='2*a' max='1'/><PARAM id='a' max='9'/>"
                        "<FORMULA_PARAM id='k' formula='5' max='1'/></MODEL>"))
        << FormatLog(log);
    auto* f = ConstParam(model, "f");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Param("f"), nullptr); // read-only
    int changes = 0;
    Testing::CFunctionCommand count([&] { ++changes; });
    f->GetValueChangedEventProvider()->AddListener(&count);
    Param("a")->SetValue(0.25);
    EXPECT_EQ(f->GetValue(), 0.5);
    Param("a")->SetValue(3);
    EXPECT_EQ(f->GetValue(), 6); // not clamped to its own range
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(ConstParam(model, "k")->GetValue(), 5);
    f->GetValueChangedEventProvider()->PurgeListener(&count);
}

TEST_F(ModelFactoryTest, FormulaVariablesUnboundAndCaptured)
{
    EXPECT_FALSE(LoadAll("<MODEL><PARAM id='a' max='9'/><PARAM id='b' max='9'/>"
                         "<FORMULA_PARAM id='f' formula='a+b+missing+1'/></MODEL>"));
    EXPECT_NE(FormatLog(log).find("E:missing: Unknown identifier (object does not exist)."), std::string::npos)
        << FormatLog(log);
    auto* f = ConstParam(model, "f");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetValue(), 1); // the unbound name reads 0
    int begins = 0, ends = 0;
    Testing::CFunctionCommand onBegin([&] { ++begins; });
    Testing::CFunctionCommand onEnd([&] { ++ends; });
    f->GetBeginCaptureEventProvider()->AddListener(&onBegin);
    f->GetEndCaptureEventProvider()->AddListener(&onEnd);
    Param("a")->BeginCapture();
    Param("b")->BeginCapture();
    Param("a")->EndCapture();
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 0);
    Param("b")->EndCapture();
    EXPECT_EQ(ends, 1);
    f->GetBeginCaptureEventProvider()->PurgeListener(&onBegin);
    f->GetEndCaptureEventProvider()->PurgeListener(&onEnd);
}

TEST_F(ModelFactoryTest, FormulaObjectsNeverUseThemselves)
{
    struct Case
    {
        const char* formulas;
        const char* message;
        double f;
    };
    // The binding that closes the loop is refused; in the chain it is h's use of f, so f reads 0
    // there: h = 0, g = h + a = 2, f = g + 1 = 3.
    const Case cases[] = {
        {"<FORMULA_PARAM id='f' formula='f+1'/>", "E:f: a formula cannot use itself, the variable stays unbound.", 1},
        {"<FORMULA_PARAM id='f' formula='g+1'/><FORMULA_PARAM id='g' formula='h+a'/>"
         "<FORMULA_PARAM id='h' formula='f*2'/>",
         "E:f: a formula cannot use itself, the variable stays unbound.", 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.formulas);
        model.Clear();
        log.Clear();
        EXPECT_FALSE(LoadAll(std::string("<MODEL><PARAM id='a' max='9'/>") + c.formulas + "</MODEL>"));
        EXPECT_NE(FormatLog(log).find(c.message), std::string::npos) << FormatLog(log);
        Param("a")->SetValue(2); // a change travels once through the chain and stops
        EXPECT_EQ(ConstParam(model, "f")->GetValue(), c.f);
    }
}

TEST_F(ModelFactoryTest, FormulaErrorsComeBeforeTheRequiredCheck)
{
    EXPECT_FALSE(LoadRestricted("<MODEL><FORMULA_PARAM id='loose' formula='2*'/></MODEL>"));
    EXPECT_NE(FormatLog(log).find("E:loose: cannot create object (invalid formula)"), std::string::npos)
        << FormatLog(log);
    log.Clear();
    EXPECT_FALSE(LoadAll("<MODEL><FORMULA_PARAM formula='1'/></MODEL>"));
    EXPECT_NE(FormatLog(log).find("E:Cannot create param, id field is empty."), std::string::npos) << FormatLog(log);
}

} // namespace

namespace
{

TEST_F(ModelFactoryTest, FormulaCurvesAndSurfaces)
{
    EXPECT_FALSE(LoadAll("<MODEL><PARAM id='a' max='9' default='3'/><PARAM id='x' max='9' default='5'/>"
                         "<FORMULA_CURVE id='c' formula='a*x' x_max='10' y_min='-1' y_name='Gain'/>"
                         "<FORMULA_CURVE id='t' variable='u' formula='u+x'/>"
                         "<FORMULA_CURVE id='g' formula='missing(x)+1'/>"
                         "<FORMULA_CURVE id='self' formula='self(x)+1'/>"
                         "<FORMULA_SURFACE id='s' formula='x*y+a' z_max='4'/>"
                         "<FORMULA_SURFACE id='avg' formula='nothing(x, y)'/>"
                         "<FORMULA_CURVE id='nested' formula='c(x)*2'/></MODEL>"));
    const std::string text = FormatLog(log);
    EXPECT_NE(text.find("E:self: a formula cannot use itself, the variable stays unbound."), std::string::npos)
        << text;
    auto curve = [&](const char* id) {
        return AppEngine::FindAppObject<DataModel::IConstCaptureCurve>(model.GetObjects(), id, false);
    };
    auto surface = [&](const char* id) {
        return AppEngine::FindAppObject<DataModel::IConstCaptureSurface>(model.GetObjects(), id, false);
    };
    ASSERT_NE(curve("c"), nullptr);
    EXPECT_EQ(curve("c")->GetValue().Evaluate(2), 6);
    EXPECT_EQ(curve("c")->GetInfo().GetXInfo().GetMaxValue(), 10);
    EXPECT_EQ(curve("c")->GetInfo().GetYInfo().GetMinValue(), -1);
    EXPECT_STREQ(curve("c")->GetInfo().GetYInfo().GetName(), "Gain");
    EXPECT_EQ(curve("t")->GetValue().Evaluate(1), 6);      // x is the parameter x here
    EXPECT_EQ(curve("g")->GetValue().Evaluate(2), 3);      // an unbound curve is the identity
    EXPECT_EQ(curve("self")->GetValue().Evaluate(2), 3);   // refused: keeps the identity
    EXPECT_EQ(surface("s")->GetValue().Evaluate(2, 3), 9);
    EXPECT_EQ(surface("s")->GetInfo().GetZInfo().GetMaxValue(), 4);
    EXPECT_EQ(surface("avg")->GetValue().Evaluate(2, 4), 3); // an unbound surface is the average
    EXPECT_EQ(curve("nested")->GetValue().Evaluate(2), 12);

    int changes = 0;
    Testing::CFunctionCommand count([&] { ++changes; });
    curve("nested")->GetValueChangedEventProvider()->AddListener(&count);
    Param("a")->SetValue(4); // a → c → nested, one notification each step
    EXPECT_EQ(curve("nested")->GetValue().Evaluate(2), 16);
    EXPECT_EQ(changes, 1);
    curve("nested")->GetValueChangedEventProvider()->PurgeListener(&count);
}

} // namespace

namespace
{

TEST_F(ModelFactoryTest, ValueFormatAndEnumerationSubObjects)
{
    ASSERT_TRUE(LoadRestricted("<MODEL><REQUIRED_OBJECTS object_ids='p.value_format;e.enum_values'/>"
                               "<PARAM id='p' max='9' value_format='.3' value_format.name='Format'/>"
                               "<PARAM id='e' type='enumeration' enum_values='a;b' max='1'/></MODEL>"))
        << FormatLog(log);
    auto* format = String("p.value_format");
    ASSERT_NE(format, nullptr);
    EXPECT_STREQ(format->GetValue(), ".3");
    EXPECT_STREQ(format->GetInfo().GetDefaultValue(), ".3");
    EXPECT_STREQ(format->GetInfo().GetName(), "Format");
    EXPECT_EQ(Text("p", 1.23456), "1.235");
    format->SetValue(".1");
    EXPECT_EQ(Text("p", 1.23456), "1.2");

    auto* texts = String("e.enum_values");
    ASSERT_NE(texts, nullptr);
    EXPECT_EQ(Text("e", 1), "b");
    texts->SetValue("off;on");
    EXPECT_EQ(Text("e", 1), "on");
}

} // namespace

namespace
{

TEST_F(ModelFactoryTest, AliveFollowsTheModel)
{
    ASSERT_TRUE(LoadRestricted("<MODEL><REQUIRED_OBJECTS object_ids='alive'/><PARAM id='a' max='9'/>"
                               "<PARAM id='b' max='9'/><PARAM_LINK from='a' to='b'/></MODEL>"))
        << FormatLog(log);
    auto* alive = Param("alive");
    ASSERT_NE(alive, nullptr);
    EXPECT_EQ(alive->GetValue(), 1);
    alive->SetValue(0); // asleep: the link is paused
    EXPECT_FALSE(model.IsEnabled());
    Param("a")->SetValue(4);
    EXPECT_EQ(Param("b")->GetValue(), 0);
    model.SetEnabled(true); // awake again: the link catches up
    EXPECT_EQ(alive->GetValue(), 1);
    EXPECT_EQ(Param("b")->GetValue(), 4);
}

TEST_F(ModelFactoryTest, LinkIdsWithIndexesRequireTheirPrefixes)
{
    ASSERT_TRUE(LoadRestricted("<MODEL><PARAM_LINK from='x[2].value' to='y'/><PARAM id='x'/><PARAM id='x[2]'/>"
                               "<PARAM id='x[2].value'/><PARAM id='x[3].value'/><PARAM id='y'/></MODEL>"))
        << FormatLog(log);
    for (const char* id : {"x", "x[2]", "x[2].value", "y"})
        EXPECT_TRUE(Has(id)) << id;
    EXPECT_FALSE(Has("x[3].value"));
}

TEST_F(ModelFactoryTest, AStateToRestoreIsRestoredAtTheEndOfTheBuild)
{
    const std::string text = "<MODEL><PARAM id='a' max='9' persistent='true'/><STRING id='s' persistent='1'/></MODEL>";
    ASSERT_TRUE(LoadAll(text));
    Param("a")->SetValue(7);
    String("s")->SetValue("kept");
    AppEngine::CModelState state;
    model.CaptureState(state, nullptr, false);

    Testing::CManualTimerProvider otherTimer;
    Testing::CQueuedInvoker otherInvoker;
    CSkinModel other(&otherTimer, &otherInvoker, nullptr, &log);
    CSkinParser otherParser(&log);
    CSkinModelFactory otherFactory(&log, &otherParser, &other, nullptr);
    otherFactory.SetStateToRestore(&state);
    const std::string path = Write(text, "other.model");
    ASSERT_TRUE(otherFactory.ParseModel(path.c_str(), true));
    EXPECT_EQ(AppEngine::FindAppObject<DataModel::ICaptureParam>(other.GetObjects(), "a", false)->GetValue(), 7);
    EXPECT_STREQ(AppEngine::FindAppObject<DataModel::ICaptureString>(other.GetObjects(), "s", false)->GetValue(),
                 "kept");
}

TEST_F(ModelFactoryTest, ANestedModelIsFoundThroughItsParent)
{
    Testing::CManualTimerProvider childTimer;
    Testing::CQueuedInvoker childInvoker;
    CSkinModel child(&childTimer, &childInvoker, nullptr, &log);
    CSkinParser childParser(&log);
    ASSERT_TRUE(LoadAll("<MODEL><PARAM id='outer' max='9'/></MODEL>"));
    {
        CSkinModelFactory childFactory(&log, &childParser, &child, &model);
        const std::string path =
            Write("<MODEL><PARAM id='inner' max='9'/><PARAM_LINK from='outer' to='inner'/></MODEL>", "child.model");
        ASSERT_TRUE(childFactory.ParseModel(path.c_str(), false)) << FormatLog(log);
    }
    EXPECT_NE(model.GetObjects().GetObject("inner"), nullptr); // the parent's dictionary finds it
    Param("outer")->SetValue(5);
    EXPECT_EQ(AppEngine::FindAppObject<DataModel::ICaptureParam>(child.GetObjects(), "inner", false)->GetValue(), 5);
    child.DisconnectAll();
    model.DisconnectAll();
}

} // namespace

namespace
{

TEST_F(ModelFactoryTest, CurvesAndSurfacesStartAsTheirLastAxisDefault)
{
    EXPECT_FALSE(LoadAll("<MODEL><CURVE id='plain'/><CURVE id='half' name='Half' y_max='1' y_default='0.5' x_max='10'"
                         " persistent='true'/><SURFACE id='s' z_default='2' z_max='3'/><CURVE/>"
                         "<SURFACE id='s' persistent='true'/></MODEL>"));
    const std::string text = FormatLog(log);
    EXPECT_NE(text.find("E:Cannot create curve, id field is empty."), std::string::npos) << text;
    auto curve = [&](const char* id) {
        return AppEngine::FindAppObject<DataModel::ICaptureCurve>(model.GetObjects(), id, false);
    };
    auto* surface = AppEngine::FindAppObject<DataModel::ICaptureSurface>(model.GetObjects(), "s", false);
    ASSERT_NE(curve("plain"), nullptr);
    EXPECT_EQ(curve("plain")->GetValue().Evaluate(3), 0);
    EXPECT_EQ(curve("plain")->GetInfo().GetXInfo().GetMaxValue(), 0);
    EXPECT_EQ(curve("half")->GetValue().Evaluate(3), 0.5);
    EXPECT_EQ(curve("half")->GetInfo().GetDefaultFunction()->Evaluate(7), 0.5);
    EXPECT_EQ(curve("half")->GetInfo().GetXInfo().GetMaxValue(), 10);
    EXPECT_STREQ(curve("half")->GetInfo().GetName(), "Half");
    EXPECT_NE(model.GetPersistentObjects().GetObject("half"), nullptr);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetValue().Evaluate(-1, 5), 2);
    EXPECT_NE(model.GetPersistentObjects().GetObject("s"), nullptr); // the duplicate still names the id
}

} // namespace

namespace
{

TEST_F(ModelFactoryTest, ValueAtPositionParameters)
{
    EXPECT_FALSE(LoadAll("<MODEL><PARAM id='x' max='1' default='0.25'/><PARAM id='y' max='1'/>"
                         "<FORMULA_CURVE id='c' formula='2*x' y_max='2' y_name='Gain'/>"
                         "<FORMULA_SURFACE id='s' formula='x+10*y'/>"
                         "<CURVE_VALUE_PARAM id='v' curve_id='c' x_param_id='x'/>"
                         "<SURFACE_VALUE_PARAM id='w' surface_id='s' x_param_id='x' y_param_id='y'/>"
                         "<SURFACE_VALUE_PARAM id='half' surface_id='s' x_param_id='x'/></MODEL>"));
    EXPECT_NE(FormatLog(log).find("E:Cannot create surface, an id field is missing."), std::string::npos)
        << FormatLog(log);
    auto* v = ConstParam(model, "v");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(Param("v"), nullptr); // read-only
    EXPECT_EQ(v->GetValue(), 0.5);
    EXPECT_EQ(v->GetInfo().GetMaxValue(), 2);
    EXPECT_STREQ(v->GetInfo().GetName(), "Gain");
    int changes = 0;
    Testing::CFunctionCommand count([&] { ++changes; });
    v->GetValueChangedEventProvider()->AddListener(&count);
    Param("x")->SetValue(0.5);
    EXPECT_EQ(v->GetValue(), 1);
    EXPECT_EQ(changes, 1);
    v->GetValueChangedEventProvider()->PurgeListener(&count);
    Param("y")->SetValue(0.5);
    EXPECT_EQ(ConstParam(model, "w")->GetValue(), 5.5);
    EXPECT_EQ(ConstParam(model, "half")->GetValue(), 0); // no y parameter: its default
}

TEST_F(ModelFactoryTest, AValueParameterNobodyNamesIsNotCreated)
{
    EXPECT_TRUE(LoadRestricted("<MODEL><CURVE id='c'/><PARAM id='x'/>"
                               "<CURVE_VALUE_PARAM id='v' curve_id='c' x_param_id='x'/></MODEL>"))
        << FormatLog(log);
    EXPECT_FALSE(Has("v"));
    EXPECT_TRUE(Has("c")); // its sources are required by the pre-parse all the same
}

} // namespace

namespace
{

std::uint64_t gFakeNowNs = 0;
std::uint64_t FakeNow()
{
    return gFakeNowNs;
}

TEST_F(ModelFactoryTest, AnimatedLinksAndTheirPeriods)
{
    ASSERT_TRUE(LoadRestricted("<MODEL><REQUIRED_OBJECTS object_ids='g.refresh_time_ms'/>"
                               "<PARAM id='a' max='1'/><PARAM id='b' max='1'/><PARAM id='c' max='1'/>"
                               "<PARAM id='d' max='1'/>"
                               "<PARAM_ANIMATED_LINK id='g' from='a' to='b' refresh_time_ms='0' duration_ms='100'/>"
                               "<PARAM_ANIMATED_LINK from='c' to='d' duration_ms='0'/></MODEL>"))
        << FormatLog(log);
    // A period of 0 ms in markup or written later counts as 1 ms.
    auto* period = Param("g.refresh_time_ms");
    ASSERT_NE(period, nullptr);
    EXPECT_EQ(period->GetValue(), 1);
    EXPECT_EQ(period->GetInfo().GetDefaultValue(), 50);
    EXPECT_STREQ(period->GetInfo().GetUnit(), "ms");
    period->SetValue(0);
    EXPECT_EQ(period->GetValue(), 1);
    period->SetValue(20);
    EXPECT_EQ(period->GetValue(), 20);
    // Without a duration the destination follows at once.
    Param("c")->SetValue(0.75);
    EXPECT_EQ(Param("d")->GetValue(), 0.75);
}

TEST_F(ModelFactoryTest, AnimatorsGlideTheirParameter)
{
    EXPECT_FALSE(LoadRestricted("<MODEL><PARAM id='p' max='1'/><PARAM id='q' max='1'/>"
                                "<PARAM_ANIMATOR id='anim' param_id='p' exposed='true'/>"
                               "<PARAM_ANIMATOR id='now' param_id='q' enabled='false' persistent='1'/>"
                               "<PARAM_ANIMATOR id='loose' param_id='q'/><PARAM_ANIMATOR id='x'/></MODEL>"));
    EXPECT_NE(FormatLog(log).find("E:Cannot create parameter animator, id or param_id field is empty."),
              std::string::npos);
    EXPECT_FALSE(Has("loose"));
    auto* anim = dynamic_cast<DataModel::Objects::CCaptureParamAnimation*>(Param("anim"));
    ASSERT_NE(anim, nullptr);
    anim->SetTickSource(&FakeNow);
    gFakeNowNs = 1000;
    anim->SetValue(1);
    std::vector<double> seen;
    for (int i = 0; i < 5; ++i)
    {
        gFakeNowNs += 50000000; // 50 ms in the watch's nanosecond ticks
        for (const auto& [command, ms] : std::map<Core::ICommand*, int>(timer.timers))
            timer.Tick(command);
        seen.push_back(Param("p")->GetValue());
    }
    const std::vector<double> expected = {0.2, 0.4, 0.6, 0.8, 1.0};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(seen[i], expected[i], 1e-12) << i;
    Param("now")->SetValue(0.3); // disabled: at once
    EXPECT_EQ(Param("q")->GetValue(), 0.3);
    Param("p")->SetValue(0.1); // moved directly: the animator follows without a glide
    EXPECT_EQ(anim->GetValue(), 0.1);
}

} // namespace

namespace
{

TEST_F(ModelFactoryTest, CurvesAndSurfacesOverTime)
{
    EXPECT_FALSE(LoadRestricted("<MODEL><REQUIRED_OBJECTS object_ids='h.paused;h.refresh_time_ms'/>"
                                "<PARAM id='p' max='5' name='Level'/><CURVE id='c'/>"
                                "<CURVE_FROM_PARAM_OVER_TIME id='h' param_id='p' duration_ms='2000' name='History'"
                                " paused.name='Hold' refresh_time_ms='0'/>"
                                "<SURFACE_FROM_CURVE_OVER_TIME id='s' curve_id='c' paused='true' exposed='1'/>"
                                "<CURVE_FROM_PARAM_OVER_TIME param_id='p'/></MODEL>"));
    EXPECT_NE(FormatLog(log).find("E:Cannot create curve, id field is empty."), std::string::npos) << FormatLog(log);
    auto* history = AppEngine::FindAppObject<DataModel::IConstCaptureCurve>(model.GetObjects(), "h", false);
    ASSERT_NE(history, nullptr);
    EXPECT_STREQ(history->GetInfo().GetName(), "History");
    EXPECT_DOUBLE_EQ(history->GetInfo().GetXInfo().GetMinValue(), -2);
    EXPECT_EQ(history->GetInfo().GetXInfo().GetMaxValue(), 0);
    EXPECT_STREQ(history->GetInfo().GetYInfo().GetName(), "Level"); // the source's info, once bound
    EXPECT_EQ(Param("h.refresh_time_ms")->GetValue(), 1);
    auto* paused = Param("h.paused");
    ASSERT_NE(paused, nullptr);
    EXPECT_STREQ(paused->GetInfo().GetName(), "Hold");
    EXPECT_EQ(paused->GetValue(), 0);
    paused->SetValue(1);
    EXPECT_EQ(paused->GetValue(), 1);
    auto* surface = AppEngine::FindAppObject<DataModel::IConstCaptureSurface>(model.GetObjects(), "s", false);
    ASSERT_NE(surface, nullptr);
    EXPECT_FALSE(Has("s.paused")); // not required
    EXPECT_NE(model.GetExposedObjects().GetObject("s"), nullptr);
}

} // namespace
