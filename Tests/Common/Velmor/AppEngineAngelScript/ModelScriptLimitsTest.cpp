// What a model file's scripts may take from the process that loads it: objects, references,
// memory and time are bounded per engine, and an object a script destroys while its own action
// runs is not used after it went. Each hostile model beside its allowed twin, loaded as the product
// loads models.
#include "ScriptModelFixture.h"

#include "Velmor/DataModel/Objects/Actions/IConstAction.h"

#include <chrono>
#include <string>

using namespace Velmor;
using AngelScriptEngine::CASEngine;

namespace
{

class ModelScriptLimitsTest : public AppEngineAngelScript::Testing::CScriptModelTest
{
protected:
    // A model's engine is made while the model loads: its budget is the default one.
    void SetUp() override { CASEngine::SetDefaultTimeBudget(std::chrono::seconds(1)); }
    void TearDown() override { CASEngine::SetDefaultTimeBudget(CASEngine::kDefaultTimeBudget); }

    /** Runs the action of that id; false when there is none. */
    bool Execute(const char* id)
    {
        auto* action = Find<DataModel::Objects::IConstAction>(id);
        if (action == nullptr)
            return false;
        action->Execute();
        return true;
    }
    /** A model whose module holds the declarations and whose action "go" runs the body, which
        sets "result" to "ok" when it ran to its end. */
    bool LoadScripts(const std::string& declarations, const std::string& body)
    {
        model.Clear();
        auto escape = [](std::string text) {
            for (std::size_t at; (at = text.find('<')) != std::string::npos;)
                text.replace(at, 1, "&lt;");
            return text;
        };
        // What the scripts raise reaches the model's own log.
        return Load("<MODEL><EXPOSED_OBJECTS object_ids='result'/><STRING id='result'/>"
                    "<SCRIPT script=\"" + escape(declarations) + "\"/>"
                    "<ACTION type='Script' id='go' script=\"" + escape(body) + " result = &quot;ok&quot;;\"/></MODEL>");
    }
};

/** A script class of that many members of one type. */
std::string ClassOf(const char* name, int members, const char* type)
{
    std::string text = std::string("class ") + name + " {";
    for (int i = 0; i < members; ++i)
        text += std::string(" ") + type + " f" + std::to_string(i) + ";";
    return text + " }";
}

struct SLimitCase
{
    const char* what;
    const char* declarations;
    const char* hostile;   // the action's body, past a bound
    const char* twin;      // the same within the bounds
    int runs;              // how often the action runs
    const char* message;   // what the hostile run logs
    bool smallBudgets;     // 16 MiB and 100,000 references, reached well within the time budget
    bool slow = false;     // reaches the full budget only after a second or more under the sanitizers
};

// Each hostile action is stopped with its message and leaves the host running; its twin runs to
// its end every time.
TEST_F(ModelScriptLimitsTest, ScriptsPastABoundAreStoppedAndTheirTwinsRun)
{
    // 8 KB of plain fields: bytes, a thousand such objects within even the small budgets (each one
    // is slow to make under the sanitizers); with handles in their place a thousand objects hold
    // a million references.
    const std::string wide = ClassOf("Wide", 1000, "int64") + " array<Wide@> kept;";
    const std::string linked = ClassOf("Linked", 1000, "Linked@") + " array<Linked@> kept;";
    const SLimitCase cases[] = {
        {"a million references to one object", "class Node { Node@ next; } Node n;",
         "array<Node@> keep(1000001, n);", "array<Node@> keep(1000, n);", 1, "Exception: Out of memory", false},
        {"a chain of objects kept over several calls", "class Node { Node@ next; } Node@ head;",
         "for (int i = 0; i < 20000; ++i) { Node k; @k.next = head; @head = k; }",
         "for (int i = 0; i < 1000; ++i) { Node k; @k.next = head; @head = k; }", 5, "Exception: Out of memory", true},
        {"a string doubled", "string s = &quot;x&quot;;", "while (true) s += s;", "for (int i = 0; i < 10; ++i) s += s;", 1,
         "Exception: Out of memory", false},
        {"strings kept over several calls", "array<string> kept;",
         "string s; s.resize(1000000); for (int i = 0; i < 40; ++i) kept.insertLast(s);",
         "string s; s.resize(1000); for (int i = 0; i < 40; ++i) kept.insertLast(s);", 2, "Exception: Out of memory", true},
        {"a number formatted to a huge width", "", "string s = formatInt(1, &quot;&quot;, 2000000000);",
         "string s = formatInt(1, &quot;&quot;, 20);", 1, "Exception: Out of memory", false},
        {"dictionary values kept over several calls", "dictionary d; int n = 0;",
         "string s; s.resize(100000); for (int i = 0; i < 400; ++i) d.set(formatInt(n++), s);",
         "string s; s.resize(100); for (int i = 0; i < 400; ++i) d.set(formatInt(n++), s);", 1, "Exception: Out of memory", true},
        {"an endless loop", "", "while (true) {}", "for (int i = 0; i < 1000; ++i) {}", 3, "Exception: script timeout", false},
        {"dictionary keys of 1 MiB, a thousand of them", "dictionary d;",
         "string k; k.resize(1 << 20); for (int i = 0; i < 1000; ++i) d.set(formatInt(i) + k, i);",
         "string k; k.resize(1 << 10); for (int i = 0; i < 1000; ++i) d.set(formatInt(i) + k, i);", 1,
         "Exception: Out of memory", false, true},
        {"objects of a thousand plain fields", wide.c_str(), "for (int i = 0; i < 40000; ++i) kept.insertLast(Wide());",
         "for (int i = 0; i < 1000; ++i) kept.insertLast(Wide());", 1, "Exception: Out of memory", true, true},
        {"objects of a thousand handles", linked.c_str(), "for (int i = 0; i < 1000; ++i) kept.insertLast(Linked());",
         "for (int i = 0; i < 100; ++i) kept.insertLast(Linked());", 1, "Exception: Out of memory", false},
    };
    for (const SLimitCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const bool hostile : {true, false})
        {
            log.Clear();
            CASEngine::SetDefaultTimeBudget(c.slow ? CASEngine::kDefaultTimeBudget : std::chrono::seconds(1));
            ASSERT_TRUE(LoadScripts(c.declarations, hostile ? c.hostile : c.twin)) << Log();
            if (c.smallBudgets)
                Engine()->GetEngine().SetBudgets(16u << 20, 100000);
            for (int run = 0; run < c.runs; ++run)
                ASSERT_TRUE(Execute("go"));
            EXPECT_EQ(Text("result") == "ok", !hostile) << Log();
            EXPECT_EQ(Logged(hostile ? c.message : "Exception"), hostile) << Log();
        }
    }
}

// What a model's action raises reaches the model's log; a model loaded as the plug-in loads it
// keeps no log once it is loaded, and then it goes to the process's error output instead of
// nowhere. Either way an action failing at every run is reported once.
TEST_F(ModelScriptLimitsTest, WhatAModelsActionRaisesIsReportedOnceToItsLogOrTheErrorOutput)
{
    const std::pair<const char*, const char*> cases[] = {
        {"while (true) {}", "Exception: script timeout"},
        {"string s = formatInt(1, &quot;&quot;, 2000000000);", "Exception: Out of memory"},
        {"array<int>@ none; none.resize(1);", "Exception: Null pointer access"},
    };
    auto count = [](const std::string& text, const std::string& part) {
        std::size_t found = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++found;
        return found;
    };
    for (const auto& [body, message] : cases)
        for (const bool withLog : {true, false})
        {
            SCOPED_TRACE(std::string(body) + (withLog ? " with a log" : " without a log"));
            log.Clear();
            ASSERT_TRUE(LoadScripts("", body)) << Log();
            if (!withLog)
                (void)model.SetMessageLog(nullptr);
            ::testing::internal::CaptureStderr();
            for (int run = 0; run < 3; ++run)
                ASSERT_TRUE(Execute("go"));
            const std::string output = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(count(withLog ? Log() : output, message), 1u) << Log() << output;
            EXPECT_EQ(count(withLog ? output : Log(), "Exception"), 0u) << Log() << output;
            (void)model.SetMessageLog(&log);
        }
}

TEST_F(ModelScriptLimitsTest, AScriptThatTimedOutIsNotRunAgainUntilTheModelLoadsAgain)
{
    ASSERT_TRUE(LoadScripts("int runs = 0;", "runs++; if (runs == 1) while (true) {}")) << Log();
    for (int run = 0; run < 3; ++run)
        ASSERT_TRUE(Execute("go"));
    EXPECT_TRUE(Run("result = formatInt(runs);")) << Log();
    EXPECT_EQ(Text("result"), "1");
    std::size_t timeouts = 0;
    for (const auto& entry : log.GetEntries())
        timeouts += std::string(entry.text.GetString()).find("script timeout") != std::string::npos ? 1 : 0;
    EXPECT_EQ(timeouts, 1u) << Log();

    ASSERT_TRUE(LoadScripts("int runs = 0;", "runs++;")) << Log();
    ASSERT_TRUE(Execute("go"));
    EXPECT_EQ(Text("result"), "ok");
}

// A global initializer is script code like any other: one that never ends fails the load after
// the time budget instead of hanging it.
TEST_F(ModelScriptLimitsTest, AGlobalInitializerRunsUnderTheTimeBudget)
{
    EXPECT_FALSE(LoadScripts("int Spin() { while (true) {} return 1; } int started = Spin();", ""));
    EXPECT_TRUE(Logged("Exception: script timeout")) << Log();
    log.Clear();
    ASSERT_TRUE(LoadScripts("int Twice(int x) { return 2 * x; } int started = Twice(21);",
                            "if (started != 42) return;")) << Log();
    ASSERT_TRUE(Execute("go"));
    EXPECT_EQ(Text("result"), "ok");
}

// One search of a long text for a long needle, the worst case of a direct search, ends at once.
TEST_F(ModelScriptLimitsTest, ALongSearchWithALongNeedleEnds)
{
    CASEngine::SetDefaultTimeBudget(std::chrono::seconds(20));
    ASSERT_TRUE(LoadScripts("",
                            "string needle = &quot;a&quot;; while (needle.length() < (1 << 20)) needle += needle;"
                            " string hay = needle; while (hay.length() < (16 << 20)) hay += hay;"
                            " needle[needle.length() - 1] = 98; if (hay.findFirst(needle) != -1) return;"
                            " if (hay.findLast(needle) != -1) return;"
                            " hay[hay.length() - 1] = 98; if (hay.findFirst(needle) != int(hay.length() - needle.length())) return;"))
        << Log();
    ASSERT_TRUE(Execute("go"));
    EXPECT_EQ(Text("result"), "ok") << Log();
}

// A long chain of script objects goes with its model in one pass of the collector.
TEST_F(ModelScriptLimitsTest, AModelWithALongChainOfScriptObjectsUnloads)
{
    ASSERT_TRUE(LoadScripts("class Node { Node@ next; } Node@ head;",
                            "for (int i = 0; i < 100000; ++i) { Node k; @k.next = head; @head = k; }")) << Log();
    ASSERT_TRUE(Execute("go"));
    EXPECT_EQ(Text("result"), "ok") << Log();
    model.Clear();
}

// A script object's destructor runs when the collector frees the object and when the model
// unloads: under the time budget as well.
TEST_F(ModelScriptLimitsTest, DestructorsRunUnderTheTimeBudget)
{
    for (const std::string destructor : {"while (true) {}", "++destroyed;"})
    {
        SCOPED_TRACE(destructor);
        const bool endless = destructor.find("while") != std::string::npos;
        log.Clear();
        ASSERT_TRUE(LoadScripts(std::string("int destroyed = 0; class Cycle { Cycle@ self; ~Cycle() { ") + destructor + " } }",
                                "for (int i = 0; i < 3; ++i) { Cycle c; @c.self = c; }"))
            << Log();
        ASSERT_TRUE(Execute("go"));
        Engine()->GetEngine().GarbageCollectFull();
        EXPECT_EQ(Text("result"), "ok") << Log();
        EXPECT_EQ(Logged("Exception: script timeout"), endless) << Log();
        EXPECT_EQ(Logged("Exception"), endless) << Log();
        model.Clear();
    }
}

// An item's action that empties its own collection destroys the item, the action and its command
// while they run: the run ends on what it kept. Its twin leaves its own item in place.
TEST_F(ModelScriptLimitsTest, AnItemsActionThatRemovesItsOwnItemFinishes)
{
    for (const char* count : {"0", "3"})
    {
        SCOPED_TRACE(count);
        ASSERT_TRUE(Load(std::string("<MODEL><EXPOSED_OBJECTS object_ids='coll;coll.count;done'/><PARAM id='done' max='10'/>"
                                     "<COLLECTION id='coll' count='2'>"
                                     "<ACTION type='Script' id='$item_id$.resize' script='coll.count = ") +
                         count + "; done += 1;'/></COLLECTION></MODEL>"))
            << Log();
        Engine()->GetEngine().SetMessageLog(&log);
        ASSERT_TRUE(Run("coll.count = 3;")) << Log(); // items made after the build run their scripts
        ASSERT_TRUE(Execute("coll[2].resize"));
        EXPECT_EQ(Value("done"), 1.0) << Log();
        model.Clear();
    }
}

} // namespace
