/*
 * Builds models from files on disk with a recording script engine, and checks what the factory
 * asks of it and in which order. The engine keeps its requests as text in calls, so a test can
 * compare the whole sequence: commands and code first, then the declared objects, the model and
 * the build. Afterwards tests set parameters or execute actions and look for the matching run
 * entry. An engine factory or a capture must be given to the model factory before loading. Other
 * tests cover the gui objects and the texts for parameter types and response curves.
 */
#include "Velmor/AppEngine/CSkinModelFactory.h"

#include "ParserTestSupport.h"
#include "ScriptEngineTestSupport.h"
#include "Support/CTemporaryFolder.h"
#include "Support/SchedulingFakes.h"
#include "Velmor/AppEngine/CSkinModel.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/AppEngine/ParamAttributes.h"
#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/Core/CCapture.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Velmor;
using AppEngine::Testing::CRecordingScriptEngineFactory;
using AppEngine::Testing::FormatLog;

namespace
{

// The order of the members matters: model takes the addresses of timer, invoker and log, and
// factory those of log, parser and model. Members are built from top to bottom and destroyed in
// reverse, so what these constructors point to exists first and goes last.
class ModelFactoryScriptsTest : public ::testing::Test
{
protected:
    bool Load(const std::string& body)
    {
        path = folder.Path() + "/model.model";
        AppEngine::Testing::WriteFile(path, body);
        // The file is handed over twice, and the result is that of the second call. Some tests
        // below leave this step out and call ParseModel directly.
        factory.PreParseModel(path.c_str());
        return factory.ParseModel(path.c_str(), true);
    }
    /** The info messages of the build, in order. */
    std::vector<std::string> Stages() const
    {
        std::vector<std::string> stages;
        for (const auto& entry : log.GetEntries())
            if (entry.type == 2)
                stages.emplace_back(entry.text.GetString());
        return stages;
    }
    DataModel::ICaptureParam* Param(const char* id)
    {
        return AppEngine::FindAppObject<DataModel::ICaptureParam>(model.GetObjects(), id, false);
    }

    Velmor::Testing::CTemporaryFolder folder;
    std::string path;
    Testing::CManualTimerProvider timer;
    Testing::CQueuedInvoker invoker;
    CoreUtilities::CMemMessageLog log;
    AppEngine::CSkinModel model{&timer, &invoker, nullptr, &log};
    AppEngine::CSkinParser parser{&log};
    AppEngine::CSkinModelFactory factory{&log, &parser, &model, nullptr};
    CRecordingScriptEngineFactory engines;
};

TEST_F(ModelFactoryScriptsTest, AValueChangedScriptRunsOnceTheScriptsAreBuilt)
{
    factory.SetScriptEngineFactory(&engines);
    // The tag of p opens on the second line of the text and ends on the third, so its command is
    // recorded with 3 - 1 = 2.
    ASSERT_TRUE(Load("<MODEL><PARAM id='gain' max='1' exposed='1'/>\n"
                     "<PARAM id='p' max='1'\n on_value_changed_script='this.x=1'/><PARAM id='hidden'/></MODEL>"))
        << FormatLog(log);
    ASSERT_NE(engines.last, nullptr);
    // The code is compiled for its parameter at the line where its tag ends, less one; the objects scripts
    // may name are declared before the model is complete, then built, then the module.
    EXPECT_EQ(engines.last->calls,
              (std::vector<std::string>{"command this.x=1 p 2", "precompile gain", "model gain", "build"}));
    // The whole list is compared, so an added, missing or moved step fails the test. The script
    // steps lie on both sides of the storing of object information: names are declared before it,
    // and the script model is built after it.
    const std::vector<std::string> expected = {"Pre-Parsing the model...",
                                               "Parsing the model...",
                                               "Pre-Linking objects (managing dynamic collections)...",
                                               "Pre-Compiling Collections...",
                                               "Pre-Compiling Script Model...",
                                               "Storing objects information...",
                                               "Building Script Model...",
                                               "Compiling Scripts...",
                                               "Setting up collections count...",
                                               "Linking objects...",
                                               "Executing Post Build Commands",
                                               "Cleaning..."};
    EXPECT_EQ(Stages(), expected);

    Param("p")->SetValue(0.5);
    EXPECT_EQ(engines.last->calls.back(), "run this.x=1");
    EXPECT_EQ(engines.created, 1);
}

// The two failures weigh differently. When the engine answers false, the module is not built and
// the load fails. When it refuses a single command, the parameter loses its script with a warning
// and the model still loads.
TEST_F(ModelFactoryScriptsTest, EngineFailuresAndRefusals)
{
    struct Case
    {
        bool answer;
        bool refuseCommands;
        bool loaded;
        const char* message; // in the log, or "" for no warning or error
    } cases[] = {
        {false, false, false, "E:Fatal error: model parsing failed"}, // a module that does not build fails the model
        {true, true, true, "W:PARAM p: on_value_changed_script ignored, the script engine refused it"},
    };
    for (const Case& c : cases)
    {
        model.Clear();
        log.Clear();
        engines.answer = c.answer;
        engines.refuseCommands = c.refuseCommands;
        // A new model and factory keep the outcome of one case away from the next. The model is
        // declared first because the factory points to it.
        AppEngine::CSkinModel fresh(&timer, &invoker, nullptr, &log);
        AppEngine::CSkinModelFactory builder(&log, &parser, &fresh, nullptr);
        builder.SetScriptEngineFactory(&engines);
        path = folder.Path() + "/model.model";
        AppEngine::Testing::WriteFile(path, "<MODEL><PARAM id='p' on_value_changed_script='x'/></MODEL>");
        builder.PreParseModel(path.c_str());
        EXPECT_EQ(builder.ParseModel(path.c_str(), true), c.loaded) << FormatLog(log);
        EXPECT_NE(FormatLog(log).find(c.message), std::string::npos) << FormatLog(log);
    }
}

TEST_F(ModelFactoryScriptsTest, ScriptsReachTheEngineInDocumentOrderWithNumberedSections)
{
    factory.SetScriptEngineFactory(&engines);
    const std::string root = folder.Path();
    // The included file and the script to preprocess are read during the load, so they must be on
    // disk beforehand. lib.as is not written, because its path alone is handed to the engine.
    AppEngine::Testing::WriteFile(root + "/inc.model", "<PART>\n<SCRIPT script='c'/></PART>");
    AppEngine::Testing::WriteFile(root + "/pre.as", "v=$V$;");
    ASSERT_TRUE(Load("<MODEL><VARIABLE id='V' value='7'/><PARAM id='hidden'/><PARAM id='g' exposed='1'/>\n"
                     "<SCRIPT script='a' requires='hidden'/>\n"
                     "<SCRIPT script='b' src='ignored.as'/>\n"
                     "<INCLUDE file='inc.model'/>\n"
                     "<SCRIPT src='lib.as'/><SCRIPT src='lib.as'/><SCRIPT src=''/>\n"
                     "<SCRIPT src='pre.as' preprocess='true'/><SCRIPT src='pre.as' preprocess='1'/>\n"
                     "<SCRIPT_OBJECT_CLASS object_id='g' class_name='Knob'/></MODEL>"))
        << FormatLog(log);
    ASSERT_NE(engines.last, nullptr);
    // Inline code is numbered per file and starts one line above its tag; an included file counts
    // from 1 again; a plain file is added as itself each time, a preprocessed one as numbered code.
    const std::vector<std::string> expected = {"code " + path + "#1 a 1",
                                               "code " + path + "#2 b 2",
                                               "code " + root + "/inc.model#1 c 1",
                                               "file " + root + "/lib.as",
                                               "file " + root + "/lib.as",
                                               "code " + root + "/pre.as#1 v=7; 0",
                                               "code " + root + "/pre.as#2 v=7; 0",
                                               "class g Knob",
                                               "precompile hidden,g",
                                               "model hidden,g",
                                               "build"};
    // The script a stands on the second line of the main file and gets 2 - 1 = 1; c is on the
    // second line of inc.model and gets 1 too, under that file's name.
    EXPECT_EQ(engines.last->calls, expected);
}

// Every row expects the load to fail. A file to preprocess must be opened during the load, so a
// missing one is an error. Without an engine, SCRIPT logs a warning and SCRIPT_OBJECT_CLASS leads
// to the general error, yet both make the load return false.
TEST_F(ModelFactoryScriptsTest, ScriptElementFailures)
{
    const struct
    {
        const char* body;
        bool engine;
        bool loaded;
        const char* message; // "" when nothing is reported
    } cases[] = {
        {"<SCRIPT src='missing.as' preprocess='true'/>", true, false, "E:Failed to open file '"},
        {"<SCRIPT script='x'/>", true, false, "E:Fatal error: model parsing failed"}, // the engine refuses it
        {"<SCRIPT_OBJECT_CLASS object_id='p' class_name='K'/>", false, false, "E:Fatal error: model parsing failed"},
        {"<SCRIPT src='a.as'/>", false, false, "W:SCRIPT: current engine does not supports scripts."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.body);
        log.Clear();
        // The engine refuses just the inline script; in the row with the missing file it agrees,
        // so that the file alone causes the failure.
        engines.answer = std::string(c.body) != "<SCRIPT script='x'/>";
        AppEngine::CSkinModel fresh(&timer, &invoker, nullptr, &log);
        AppEngine::CSkinModelFactory builder(&log, &parser, &fresh, nullptr);
        if (c.engine)
            builder.SetScriptEngineFactory(&engines);
        path = folder.Path() + "/model.model";
        AppEngine::Testing::WriteFile(path, std::string("<MODEL>") + c.body + "</MODEL>");
        EXPECT_EQ(builder.ParseModel(path.c_str(), true), c.loaded) << FormatLog(log);
        EXPECT_NE(FormatLog(log).find(c.message), std::string::npos) << FormatLog(log);
    }
}

// The action's tag ends on the second line, so its command gets 1; the trigger's tag ends on the
// fourth and gets 3.
TEST_F(ModelFactoryScriptsTest, ScriptActionsAndTriggerScriptsRunTheirCommands)
{
    factory.SetScriptEngineFactory(&engines);
    ASSERT_TRUE(Load("<MODEL><PARAM id='p' max='1'/><ACTION type='Script' id='act'\n script='this.go()'/>\n"
                     "<ACTION_TRIGGER event_ids='p.value_changed;p.value_changed' action_id='nope'\n"
                     " script='react()'/></MODEL>"))
        << FormatLog(log);
    ASSERT_NE(engines.last, nullptr);
    // The action's code stands for its id; the trigger's has none and serves both its events; the
    // action id beside a script is never looked up.
    EXPECT_EQ(engines.last->calls, (std::vector<std::string>{"command this.go() act 1", "command react() - 3",
                                                             "precompile ", "model ", "build"}));
    auto* action = AppEngine::FindAppObject<DataModel::Objects::IConstAction>(model.GetObjects(), "act", false);
    ASSERT_NE(action, nullptr);
    action->Execute();
    EXPECT_EQ(engines.last->calls.back(), "run this.go()");
    // Emptied so that the entries compared below come from the change of p alone.
    engines.last->calls.clear();
    Param("p")->SetValue(1);
    // The event p.value_changed is listed twice and the one compiled command is attached for both
    // entries, so a single change runs it twice.
    EXPECT_EQ(engines.last->calls, (std::vector<std::string>{"run react()", "run react()"}));
}

// For a collection item, $item_id$ is replaced by the item's name, here C[0], so its action can be
// found as C[0].a in the outer model.
TEST_F(ModelFactoryScriptsTest, CollectionItemsCompileTheirScriptsButLoadNoScriptFiles)
{
    factory.SetScriptEngineFactory(&engines);
    ASSERT_TRUE(Load("<MODEL><COLLECTION id='C' count='1'><PARAM id='$item_id$.x'/>"
                     "<ACTION type='Script' id='$item_id$.a' script='this.x=1'/></COLLECTION></MODEL>"))
        << FormatLog(log);
    ASSERT_NE(engines.last, nullptr);
    // The item's command is made and compiled on the root model's engine; the prototype makes none.
    EXPECT_EQ(engines.last->calls.back(), "build");
    // Searching backwards from position 0 tests how an entry starts, which leaves the line number
    // after the id out of the comparison. A second command made for the same item would break the
    // count of 1.
    EXPECT_EQ(std::count_if(engines.last->calls.begin(), engines.last->calls.end(),
                            [](const std::string& call) { return call.rfind("command this.x=1 C[0].a ", 0) == 0; }),
              1)
        << ::testing::PrintToString(engines.last->calls);
    auto* action = AppEngine::FindAppObject<DataModel::Objects::IConstAction>(model.GetObjects(), "C[0].a", false);
    ASSERT_NE(action, nullptr);
    action->Execute();
    EXPECT_EQ(engines.last->calls.back(), "run this.x=1");

    // A SCRIPT among an item's elements fails that item, with the refusal in the item's own log.
    model.Clear();
    log.Clear();
    EXPECT_FALSE(Load("<MODEL><COLLECTION id='C' count='1'><PARAM id='$item_id$.x'/><SCRIPT script='s'/>"
                      "</COLLECTION></MODEL>"));
    EXPECT_EQ(FormatLog(log).find("SCRIPT tag"), std::string::npos) << FormatLog(log);
    // No entry may begin with code: the item is refused before its script is given to the engine.
    for (const auto& call : engines.last->calls)
        EXPECT_NE(call.rfind("code ", 0), 0u) << call;
}

// The two actions and the parameter are views of one capture: the actions begin and end it, and
// the parameter follows its state as 1 or 0, notifying its listeners once for the begin and once
// for the end.
TEST_F(ModelFactoryScriptsTest, GuiObjectsStandForTheCaptureWhenOneIsSetAndTheyAreRequired)
{
    Core::CCapture capture;
    factory.SetGuiCapture(&capture);
    ASSERT_TRUE(Load("<MODEL><REQUIRED_OBJECTS object_ids='gui.BeginCapture;gui.EndCapture;gui.capturing'/>"
                     "</MODEL>"))
        << FormatLog(log);
    using IAction = DataModel::Objects::IConstAction;
    auto* begin = AppEngine::FindAppObject<IAction>(model.GetObjects(), "gui.BeginCapture", false);
    auto* end = AppEngine::FindAppObject<IAction>(model.GetObjects(), "gui.EndCapture", false);
    auto* capturing =
        AppEngine::FindAppObject<DataModel::IConstCaptureParam>(model.GetObjects(), "gui.capturing", false);
    ASSERT_NE(begin, nullptr);
    ASSERT_NE(end, nullptr);
    ASSERT_NE(capturing, nullptr);
    EXPECT_STREQ(capturing->GetInfo().GetName(), "User Capture");
    EXPECT_STREQ(capturing->GetInfo().GetComment(), "Reflects the state of GUI user capture");
    EXPECT_TRUE(begin->IsEnabled());

    Velmor::Testing::CFunctionCommand changed;
    capturing->GetValueChangedEventProvider()->AddListener(&changed);
    begin->Execute();
    EXPECT_TRUE(capture.IsCapturing());
    EXPECT_EQ(capturing->GetValue(), 1.0);
    end->Execute();
    EXPECT_FALSE(capture.IsCapturing());
    EXPECT_EQ(capturing->GetValue(), 0.0);
    EXPECT_EQ(changed.runs, 2);
    capturing->GetValueChangedEventProvider()->PurgeListener(&changed);
    model.Clear(); // before the capture it borrows
}

TEST_F(ModelFactoryScriptsTest, NoGuiObjectsWithoutACaptureOrARequirement)
{
    Core::CCapture capture;
    for (const bool withCapture : {false, true})
    {
        model.Clear();
        factory.SetGuiCapture(withCapture ? &capture : nullptr);
        // Without a capture they are not made even when required; with one, only those required.
        path = folder.Path() + "/model.model";
        AppEngine::Testing::WriteFile(path, "<MODEL><REQUIRED_OBJECTS object_ids='gui.EndCapture'/></MODEL>");
        ASSERT_TRUE(factory.ParseModel(path.c_str(), true)) << FormatLog(log); // only what the file requires
        // The requirement alone yields nothing; together with a capture it yields gui.EndCapture.
        // The other two ids are not required and stay absent in both passes.
        EXPECT_EQ(model.GetObjects().GetObject("gui.EndCapture") != nullptr, withCapture);
        EXPECT_EQ(model.GetObjects().GetObject("gui.BeginCapture"), nullptr);
        EXPECT_EQ(model.GetObjects().GetObject("gui.capturing"), nullptr);
    }
    // The second pass leaves gui.EndCapture in the model, tied to a local capture that is
    // destroyed before the fixture's model.
    model.Clear();
}

// Each text is stored under both attributes, so a row tests two readers at once: a curve name must
// not pass as a type, nor a type name as a curve. Unknown text falls back to the given default,
// real here, or to linear. Matching depends on case: boolean is a type but Boolean is not, and exp
// is a curve but Exp is not.
TEST(ParamAttributes, TypeAndResponseCurveTexts)
{
    using DataModel::Objects::EParamType;
    using DataModel::Objects::EParamValueCurve;
    const struct
    {
        const char* text;
        EParamType type; // read with real as the default
        EParamValueCurve curve;
    } cases[] = {
        {nullptr, EParamType::Real, EParamValueCurve::Linear},
        {"boolean", EParamType::Boolean, EParamValueCurve::Linear},
        {"integer", EParamType::Integer, EParamValueCurve::Linear},
        {"enumeration", EParamType::Integer, EParamValueCurve::Linear},
        {"real", EParamType::Real, EParamValueCurve::Linear},
        {"trigger", EParamType::Real, EParamValueCurve::Linear},
        {"Boolean", EParamType::Real, EParamValueCurve::Linear},
        {"", EParamType::Real, EParamValueCurve::Linear},
        {"exp", EParamType::Real, EParamValueCurve::Exp},
        {"log", EParamType::Real, EParamValueCurve::Log},
        {"exp1", EParamType::Real, EParamValueCurve::Exp1},
        {"log1", EParamType::Real, EParamValueCurve::Log1},
        {"exp2", EParamType::Real, EParamValueCurve::Exp2},
        {"log2", EParamType::Real, EParamValueCurve::Log2},
        {"exp3", EParamType::Real, EParamValueCurve::Exp3},
        {"log3", EParamType::Real, EParamValueCurve::Log3},
        {"square", EParamType::Real, EParamValueCurve::Square},
        {"square_root", EParamType::Real, EParamValueCurve::SquareRoot},
        {"linear", EParamType::Real, EParamValueCurve::Linear},
        {"Exp", EParamType::Real, EParamValueCurve::Linear},
    };
    for (const auto& c : cases)
    {
        Containers::CNamedAttributes attributes;
        // A null text leaves both attributes unset, which differs from the row with an empty
        // string, where they exist.
        if (c.text != nullptr)
        {
            attributes.SetValue("x_type", c.text);
            attributes.SetValue("x_response_curve", c.text);
        }
        // A std::string must not be built from a null pointer, so the missing case gets a label of
        // its own.
        const std::string label = c.text != nullptr ? c.text : "(missing)";
        EXPECT_EQ(AppEngine::GetParamTypeAttribute(attributes, "x_type", EParamType::Real), c.type) << label;
        EXPECT_EQ(AppEngine::GetParamValueCurveAttribute(attributes, "x_response_curve"), c.curve) << label;
    }
}

} // namespace
