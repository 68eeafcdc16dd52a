#include "ModelFileFixture.h"
#include "Velmor/AppEngine/CustomActions/CActionTrigger.h"
#include "Velmor/AppEngine/CAppEngineTimer.h"
#include "Velmor/AppEngine/CustomActions/COpenUrlFunctionWrapperCommand.h"
#include "Velmor/AppEngine/IAppModelConnect.h"
#include "Velmor/AppEngine/CustomActions/ICustomAction.h"
#include "Velmor/AppEngine/CustomActions/ICustomActionFactory.h"
#include "Velmor/Core/ICapture.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"
#include "Velmor/System/Files/OpenWithApplication.h"

#include <cmath>
#include <limits>
#include <memory>

namespace Velmor::AppEngine
{
namespace
{

using DataModel::ICaptureParam;
using DataModel::ICaptureString;
using DataModel::Objects::IConstAction;

/** What the recording actions did, shared by a factory and its actions. */
struct SActionLog
{
    int created = 0;
    int runs = 0;
    int connects = 0;
    int disconnects = 0;
    // One entry for each id looked up, in order: "q+" if the model had it, "q-" if not. An id
    // looked up twice appears twice.
    std::vector<std::string> found;
};

/** Runs count up; connecting looks up the ids of its "uses" attribute and answers whether all
    were found. */
class CRecordingAction final : public ICustomAction
{
public:
    // Keeps a reference to the log, which therefore has to outlive the calls made on the action.
    CRecordingAction(SActionLog& log, std::string uses) : mLog(log), mUses(std::move(uses)) {}
    void Execute() override { ++mLog.runs; }
    // Returns the log that was set before, so a caller can put it back.
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override { return std::exchange(mMessages, log); }
    bool ConnectToModel(IAppModelConnect& model) override
    {
        ++mLog.connects;
        bool all = true;
        // Goes on after a miss, so the log shows each id that was asked for. With "q;missing" and
        // only q present it records "q+" and "missing-" and returns false; an empty list connects
        // successfully.
        CSkinModelFactory::ForEachListItem(mUses.c_str(), [&](const std::string& id) {
            if (id.empty())
                return;
            const bool found = model.FindObject(id.c_str()) != nullptr;
            mLog.found.push_back(id + (found ? "+" : "-"));
            all = all && found;
        });
        return all;
    }
    void DisconnectFromModel() override { ++mLog.disconnects; }

private:
    SActionLog& mLog;
    std::string mUses;
    Core::IMessageLog* mMessages = nullptr;
};

class CRecordingFactory final : public ICustomActionFactory
{
public:
    explicit CRecordingFactory(SActionLog& log) : mLog(log) {}
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override { return std::exchange(mMessages, log); }
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) const override
    {
        // The mere presence of "refuse" counts, not its value. The null result stands for a
        // factory that declines, and such a call is not added to created.
        if (attributes.GetValue("refuse") != nullptr)
            return nullptr;
        ++mLog.created;
        const char* uses = attributes.GetValue("uses");
        // GetValue gives null for an absent attribute, and a std::string must not be built from
        // null.
        return new CRecordingAction(mLog, uses != nullptr ? uses : "");
    }

private:
    SActionLog& mLog;
    Core::IMessageLog* mMessages = nullptr;
};

/** Records what would have been started. */
class CRecordingLauncher final : public System::IApplicationLauncher
{
public:
    // Installs itself for as long as it lives and puts the previous launcher back when destroyed.
    // Nested instances therefore have to go in reverse order, as scoped variables do.
    CRecordingLauncher() : mPrevious(System::SetApplicationLauncher(this)) {}
    ~CRecordingLauncher() override { System::SetApplicationLauncher(mPrevious); }
    int Run(const std::vector<std::string>& arguments) override
    {
        std::string line;
        for (const auto& argument : arguments)
            line += (line.empty() ? "" : " ") + argument;
        runs.push_back(line);
        // Zero reports success, which lets OpenWithApplication return true.
        return 0;
    }
    std::vector<std::string> runs;

private:
    System::IApplicationLauncher* mPrevious;
};

class ActionsTest : public Testing::CModelFileTest
{
protected:
    void SetUp() override { factory.RegisterActionFactory("Count", new CRecordingFactory(actions), true); }
    // Runs the object the model holds under this id, not the recording action itself, so the
    // wrapper's enabled state takes part.
    void Execute(const char* id) { Find<IConstAction>(id)->Execute(); }
    /** The parse pass alone (everything required), expecting failure; the errors and warnings. */
    std::string Failures(const std::string& body, bool expected = false)
    {
        // Tables of cases share one fixture; objects or messages left from the previous body would
        // mix into this result.
        model.Clear();
        log.Clear();
        const std::string path = Write("<MODEL>" + body + "</MODEL>");
        EXPECT_EQ(factory.ParseModel(path.c_str(), false), expected) << body;
        std::string text;
        // Keeps types 0 and 1 as "E:" and "W:" and joins them with " | ". The general line about a
        // failed parse is dropped, so the tables name only the specific causes.
        for (const auto& entry : log.GetEntries())
            if (entry.type < 2 && std::strcmp(entry.text.GetString(), "Fatal error: model parsing failed") != 0)
                text +=
                    (text.empty() ? "" : " | ") + std::string(entry.type == 0 ? "E:" : "W:") + entry.text.GetString();
        return text;
    }
    SActionLog actions;
};

TEST_F(ActionsTest, ElementFailuresSayWhatIsWrong)
{
    // Each body has to fail the parse, even where the only message is a warning or there is none.
    // Type names are case-sensitive: "Script" gets as far as the missing engine, "script" is
    // unknown. An arg_url counts as literal text only between two quotes; a lone quote is looked
    // up as an id. In the "nope" case the parameter stands after the trigger and is still found,
    // with the wrong type, so ids are resolved once the elements exist.
    const struct
    {
        const char* body;
        const char* messages;
    } cases[] = {
        {"<ACTION type='Script' id='a'/>", "E:no script engine available, cannot use script actions."},
        {"<ACTION type='Nope' id='a'/>", "E:Nope: unkown action type"},
        {"<ACTION id='a'/>", "E:: unkown action type"},
        {"<ACTION type='script' id='a'/>", "E:script: unkown action type"},
        {"<ACTION type='Count'/>", "E:Cannot create action of type Count: id field is empty."},
        {"<ACTION type='Count' id='a' refuse='1'/>", ""},
        {"<FUNCTION_INVOKE_ACTION function='OpenUrl' arg_url=\"'https://a'\"/>",
         "E:Cannot create action, id field is empty."},
        {"<FUNCTION_INVOKE_ACTION id='o' arg_url='u'/>", "E:Cannot create action, 'function' field is empty."},
        {"<FUNCTION_INVOKE_ACTION id='o' function='Open' arg_url='u'/>", "E:Open: unkown function"},
        {"<FUNCTION_INVOKE_ACTION id='o' function='OpenUrl'/>", "E:Cannot create action, 'arg_url' field is empty."},
        {"<FUNCTION_INVOKE_ACTION id='o' function='OpenUrl' arg_url='u'/>",
         "E:u: Unknown identifier (object does not exist)."},
        {"<FUNCTION_INVOKE_ACTION id='o' function='OpenUrl' arg_url=\"'\"/>",
         "E:': Unknown identifier (object does not exist)."},
        {"<PARAM id='u'/><FUNCTION_INVOKE_ACTION id='o' function='OpenUrl' arg_url='u'/>",
         "E:u: Unknown read only string identifier (wrong object type)."},
        {"<ACTION_TRIGGER event_id='e'/>",
         "E:Cannot create action trigger: empty 'action_id' and 'script' attributes."},
        {"<ACTION_TRIGGER action_id='a' event_ids=''/>", "E:Cannot create action trigger: 'event_id' field is empty."},
        {"<TIMER id='t' refresh_time_ms='5'/><ACTION type='Count' id='a'/>"
         "<ACTION_TRIGGER action_id='a' event_id='t.elapsed' condition_formula='(('/>",
         "E:Cannot create action trigger, invalid condition formula."},
        {"<ACTION_TRIGGER action_id='nope' event_id='t'/><PARAM id='t'/>",
         "E:nope: Unknown identifier (object does not exist). | E:t: Unknown event identifier (wrong object type)."},
        {"<TIMER/>", "E:Cannot create timer, id field is empty."},
        {"<SCRIPT/>", "E:SCRIPT: missing mandatory src attribute."},
        {"<SCRIPT src='a.js'/>", "W:SCRIPT: current engine does not supports scripts."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(Failures(c.body), c.messages);
    }
    // The pre-parse refuses what it cannot look into, and the load stops there.
    for (const auto& [body, message] : std::vector<std::pair<std::string, std::string>>{
             {"<ACTION type='Nope' id='a'/>", "E:Nope: unkown action type"},
             {"<ACTION_TRIGGER action_id='a' event_id='e' condition_formula='(('/>",
              "E:ACTION_TRIGGER: cannot create object (invalid formula)"}})
    {
        SCOPED_TRACE(body);
        model.Clear();
        log.Clear();
        const std::string path = Write("<MODEL>" + body + "</MODEL>");
        EXPECT_FALSE(factory.ParseModel(path.c_str(), true));
        // Equal first and last positions mean the message occurs no more than once. The next check
        // then wants the fatal error right behind it, which shows that the load went no further.
        EXPECT_EQ(Log().find(message), Log().rfind(message)) << Log();
        EXPECT_NE(Log().find(message + " | E:Fatal error: model parsing failed"), std::string::npos) << Log();
    }
}

TEST_F(ActionsTest, OpenUrlOpensOnlyWebAndMailAddresses)
{
    // Has to exist before an action runs, since it catches the launches that would otherwise reach
    // the system.
    CRecordingLauncher launcher;
    // Without inner quotes arg_url names a string object; with them it is the address itself.
    ASSERT_TRUE(Load("<STRING id='u' default='https://example.org/a'/>"
                     "<FUNCTION_INVOKE_ACTION id='byId' function='OpenUrl' arg_url='u'/>"
                     "<FUNCTION_INVOKE_ACTION id='literal' function='OpenUrl' arg_url=\"'mailto:me@example.org'\"/>"))
        << Log();
    Execute("byId");
    Execute("literal");
    // The string's value when the action runs, not at the build.
    Find<ICaptureString>("u")->SetValue("HTTP://example.org/b");
    Execute("byId");
    const char* refused[] = {"file:///etc/passwd", "-h", "--help http://x", "javascript:alert(1)", "http://",
                             "https://a\nb",       "",   "/home/user/file", "ftp://example.org"};
    for (const char* url : refused)
    {
        Find<ICaptureString>("u")->SetValue(url);
        Execute("byId");
    }
    // Three launches in total, so the refused texts started nothing. The scheme is matched without
    // regard to case, and the address is passed on as it was written.
    EXPECT_EQ(launcher.runs,
              (std::vector<std::string>{"xdg-open https://example.org/a", "xdg-open mailto:me@example.org",
                                        "xdg-open HTTP://example.org/b"}));
    // Disconnected with the model, the action opens nothing.
    Find<ICaptureString>("u")->SetValue("https://example.org/c");
    model.DisconnectAll();
    // With the model enabled, the count staying at 3 is due to the disconnection and not to a
    // pause.
    model.SetEnabled(true);
    Execute("byId");
    EXPECT_EQ(launcher.runs.size(), 3u);
}

TEST_F(ActionsTest, CustomActionsConnectAtTheLinkStage)
{
    SActionLog builtIn;
    // "Count" now has two factories, as SetUp registered one through RegisterActionFactory.
    // "Other" exists here alone, which makes the separate log show which factory served which
    // action.
    factory.RegisterModelActionFactory("Count", new CRecordingFactory(builtIn), true);
    factory.RegisterModelActionFactory("Other", new CRecordingFactory(builtIn), true);
    // The pre-parse asks for the ids an action looks up, silently; the parse builds them.
    const std::string body = "<ACTION type='Count' id='a' uses='p;q' enabled='false'/>"
                             "<ACTION type='Other' id='b' uses='q;missing'/><PARAM id='p'/><PARAM id='q'/>"
                             "<PARAM id='r'/>";
    const std::string path = Write("<MODEL><REQUIRED_OBJECTS object_ids='a;b'/>" + body + "</MODEL>");
    // Only a and b are required by the model. Their lookups bring in p and q, while r is named by
    // nobody and is not built.
    EXPECT_FALSE(factory.ParseModel(path.c_str(), true));
    EXPECT_TRUE(Has("p"));
    EXPECT_TRUE(Has("q"));
    EXPECT_FALSE(Has("r"));
    EXPECT_EQ(actions.connects, 2); // a: the model's owner's factory wins over the built-in one
    EXPECT_EQ(builtIn.connects, 2); // b: once in the pre-parse, once at the link stage
    // b's connection failed at the link stage: the build fails, b stays.
    EXPECT_EQ(builtIn.found, (std::vector<std::string>{"q-", "missing-", "q+", "missing-"}));
    // Both exist; a disabled wrapper runs nothing.
    Execute("a");
    EXPECT_EQ(actions.runs, 0);
    Execute("b");
    EXPECT_EQ(builtIn.runs, 1);
    model.DisconnectAll();
    // Once after each pre-parse connection, once more with the model.
    EXPECT_EQ(actions.disconnects, 2);
    EXPECT_EQ(builtIn.disconnects, 2);
}

TEST_F(ActionsTest, AnActionWhoseIdIsTakenIsNeverConnected)
{
    // Both passes create an action, but in the parse the parameter already holds the id "a". The
    // second action is dropped before the link stage, which leaves the pre-parse connection as the
    // only one.
    EXPECT_FALSE(Load("<PARAM id='a'/><ACTION type='Count' id='a'/>"));
    EXPECT_EQ(actions.created, 2);  // pre-parse and parse
    EXPECT_EQ(actions.connects, 1); // the pre-parse's only
    model.DisconnectAll();
    model.Clear();
    EXPECT_EQ(actions.runs, 0);
}

// ---- triggers and timers ----

/** A user's gesture on the GUI: nested captures counted. */
class CCountingCapture final : public Core::ICapture
{
public:
    // No events for begin and end: users of this capture have to work with the three calls below.
    Core::IEventProvider* GetBeginCaptureEventProvider() override { return nullptr; }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return nullptr; }
    bool IsCapturing() const override { return depth > 0; }
    // Captures nest, so the gesture counts as open until each begin has met its end: two begins
    // and one end leave a depth of 1.
    void BeginCapture() override { ++depth; }
    void EndCapture() override { --depth; }
    int depth = 0;
};

class TriggersTest : public ActionsTest
{
protected:
    void SetUp() override
    {
        // The base registers the "Count" factory used by the models here. The gesture is set
        // before a load, so that triggers are built with it in place.
        ActionsTest::SetUp();
        factory.SetGuiCapture(&gesture);
    }
    /** The one running model timer, or null. */
    CAppEngineTimer* Timer()
    {
        CAppEngineTimer* found = nullptr;
        // The timer list may hold commands of other kinds, which the cast skips. A second model
        // timer turns the result back to null, so a test cannot mistake one of two for the only
        // one.
        for (const auto& [command, period] : timer.timers)
            if (auto* ours = dynamic_cast<CAppEngineTimer*>(command))
                found = found == nullptr ? ours : nullptr;
        return found;
    }
    // Separate from Timer(), whose null can also mean that two timers run.
    bool NoTimerRuns()
    {
        for (const auto& [command, period] : timer.timers)
            if (dynamic_cast<CAppEngineTimer*>(command) != nullptr)
                return false;
        return true;
    }
    CCountingCapture gesture;
};

TEST_F(TriggersTest, EachEventIdMakesATrigger)
{
    // The first trigger has both attributes, the second an empty event_ids next to its event_id.
    ASSERT_TRUE(Load("<ACTION type='Count' id='a'/><PARAM id='A' max='9'/><PARAM id='B' max='9'/>"
                     "<PARAM id='C' max='9'/><ACTION_TRIGGER action_id='a' event_ids='A.value_changed;B.value_changed'"
                     " event_id='C.value_changed'/><ACTION_TRIGGER action_id='a' event_ids='' "
                     "event_id='C.value_changed'/>"))
        << Log();
    Find<ICaptureParam>("A")->SetValue(1);
    EXPECT_EQ(actions.runs, 1);
    Find<ICaptureParam>("B")->SetValue(1);
    EXPECT_EQ(actions.runs, 2);
    // C adds one run, not two. A filled event_ids takes precedence, so the first trigger ignores
    // its event_id; the second falls back to event_id because its list is empty.
    Find<ICaptureParam>("C")->SetValue(1);
    EXPECT_EQ(actions.runs, 3);
}

TEST_F(TriggersTest, EventsWhilePausedRunOnceOnResuming)
{
    ASSERT_TRUE(Load("<ACTION type='Count' id='a'/><TIMER id='t' refresh_time_ms='10'/>"
                     "<ACTION_TRIGGER action_id='a' event_id='t.elapsed'/>"))
        << Log();
    ASSERT_NE(Timer(), nullptr);
    EXPECT_EQ(timer.PeriodOf(Timer()), 10);
    timer.Tick(Timer());
    EXPECT_EQ(actions.runs, 1);
    // Three ticks arrive during the pause. They are remembered as one pending run, so resuming
    // takes the count from 1 to 2 and not to 4.
    model.SetEnabled(false);
    for (int i = 0; i < 3; ++i)
        timer.Tick(Timer());
    EXPECT_EQ(actions.runs, 1);
    model.SetEnabled(true);
    EXPECT_EQ(actions.runs, 2);
}

TEST_F(TriggersTest, ConditionsGateTheRuns)
{
    // A result of 0 blocks the run, as "c-0.5" does with c at 0.5. "(c-c)/(c-c)" is 0/0, which
    // gives NaN and blocks it too. The values 0.5 and 1 let it through.
    const struct
    {
        const char* formula;
        double c;
        int runs;
    } cases[] = {{"c", 0.5, 1}, {"c", 0, 0}, {"c-0.5", 0.5, 0}, {"(c-c)/(c-c)", 0.5, 0}, {"1", 0, 1}};
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.formula);
        // The cases share one model and one counter, and each body declares the same ids again.
        model.Clear();
        actions.runs = 0;
        ASSERT_TRUE(Load(std::string("<ACTION type='Count' id='a'/><PARAM id='c' max='1'/><PARAM id='e' max='9'/>"
                                     "<ACTION_TRIGGER action_id='a' event_id='e.value_changed' condition_formula='") +
                         k.formula + "'/>"))
            << Log();
        // Has to come before the change of e, because that change is the event on which the
        // condition is evaluated. Changing c does not trigger anything itself.
        Find<ICaptureParam>("c")->SetValue(k.c);
        Find<ICaptureParam>("e")->SetValue(1);
        EXPECT_EQ(actions.runs, k.runs);
    }
}

TEST_F(TriggersTest, AsyncRunsArePostedInOrder)
{
    ASSERT_TRUE(Load("<ACTION type='Count' id='a'/><PARAM id='e' max='9'/>"
                     "<ACTION_TRIGGER action_id='a' event_id='e.value_changed' async='true'/>"))
        << Log();
    // Each step sets a new value, so each one is a real change and raises the event.
    for (int i = 1; i <= 3; ++i)
        Find<ICaptureParam>("e")->SetValue(i);
    EXPECT_EQ(actions.runs, 0);
    // Every event posts its own run; unlike events during a pause, they are not merged into one.
    EXPECT_EQ(invoker.Pending(), 3u);
    invoker.RunAll();
    EXPECT_EQ(actions.runs, 3);
}

TEST_F(TriggersTest, WithoutAScriptEngineATriggerScriptFallsBackToItsAction)
{
    // The load succeeds even though the script is reported as an error, because action_id gives
    // the trigger something else to run.
    EXPECT_TRUE(Load("<ACTION type='Count' id='a'/><PARAM id='e' max='9'/>"
                     "<ACTION_TRIGGER action_id='a' script='x()' event_id='e.value_changed'/>"));
    EXPECT_NE(Log().find("E:no script engine available, cannot use script actions."), std::string::npos) << Log();
    Find<ICaptureParam>("e")->SetValue(1);
    EXPECT_EQ(actions.runs, 1);
}

TEST_F(TriggersTest, AHeldGestureEndsWhenItsRunIsDropped)
{
    ASSERT_TRUE(Load("<ACTION type='Count' id='a'/><PARAM id='e' max='9'/>"
                     "<ACTION_TRIGGER action_id='a' event_id='e.value_changed' async='true'/>"))
        << Log();
    // A run waits while the user drags: the gesture stays open until it ran.
    gesture.BeginCapture();
    // The event posts a run, and the trigger adds its own capture to the user's, for a depth of 2.
    // The user's end leaves 1, and the finished run brings it to 0.
    Find<ICaptureParam>("e")->SetValue(1);
    gesture.EndCapture();
    EXPECT_TRUE(gesture.IsCapturing());
    invoker.RunAll();
    EXPECT_FALSE(gesture.IsCapturing());
    EXPECT_EQ(actions.runs, 1);
    EXPECT_EQ(gesture.depth, 0);

    // Paused between the event and the run: the gesture ends, the run comes on resuming.
    gesture.BeginCapture();
    Find<ICaptureParam>("e")->SetValue(2);
    gesture.EndCapture();
    // The posted entry is still queued. When its turn comes the model is paused, so it releases
    // the gesture without running the action and leaves the run pending.
    model.SetEnabled(false);
    invoker.RunAll();
    EXPECT_FALSE(gesture.IsCapturing());
    EXPECT_EQ(actions.runs, 1);
    // Resuming posts the pending run instead of making it directly, since the trigger is
    // asynchronous; hence another RunAll.
    model.SetEnabled(true);
    invoker.RunAll();
    EXPECT_EQ(actions.runs, 2);

    // Disconnected before the run: the gesture ends and the run never comes.
    gesture.BeginCapture();
    Find<ICaptureParam>("e")->SetValue(3);
    gesture.EndCapture();
    // The gesture is checked before RunAll: disconnecting has to release it at once, without
    // waiting for the queue. The entry left behind must then do nothing.
    model.DisconnectAll();
    EXPECT_FALSE(gesture.IsCapturing());
    invoker.RunAll();
    EXPECT_EQ(actions.runs, 2);
}

TEST_F(TriggersTest, APostedRunOutlivingItsModelRunsNothing)
{
    ASSERT_TRUE(Load("<ACTION type='Count' id='a'/><PARAM id='e' max='9'/>"
                     "<ACTION_TRIGGER action_id='a' event_id='e.value_changed' async='true'/>"))
        << Log();
    Find<ICaptureParam>("e")->SetValue(1);
    // Clears the model while the run is still queued, so the entry has to cope with its trigger
    // being gone.
    model.Clear();
    invoker.RunAll();
    EXPECT_EQ(actions.runs, 0);
}

TEST_F(TriggersTest, ATimerRunsOnlyWithAPositivePeriod)
{
    ASSERT_TRUE(Load("<TIMER id='t'/><TIMER id='off' enabled='false' refresh_time_ms='20'/>")) << Log();
    // No period: nothing is started (a 0 period would run on every pass of a message loop).
    EXPECT_TRUE(NoTimerRuns());
    // A timer's attributes are parameters of the model, under its id and the attribute's name, and
    // can be changed while it runs.
    auto& period = *Find<ICaptureParam>("t.refresh_time_ms");
    auto& enabled = *Find<ICaptureParam>("off.enabled");
    period.SetValue(15);
    ASSERT_NE(Timer(), nullptr);
    EXPECT_EQ(timer.PeriodOf(Timer()), 15);
    // Remembered to check that the same timer object is still registered after the period changes
    // from 15 to 30.
    CAppEngineTimer* running = Timer();
    // A period change restarts a running timer.
    period.SetValue(30);
    EXPECT_EQ(timer.PeriodOf(running), 30);
    // Disabled, it starts only when enabled, with the period it was given.
    auto& runningEnabled = *Find<ICaptureParam>("t.enabled");
    // Stopping the first timer also leaves the second as the only candidate, which Timer() needs
    // to return it.
    runningEnabled.SetValue(0);
    EXPECT_TRUE(NoTimerRuns());
    enabled.SetValue(1);
    ASSERT_NE(Timer(), nullptr);
    EXPECT_EQ(timer.PeriodOf(Timer()), 20);
    // Clearing the model has to take its timers out of the list; a later tick would otherwise call
    // a command that no longer exists.
    model.Clear();
    EXPECT_TRUE(NoTimerRuns());
}

TEST(OpenWithApplication, AnOptionIsNeverHandedToTheOpener)
{
    CRecordingLauncher launcher;
    // Two refusals: a target starting with a dash, and a request for a particular application.
    // Neither reaches the launcher, as the single recorded line shows; null selects the default
    // opener.
    EXPECT_FALSE(System::OpenWithApplication("-h", nullptr));
    EXPECT_FALSE(System::OpenWithApplication("https://x", "Safari"));
    EXPECT_TRUE(System::OpenWithApplication("https://x", nullptr));
    EXPECT_EQ(launcher.runs, (std::vector<std::string>{"xdg-open https://x"}));
}

} // namespace
} // namespace Velmor::AppEngine
