/*
 * Feeds small markup texts to a model factory and checks the model and the message log that
 * result. Most tests load through the fixture: LoadAll creates each valid element, while
 * LoadRestricted creates an element when it is persistent, exposed, listed as required or needed
 * by a link. Results are then read back by id and compared with the text of the log. Model, log
 * and required ids carry over from one load to the next within a test, so a test with several
 * loads clears what would disturb the following one.
 */
#include "Velmor/AppEngine/CSkinModelFactory.h"

#include "ModelFileFixture.h"
#include "Velmor/AppEngine/CModelState.h"
#include "Velmor/AppEngine/CustomActions/ICustomActionFactory.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParamTimerProxy.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <string>

using namespace Velmor;
using AppEngine::CSkinModel;
using AppEngine::Testing::FormatLog;
using ModelFactoryTest = AppEngine::Testing::CModelFactoryTest;
using AppEngine::CSkinModelFactory;
using AppEngine::CSkinParser;

namespace
{

// Checks the three reasons that keep an element in a restricted load (persistent, exposed, listed)
// and the error for an empty id. The same rules are run for PARAM, STRING and PROPERTY, so a
// change made for one kind alone shows up here.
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
        // Each element kind gets four siblings that differ in one attribute. For PARAM the ids are
        // loose_PARAM, kept_PARAM, shown_PARAM and listed_PARAM, and the last one is named in the
        // REQUIRED_OBJECTS list above.
        restricted += "<" + e + " id='loose_" + e + "'/><" + e + " id='kept_" + e + "' persistent='true'/><" + e +
                      " id='shown_" + e + "' exposed='1'/><" + e + " id='listed_" + e + "'/>";
    }
    EXPECT_TRUE(LoadRestricted(restricted + "</MODEL>"));
    // Type 0 is an error and type 1 a warning. Leaving out the loose elements must be silent,
    // while the stage reports are of type 2 and do not count here.
    EXPECT_EQ(log.GetMessageCount(0) + log.GetMessageCount(1), 0) << FormatLog(log);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.element);
        const std::string e = c.element;
        EXPECT_FALSE(Has(("loose_" + e).c_str()));
        EXPECT_TRUE(Has(("listed_" + e).c_str()));
        EXPECT_NE(model.GetPersistentObjects().GetObject(("kept_" + e).c_str()), nullptr);
        EXPECT_NE(model.GetExposedObjects().GetObject(("shown_" + e).c_str()), nullptr);
        // Being exposed does not make an object persistent: the two dictionaries are filled
        // independently.
        EXPECT_EQ(model.GetPersistentObjects().GetObject(("shown_" + e).c_str()), nullptr);
    }
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.element);
        // Without this the message of the previous element would still be in the log, and a
        // failure text would mix the cases.
        log.Clear();
        EXPECT_FALSE(LoadAll(std::string("<MODEL><") + c.element + " id=''/></MODEL>"));
        EXPECT_NE(FormatLog(log).find(std::string("E:") + c.message), std::string::npos) << FormatLog(log);
    }
}

// The first 'p' has a maximum of 10 and the second one of 2, so reading 10 proves that the refused
// element changed nothing. The parse returns false, yet the model is built to the end and enabled.
TEST_F(ModelFactoryTest, ADuplicateParameterFailsTheParseButKeepsTheFirst)
{
    EXPECT_FALSE(LoadAll("<MODEL><PARAM id='p' max='10' default='4'/><PARAM id='p' max='2' persistent='true'/></MODEL>"));
    ASSERT_NE(Param("p"), nullptr);
    EXPECT_EQ(Param("p")->GetInfo().GetMaxValue(), 10);
    // The persistent attribute stands on the refused element, so it must not be applied to the
    // object that already owns the id.
    EXPECT_EQ(model.GetPersistentObjects().GetObject("p"), nullptr);
    EXPECT_TRUE(model.IsEnabled());
}

// Ids in the list are separated by semicolons. Requiring 'a.b' also requires its prefix 'a', and
// empty brackets accept an index of whatever value, so 'x[].value' covers 'x', 'x[2].value' and
// 'x[7].value'.
TEST_F(ModelFactoryTest, RequiredIdListsIncludePrefixesAndIndexes)
{
    EXPECT_TRUE(LoadRestricted("<MODEL><REQUIRED_OBJECTS object_ids='a.b;c;x[].value'/></MODEL>"));
    auto& required = model.GetRequiredObjectIds();
    for (const char* id : {"a", "a.b", "c", "x", "x[2].value", "x[7].value"})
        EXPECT_TRUE(required.IsObjectIdIncluded(id)) << id;
    // A tail such as 'b', a sibling such as 'a.c' and another field of an indexed item are not
    // covered by the list.
    for (const char* id : {"b", "a.c", "x[2].other"})
        EXPECT_FALSE(required.IsObjectIdIncluded(id)) << id;
}

// The pre-parse alone does not make 'loose' required, since nothing refers to it. It is the true
// passed to ParseModel that creates it all the same. The id of the MODEL element becomes the name
// of the model.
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
    // Expected results when range, default and type interact. Three enumeration values from min 1
    // give a maximum of 1 + 3 - 1 = 3, and this also wins over a given max of 2, with a warning.
    // An integer ignores the list for its range. A default outside the range is clamped: 7 becomes
    // 1 in -1..1, and the unset default 0 becomes 1 when the minimum is 1.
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
        // The cases reuse the id 'p', and an id that is already taken would make the next load
        // fail.
        model.Clear();
        ASSERT_TRUE(LoadAll(std::string("<MODEL><PARAM id='p' ") + c.attributes + "/></MODEL>")) << FormatLog(log);
        ASSERT_NE(Param("p"), nullptr);
        EXPECT_EQ(Param("p")->GetInfo().GetMinValue(), c.min);
        EXPECT_EQ(Param("p")->GetInfo().GetMaxValue(), c.max);
        EXPECT_EQ(Param("p")->GetValue(), c.value);
        // Comparing the search result with the flag catches both a missing warning and one that
        // appears where none is due.
        EXPECT_EQ(FormatLog(log).find(
                      "W:the number of values in the enumeration list is different from specified min/max range") !=
                      std::string::npos,
                  c.warns);
    }
    // After the loop 'p' is the parameter of the last case, which names no default, so the default
    // is 0 even with the largest possible maximum.
    EXPECT_EQ(Param("p")->GetInfo().GetDefaultValue(), 0);

    model.Clear();
    ASSERT_TRUE(LoadAll("<MODEL><PARAM id='e' type='enumeration' enum_values='a;b;c' min='1'/>"
                        "<PARAM id='i' type='integer' enum_values='a;b;c' max='3'/></MODEL>"));
    // Enumeration texts are counted from the minimum: with min 1 the value 1 picks the first text
    // and 3 the third. The integer parameter has the same list but shows its value as a number.
    EXPECT_EQ(Text("e", 1), "a");
    EXPECT_EQ(Text("e", 3), "c");
    EXPECT_EQ(Text("i", 1), "1.0");
}

// A value format is given without percent sign and letter: '.3' turns 1.23456 into 1.235. The full
// form '%.3f' is refused with a warning, the load still succeeds, and the default of one decimal
// gives 1.2.
TEST_F(ModelFactoryTest, ValueFormats)
{
    ASSERT_TRUE(LoadAll("<MODEL><PARAM id='good' max='9' value_format='.3'/>"
                        "<PARAM id='bad' max='9' value_format='%.3f'/></MODEL>"));
    EXPECT_EQ(Text("good", 1.23456), "1.235");
    EXPECT_EQ(Text("bad", 1.23456), "1.2");
    EXPECT_NE(FormatLog(log).find("W:PARAM, '%.3f' : Invalid value format. Using default."), std::string::npos)
        << FormatLog(log);
}

// The 'locked' item exists both for 'always' and for 'no'; just 'never' leaves it out. A
// lock_context creates its item even when its text is empty, so the metadata of 'never' is there
// without a 'locked' entry.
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

// Each file type looks for an attribute of its own: '*.wav' for wav_file_loader and '*.*' for
// ANY_file_loader. The first names an unknown loader and the second is absent. Both errors must
// appear after one load, so the first does not end the checks.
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
    // The comparison is exact: a stage that is added, dropped, reworded or moved has to be changed
    // in this list too. Even a full load starts with the pre-parse.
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

// The required id is read in the first pass and the default text in the second. If the define in
// the id did not expand to 9007199254740992, the restricted load would find no reason to create
// the string.
TEST_F(ModelFactoryTest, ParamMaxDefinesExpandInBothPasses)
{
    // DBL_MAX_10_EXP is 308, so the buffer has 340 bytes. The text takes 309 digits, a point, six
    // decimals and the terminator, 317 bytes in all.
    char largest[DBL_MAX_10_EXP + 32];
    std::snprintf(largest, sizeof largest, "%f", DBL_MAX);
    EXPECT_EQ(std::string(largest).size(), 309u + 7u);
    ASSERT_TRUE(LoadRestricted("<MODEL><REQUIRED_OBJECTS object_ids='p$_PARAM_MAX_INT_$'/>"
                               "<STRING id='p9007199254740992' default='$_PARAM_MAX_$'/></MODEL>"));
    ASSERT_NE(String("p9007199254740992"), nullptr);
    EXPECT_STREQ(String("p9007199254740992")->GetValue(), largest);
}

// An attribute made of a proxy's id and '_refresh_time' sets that proxy alone, while
// refresh_time_ms sets the others. When both are given, the specific one wins: 'a' stays at 100
// and 'b' goes to 20.
TEST_F(ModelFactoryTest, RefreshTimesFromTheModelElement)
{
    DataModel::Objects::CCaptureParam sourceA;
    DataModel::Objects::CCaptureParam sourceB;
    auto* a = new DataModel::Objects::CCaptureParamTimerProxy(sourceA, timer);
    auto* b = new DataModel::Objects::CCaptureParamTimerProxy(sourceB, timer);
    // The true hands the proxy to the model. The proxies are registered before the load because
    // the attributes of the MODEL element act on proxies that already exist.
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

// A script attribute without an engine is no error: the load succeeds, the parameter is created
// and the log gets a warning.
TEST_F(ModelFactoryTest, AValueScriptWithoutEngineWarns)
{
    ASSERT_TRUE(LoadAll("<MODEL><PARAM id='p' on_value_changed_script='x=1'/></MODEL>"));
    EXPECT_EQ(log.GetMessageCount(0), 0);
    EXPECT_NE(FormatLog(log).find("W:PARAM p: on_value_changed_script ignored, no script engine"), std::string::npos)
        << FormatLog(log);
}

// On success the caller owns the buffer and must release it with delete[]. On failure there is
// nothing to release.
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
    const std::string missing = mFolder / "missing.txt";
    EXPECT_FALSE(CSkinModelFactory::LoadFileAttribute(missing.c_str(), buffer, &log));
    // The variable still held the address of the deleted text before this call, so a null here
    // proves that the failing path resets it.
    EXPECT_EQ(buffer, nullptr);
    EXPECT_NE(FormatLog(log).find("E:Failed to open file '" + missing + "'"), std::string::npos);
}

// Shows when the model factory lets go of an action factory. The counter belongs to the test and
// must outlive each instance, because the destructor writes to it.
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

// Registering with true hands the object over even when the registration is refused, so the caller
// must not use or delete it afterwards. The counter goes to 1 for the taken name, 2 for the empty
// name and 3 when 'Do' is unregistered.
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

// Requiring 'p.value_format' or 'e.enum_values' creates a string that stays tied to its parameter.
// Writing '.1' changes the shown text from 1.235 to 1.2, and writing 'off;on' changes the text of
// value 1 from 'b' to 'on', without another load.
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

// No element declares 'alive': the model supplies this parameter when it is required. It works
// both ways, since writing 0 disables the model and enabling the model sets it back to 1.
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

// Nothing is listed as required here; the link alone brings in its two ends and the prefixes 'x'
// and 'x[2]'. A concrete index does not stand for the others, so 'x[3].value' is left out.
TEST_F(ModelFactoryTest, LinkIdsWithIndexesRequireTheirPrefixes)
{
    ASSERT_TRUE(LoadRestricted("<MODEL><PARAM_LINK from='x[2].value' to='y'/><PARAM id='x'/><PARAM id='x[2]'/>"
                               "<PARAM id='x[2].value'/><PARAM id='x[3].value'/><PARAM id='y'/></MODEL>"))
        << FormatLog(log);
    for (const char* id : {"x", "x[2]", "x[2].value", "y"})
        EXPECT_TRUE(Has(id)) << id;
    EXPECT_FALSE(Has("x[3].value"));
}

// Carries a state from one model to a second one built from the same text. Neither element has a
// default, so 7 and 'kept' can come from nothing but the captured state.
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
    // The state must be set before ParseModel, which applies it when the objects exist, and must
    // stay alive until that call is over.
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
        // The parent model passed here lets the link find 'outer', which the child's own markup
        // does not declare. The block ends the factory before the link is used: the link belongs
        // to the model and goes on without it.
        CSkinModelFactory childFactory(&log, &childParser, &child, &model);
        const std::string path =
            Write("<MODEL><PARAM id='inner' max='9'/><PARAM_LINK from='outer' to='inner'/></MODEL>", "child.model");
        ASSERT_TRUE(childFactory.ParseModel(path.c_str(), false)) << FormatLog(log);
    }
    EXPECT_NE(model.GetObjects().GetObject("inner"), nullptr); // the parent's dictionary finds it
    Param("outer")->SetValue(5);
    EXPECT_EQ(AppEngine::FindAppObject<DataModel::ICaptureParam>(child.GetObjects(), "inner", false)->GetValue(), 5);
    // The child is a local and is destroyed before the fixture's model. Disconnecting first ends
    // the link between the two while both are still alive.
    child.DisconnectAll();
    model.DisconnectAll();
}

} // namespace
