/*
 * Loads small XML models through the fixture, then runs script text against them and reads the
 * results back from the model's parameters and strings. The declared classes of script variables
 * show how exposed ids became script objects, while values and log texts show what the scripts
 * did. Commands created after loading need another Build before they execute, and a disconnected
 * engine no longer lets them change the model. The last test covers scripts evaluated while the
 * XML is being parsed, whose results are substituted into attributes.
 */
#include "ScriptModelFixture.h"

#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"

#include <angelscript/scripthandle.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Velmor;
using namespace AngelScript;
using AppEngineAngelScript::CASAppScriptEngine;

namespace
{

class AppScriptEngineTest : public AppEngineAngelScript::Testing::CScriptModelTest
{
protected:
    /** The declared class of a global script variable, "ns::name", or "" when there is none. */
    std::string ClassOf(const char* name)
    {
        asIScriptEngine* engine = Engine()->GetEngine().GetScriptEngine();
        const int index = engine->GetGlobalPropertyIndexByName(name);
        int typeId = 0;
        // The index is negative for an unknown name, and the short circuit keeps it out of the
        // second call. The two null arguments skip the name and namespace outputs, as only the
        // type id is wanted.
        if (index < 0 || engine->GetGlobalPropertyByIndex(index, nullptr, nullptr, &typeId) < 0)
            return "";
        // The variable must be of a class type: AngelScript has no type info for primitives such
        // as int.
        asITypeInfo* type = engine->GetTypeInfoById(typeId);
        const std::string nameSpace = type->GetNamespace();
        return (nameSpace.empty() ? "" : nameSpace + "::") + type->GetName();
    }
};

TEST_F(AppScriptEngineTest, ExposedIdsBecomeScriptObjectsOfSharedGeneratedClasses)
{
    // a and b have the same shape, c has no members, and cfg exists only as the prefix of
    // cfg.default.
    ASSERT_TRUE(Load("<MODEL><EXPOSED_OBJECTS object_ids='a;a.x;a.y;b;b.x;b.y;c;cfg.default'/>"
                     "<PARAM id='a' max='1'/><PARAM id='a.x' max='1'/><PARAM id='a.y' max='1'/>"
                     "<PARAM id='b' max='1'/><PARAM id='b.x' max='1'/><PARAM id='b.y' max='1'/>"
                     "<PARAM id='c' max='1'/><PARAM id='cfg.default' max='1'/>"
                     "<SCRIPT script='void f() {}'/></MODEL>"))
        << Log();
    ASSERT_NE(Engine(), nullptr);
    EXPECT_EQ(ClassOf("a"), "Vm::_ParamClass1");
    // Same kind, same member classes and names: the class is reused.
    EXPECT_EQ(ClassOf("b"), "Vm::_ParamClass1");
    // A parameter without members has its kind's class; a node without object groups others.
    EXPECT_EQ(ClassOf("c"), "Vm::Param");
    // The number is 2 because b reused the first generated class and c needed none, so cfg is the
    // second shape to get one.
    EXPECT_EQ(ClassOf("cfg"), "Vm::_ObjectClass2");
    // default is a script keyword, so the member is spelled defaultValue in scripts while the
    // model id stays cfg.default.
    ASSERT_TRUE(Run("a = 0.25; a.x = a + 0.5; b.y += 1; cfg.defaultValue = 0.5;")) << Log();
    EXPECT_EQ(Value("a"), 0.25);
    EXPECT_EQ(Value("a.x"), 0.75);
    EXPECT_EQ(Value("b.y"), 1.0);
    EXPECT_EQ(Value("cfg.default"), 0.5);
}

TEST_F(AppScriptEngineTest, RequestedClassesNameObjectsAndCollectionItems)
{
    // Three notations meet here: coll[*] exposes members of the items, coll[] names the items'
    // class, and $item_id$ becomes coll[0] and coll[1] for a count of 2.
    ASSERT_TRUE(Load("<MODEL><EXPOSED_OBJECTS object_ids='coll;coll[*].gain;coll[*].gain.x;p;p.x;q;q.y'/>"
                     "<SCRIPT_OBJECT_CLASS object_id='coll[]' class_name='Item'/>"
                     "<SCRIPT_OBJECT_CLASS object_id='p' class_name='Shared'/>"
                     "<SCRIPT_OBJECT_CLASS object_id='q' class_name='Shared'/>"
                     "<COLLECTION id='coll' count='2'><PARAM id='$item_id$.gain' max='1'/>"
                     "<PARAM id='$item_id$.gain.x' max='1'/></COLLECTION>"
                     "<PARAM id='p' max='1'/><PARAM id='p.x' max='1'/><PARAM id='q' max='1'/><PARAM id='q.y' max='1'/>"
                     "<SCRIPT script='void f() {}'/></MODEL>"))
        << Log();
    ASSERT_NE(Engine(), nullptr);
    EXPECT_EQ(ClassOf("p"), "Shared");
    // q asks for the same name with other members: it keeps a generated class, with a warning.
    EXPECT_NE(ClassOf("q"), "Shared");
    // The warning puts q's members first and then those of the class already registered for p,
    // which differ in y against x.
    EXPECT_TRUE(Logged("q is incompatible with previous definition of Shared:\nParam{Vm::Param y;}\nvs\nParam{Vm::Param x;}")) << Log();
    // Declaring the handle as Item compiles only if the requested name really became the class of
    // the collection's items.
    ASSERT_TRUE(Run("Item@ item = coll[1]; item.gain.x = 0.5; coll[0].gain = 0.25;")) << Log();
    EXPECT_EQ(Value("coll[1].gain.x"), 0.5);
    EXPECT_EQ(Value("coll[0].gain"), 0.25);
}

TEST(AppScriptEngineClassRequestTest, TheFirstRequestOfAPathWins)
{
    AppEngineAngelScript::CASAppScriptEngineFactory factory;
    const std::unique_ptr<AppEngine::IAppScriptEngine> engine(factory.CreateScriptEngine());
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(engine->SetObjectClass("coll[]", "Item"));
    // The path is already taken, so a different name is refused. The refused name stays free, and
    // the next line uses it for another path.
    EXPECT_FALSE(engine->SetObjectClass("coll[]", "Other"));
    EXPECT_TRUE(engine->SetObjectClass("coll[].gain", "Other"));
}

TEST_F(AppScriptEngineTest, GetObjectByIdAnswersTopLevelAndMemberObjectsOnly)
{
    // "out" is a script keyword: that object stays out of scripts and the rest loads.
    ASSERT_TRUE(Load("<MODEL><EXPOSED_OBJECTS object_ids='a;a.x;coll;coll[*].g;out'/>"
                     "<PARAM id='a' max='1'/><PARAM id='a.x' max='1'/><STRING id='out'/>"
                     "<COLLECTION id='coll' count='1'><PARAM id='$item_id$.g' max='1'/></COLLECTION>"
                     "<SCRIPT script='void f() {}'/></MODEL>"))
        << Log();
    ASSERT_NE(Engine(), nullptr);
    const struct
    {
        const char* id;
        bool found;
    } cases[] = {{"a", true}, {"a.x", true}, {"coll", true}, {"nope", false}, {"", false}, {"coll[0]", false},
                 {"a.nope", false}, {"a..x", false}, {"out", false}};
    for (const auto& c : cases)
    {
        // The handle owns a reference to what it found and releases it at the end of each pass.
        // coll[0] exists in the model but is reached by indexing in scripts, so the lookup by id
        // gives an empty handle.
        AngelScript::CScriptHandle handle = Engine()->GetObjectById(c.id);
        EXPECT_EQ(handle.GetRef() != nullptr, c.found) << c.id;
    }
    // Without @ on the left, the assignment goes to the parameter's value instead of rebinding the
    // handle.
    ASSERT_TRUE(Run("Vm::Param@ p = cast<Vm::Param>(getObjectById(\"a.x\")); p = 0.5;")) << Log();
    EXPECT_EQ(Value("a.x"), 0.5);
}

TEST_F(AppScriptEngineTest, ThisStandsForTheIdAsAnIdentifierOnly)
{
    ASSERT_TRUE(Load("<MODEL><EXPOSED_OBJECTS object_ids='my.gain;my.gain.value;note'/>"
                     "<PARAM id='my.gain' max='1'/><STRING id='note'/>"
                     "<PARAM id='my.gain.value' max='1'\n on_value_changed_script='note = \"unused\";'/>"
                     "<SCRIPT script='void f() {}'/></MODEL>"))
        << Log();
    CASAppScriptEngine* engine = Engine();
    ASSERT_NE(engine, nullptr);
    // Only this.value is rewritten, to my.gain.value, which receives 0.25 + 0.5 = 0.75. The names
    // thisValue and mythis, the string literal and the trailing comment must keep their text.
    const std::unique_ptr<Core::ICommand> command(engine->CreateScriptCommand(
        "double thisValue = 0.25; double mythis = 0.5; this.value = thisValue + mythis; note = \"this\"; // this",
        "my.gain", "inline", 0));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(engine->Build(&log)) << Log();
    command->Execute();
    EXPECT_EQ(Value("my.gain.value"), 0.75) << Log();
    EXPECT_EQ(Text("note"), "this");
}

TEST_F(AppScriptEngineTest, CommandsCompileAtTheNextBuildAndTouchNothingAfterDisconnect)
{
    ASSERT_TRUE(Load("<MODEL><EXPOSED_OBJECTS object_ids='a'/><PARAM id='a' max='10'/>"
                     "<SCRIPT script='int builds = 0; void f() { builds++; }'/></MODEL>"))
        << Log();
    CASAppScriptEngine* engine = Engine();
    ASSERT_NE(engine, nullptr);
    const std::unique_ptr<Core::ICommand> late(engine->CreateScriptCommand("a += 1;", "", "inline", 0));
    // Executing an uncompiled command is harmless and does nothing, so a goes from 0 to 1 only
    // with the second Execute, after the Build.
    late->Execute();
    EXPECT_EQ(Value("a"), 0.0) << "no script before the next Build";
    ASSERT_TRUE(engine->Build(&log)) << Log();
    late->Execute();
    EXPECT_EQ(Value("a"), 1.0);
    // A command dropped before the Build is forgotten, not compiled into freed memory.
    delete engine->CreateScriptCommand("a += 1;", "", "inline", 0);
    EXPECT_TRUE(engine->Build(&log));

    // The log has to be attached before Disconnect, so that the message raised by the next Execute
    // is captured. That Execute leaves a at 1.
    engine->GetEngine().SetMessageLog(&log);
    engine->Disconnect();
    late->Execute();
    EXPECT_EQ(Value("a"), 1.0);
    EXPECT_TRUE(Logged("Dead object access")) << Log();
}

TEST_F(AppScriptEngineTest, AModelFileWithScriptsLoadsAndRunsThem)
{
    const std::string script = folder / "model.as";
    // The temporary stream closes at the end of the statement, so the script is completely on disk
    // before Load resolves src.
    std::ofstream(script) << "void Double() { gain = gain * 2; }\n";
    ASSERT_TRUE(Load("<MODEL><EXPOSED_OBJECTS object_ids='gain;twice;label'/>"
                     "<PARAM id='gain' max='10' default='1'/><STRING id='label'/>"
                     "<SCRIPT src='model.as'/>"
                     "<SCRIPT script='void Label() { label = \"gain \" + formatFloat(gain, \"\", 0, 1); }'/>"
                     "<PARAM id='trigger' max='1' on_value_changed_script='Double(); Label();'/>"
                     "<ACTION type='Script' id='twice' script='Double();'/></MODEL>"))
        << Log();
    EXPECT_FALSE(Logged("does not supports scripts")) << Log();
    // Changing trigger from 0 to 1 runs Double and then Label: gain goes from 1 to 2 and the
    // label, with one decimal, reads "gain 2.0". The action later doubles 2 to 4.
    Find<DataModel::ICaptureParam>("trigger")->SetValue(1);
    EXPECT_EQ(Value("gain"), 2.0) << Log();
    EXPECT_EQ(Text("label"), "gain 2.0");
    Find<DataModel::Objects::IConstAction>("twice")->Execute();
    EXPECT_EQ(Value("gain"), 4.0) << Log();
}

} // namespace

namespace
{

TEST_F(AppScriptEngineTest, BuildTimeScriptsRunInTheParsersOwnEngine)
{
    const std::string data = folder / "data";
    const std::string user = folder / "user";
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(user);
    std::ofstream(data + "/shared.txt") << "from data";
    std::ofstream(folder / "build.as") << "string Twice(const string &in s) { return s + s; }\n";
    // The folders must be set before Load, because the VARIABLE scripts run during parsing.
    parser.SetScriptDataFolders(data.c_str(), user.c_str());
    // Twice comes from the included file. The less-than sign is escaped for XML, and f.open
    // answers with a negative number on failure, so a path outside both folders yields "refused"
    // while shared.txt yields its line.
    const std::string body =
        "<MODEL build_time_script_include='build.as'>"
        "<VARIABLE id='TWICE' script='return Twice(\"ab\");'/>"
        "<VARIABLE id='DATA' script='file f; if (f.open(\"" + data + "/shared.txt\", \"r\") &lt; 0) return \"refused\";"
        " string s = f.readLine(); f.close(); return s;'/>"
        "<VARIABLE id='OUTSIDE' script='file f; return f.open(\"/etc/hostname\", \"r\") &lt; 0 ? \"refused\" : \"read\";'/>"
        "<STRING id='s' default='$TWICE$ $DATA$ $OUTSIDE$'/></MODEL>";
    ASSERT_TRUE(Load(body)) << Log();
    EXPECT_EQ(Text("s"), "abab from data refused") << Log();
}

} // namespace
