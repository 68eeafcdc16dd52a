/*
 * Exercises a script engine from the outside: compiling, running, evaluating, logging, library
 * registration and the lifetime of compiled scripts. A test feeds script text to an engine built
 * for it and judges the returned text, the collected messages or the script object that comes
 * back. In the log, type 0 marks errors and exceptions, 1 warnings and 2 information such as
 * print. Library registrations are set on the engine class rather than on one engine, so the test
 * that changes one also clears it.
 */
#include "ScriptTestSupport.h"

#include "Velmor/AngelScriptEngine/CASCommand.h"

#include <cstdio>
#include <memory>
#include <random>

namespace Velmor::AngelScriptEngine
{
using Testing::CCollectingLog;
using Testing::SEngine;

TEST(CASEngine, EvalWrapsExpressionsAndRunsBodiesWithTheReturnKeyword)
{
    const struct
    {
        const char* code;
        const char* expected; // the int the any holds, or "null"
    } cases[] = {
        {"1+2;", "3"},
        {"1+2", "3"},
        {"1+2 ;  \n", "3"},
        {"return any(4);", "4"},
        {"int returnValue = 5; return any(returnValue);", "5"},
        {"returnValue", "7"},             // an identifier, not the keyword: wrapped
        {"\"return\".length()", "6"},     // the keyword inside a literal does not count
        {"1/0", "null"},                  // an exception
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        SEngine e;
        // This global makes the bare text returnValue a valid expression. Were it mistaken for a
        // return statement, it would run unwrapped and hand back no value. The case that declares
        // its own returnValue answers 5, so the local hides this 7.
        ASSERT_TRUE(e.engine.AddScriptCode("globals", "int returnValue = 7;", nullptr, 0));
        ASSERT_TRUE(e.engine.BuildScripts(nullptr));
        // The code under test travels inside a string literal of the outer script, so it must be
        // escaped first: a quote in it would otherwise end the literal early.
        const std::string script = std::string("any@ a = eval(\"") + [&] {
            std::string escaped;
            for (const char* p = c.code; *p; ++p)
            {
                if (*p == '"' || *p == '\\')
                    escaped += '\\';
                // A newline becomes a backslash and an n, so the literal stays on one row and eval
                // still receives a real newline.
                escaped += *p == '\n' ? std::string("\\n") : std::string(1, *p);
            }
            // A null any and one that gives no integer answer different words, so a failing case
            // shows which of the two happened.
            return escaped;
        }() + "\"); int64 v = -1; return a is null ? \"null\" : (a.retrieve(v) ? formatInt(v) : \"not an int\");";
        EXPECT_EQ(e.Text(script), c.expected) << e.log.All();
    }
}

TEST(CASEngine, WrapsEvalCodeUnlessItHoldsTheReturnKeyword)
{
    SEngine e;
    EXPECT_EQ(WrapEvalCode(e.engine.GetScriptEngine(), "returnValue"), "return any(returnValue);");
    EXPECT_EQ(WrapEvalCode(e.engine.GetScriptEngine(), "return any(1);"), "return any(1);");
    // A keyword inside a comment does not count either, and the comment stays in the wrapped text.
    EXPECT_EQ(WrapEvalCode(e.engine.GetScriptEngine(), "/* return */ 7"), "return any(/* return */ 7);");
}

TEST(CASEngine, ReportsCompilerMessagesAndExceptionsWithTheirLocation)
{
    SEngine e;
    // compile() of a broken text: null, and the error on the code's own row.
    EXPECT_EQ(e.Text(R"(bytecode@ b = compile("int a = 1;\nint b = ;"); return b is null ? "null" : "code";)"), "null");
    ASSERT_FALSE(e.log.messages.empty());
    const std::string error = e.log.messages.front().text;
    EXPECT_EQ(e.log.messages.front().type, 0);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(error.rfind("Error: ", 0), 0u) << error;
    // Row 2 is where the broken declaration stands; the column is left open.
    EXPECT_NE(error.find(" in _LocalScript_(2:"), std::string::npos) << error;
    EXPECT_EQ(error.back(), ')');

    e.log.messages.clear();
    EXPECT_FALSE(e.Run("int z = 0;\nint q = 1 / z;"));
    // Exactly one message: an exception is logged once, with its location in the same text.
    ASSERT_EQ(e.log.messages.size(), 1u) << e.log.All();
    EXPECT_EQ(e.log.messages[0].type, 0);
    EXPECT_EQ(e.log.messages[0].text.rfind("Exception: Divide by zero in _LocalScript_(", 0), 0u) << e.log.All();

    e.log.messages.clear();
    EXPECT_TRUE(e.Run("int unused = 1.5;")); // compiles with a warning
    ASSERT_FALSE(e.log.messages.empty());
    EXPECT_EQ(e.log.messages[0].type, 1);
    EXPECT_EQ(e.log.messages[0].text.rfind("Warning: ", 0), 0u) << e.log.All();
    EXPECT_TRUE(e.log.Has(" in _LocalScript_(1:")) << e.log.All();

    // An exception in eval: null and one message; the engine stays usable.
    e.log.messages.clear();
    EXPECT_EQ(e.Text(R"(return eval("1/0") is null ? "null" : "any";)"), "null");
    EXPECT_EQ(e.log.messages.size(), 1u) << e.log.All();
    EXPECT_EQ(e.Text(R"(return "still";)"), "still");
}

TEST(CASEngine, CallsUseTheGivenLogAndPutTheStandingOneBack)
{
    SEngine e;
    CCollectingLog callLog;
    std::unique_ptr<CASEngine::CASScript> script(e.engine.CompileScript(R"(print("hi");)", nullptr, nullptr, 0));
    ASSERT_NE(script, nullptr);
    // A log passed to Execute takes the messages of that call only; the engine's own log must stay
    // empty and be in place again afterwards.
    EXPECT_TRUE(script->Execute(&callLog));
    EXPECT_EQ(callLog.All(), "2 hi\n");
    EXPECT_TRUE(e.log.messages.empty());
    EXPECT_EQ(e.engine.GetMessageLog(), &e.log);
    // With null the messages go to the engine's standing log.
    EXPECT_TRUE(script->Execute(nullptr));
    EXPECT_EQ(e.log.All(), "2 hi\n");

    // print(""): an empty information message with a log, nothing on standard output without.
    EXPECT_TRUE(e.Run(R"(print("");)"));
    EXPECT_EQ(e.log.All(), "2 hi\n2 \n");
    e.engine.SetMessageLog(nullptr);
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(e.Run(R"(print(""); print("out");)"));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "out");
}

TEST(CASEngine, RandFollowsTheReferenceGeneratorSeededWithZeroInEveryEngine)
{
    // Scales a 32-bit draw to 0 through 1 with both ends included: 4294967295 * c is 1.
    const double c = 1.0 / 4294967295.0;
    std::mt19937 reference(0u);
    SEngine first;
    // The reference is not reseeded between rounds, so the engine's generator must carry on from
    // one script run to the next.
    for (int i = 0; i < 4; ++i)
    {
        const std::string both = first.Text(R"(return formatFloat(rand(), "", 0, 17) + " " + formatFloat(rand(2, 4), "", 0, 17);)");
        // Two separate statements fix the order of the draws: the first belongs to rand(), the
        // second to rand(2, 4).
        const std::uint32_t u = reference();
        const std::uint32_t v = reference();
        EXPECT_DOUBLE_EQ(std::stod(both.substr(0, both.find(' '))), u * (1.0 * c)) << both;
        // The range 2 to 4 is its lower bound plus the draw times its width of 2: a draw of 0
        // gives 2, the largest gives 4.
        EXPECT_DOUBLE_EQ(std::stod(both.substr(both.find(' ') + 1)), 2 + v * (2.0 * c)) << both;
    }
    // Another engine starts the same sequence.
    SEngine second;
    std::mt19937 again(0u);
    EXPECT_DOUBLE_EQ(std::stod(second.Text(R"(return formatFloat(rand(), "", 0, 17);)")), again() * c);
}

namespace
{
int gGUIRegistrations = 0;
void CountGUIRegistration(CASEngine& engine)
{
    ++gGUIRegistrations;
    // A registration may rely on the script engine already existing when it is called.
    EXPECT_NE(engine.GetScriptEngine(), nullptr);
}
} // namespace

TEST(CASEngine, RegistersEachKnownLibraryOncePerInitialization)
{
    CASEngine::SetLibraryRegistration("Vm::GUI", CountGUIRegistration);
    gGUIRegistrations = 0;
    SEngine e;
    EXPECT_TRUE(e.engine.RegisterLibrary("Vm::GUI"));
    EXPECT_TRUE(e.engine.RegisterLibrary("Vm::GUI"));
    EXPECT_EQ(gGUIRegistrations, 1);
    EXPECT_TRUE(e.engine.RegisterLibrary("OpenGL")); // known, nothing to register yet
    // Names are matched by case: Vm::Gui is not Vm::GUI.
    EXPECT_FALSE(e.engine.RegisterLibrary("Vm::Gui"));
    EXPECT_FALSE(e.engine.RegisterLibrary(nullptr));
    // Initializing again forgets which libraries were registered, so the next request calls the
    // function a second time.
    ASSERT_TRUE(e.engine.Initialize(nullptr));
    EXPECT_TRUE(e.engine.RegisterLibrary("Vm::GUI"));
    EXPECT_EQ(gGUIRegistrations, 2);
    CASEngine::SetLibraryRegistration("Vm::GUI", nullptr);
}

TEST(CASEngine, BuildsSectionsOnceAndCompilesAgainstTheModule)
{
    SEngine e;
    EXPECT_TRUE(e.engine.AddScriptCode("main", "int twice(int x) { return 2 * x; }", nullptr, 0));
    EXPECT_TRUE(e.engine.AddScriptCode("main", "int twice(int x) { return 3 * x; }", nullptr, 0)); // skipped
    EXPECT_TRUE(e.engine.BuildScripts(nullptr)) << e.log.All();
    // 42 is 2 * 21; had the second section replaced the first, the answer would be 63.
    EXPECT_EQ(e.Text("return formatInt(twice(21));"), "42");

    // Evaluate copies the value only for the function's own return type.
    std::unique_ptr<CASEngine::CASScript> script(e.engine.CompileExpression("return twice(4);", asTYPEID_INT32, nullptr));
    ASSERT_NE(script, nullptr);
    int value = 0;
    EXPECT_TRUE(script->Evaluate(&value, asTYPEID_INT32, nullptr));
    EXPECT_EQ(value, 8);
    double other = -1;
    // A type that differs from the compiled return type is refused before anything is written, so
    // other keeps its -1.
    EXPECT_FALSE(script->Evaluate(&other, asTYPEID_DOUBLE, nullptr));
    EXPECT_EQ(other, -1);

    // compile, exec and eval of bytecode, nested inside a running script.
    EXPECT_EQ(e.Text(R"(bytecode@ b = compile("print(\"in\");"); bool ran = exec(b); bool inner = exec("exec(b);");
                        any@ a = eval(compileEval("twice(5);")); int64 v = 0; a.retrieve(v);
                        return (ran ? "ran " : "no ") + (inner ? "seen " : "unseen ") + formatInt(v);)"),
              "ran unseen 10") << e.log.All(); // the inner code does not see the local b
    // Three levels deep: the body runs exec, whose code runs exec, whose code prints. Quotes are
    // escaped once more for each level.
    EXPECT_EQ(e.Text(R"(return exec("exec(\"print(\\\"deep\\\");\");") ? "ok" : "no";)"), "ok") << e.log.All();
    EXPECT_TRUE(e.log.Has("2 in\n"));
    EXPECT_TRUE(e.log.Has("2 deep\n"));
}

TEST(CASEngine, CommandRunsItsScriptAndOwnsItOnlyWhenTold)
{
    SEngine e;
    CCollectingLog commandLog;
    // Passing true hands the compiled script to the command, which then deletes it; the log given
    // here receives what Execute prints.
    CASCommand command(e.engine.CompileScript("print(\"cmd\");", nullptr, "element", 10), true, &commandLog);
    ASSERT_TRUE(command.HasScript());
    command.Execute();
    EXPECT_EQ(commandLog.All(), "2 cmd\n");
    std::unique_ptr<CASEngine::CASScript> borrowed(e.engine.CompileScript("print(\"b\");", nullptr, nullptr, 0));
    // With false the unique_ptr stays the owner; passing true would delete the script twice.
    command.SetScript(borrowed.get(), false); // deletes the owned one
    command.Execute();
    command.SetScript(nullptr, false);
    EXPECT_FALSE(command.HasScript());
    // Without a script Execute does nothing, so the log below gains no third line.
    command.Execute();
    EXPECT_EQ(commandLog.All(), "2 cmd\n2 b\n");

    // A section name and line: messages on the code's own lines.
    e.log.messages.clear();
    EXPECT_EQ(e.engine.CompileScript("int a = ;", nullptr, "element", 10), nullptr);
    // The given line is added to the code's own row: row 1 with 10 is reported as 11.
    EXPECT_TRUE(e.log.Has(" in element(11:")) << e.log.All();
}
} // namespace Velmor::AngelScriptEngine

namespace Velmor::AngelScriptEngine
{
// Commands of a model may outlive its engine, or see it initialized again.
TEST(CASEngine, ScriptsOfAnEngineThatShutDownDoNothing)
{
    // Held by pointer so that the engine can be destroyed in mid-test while its scripts live on.
    auto e = std::make_unique<SEngine>();
    std::unique_ptr<CASEngine::CASScript> afterShutdown(e->engine.CompileScript("print(\"x\");", nullptr, nullptr, 0));
    std::unique_ptr<CASEngine::CASScript> afterInitialize(e->engine.CompileScript("print(\"x\");", nullptr, nullptr, 0));
    CASCommand outlivingEngine(e->engine.CompileScript("print(\"x\");", nullptr, nullptr, 0), true);
    ASSERT_TRUE(afterShutdown && afterInitialize && outlivingEngine.HasScript());
    e->engine.Shutdown();
    EXPECT_FALSE(afterShutdown->Execute(nullptr));
    ASSERT_TRUE(e->engine.Initialize(nullptr));
    // A new initialization does not revive scripts compiled before it; they refuse to run although
    // the engine works again.
    EXPECT_FALSE(afterInitialize->Execute(nullptr));
    int value = 0;
    EXPECT_FALSE(afterInitialize->Evaluate(&value, asTYPEID_INT32, nullptr));
    e.reset();
    // The engine object is gone by now, so neither running the command nor deleting a script may
    // reach into it.
    outlivingEngine.Execute();
    afterShutdown.reset();
}
} // namespace Velmor::AngelScriptEngine
