/*
 * Runs short AngelScript snippets against a model loaded from XML and compares the outcome with
 * the model's own objects, read from C++. Scripts reach those objects through proxies, which turn
 * assignments, operators, calls and indexing into operations on the object behind them and raise a
 * script exception once the engine is disconnected. Failures are told apart by the text they leave
 * in the message log. The event tests at the end need no model: they set up a bare engine, a
 * provider and one proxy, and read the outcome from a counter the script callbacks add to.
 */
#include "Velmor/AppEngineAngelScript/CASProxies.h"

#include "ScriptModelFixture.h"
#include "Velmor/AppEngineAngelScript/IASObjectLookup.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/DataModel/Groups/ICollection.h"
#include "Velmor/DataModel/Objects/Properties/GenericPropertyValues.h"
#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Velmor/DataModel/Groups/IObjectsGroup.h"
#include "Velmor/Math/IBinaryFunction.h"
#include "Velmor/Math/IFunction.h"

#include <angelscript/scripthandle.h>

#include <memory>
#include <string>
#include <vector>

using namespace Velmor;
using namespace AngelScript;
using namespace Velmor::AppEngineAngelScript;

namespace
{

class ProxiesTest : public AppEngineAngelScript::Testing::CScriptModelTest
{
protected:
    // The model is loaded anew for each test, so a test may disconnect the engine or change values
    // without affecting the next one.
    void SetUp() override
    {
        // The script's global handle kept lives in the module and not in one snippet, so a test
        // can take an element in one Run and use it in a later one, after the collection has
        // changed.
        ASSERT_TRUE(Load("<MODEL><EXPOSED_OBJECTS object_ids='p;s;t;c;c2;surf;prop;prop2;G;G2;act;coll;coll[*].g;result'/>"
                         "<PARAM id='p' max='100'/><STRING id='s' default='hi'/><STRING id='t'/><STRING id='result'/>"
                         "<CURVE id='c'/><CURVE id='c2'/><SURFACE id='surf'/><PROPERTY id='prop'/>"
                         "<PROPERTY id='prop2'/><GROUP id='G' object_ids='p;s'/><GROUP id='G2' object_ids='p;s'/>"
                         "<ACTION type='Script' id='act' script='p += 10;'/>"
                         "<COLLECTION id='coll' count='2'><PARAM id='$item_id$.g' max='100'/></COLLECTION>"
                         "<SCRIPT script='Vm::Param@ kept;'/></MODEL>"))
            << Log();
        ASSERT_NE(Engine(), nullptr);
        // This has to follow the load, which gives the model its engine. What later snippets raise
        // then lands in this log, where the tests look for the exception's text.
        Engine()->GetEngine().SetMessageLog(&log);
    }
};

TEST_F(ProxiesTest, KindsFollowTheFirstInterfaceAnObjectAnswers)
{
    const struct
    {
        const char* id;
        int kind;
    } cases[] = {{"p", kParamKind},     {"s", kStringKind}, {"c", kCurveKind},      {"surf", kSurfaceKind},
                 {"prop", kPropertyKind}, {"G", kGroupKind},  {"act", kActionKind}, {"coll", kCollectionKind}};
    for (const auto& c : cases)
        EXPECT_EQ(GetProxyKind(model.GetObjects().GetObject(c.id)), c.kind) << c.id;
    // A null object is a valid argument and falls back to the plain object kind.
    EXPECT_EQ(GetProxyKind(nullptr), kObjectKind);
    // Numbers below, at and above the edge of the known kinds answer the general class name, so a
    // caller gets a usable string for them too.
    for (int kind : {-1, 0, 16})
        EXPECT_STREQ(GetProxyClassName(kind), "Object") << kind;
    EXPECT_STREQ(GetProxyClassName(kParamKind), "Param");
    EXPECT_STREQ(GetProxyClassName(kEventKind), "Event");
}

TEST_F(ProxiesTest, ValuesAreReadAndWrittenThroughTheirProxies)
{
    // Each row gives p and s after its code. In the third row p goes 2, 5, 10, 9, 3; in the fourth
    // it is 2 * 3 + 2 / 2 - 1 = 6. In the sixth s grows from "a" to "ab" and "abc", then becomes
    // "abc" + "c" + "!". Rows that leave p or s alone expect the reset values 0 and "hi".
    const struct
    {
        const char* code;
        double p;
        const char* s;
    } cases[] = {
        {"p = true;", 1, "hi"},
        {"p = 4; p++; p--; p++;", 5, "hi"},
        {"p = 2; p += 3; p *= 2; p -= 1; p /= 3;", 3, "hi"},
        {"p = 2; p = p * 3 + p / 2 - 1;", 6, "hi"},
        {"p = 0; Vm::ConstParam@ r = p; p = r + 7;", 7, "hi"},
        {"s = \"a\"; s += \"b\"; t = \"c\"; s += t; s = s + t + \"!\";", 0, "abcc!"},
        {"t = \"x\"; s = t; string joined = s + \"-\"; s += joined;", 0, "xx-"},
    };
    for (const auto& c : cases)
    {
        // The rows share one model, so p and s are reset before each. t is not reset: a row that
        // reads it assigns it first.
        ASSERT_TRUE(Run("p = 0; s = \"hi\";"));
        ASSERT_TRUE(Run(c.code)) << c.code << "\n" << Log();
        EXPECT_EQ(Value("p"), c.p) << c.code;
        EXPECT_EQ(Text("s"), c.s) << c.code;
    }
}

TEST_F(ProxiesTest, CurvesAndSurfacesEvaluateAndCopy)
{
    // The expected numbers come from the model's own functions, so the test holds whatever shape a
    // default curve or surface has. The script only reads c and surf, which keeps these references
    // good for comparison after it ran.
    const Math::IFunction& curve = Find<DataModel::IConstCaptureCurve>("c")->GetValue();
    const Math::IBinaryFunction& surface = Find<DataModel::IConstCaptureSurface>("surf")->GetValue();
    ASSERT_TRUE(Run("p = c(0.25) * 10; c2 = c;")) << Log();
    EXPECT_DOUBLE_EQ(Value("p"), curve.Evaluate(0.25) * 10);
    EXPECT_DOUBLE_EQ(Find<DataModel::IConstCaptureCurve>("c2")->GetValue().Evaluate(0.75), curve.Evaluate(0.75));
    ASSERT_TRUE(Run("p = surf(0.5, 0.25) * 10;")) << Log();
    EXPECT_DOUBLE_EQ(Value("p"), surface.Evaluate(0.5, 0.25) * 10);
}

TEST_F(ProxiesTest, GroupAddAnswersWhetherTheMemberWasAdded)
{
    // The answers are collected in a local string and stored once at the end, one letter per add
    // in the order of the calls. Only the second add succeeds, hence "FTFF".
    ASSERT_TRUE(Run("string r;"
                    "r += G.add(\"t\", \"p\") ? \"T\" : \"F\";"   // alias taken
                    "r += G.add(\"t\", \"\") ? \"T\" : \"F\";"    // the id is the alias
                    "r += G.add(\"zz\", \"\") ? \"T\" : \"F\";"   // unknown id
                    "r += G.add(\"\", \"x\") ? \"T\" : \"F\";"    // no id
                    "result = r;"))
        << Log();
    EXPECT_EQ(Text("result"), "FTFF");
    // The refused first add must not have replaced the member behind the alias p, and the second
    // one put t in under its own id.
    auto* group = Find<DataModel::IConstObjectsGroup>("G");
    EXPECT_EQ(group->GetObjects().GetObject("p"), model.GetObjects().GetObject("p"));
    EXPECT_EQ(group->GetObjects().GetObject("t"), model.GetObjects().GetObject("t"));
    // The member taken by alias is the model's p itself, so writing 42 through the cast handle
    // shows in the model. The keys are sorted because the test does not rely on their order. An
    // empty or unknown alias has to give null; otherwise "found" overwrites the joined keys and
    // the comparison below fails.
    ASSERT_TRUE(Run("Vm::Param@ m = cast<Vm::Param>(G[\"p\"]); m = 42; G.remove(\"t\");"
                    "array<string>@ keys = G.getKeys(); keys.sortAsc(); result = join(keys, \",\");"
                    "if (G[\"\"] !is null || G[\"nope\"] !is null) result = \"found\";"))
        << Log();
    EXPECT_EQ(Value("p"), 42);
    EXPECT_EQ(Text("result"), "p,s");
}

// A lookup that is not the script engine: it hands out "t" alone and notes what it was asked.
class CNotingLookup final : public IASObjectLookup
{
public:
    // The exposed object is only pointed to; the model keeps owning it.
    explicit CNotingLookup(Runtime::IDynamicObject* exposed) : mExposed(exposed) {}
    CScriptHandle FindObjectHandle(const Runtime::IDynamicObject* object) const override
    {
        found.push_back(object);
        return {};
    }
    Runtime::IDynamicObject* GetExposedObject(const char* id) const override
    {
        asked.emplace_back(id);
        return std::string(id) == "t" ? mExposed : nullptr;
    }

    // Mutable because the interface's methods are const, yet each call has to be noted.
    mutable std::vector<const Runtime::IDynamicObject*> found;
    mutable std::vector<std::string> asked;

private:
    Runtime::IDynamicObject* mExposed;
};

TEST_F(ProxiesTest, AGroupsProxyFindsObjectsOnlyThroughTheLookupItIsGiven)
{
    CNotingLookup lookup(model.GetObjects().GetObject("t"));
    // The proxy is built in place in a block the owner allocated. It is therefore never deleted on
    // its own: releasing the owner at the end is all the cleanup the test does.
    auto* owner = new CASProxyOwner(1);
    auto* proxy = new (owner->AllocateBlock(sizeof(CASObjectsGroupProxy))) CASObjectsGroupProxy(
        *owner, model.GetObjects().GetObject("G2"), &lookup, Engine()->GetEngine().GetScriptEngine());
    EXPECT_TRUE(proxy->Add("t", "x"));
    EXPECT_FALSE(proxy->Add("zz", ""));
    // The lookup is asked for the object's id, not for the alias, and also for the id that it then
    // fails to find.
    EXPECT_EQ(lookup.asked, (std::vector<std::string>{"t", "zz"}));
    EXPECT_EQ(Find<DataModel::IConstObjectsGroup>("G2")->GetObjects().GetObject("x"),
              model.GetObjects().GetObject("t"));
    // A member is handed to the lookup for its script object; an unknown alias asks nothing.
    EXPECT_EQ(proxy->Index("p").GetRef(), nullptr);
    EXPECT_EQ(proxy->Index("nope").GetRef(), nullptr);
    // Both Index calls gave an empty handle, since this lookup returns nothing else. Only the
    // notes show the difference between a known and an unknown alias.
    EXPECT_EQ(lookup.found, (std::vector<const Runtime::IDynamicObject*>{model.GetObjects().GetObject("p")}));
    owner->Release();
}

TEST_F(ProxiesTest, GroupsAndPropertiesSaveLoadAndCopyTheirValues)
{
    // The script writes result only when SaveTo or LoadFrom answers false. The values change
    // between the two calls, so 5 and "saved" can only have come back from the dictionary.
    ASSERT_TRUE(Run("p = 5; s = \"saved\"; dictionary d; if (!G.SaveTo(d)) result = \"not saved\";"
                    "p = 6; s = \"changed\"; if (!G.LoadFrom(d)) result = \"not loaded\";"))
        << Log();
    EXPECT_EQ(Text("result"), "") << Log();
    EXPECT_EQ(Value("p"), 5);
    EXPECT_EQ(Text("s"), "saved");
    // Group to group copies the members' values; both groups hold the same objects here.
    ASSERT_TRUE(Run("G2 = G;")) << Log();
    EXPECT_EQ(Value("p"), 5);
    ASSERT_TRUE(Run("prop2 = prop; dictionary d; prop.SaveTo(d); prop2.LoadFrom(d);")) << Log();
    const auto& first = Find<DataModel::IConstCaptureCustomProperty>("prop")->GetValue();
    EXPECT_TRUE(first.IsEqual(Find<DataModel::IConstCaptureCustomProperty>("prop2")->GetValue()));
}

// The property holds a copy of the curve's function, not the curve's own; two assignments make two
// values that are not equal, while a value and its clone are.
TEST_F(ProxiesTest, APropertyAssignedACurveHoldsACopyOfItsFunction)
{
    ASSERT_TRUE(Run("prop = c; prop2 = c;")) << Log();
    const DataModel::Objects::IDynamicPropertyValue& value = Find<DataModel::IConstCaptureCustomProperty>("prop")->GetValue();
    // The value is asked for its concrete class first, then for the function interface it also
    // offers. The cast below is valid only for the interface whose id was passed to
    // QueryInterface.
    EXPECT_NE(value.QueryInterface(DataModel::Objects::CFunctionPropertyValue::ClassId), nullptr);
    const auto* function = static_cast<const Math::IFunction*>(value.QueryInterface(Runtime::TTypeIds<Math::IFunction>::GetInterfaceId()));
    ASSERT_NE(function, nullptr);
    const Math::IFunction& curve = Find<DataModel::IConstCaptureCurve>("c")->GetValue();
    // A different address with equal results shows a copy: the curve can change later without
    // changing the property.
    EXPECT_NE(function, &curve);
    for (double x : {0.0, 0.25, 1.0})
        EXPECT_EQ(function->Evaluate(x), curve.Evaluate(x)) << x;
    EXPECT_FALSE(value.IsEqual(Find<DataModel::IConstCaptureCustomProperty>("prop2")->GetValue()));
    // Clone hands over a new object that the caller must delete, so it goes straight into a
    // unique_ptr.
    const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> clone(value.Clone());
    EXPECT_TRUE(value.IsEqual(*clone));

    // Assigning a curve to a property must fail like other access once the engine is disconnected.
    // The log is cleared first so that the message found comes from this snippet.
    Engine()->Disconnect();
    log.Clear();
    EXPECT_FALSE(Run("prop = c;"));
    EXPECT_TRUE(Logged("Dead object access")) << Log();
}

TEST_F(ProxiesTest, ActionsRunAndCollectionsFollowTheirCount)
{
    // The action's own script adds 10 to p, which starts at 0.
    ASSERT_TRUE(Run("act(); coll[1].g = 3; @kept = coll[1].g;")) << Log();
    EXPECT_EQ(Value("p"), 10);
    EXPECT_EQ(Value("coll[1].g"), 3);

    auto* collection = Find<DataModel::ICollection>("coll");
    // With a count of 1 only index 0 remains, so coll[1] and the handle in kept both lose their
    // element, each with its own error.
    ASSERT_TRUE(collection->SetCount(1));
    // The handle to the removed element is dead; the index is gone.
    EXPECT_FALSE(Run("kept = 5;"));
    EXPECT_TRUE(Logged("Dead object access")) << Log();
    EXPECT_FALSE(Run("coll[1].g = 5;"));
    EXPECT_TRUE(Logged("Index out of bounds")) << Log();

    // Growing to 3 makes indices 0 to 2 valid again, with new elements behind 1 and 2. The dead
    // handle can still be set to null, as that touches the handle and not the object.
    ASSERT_TRUE(collection->SetCount(3));
    ASSERT_TRUE(Run("coll[2].g = 7; coll[0].g = 1; @kept = null;")) << Log();
    EXPECT_EQ(Value("coll[2].g"), 7);
    EXPECT_EQ(Value("coll[0].g"), 1);
}

TEST_F(ProxiesTest, DisconnectedProxiesRaiseDeadObjectAccessAndChangeNothing)
{
    ASSERT_TRUE(Run("p = 1; s = \"kept\";"));
    Engine()->Disconnect();
    // The snippets cover reading, writing, calling and changing a group, as each goes through a
    // different proxy method.
    for (const char* code : {"p = 2;", "double x = p;", "s = \"x\";", "string x = s;", "act();", "c2 = c;",
                             "double x = c(0.5);", "G.add(\"t\", \"\");", "G.remove(\"p\");"})
    {
        log.Clear();
        EXPECT_FALSE(Run(code)) << code;
        EXPECT_TRUE(Logged("Dead object access")) << code << "\n" << Log();
    }
    // The model outlives the connection, so its values can still be read here and must be those
    // set before it was cut.
    EXPECT_EQ(Value("p"), 1);
    EXPECT_EQ(Text("s"), "kept");
    EXPECT_NE(Find<DataModel::IConstObjectsGroup>("G")->GetObjects().GetObject("p"), nullptr);
}

// ---- events, on a provider of their own ----

class EventProxyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine.Initialize(&log));
        asIScriptEngine* script = engine.GetScriptEngine();
        ASSERT_TRUE(RegisterObjectClass(script, nullptr, "Vm"));
        ASSERT_TRUE(RegisterEventClass(script, nullptr, "Vm"));
        owner = new CASProxyOwner(1);
        proxy = new (owner->AllocateBlock(sizeof(CASEventProviderProxy))) CASEventProviderProxy(*owner, &provider);
        // The script's ev is this very proxy, not a copy. Types, properties and functions have to
        // be registered before the code that names them is built.
        ASSERT_GE(script->RegisterGlobalProperty("Vm::Event ev", proxy), 0);
        // Binds the member function to this provider, so a script calls fire() without an object
        // and the event is dispatched while that script is running.
        ASSERT_GE(script->RegisterGlobalFunction("void fire()", asMETHOD(Core::CEventProvider, Notify),
                                                 asCALL_THISCALL_ASGLOBAL, &provider),
                  0);
        // Each callback adds its own power of ten, so the digits of n tell which callbacks ran and
        // how often: 12 is B once and A twice.
        ASSERT_TRUE(engine.AddScriptCode("events",
                                         "int n = 0; Vm::Event@ keep;"
                                         "class Counter { int k = 0; void Hit() { k++; n += 1000; } }"
                                         "Counter first; Counter second;"
                                         "void A() { n += 1; }"
                                         "void B() { n += 10; }"
                                         "void Swap() { n += 100; ev -= Swap; ev += B; }"
                                         "void Drop() { @keep = null; n += 1; }",
                                         nullptr, 0));
        ASSERT_TRUE(engine.BuildScripts(nullptr)) << log.GetEntries().size();
    }
    void TearDown() override
    {
        // A test that has already released the owner leaves null here. The release comes before
        // the engine is shut down.
        if (owner != nullptr)
            owner->Release();
        engine.Shutdown();
    }
    // Answers the script's n after the code ran, -1 when the code does not compile or run, and -2
    // when n cannot be read.
    int Run(const std::string& code)
    {
        // The added semicolon gives even an empty code a statement, so Run("") just reads n.
        std::unique_ptr<AngelScriptEngine::IASScript> script(engine.CompileScript((code + " ;").c_str(), nullptr, nullptr, 0));
        int n = -1;
        if (script == nullptr || !script->Execute(nullptr))
            return -1;
        std::unique_ptr<AngelScriptEngine::IASScript> read(
            engine.CompileExpression("return n;", asTYPEID_INT32, nullptr));
        return read != nullptr && read->Evaluate(&n, asTYPEID_INT32, nullptr) ? n : -2;
    }

    // Declared before the engine, so it is destroyed after the engine that holds its address.
    CoreUtilities::CMemMessageLog log;
    AngelScriptEngine::CASEngine engine;
    Core::CEventProvider provider;
    CASProxyOwner* owner = nullptr;
    CASEventProviderProxy* proxy = nullptr;
};

TEST_F(EventProxyTest, SubscriptionsRunInOrderAndUnsubscribeTheLatestMatch)
{
    // The steps build on each other's subscriptions. After A, A, B one A is removed, leaving 1 +
    // 10 = 11; adding both Hit methods and removing the first object's gives 1 + 10 + 1000 = 1011.
    // The fourth step removes the rest.
    const struct
    {
        const char* code;
        int n;
    } steps[] = {
        {"ev += A; ev += A; ev += B; fire();", 12},
        {"n = 0; ev -= A; fire();", 11},
        {"n = 0; ev += Vm::CallbackFunc(first.Hit); ev += Vm::CallbackFunc(second.Hit); ev -= Vm::CallbackFunc(first.Hit); fire();", 1011},
        {"n = 0; ev -= A; ev -= B; ev -= Vm::CallbackFunc(second.Hit); fire();", 0},
        {"n = 0; ev += B; fire();", 10},
    };
    for (const auto& step : steps)
        EXPECT_EQ(Run(step.code), step.n) << step.code;
    // Outside scripts nothing runs.
    provider.Notify();
    // B is still subscribed, so n would be 20 had the call from C++ run it.
    EXPECT_EQ(Run(""), 10);
}

TEST_F(EventProxyTest, ACallbackMayChangeTheCallbacksDuringTheDispatch)
{
    // Swap removes itself and adds B: the B added runs from the next event on.
    EXPECT_EQ(Run("ev += Swap; ev += A; fire();"), 101);
    // A and the new B remain. Had B joined the running dispatch, the first result would have been
    // 111 instead of 101.
    EXPECT_EQ(proxy->GetCallbackCount(), 2u);
    EXPECT_EQ(Run("n = 0; fire();"), 11);
}

TEST_F(EventProxyTest, ACallbackMayReleaseTheLastHandleOfItsOwner)
{
    // Nothing fires yet, so n is still 0. Taking keep first matters: without that handle the
    // release below would be the last one.
    ASSERT_EQ(Run("@keep = ev; ev += Drop; ev += A;"), 0);
    // From here only the script's handle keeps the proxy; Drop lets it go while the event dispatches.
    std::exchange(owner, nullptr)->Release();
    // Drop adds 1 and A, next in line, still adds its 1, so the dispatch has to survive the loss
    // of the last handle. Afterwards no subscription is left and the second event adds nothing.
    EXPECT_EQ(Run("fire();"), 2);
    EXPECT_EQ(Run("n = 0; fire();"), 0);
}

} // namespace
