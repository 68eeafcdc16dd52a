// ACTION, FUNCTION_INVOKE_ACTION, ACTION_TRIGGER, TIMER, SCRIPT and SCRIPT_OBJECT_CLASS, with their
// pre-parse steps.

#include "Velmor/AppEngine/CustomActions/CActionTrigger.h"
#include "Velmor/AppEngine/CAppEngineTimer.h"
#include "Velmor/AppEngine/CustomActions/CCustomActionWrapper.h"
#include "Velmor/AppEngine/CustomActions/CFunctionCommand.h"
#include "Velmor/AppEngine/CustomActions/COpenUrlFunctionWrapperCommand.h"
#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/Detail/ModelElements.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/Scripts/IAppScriptEngine.h"
#include "Velmor/AppEngine/CustomActions/ICustomAction.h"
#include "Velmor/AppEngine/CustomActions/ICustomActionFactory.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Core/Events/IEventProvider.h"
#include "Velmor/CoreUtilities/TDestroyAdapter.h"
#include "Velmor/DataModel/Objects/Actions/CAction.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"
#include "Velmor/System/Files/CFilePath.h"

#include <cstring>
#include <memory>
#include <string>

namespace Velmor::AppEngine
{

namespace
{

// Builds actions, triggers, timers and scripts from markup attributes in two passes. The Collect
// functions run in the pre-parse and note which object ids are needed; the Create functions then
// build the objects, several of them skipping ids that nobody required. References to other
// objects are not resolved while creating but queued as link commands on the shared
// CModelBuildState, so an element may name an object declared further down. A false result marks a
// failure, while an element that is merely not required returns true.
bool IsEmpty(const char* text)
{
    return text == nullptr || *text == '\0';
}

// 'x': a literal text between single quotes; anything else names a string object.
bool IsQuotedLiteral(const char* text)
{
    const std::size_t length = text != nullptr ? std::strlen(text) : 0;
    // The length check keeps a lone quote from serving as both the opening and the closing one. An
    // empty pair of quotes has length 2 and passes as an empty literal; a single quote has length
    // 1 and fails.
    return length >= 2 && text[0] == '\'' && text[length - 1] == '\'';
}

} // namespace

namespace Detail
{

namespace
{

// Builds an action through its factory and registers it under its id. The action is created before
// the id is checked, so a null from the factory fails without a message from here, and an action
// whose id is not required is made first and its wrapper dropped on return.
bool CreateCustomAction(CModelBuildState& state, const Attributes& attributes, const char* type,
                        ICustomActionFactory& factory)
{
    ICustomAction* created = factory.CreateAction(attributes);
    if (created == nullptr)
        return false;
    if (state.mParser != nullptr)
        created->SetSourceFolder(state.mParser->GetRootFilePath());
    auto wrapper = std::make_unique<CCustomActionWrapper>(created);
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
    {
        state.Log(0, std::string("Cannot create action of type ") + type + ": id field is empty.");
        return false;
    }
    if (!state.mRequiredIds->IsObjectIdIncluded(id))
        return true;
    bool ok = state.ReadEnabledAttribute(*wrapper, attributes, nullptr);
    // The call stands before the && so the info attributes are read even if the enabled attribute
    // failed; the action is still registered and only the result shows the problem.
    ok = state.ReadObjectInfoAttributes(wrapper->GetInfo(), attributes, "") && ok;
    CCustomActionWrapper* action = wrapper.release();
    // Connected only once the model holds it: an action left outside the registry (its id taken)
    // would never be disconnected and could use objects after they are gone.
    if (!state.mModel->AddDisconnectableAction(id, action, state.mRequiredIds, true))
        return false;
    state.AddLinkCommand(new CCustomActionConnect(state.mFactory, action->GetCustomAction()));
    return ok;
}

// Gives each piece of script code its own section name by counting loads per base name: the first
// from menu.xml is menu.xml#1, the second menu.xml#2. Inline scripts of one markup file share a
// base name, so the counter is what tells them apart.
std::string NextScriptSection(CModelBuildState& state, const char* baseName)
{
    const std::string base = baseName != nullptr ? baseName : "";
    return base + "#" + std::to_string(++state.mScriptLoads[base]);
}

// Outside a trial build this needs a script engine and a parser; CreateAction and
// CreateActionTrigger check the engine before calling. Null code is passed on as empty text, and
// id may be null, as it is for a trigger's inline script.
Core::ICommand* CreateScriptCommand(CModelBuildState& state, const char* code, const char* id)
{
    // A trial build only declares the objects: nothing of it ever runs.
    if (state.mTrialBuild)
        return nullptr;
    return state.GetScriptEngine()->CreateScriptCommand(
        code != nullptr ? code : "", id, state.mParser->GetCurrentFile(), state.mParser->GetCurrentLineNumber() - 1);
}

} // namespace

// ---- ACTION ----

bool CreateAction(const Attributes& attributes, CModelBuildState& state)
{
    // The exact, case-sensitive type Script makes an action around a script command; any other
    // value, a missing one included, is left to the action factories.
    const char* type = attributes.GetValue("type");
    const char* id = attributes.GetValue("id");
    if (type != nullptr && std::strcmp(type, "Script") == 0)
    {
        if (state.GetScriptEngine() == nullptr)
        {
            state.Log(0, "no script engine available, cannot use script actions.");
            return false;
        }
        if (IsEmpty(id))
        {
            state.Log(0, "cannot create script action, id field is empty");
            return false;
        }
        // Done before the required check, so the ids a script lists in requires are added even
        // when the action itself is not needed.
        state.AddObjectIdList(attributes.GetValue("requires"), state.mScriptIds);
        if (!state.mRequiredIds->IsObjectIdIncluded(id))
            return true;
        auto* action =
            new DataModel::Objects::CAction(CreateScriptCommand(state, attributes.GetValue("script"), id), true);
        state.ReadEnabledAttribute(*action, attributes, nullptr);
        state.ReadObjectInfoAttributes(action->GetInfo(), attributes, "");
        state.mModel->AddDisconnectableAction(id, action, state.mRequiredIds, true);
        state.RegisterFlags(attributes, id);
        return true;
    }
    ICustomActionFactory* factory = state.FindActionFactory(type);
    bool ok = false;
    if (factory != nullptr)
        ok = CreateCustomAction(state, attributes, type, *factory);
    if (!IsEmpty(id))
        state.RegisterFlags(attributes, id);
    if (factory == nullptr)
        state.Log(0, std::string(type != nullptr ? type : "") + ": unkown action type");
    return ok;
}

// ---- FUNCTION_INVOKE_ACTION ----

bool CreateFunctionInvokeAction(const Attributes& attributes, CModelBuildState& state)
{
    // An action that nobody requires returns true before its function or url is looked at, so
    // mistakes in those attributes are not reported for it.
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
    {
        state.Log(0, "Cannot create action, id field is empty.");
        return false;
    }
    if (!state.mRequiredIds->IsObjectIdIncluded(id))
        return true;
    const char* function = attributes.GetValue("function");
    if (IsEmpty(function))
    {
        state.Log(0, "Cannot create action, 'function' field is empty.");
        return false;
    }
    if (std::strcmp(function, "OpenUrl") != 0)
    {
        state.Log(0, std::string(function) + ": unkown function");
        return false;
    }
    const char* url = attributes.GetValue("arg_url");
    if (url == nullptr)
    {
        state.Log(0, "Cannot create action, 'arg_url' field is empty.");
        return false;
    }
    auto* command = new COpenUrlFunctionWrapperCommand();
    auto* action = new DataModel::Objects::CAction(command, true);
    if (IsQuotedLiteral(url))
    {
        // Cuts off both quotes: for a quoted abc the length is 5, and 3 characters are copied from
        // position 1. IsQuotedLiteral ensures at least 2, so the subtraction cannot wrap.
        const std::string text(url + 1, std::strlen(url) - 2);
        auto* literal = new DataModel::Objects::CCaptureString(text.c_str());
        state.mModel->AdoptObject(new CoreUtilities::TDestroyAdapter<DataModel::Objects::CCaptureString>(literal));
        command->Connect(*literal);
    }
    else
    {
        IAppObjectsDictionary& objects = *state.mObjects;
        const std::string source = url;
        // An unquoted arg_url is the id of a string object that may be declared later, so the
        // lookup waits for the link step. The id was copied into a std::string because the
        // attribute text need not last until then.
        state.AddLinkCommand(new CFunctionCommand([&objects, command, source]() {
            auto* string = FindAppObject<DataModel::IConstCaptureString>(objects, source.c_str(), true);
            if (string == nullptr)
                return false;
            command->Connect(*string);
            return true;
        }));
    }
    const bool added = state.mModel->AddAction(id, action, state.mRequiredIds, true);
    // Disconnected with the model only while the action (which owns it) is the model's.
    if (added)
        state.mModel->AddDisconnectable(command, false);
    return added;
}

// ---- ACTION_TRIGGER ----

bool CreateActionTrigger(const Attributes& attributes, CModelBuildState& state)
{
    // One element can yield several triggers, one for each listed event, all sharing the same
    // inline action and condition object. An inline action takes precedence over action_id; if
    // there is no script engine to make one, a given action_id is used instead.
    const char* actionId = attributes.GetValue("action_id");
    const char* script = attributes.GetValue("script");
    if (IsEmpty(actionId) && IsEmpty(script))
    {
        state.Log(0, "Cannot create action trigger: empty 'action_id' and 'script' attributes.");
        return false;
    }
    const char* events = attributes.GetValue("event_ids");
    if (IsEmpty(events))
        events = attributes.GetValue("event_id");
    if (IsEmpty(events))
    {
        state.Log(0, "Cannot create action trigger: 'event_id' field is empty.");
        return false;
    }
    DataModel::Objects::CAction* inline_ = nullptr;
    if (script != nullptr)
    {
        if (state.GetScriptEngine() == nullptr)
            state.Log(0, "no script engine available, cannot use script actions.");
        else
        {
            state.AddObjectIdList(attributes.GetValue("requires"), state.mScriptIds);
            inline_ = new DataModel::Objects::CAction(CreateScriptCommand(state, script, nullptr), true);
            state.mModel->AddDisconnectable(inline_, true);
        }
    }
    bool ok = true;
    DataModel::IConstCaptureParam* condition = nullptr;
    if (const char* formula = attributes.GetValue("condition_formula"); formula != nullptr)
    {
        condition = CreateConditionObject(state, formula);
        if (condition == nullptr)
        {
            state.Log(0, "Cannot create action trigger, invalid condition formula.");
            ok = false;
        }
    }
    const bool async = Containers::IsAttributeTrue(attributes, "async");
    IAppObjectsDictionary& objects = *state.mObjects;
    CSkinModelFactory::ForEachListItem(events, [&](const std::string& eventId) {
        auto* trigger = new CActionTrigger(state.mModel->GetThreadInvoker(), state.mGuiCapture);
        state.mModel->AddPausable(trigger, true);
        trigger->SetAsync(async);
        trigger->SetCondition(condition);
        if (inline_ != nullptr)
            trigger->SetAction(inline_);
        else if (!IsEmpty(actionId))
        {
            const std::string action = actionId;
            state.AddLinkCommand(new CFunctionCommand([&objects, trigger, action]() {
                auto* found = FindAppObject<DataModel::Objects::IConstAction>(objects, action.c_str(), true);
                // Set before the test, so a failed lookup leaves the trigger with a null action
                // and the false result reports it to the link step.
                trigger->SetAction(found);
                return found != nullptr;
            }));
        }
        state.AddLinkCommand(new CFunctionCommand([&objects, trigger, eventId]() {
            auto* found = FindAppObject<Core::IEventProvider>(objects, eventId.c_str(), true);
            trigger->SetEvent(found);
            return found != nullptr;
        }));
    });
    return ok;
}

// ---- TIMER ----

bool CreateTimer(const Attributes& attributes, CModelBuildState& state)
{
    // Unlike the actions, a timer is created whatever the required ids say; only its published
    // event depends on them. A timer with id blink offers blink.elapsed, the name a trigger puts
    // in event_id.
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
    {
        state.Log(0, "Cannot create timer, id field is empty.");
        return false;
    }
    auto* timer = new CAppEngineTimer(state.mModel->GetTimerProvider());
    state.mModel->AdoptObject(new CoreUtilities::TDestroyAdapter<CAppEngineTimer>(timer));
    // The period first, while the timer cannot start: the shared reader counts periods below
    // 1 ms as 1 ms, but a timer without a positive period waits for one instead.
    state.ReadRefreshTimeAttribute(*timer, attributes, nullptr);
    // Writes the raw value over the one the shared reader set. With refresh_time_ms at 0 the
    // reader leaves 1 ms, and this line puts 0 back; a missing attribute also ends as 0.
    timer->SetRefreshTime(Containers::GetIntAttribute(attributes, "refresh_time_ms", 0));
    state.ReadEnabledAttribute(*timer, attributes, nullptr);
    const std::string elapsed = std::string(id) + ".elapsed";
    if (state.mRequiredIds->IsObjectIdIncluded(elapsed.c_str()))
        state.mModel->AddEventProvider(elapsed.c_str(), &timer->GetElapsedEvent(), state.mRequiredIds, false);
    return true;
}

// ---- SCRIPT ----

bool LoadScript(const Attributes& attributes, CModelBuildState& state)
{
    // Inline code has priority over the file named by src. Having neither attribute is an error,
    // but an empty src with no code is accepted and returns true without loading anything.
    const char* src = attributes.GetValue("src");
    const char* script = attributes.GetValue("script");
    if (src == nullptr && script == nullptr)
    {
        state.Log(0, "SCRIPT: missing mandatory src attribute.");
        return false;
    }
    if (state.GetScriptEngine() == nullptr)
    {
        state.Log(1, "SCRIPT: current engine does not supports scripts.");
        return false;
    }
    if (state.mParent != nullptr)
    {
        state.Log(0, "cannot use SCRIPT tag inside of a collection - tag is ignored.");
        return false;
    }
    state.AddObjectIdList(attributes.GetValue("requires"), state.mScriptIds);
    IAppScriptEngine& engine = *state.GetScriptEngine();
    if (!IsEmpty(script))
        return engine.AddScriptCode(NextScriptSection(state, state.mParser->GetCurrentFile()).c_str(), script,
                                    state.mLog, state.mParser->GetCurrentLineNumber() - 1);
    if (IsEmpty(src))
        return true;
    System::CFilePath path(src);
    path.Normalize();
    if (!path.IsAbsolute() && !IsEmpty(state.mParser->GetRootFilePath()))
        path.MakeAbsolute(state.mParser->GetRootFilePath());
    if (!Containers::IsAttributeTrue(attributes, "preprocess"))
        return engine.AddScriptFile(path.GetPath(), state.mLog);
    std::string text;
    if (!engine.ReadScriptSource(path.GetPath(), text, state.mLog))
        return false;
    char* expanded = nullptr;
    state.mParser->ExpandText(text.c_str(), &expanded);
    // ExpandText hands out an array that must be freed here, hence the array form of unique_ptr.
    // It may stay null, and empty code is added then.
    const std::unique_ptr<char[]> code(expanded);
    // The line offset is 0 because the text starts at the top of its own file, whereas inline code
    // passes the parser's current line minus 1.
    return engine.AddScriptCode(NextScriptSection(state, path.GetPath()).c_str(), code != nullptr ? code.get() : "",
                                state.mLog, 0);
}

// No engine gives false without a message, unlike LoadScript. Missing attributes arrive at the
// engine as empty strings, so the engine decides whether they are acceptable.
bool SetScriptObjectClass(const Attributes& attributes, CModelBuildState& state)
{
    IAppScriptEngine* engine = state.GetScriptEngine();
    if (engine == nullptr)
        return false;
    const char* id = attributes.GetValue("object_id");
    const char* className = attributes.GetValue("class_name");
    return engine->SetObjectClass(id != nullptr ? id : "", className != nullptr ? className : "");
}

// ---- pre-parse ----

bool CollectFunctionInvokeIds(const Attributes& attributes, CModelBuildState& state)
{
    // Only an OpenUrl argument that names a string object is a dependency; a quoted literal needs
    // nothing. This must agree with the test in CreateFunctionInvokeAction, or a string would not
    // be marked as required and could be missing at link time.
    const char* function = attributes.GetValue("function");
    const char* url = attributes.GetValue("arg_url");
    if (function != nullptr && std::strcmp(function, "OpenUrl") == 0 && url != nullptr && !IsQuotedLiteral(url))
        state.mRequiredIds->AddObjectId(url);
    return true;
}

bool CollectActionIds(const Attributes& attributes, CModelBuildState& state)
{
    const char* type = attributes.GetValue("type");
    bool ok = true;
    if (type != nullptr && std::strcmp(type, "Script") == 0)
        state.AddObjectIdList(attributes.GetValue("requires"), nullptr);
    else if (ICustomActionFactory* factory = state.FindActionFactory(type); factory == nullptr)
    {
        state.Log(0, std::string(type != nullptr ? type : "") + ": unkown action type");
        ok = false;
    }
    else if (std::unique_ptr<ICustomAction> action(factory->CreateAction(attributes)); action == nullptr)
        ok = false;
    else
    {
        // Every id the action looks up while connecting becomes required; nothing is reported.
        CPreProAppModel connection(state.mFactory);
        Core::IMessageLog* previous = action->SetMessageLog(nullptr);
        (void)action->ConnectToModel(connection);
        // Must run before connection goes out of scope, or the action would keep links into a
        // model that is gone. The log is restored only afterwards, so disconnecting stays silent
        // too.
        action->DisconnectFromModel();
        action->SetMessageLog(previous);
    }
    CollectObjectId(attributes, state);
    return ok;
}

// Both event_id and event_ids are collected, although CreateActionTrigger uses only one of them,
// so an event may be required that no trigger listens to.
bool CollectActionTriggerIds(const Attributes& attributes, CModelBuildState& state)
{
    state.RequireObjectFromAttribute(attributes, "action_id");
    state.AddObjectIdList(attributes.GetValue("event_id"), nullptr);
    state.AddObjectIdList(attributes.GetValue("event_ids"), nullptr);
    state.AddObjectIdList(attributes.GetValue("requires"), nullptr);
    if (const char* formula = attributes.GetValue("condition_formula");
        formula != nullptr && !CollectConditionIds(state, formula))
    {
        state.Log(0, "ACTION_TRIGGER: cannot create object (invalid formula)");
        return false;
    }
    return true;
}

// The code itself is not searched for ids here, so a script has to list the objects it uses in
// requires.
bool CollectScriptIds(const Attributes& attributes, CModelBuildState& state)
{
    state.AddObjectIdList(attributes.GetValue("requires"), nullptr);
    return true;
}

} // namespace Detail
} // namespace Velmor::AppEngine
