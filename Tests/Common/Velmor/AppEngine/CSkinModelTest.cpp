/*
 * Checks the model's own registry without markup: objects are added by id, and the model adds
 * sub-objects such as 'gain.min' or 's.capturing' as the exposure allows. Small fakes record which
 * ids arrive, in what order things happen and when objects are deleted. The last argument of the
 * Add calls for objects tells whether the model owns the object. Owned ones go with Clear, while
 * borrowed ones are declared before the fixture so that they outlive the model. The later tests
 * cover enabling, state events, the script engine and saving.
 */
#include "Velmor/AppEngine/CSkinModel.h"

#include "ScriptEngineTestSupport.h"
#include "Support/SchedulingFakes.h"
#include "Velmor/AppEngine/CModelState.h"
#include "Velmor/AppEngine/Scripts/IAppScriptEngineFactory.h"
#include "Velmor/Core/Ownership/IDestroy.h"
#include "Velmor/Core/IRefreshTime.h"
#include "Velmor/Core/Commands/TIArgCommand.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/DataModel/Groups/CObjectsGroup.h"
#include "Velmor/DataModel/Groups/ICollection.h"
#include "Velmor/DataModel/IDisconnectAndPause.h"
#include "Velmor/DataModel/Objects/Actions/CAction.h"
#include "Velmor/DataModel/Objects/Curves/CCaptureCurve.h"
#include "Velmor/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParamTimerProxy.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"
#include "Velmor/DataModel/Objects/Curves/CCaptureSurface.h"
#include "Velmor/DataModel/Objects/CMTSharedMetadata.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Velmor;
using AppEngine::CSkinModel;
using AppEngine::CSkinModelExposure;
using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::EParamType;
using Testing::CFunctionCommand;

namespace
{

using Entry = Runtime::IConstDynamicObjectsDictionary::Entry;

// Records the ids added to a dictionary, in order.
class CAddedIds final : public Core::TIArgCommand<Entry&>
{
public:
    explicit CAddedIds(AppEngine::IAppObjectsDictionary& objects) : mObjects(&objects)
    {
        // Ids added before this point are not recorded, so a recorder made after a first
        // registration sees just what the following calls add.
        objects.GetObjectAddedEventProvider().AddListener(this);
    }
    // Takes the listener back, so the dictionary cannot call a recorder that is gone. The recorder
    // must therefore be destroyed before the model, which holds when it is declared after the
    // fixture.
    ~CAddedIds() override { mObjects->GetObjectAddedEventProvider().PurgeListener(this); }
    void Execute(Entry& entry) override { ids.emplace_back(entry.name); }

    std::vector<std::string> ids;

private:
    AppEngine::IAppObjectsDictionary* mObjects;
};

// Runs a function when deleted.
class CDestroyProbe final : public Core::IDestroy
{
public:
    // The function runs inside the destructor, so whatever it captures by reference must still
    // exist when the model deletes the probe.
    explicit CDestroyProbe(std::function<void()> onDelete) : mOnDelete(std::move(onDelete)) {}
    ~CDestroyProbe() override { mOnDelete(); }

private:
    std::function<void()> mOnDelete;
};

// Makes a deletion visible after the object is gone: the counter belongs to the test, which has to
// keep it alive longer than the parameter.
class CCountedParam final : public CCaptureParam
{
public:
    explicit CCountedParam(int* deleted) : mDeleted(deleted) {}
    ~CCountedParam() override { ++*mDeleted; }

private:
    int* mDeleted;
};

// Counts the calls to Disconnect. It has no items, so GetItem returns null for each index.
class CCountCollection final : public DataModel::ICollection
{
public:
    int GetCount() const override { return count; }
    // Stores the number without a range check and raises the changed event even when the number is
    // the same. The changing event is not raised.
    bool SetCount(int value) override
    {
        count = value;
        mChanged.Notify();
        return true;
    }
    void Disconnect() override { ++disconnects; }
    Core::TIArgEventProvider<int>& GetCountChangingEvent() override { return mChanging; }
    Core::IEventProvider& GetCountChangedEvent() override { return mChanged; }
    DataModel::ICollectionItem* GetItem(int) override { return nullptr; }
    void PreCompile(bool) override {}

    int count = 0;
    int disconnects = 0;

private:
    Core::TArgEventProvider<int> mChanging;
    Core::CEventProvider mChanged;
};

// Writes its calls into a list shared with other listeners of the test, so that the order between
// them can be compared.
class CPausable final : public DataModel::IDisconnectAndPause
{
public:
    explicit CPausable(std::vector<std::string>& log) : mLog(&log) {}
    void Pause(bool paused) override { mLog->push_back(paused ? "pause" : "resume"); }
    void Disconnect() override { mLog->push_back("disconnect"); }

private:
    std::vector<std::string>* mLog;
};

class CEngine final : public AppEngine::Testing::CRecordingScriptEngine
{
public:
    explicit CEngine(int* disconnects) : mDisconnects(disconnects) {}
    void Disconnect() override { ++*mDisconnects; }

private:
    int* mDisconnects;
};

// The disconnect counter lives here and not in the engine, so it can still be read after the model
// has let the engine go.
class CEngineFactory final : public AppEngine::IAppScriptEngineFactory
{
public:
    AppEngine::IAppScriptEngine* CreateScriptEngine() override
    {
        ++created;
        return new CEngine(&disconnects);
    }
    int created = 0;
    int disconnects = 0;
};

// The member order matters: the model takes pointers to the three members before it, so they are
// built first and destroyed after it.
struct SSkinModelFixture
{
    Testing::CManualTimerProvider timer;
    Testing::CQueuedInvoker invoker;
    CoreUtilities::CMemMessageLog log;
    CSkinModel model{&timer, &invoker, nullptr, &log};
};

// Returns null both for an unknown id and for an object that lacks the interface T. Tests use the
// second case to prove that something is read-only: the const interface is found and the writable
// one is not.
template <class T>
T* Find(CSkinModel& model, const std::string& id)
{
    Runtime::IDynamicObject* object = model.GetObjects().GetObject(id.c_str());
    return object != nullptr ? static_cast<T*>(object->QueryInterface(Runtime::TTypeInfo<T>::Id())) : nullptr;
}

// Builds the expected ids in order of registration. An id that carries a value is followed at once
// by its event: 'o' with '.min' and '.info' gives o.min, o.min.value_changed, o.info.
std::vector<std::string> WithEvents(const std::string& id, std::initializer_list<const char*> suffixes)
{
    std::vector<std::string> ids;
    for (const char* suffix : suffixes)
    {
        const std::string text = suffix;
        ids.push_back(id + text);
        // The owner itself, the info objects and the capture actions are not in this set. The
        // owner's own '.value_changed' is passed in as a suffix or appended by the caller, because
        // it comes last in the family.
        const bool value = text == ".default" || text == ".min" || text == ".max" || text == ".unit" ||
                           text == ".name" || text == ".capturing" || text == ".running" || text == ".length";
        if (value)
            ids.push_back(id + text + ".value_changed");
    }
    return ids;
}

} // namespace

// Compares the whole list, so an extra id, a missing one or a changed order fails. The last three
// kinds differ from the rest: an action has just its running state and name, and a collection or
// an event provider has no sub-objects at all.
TEST(CSkinModel, RegistersTheSubObjectsOfEachOwnerKindInOrder)
{
    const auto param = {"", ".info", ".default", ".min", ".max", ".unit", ".name", ".capturing"};
    struct SCase
    {
        const char* kind;
        std::function<bool(CSkinModel&)> add;
        std::vector<std::string> expected;
    };
    std::vector<std::string> plainParam = WithEvents("o", param);
    for (const char* s : {".BeginCapture", ".EndCapture", ".value_changed"})
        plainParam.push_back(std::string("o") + s);
    // The ids equal those of the plain parameter. The two kinds differ in whether the info fields
    // can be written, which the tests on read-only and writable fields cover.
    std::vector<std::string> writableParam = WithEvents("o", param);
    for (const char* s : {".BeginCapture", ".EndCapture", ".value_changed"})
        writableParam.push_back(std::string("o") + s);
    // A read-only owner offers no BeginCapture and EndCapture, as nobody may start a gesture on
    // it, but '.capturing' still reports the state.
    std::vector<std::string> constParam = WithEvents("o", param);
    constParam.push_back("o.value_changed");

    const SCase cases[] = {
        {"plain parameter", [](CSkinModel& m) { return m.AddCaptureParam("o", new CCaptureParam, nullptr, true); },
         plainParam},
        {"writable parameter", [](CSkinModel& m) { return m.AddParam("o", new CCaptureParam, nullptr, true); },
         writableParam},
        {"read-only parameter",
         [](CSkinModel& m) {
             return m.AddConstParam("o", static_cast<DataModel::IConstCaptureParam*>(new CCaptureParam), nullptr, true);
         },
         constParam},
        {"writable curve",
         [](CSkinModel& m) { return m.AddCurve("o", new DataModel::Objects::CCaptureCurve, nullptr, true); },
         WithEvents("o", {"", ".x_info", ".y_info", ".capturing", ".BeginCapture", ".EndCapture", ".value_changed"})},
        {"read-only curve",
         [](CSkinModel& m) {
             return m.AddConstCurve("o",
                                    static_cast<DataModel::IConstCaptureCurve*>(new DataModel::Objects::CCaptureCurve),
                                    nullptr, true);
         },
         WithEvents("o", {"", ".x_info", ".y_info", ".capturing", ".value_changed"})},
        {"writable surface",
         [](CSkinModel& m) { return m.AddSurface("o", new DataModel::Objects::CCaptureSurface, nullptr, true); },
         WithEvents("o", {"", ".x_info", ".y_info", ".z_info", ".capturing", ".BeginCapture", ".EndCapture",
                          ".value_changed"})},
        {"read-only surface",
         [](CSkinModel& m) {
             return m.AddConstSurface(
                 "o", static_cast<DataModel::IConstCaptureSurface*>(new DataModel::Objects::CCaptureSurface), nullptr,
                 true);
         },
         WithEvents("o", {"", ".x_info", ".y_info", ".z_info", ".capturing", ".value_changed"})},
        {"writable string",
         [](CSkinModel& m) { return m.AddString("o", new DataModel::Objects::CCaptureString("abc"), nullptr, true); },
         WithEvents("o", {"", ".length", ".capturing", ".BeginCapture", ".EndCapture", ".value_changed"})},
        {"read-only string",
         [](CSkinModel& m) {
             return m.AddConstString(
                 "o", static_cast<DataModel::IConstCaptureString*>(new DataModel::Objects::CCaptureString), nullptr,
                 true);
         },
         WithEvents("o", {"", ".length", ".capturing", ".value_changed"})},
        {"writable custom property",
         [](CSkinModel& m) {
             return m.AddProperty("o", new DataModel::Objects::CCaptureCustomProperty, nullptr, true);
         },
         WithEvents("o", {"", ".capturing", ".BeginCapture", ".EndCapture", ".value_changed"})},
        {"read-only custom property",
         [](CSkinModel& m) {
             return m.AddConstProperty(
                 "o",
                 static_cast<DataModel::IConstCaptureCustomProperty*>(new DataModel::Objects::CCaptureCustomProperty),
                 nullptr, true);
         },
         WithEvents("o", {"", ".capturing", ".value_changed"})},
        {"writable objects group",
         [](CSkinModel& m) { return m.AddObjectsGroup("o", new DataModel::CObjectsGroup, nullptr, true); },
         WithEvents("o", {"", ".capturing", ".BeginCapture", ".EndCapture", ".value_changed"})},
        {"read-only objects group",
         [](CSkinModel& m) {
             return m.AddConstObjectsGroup(
                 "o", static_cast<DataModel::IConstObjectsGroup*>(new DataModel::CObjectsGroup), nullptr, true);
         },
         WithEvents("o", {"", ".capturing", ".value_changed"})},
        {"action", [](CSkinModel& m) { return m.AddAction("o", new DataModel::Objects::CAction, nullptr, true); },
         WithEvents("o", {"", ".running", ".name"})},
        {"collection", [](CSkinModel& m) { return m.AddCollection("o", new CCountCollection, nullptr, true); }, {"o"}},
        {"event provider",
         [](CSkinModel& m) { return m.AddEventProvider("o", new Core::CEventProvider, nullptr, true); },
         {"o"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // Each case registers the same id 'o', so it needs a model of its own.
        SSkinModelFixture fixture;
        CAddedIds added(fixture.model.GetObjects());
        EXPECT_TRUE(c.add(fixture.model));
        EXPECT_EQ(added.ids, c.expected);
        EXPECT_EQ(fixture.log.GetMessageCount(), 0);
    }
}

// The items keep their own access: 'locked' can be written, while the persistence context is found
// through the read-only interface alone. Each is registered like a top-level object, with a
// value_changed event below it.
TEST(CSkinModel, MetadataItemsAreRegisteredAsFullObjectsOfTheirKind)
{
    SSkinModelFixture fixture;
    DataModel::Objects::CMTSharedMetadata metadata;
    metadata.AddLockedParam(false);
    metadata.AddPersistenceContextString("Preset");
    auto* param = new CCaptureParam;
    param->GetInfoObject().SetMetadata(&metadata);

    CSkinModelExposure exposure;
    // The pattern reaches the metadata items and what lies below them, but not siblings such as
    // 'p.info'.
    exposure.AddObjectId("p.meta.*");
    CAddedIds added(fixture.model.GetObjects());
    EXPECT_TRUE(fixture.model.AddParam("p", param, &exposure, true));
    // "p" comes in through the pattern's prefix; of its family only the metadata items.
    ASSERT_GE(added.ids.size(), 3u);
    EXPECT_EQ(added.ids[0], "p");
    EXPECT_NE(Find<DataModel::ICaptureParam>(fixture.model, "p.meta.locked"), nullptr);
    EXPECT_NE(Find<DataModel::IConstCaptureString>(fixture.model, "p.meta.persistence_context"), nullptr);
    EXPECT_EQ(Find<DataModel::ICaptureString>(fixture.model, "p.meta.persistence_context"), nullptr);
    EXPECT_NE(Find<Core::IEventProvider>(fixture.model, "p.meta.locked.value_changed"), nullptr);
    EXPECT_EQ(fixture.model.GetObjects().GetObject("p.info"), nullptr);
}

// An id brings in its prefixes but not what lies below it: 'gain.min' gives 'gain' and 'gain.min',
// and the event needs 'gain.min.*'. The question mark stands for one character, so 'gain.?nfo'
// matches 'gain.info'.
TEST(CSkinModel, ExposureDecidesWhatIsBuilt)
{
    const struct
    {
        const char* exposed;
        std::vector<std::string> expected;
    } cases[] = {
        {"gain", {"gain"}},
        {"other", {}},
        {"gain.min", {"gain", "gain.min"}},
        {"gain.min.*", {"gain", "gain.min", "gain.min.value_changed"}},
        {"gain.?nfo", {"gain", "gain.info"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.exposed);
        SSkinModelFixture fixture;
        CSkinModelExposure exposure;
        exposure.AddObjectId(c.exposed);
        CAddedIds added(fixture.model.GetObjects());
        // True is expected even for 'other', where nothing is registered: leaving out an object
        // that is not exposed counts as success.
        EXPECT_TRUE(fixture.model.AddParam("gain", new CCaptureParam, &exposure, true));
        EXPECT_EQ(added.ids, c.expected);
    }
}

// A refused object is still taken over by the model. It is not deleted at once but together with
// the others in Clear, so a caller must not delete it after a false.
TEST(CSkinModel, ATakenIdFailsAndReportsOnceAndTheOwnedObjectGoesWithClear)
{
    SSkinModelFixture fixture;
    int deleted = 0;
    auto* first = new CCountedParam(&deleted);
    ASSERT_TRUE(fixture.model.AddParam("gain", first, nullptr, true));
    CAddedIds added(fixture.model.GetObjects());
    EXPECT_FALSE(fixture.model.AddParam("gain", new CCountedParam(&deleted), nullptr, true));
    EXPECT_TRUE(added.ids.empty()); // no sub-objects of the refused one
    ASSERT_EQ(fixture.log.GetMessageCount(), 1);
    EXPECT_STREQ(fixture.log.GetEntries()[0].text.GetString(),
                 "'gain' : this object identifier already exists, use another identifier.");
    EXPECT_EQ(fixture.log.GetEntries()[0].type, 0);
    EXPECT_EQ(Find<DataModel::ICaptureParam>(fixture.model, "gain"), first);
    EXPECT_EQ(deleted, 0);

    // A taken sub-object id fails the owner, which stays registered.
    EXPECT_FALSE(fixture.model.AddParam("other.min", new CCaptureParam, nullptr, true) &&
                 fixture.model.AddParam("other", new CCountedParam(&deleted), nullptr, true));
    EXPECT_NE(fixture.model.GetObjects().GetObject("other"), nullptr);
    // The maximum is registered after the minimum, so finding it shows that one taken sub-object
    // id does not stop the rest of the family.
    EXPECT_NE(fixture.model.GetObjects().GetObject("other.max"), nullptr);

    fixture.model.Clear();
    // The three are the first 'gain', the refused 'gain' and 'other'. The parameter registered as
    // 'other.min' is not of the counting type.
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(fixture.model.GetObjects().GetObject("gain"), nullptr);
}

// With AddParam the fields below the parameter are views on its info: they can be read but not
// written, and they hold no copy of the value.
TEST(CSkinModel, ReadOnlyFieldsFollowTheParameterInfo)
{
    SSkinModelFixture fixture;
    auto* param = new CCaptureParam;
    param->GetInfoObject().CopyFrom(CParamInfo(EParamType::Real, "Gain", "dB", "", nullptr, -24.0, 12.0, 0.0));
    ASSERT_TRUE(fixture.model.AddParam("gain", param, nullptr, true));

    auto* min = Find<DataModel::IConstCaptureParam>(fixture.model, "gain.min");
    ASSERT_NE(min, nullptr);
    EXPECT_EQ(min->GetValue(), -24.0);
    // The field cannot be changed, so its own range shrinks to its value: minimum, maximum and
    // default are all -24. In the same way the minimum of 'gain.max' is 12.
    EXPECT_EQ(min->GetInfo().GetMinValue(), -24.0);
    EXPECT_EQ(min->GetInfo().GetMaxValue(), -24.0);
    EXPECT_EQ(min->GetInfo().GetDefaultValue(), -24.0);
    EXPECT_STREQ(min->GetInfo().GetName(), "Gain Min");
    auto* max = Find<DataModel::IConstCaptureParam>(fixture.model, "gain.max");
    EXPECT_EQ(max->GetInfo().GetMinValue(), 12.0);
    EXPECT_STREQ(Find<DataModel::IConstCaptureString>(fixture.model, "gain.unit")->GetValue(), "dB");
    EXPECT_STREQ(Find<DataModel::IConstCaptureString>(fixture.model, "gain.name")->GetValue(), "Gain");
    EXPECT_EQ(Find<DataModel::ICaptureParam>(fixture.model, "gain.min"), nullptr); // read-only
    auto* info = Find<const DataModel::Objects::IConstParamInfo>(fixture.model, "gain.info");
    // The registered info is the parameter's own object, which the comparison of addresses proves.
    EXPECT_EQ(info, &param->GetInfo());

    // Values are read at every request.
    param->GetInfoObject().SetMinValue(-48.0);
    EXPECT_EQ(min->GetValue(), -48.0);
}

// AddCaptureParam differs from AddParam in that the info fields can be edited. A write goes
// straight into the parameter's info.
TEST(CSkinModel, WritableFieldsEditThePlainParameterInfo)
{
    SSkinModelFixture fixture;
    auto* param = new CCaptureParam;
    param->GetInfoObject().CopyFrom(CParamInfo(EParamType::Real, "Gain", "dB", "", nullptr, -24.0, 12.0, 0.0));
    ASSERT_TRUE(fixture.model.AddCaptureParam("gain", param, nullptr, true));

    CFunctionCommand unitChanged;
    Find<Core::IEventProvider>(fixture.model, "gain.unit.value_changed")->AddListener(unitChanged);
    Find<DataModel::ICaptureString>(fixture.model, "gain.name")->SetValue("Level");
    EXPECT_STREQ(param->GetInfo().GetName(), "Level");
    // The name was changed, yet the event of the unit fires: the info reports changes as a whole,
    // so a listener to one field is also called for the others.
    EXPECT_EQ(unitChanged.runs, 1);

    auto* min = Find<DataModel::ICaptureParam>(fixture.model, "gain.min");
    ASSERT_NE(min, nullptr);
    // An editable limit has the whole range of a double, so it can be moved either way. Its
    // default is the value it had at registration, -24.
    EXPECT_EQ(min->GetInfo().GetMinValue(), -1.7976931348623157e308);
    EXPECT_EQ(min->GetInfo().GetMaxValue(), 1.7976931348623157e308);
    EXPECT_EQ(min->GetInfo().GetDefaultValue(), -24.0);
    CFunctionCommand minChanged;
    min->GetValueChangedEventProvider()->AddListener(minChanged);
    min->SetValue(-30.0);
    EXPECT_EQ(param->GetInfo().GetMinValue(), -30.0);
    EXPECT_EQ(minChanged.runs, 1);
    min->SetValue(-30.0); // unchanged: the info does not notify
    EXPECT_EQ(minChanged.runs, 1);

    // A gesture on a field is its own, never the owner's.
    min->BeginCapture();
    EXPECT_TRUE(min->IsCapturing());
    EXPECT_FALSE(param->IsCapturing());
}

// The two actions act on the string's own gesture, and 'capturing' reads it back as 1 or 0. Its
// event fires once at the start and once at the end, which makes two runs.
TEST(CSkinModel, CaptureActionsAndCapturingFollowTheOwnersGesture)
{
    SSkinModelFixture fixture;
    auto* string = new DataModel::Objects::CCaptureString("abc");
    ASSERT_TRUE(fixture.model.AddString("s", string, nullptr, true));
    auto* begin = Find<DataModel::Objects::IConstAction>(fixture.model, "s.BeginCapture");
    auto* end = Find<DataModel::Objects::IConstAction>(fixture.model, "s.EndCapture");
    ASSERT_NE(begin, nullptr);
    EXPECT_STREQ(begin->GetInfo().GetName(), "Begin Capture");
    EXPECT_STREQ(end->GetInfo().GetName(), "End Capture");
    auto* capturing = Find<DataModel::IConstCaptureParam>(fixture.model, "s.capturing");
    // This string was given no name, and the id 's' appears in the title instead. An owner with a
    // name uses that, as in 'Reset Running' for the action with the id 'reset'.
    EXPECT_STREQ(capturing->GetInfo().GetName(), "s Capturing");
    CFunctionCommand changed;
    Find<Core::IEventProvider>(fixture.model, "s.capturing.value_changed")->AddListener(changed);

    // The lookup goes through the const interface, whereas Execute changes the action, so the
    // const has to be cast away.
    const_cast<DataModel::Objects::IConstAction*>(begin)->Execute();
    EXPECT_TRUE(string->IsCapturing());
    EXPECT_EQ(capturing->GetValue(), 1.0);
    const_cast<DataModel::Objects::IConstAction*>(end)->Execute();
    EXPECT_EQ(capturing->GetValue(), 0.0);
    EXPECT_EQ(changed.runs, 2);

    auto* length = Find<DataModel::IConstCaptureParam>(fixture.model, "s.length");
    EXPECT_EQ(length->GetValue(), 3.0);
    CFunctionCommand lengthChanged;
    length->GetValueChangedEventProvider()->AddListener(lengthChanged);
    string->SetValue("abcdef");
    EXPECT_EQ(length->GetValue(), 6.0);
    // The length has no storage of its own: it follows the string and passes on its change, here
    // from 3 to 6.
    EXPECT_EQ(lengthChanged.runs, 1);
}

TEST(CSkinModel, RunningFollowsTheAction)
{
    SSkinModelFixture fixture;
    double seen = -1.0;
    DataModel::IConstCaptureParam* running = nullptr;
    // The command captures 'running' by reference, so the pointer may be filled in after
    // registration. Executing the action before that would dereference null.
    auto* action = new DataModel::Objects::CAction(new CFunctionCommand([&] { seen = running->GetValue(); }), true);
    action->GetInfo().SetName("Reset");
    ASSERT_TRUE(fixture.model.AddAction("reset", action, nullptr, true));
    running = Find<DataModel::IConstCaptureParam>(fixture.model, "reset.running");
    ASSERT_NE(running, nullptr);
    EXPECT_STREQ(running->GetInfo().GetName(), "Reset Running");
    EXPECT_EQ(running->GetValue(), 0.0);
    action->Execute();
    // The 1 was read from inside the command. Before and after the call the value is 0, and a -1
    // here would mean that the command did not run.
    EXPECT_EQ(seen, 1.0);
    EXPECT_EQ(running->GetValue(), 0.0);
    EXPECT_STREQ(Find<DataModel::IConstCaptureString>(fixture.model, "reset.name")->GetValue(), "Reset");
}

TEST(CSkinModel, EnablingRefreshesProxiesThenResumesPausedObjects)
{
    // The proxy keeps using its source, so the source is declared before the fixture and the model
    // is cleared at the end.
    CCaptureParam source;
    source.GetInfoObject().SetMaxValue(1.0);
    SSkinModelFixture fixture;
    std::vector<std::string> log;
    CPausable pausable(log);
    fixture.model.AddPausable(&pausable, false);
    // A new model is disabled, so an object that can pause is paused as soon as it is added.
    EXPECT_EQ(log, std::vector<std::string>{"pause"});

    auto* proxy = new DataModel::Objects::CCaptureParamTimerProxy(source, fixture.timer);
    ASSERT_TRUE(fixture.model.AddParamTimerProxy("proxy", proxy, nullptr, true));
    auto* refreshTime = Find<Core::IRefreshTime>(fixture.model, "proxy");
    ASSERT_NE(refreshTime, nullptr);
    EXPECT_EQ(refreshTime->GetRefreshTime(), 50);
    CFunctionCommand proxyChanged([&] { log.push_back("refresh"); });
    proxy->GetValueChangedEventProvider()->AddListener(proxyChanged);
    // The proxy does not see this change yet: it copies the source when its timer ticks or when
    // the model is enabled.
    source.SetValue(0.5);

    CFunctionCommand enableChanged;
    fixture.model.GetEnabledChangedEventProvider()->AddListener(enableChanged);
    fixture.model.SetEnabled(true);
    // The refresh must come before the resume, so that the resumed objects start from current
    // values and not from those of the time before the pause.
    EXPECT_EQ(log, (std::vector<std::string>{"pause", "refresh", "resume"}));
    EXPECT_EQ(enableChanged.runs, 1);
    fixture.model.SetEnabled(true);
    EXPECT_EQ(enableChanged.runs, 1);

    // Restoring while enabled switches off and on again; while disabled it notifies nothing.
    AppEngine::CModelState state;
    fixture.model.RestoreState(state);
    // Switching off and on adds two runs to the first one, which makes three.
    EXPECT_EQ(enableChanged.runs, 3);
    EXPECT_TRUE(fixture.model.IsEnabled());
    fixture.model.SetEnabled(false);
    fixture.model.RestoreState(state);
    // The fourth run comes from SetEnabled(false). The restore adds none, and it leaves the model
    // disabled.
    EXPECT_EQ(enableChanged.runs, 4);
    EXPECT_FALSE(fixture.model.IsEnabled());

    // The proxy ticks on its timer once registered.
    source.SetValue(0.75);
    // The model is still disabled here, so the tick shows that a proxy keeps refreshing on its
    // timer regardless of that state.
    fixture.timer.Tick(fixture.timer.Only());
    EXPECT_EQ(proxy->GetValue(), 0.75);

    log.clear();
    fixture.model.DisconnectAll();
    EXPECT_EQ(log, std::vector<std::string>{"disconnect"});
    fixture.model.Clear(); // deletes the proxy before its source
}

TEST(CSkinModel, ClearDeletesAdoptedObjectsNewestFirst)
{
    SSkinModelFixture fixture;
    std::vector<int> order;
    // The probes note their number when they are deleted. Adopted in the order 0, 1, 2, they must
    // go as 2, 1, 0, so that a later object may rely on an earlier one to the end.
    for (int i = 0; i < 3; ++i)
        fixture.model.AdoptObject(new CDestroyProbe([&order, i] { order.push_back(i); }));
    fixture.model.Clear();
    EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));

    // Sub-objects of an owned owner go before it: the owner is still alive when they are deleted.
    auto* string = new DataModel::Objects::CCaptureString("x");
    ASSERT_TRUE(fixture.model.AddString("s", string, nullptr, true));
    // No value is compared here. The sub-objects refer to the string, so a wrong order would have
    // them reach into a deleted owner.
    fixture.model.Clear();
}

TEST(CSkinModel, DisconnectablesAndCollectionsAreDisconnected)
{
    CCountCollection hidden;
    SSkinModelFixture fixture;
    auto* collection = new CCountCollection;
    CSkinModelExposure excluding;
    excluding.AddObjectId("other");
    EXPECT_TRUE(fixture.model.AddCollection("items", collection, nullptr, true));
    // An excluded collection still gives true, but the model does not keep it for disconnecting,
    // which is why its counter stays at 0.
    EXPECT_TRUE(fixture.model.AddCollection("hidden", &hidden, &excluding, false));
    EXPECT_FALSE(fixture.model.AddDisconnectableParam("plain", new CCaptureParam, nullptr, true)); // no IDisconnect
    fixture.model.DisconnectAll();
    EXPECT_EQ(collection->disconnects, 1);
    EXPECT_EQ(hidden.disconnects, 0);
    fixture.model.DisconnectAll(); // the list is emptied
    EXPECT_EQ(collection->disconnects, 1);
}

// An id can stand in three dictionaries: all objects, persistent ones and exposed ones. Removal
// takes it out of those that hold it and leaves other ids and the object's own sub-objects in
// place.
TEST(CSkinModel, RemoveObjectTouchesOnlyTheDictionariesHoldingTheId)
{
    CCaptureParam shown, kept; // borrowed objects outlive the model
    shown.GetInfoObject().SetMaxValue(1.0);
    SSkinModelFixture fixture;
    ASSERT_TRUE(fixture.model.AddParam("shown", &shown, nullptr, false));
    ASSERT_TRUE(fixture.model.AddParam("kept", &kept, nullptr, false));
    ASSERT_TRUE(fixture.model.AddPersistentObject("shown", nullptr, true));
    ASSERT_TRUE(fixture.model.AddExposedObject("shown", nullptr));
    // Adding an id twice is answered differently: false for the persistent dictionary, true for
    // the exposed one. Neither these calls nor the unknown id write to the log, so the caller must
    // look at the result.
    EXPECT_FALSE(fixture.model.AddPersistentObject("shown", nullptr, true));
    EXPECT_TRUE(fixture.model.AddExposedObject("shown", nullptr));
    EXPECT_FALSE(fixture.model.AddPersistentObject("missing", nullptr, false));
    EXPECT_EQ(fixture.log.GetMessageCount(), 0);

    CFunctionCommand changed, tracked;
    fixture.model.GetStateChangedEvent().AddListener(changed);
    fixture.model.GetTrackedStateChangedEvent().AddListener(tracked);
    shown.SetValue(0.5);
    EXPECT_EQ(changed.runs, 1);
    // The object was made persistent with true, so a change raises the tracked event as well as
    // the general one. With false, just the general event fires.
    EXPECT_EQ(tracked.runs, 1);

    fixture.model.RemoveObject("kept");
    EXPECT_EQ(fixture.model.GetObjects().GetObject("kept"), nullptr);
    EXPECT_NE(fixture.model.GetPersistentObjects().GetObject("shown"), nullptr);
    fixture.model.RemoveObject("shown");
    EXPECT_EQ(fixture.model.GetPersistentObjects().GetObject("shown"), nullptr);
    EXPECT_EQ(fixture.model.GetExposedObjects().GetObject("shown"), nullptr);
    EXPECT_NE(fixture.model.GetObjects().GetObject("shown.min"), nullptr); // sub-objects stay
    shown.SetValue(0.25);
    // The removal also ends the listening to the object's value, so the count stays at 1 although
    // the parameter lives on and changes.
    EXPECT_EQ(changed.runs, 1);
    fixture.model.RemoveObject("unknown");
}

// A change of a metadata item counts as a change of state of the persistent object that carries
// it. Metadata and parameter are borrowed, so both are declared before the fixture.
TEST(CSkinModel, MetadataValueChangesReachTheStateEventsOnTheModelThread)
{
    DataModel::Objects::CMTSharedMetadata metadata;
    metadata.AddLockedParam(false);
    CCaptureParam param;
    SSkinModelFixture fixture;
    param.GetInfoObject().SetMetadata(&metadata);
    ASSERT_TRUE(fixture.model.AddParam("p", &param, nullptr, false));
    ASSERT_TRUE(fixture.model.AddPersistentObject("p", nullptr, false));
    CFunctionCommand changed, tracked;
    fixture.model.GetStateChangedEvent().AddListener(changed);
    fixture.model.GetTrackedStateChangedEvent().AddListener(tracked);

    auto* locked = Find<DataModel::ICaptureParam>(fixture.model, "p.meta.locked");
    ASSERT_NE(locked, nullptr);
    locked->SetValue(1.0);
    // The notification waits in the invoker's queue until it is run, so the counters may be read
    // after this call.
    fixture.invoker.RunAll();
    // The number of notifications for one change is left open; at least one must arrive.
    EXPECT_GE(changed.runs, 1);
    EXPECT_EQ(tracked.runs, 0); // not tracked
    fixture.model.Clear();
    // Runs whatever may be left in the queue after Clear, which must not reach into the objects
    // that were removed.
    fixture.invoker.RunAll();
}

// Without a factory the engine is null. With one it is created at the first GetScriptEngine and
// reused afterwards, whereas GetScriptEngineIfCreated just looks and creates nothing.
TEST(CSkinModel, ScriptEngineIsMadeOnceAndGoesWithClear)
{
    SSkinModelFixture fixture;
    EXPECT_EQ(fixture.model.GetScriptEngine(), nullptr);
    CEngineFactory factory;
    EXPECT_EQ(fixture.model.SetScriptEngineFactory(&factory), nullptr);
    EXPECT_EQ(fixture.model.GetScriptEngineIfCreated(), nullptr);
    AppEngine::IAppScriptEngine* engine = fixture.model.GetScriptEngine();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(fixture.model.GetScriptEngine(), engine);
    EXPECT_EQ(factory.created, 1);
    fixture.model.Clear();
    EXPECT_EQ(factory.disconnects, 1);
    EXPECT_EQ(fixture.model.GetScriptEngineIfCreated(), nullptr);
    // Clear drops the engine but not the factory, so the next request makes a second engine.
    EXPECT_NE(fixture.model.GetScriptEngine(), nullptr);
    EXPECT_EQ(factory.created, 2);
}

TEST(CSkinModel, SavesAndRestoresItsStateAsOneObject)
{
    CCaptureParam gain;
    SSkinModelFixture fixture;
    gain.GetInfoObject().CopyFrom(CParamInfo(EParamType::Real, "Gain", "", "", nullptr, 0.0, 1.0, 0.25));
    ASSERT_TRUE(fixture.model.AddParam("gain", &gain, nullptr, false));
    ASSERT_TRUE(fixture.model.AddPersistentObject("gain", nullptr, true));
    gain.SetValue(0.75);

    Serialization::CMemDataObject stream;
    ASSERT_TRUE(fixture.model.SerializeTo(stream));
    // Moves the parameter away from the saved value; otherwise the read could do nothing and the
    // test would still pass.
    gain.SetValue(0.5);
    EXPECT_TRUE(fixture.model.DeSerializeFrom(stream));
    EXPECT_EQ(gain.GetValue(), 0.75);

    // Without a "state": false, and a complete read resets to the default...
    Serialization::CMemDataObject empty;
    // The false reports that no state was found, but it does not mean that the model is unchanged:
    // the persistent parameter has been reset by then.
    EXPECT_FALSE(fixture.model.DeSerializeFrom(empty));
    EXPECT_EQ(gain.GetValue(), 0.25);
    // ...while a partial read keeps the current value.
    gain.SetValue(0.5);
    empty.SetModeFlag(true);
    EXPECT_FALSE(fixture.model.DeSerializeFrom(empty));
    EXPECT_EQ(gain.GetValue(), 0.5);
}
