// ACTION, FUNCTION_INVOKE_ACTION, ACTION_TRIGGER, TIMER, SCRIPT and SCRIPT_OBJECT_CLASS, with their
// pre-parse steps.

#include "Velmor/AppEngine/CActionTrigger.h"
#include "Velmor/AppEngine/CAppEngineTimer.h"
#include "Velmor/AppEngine/CCustomActionWrapper.h"
#include "Velmor/AppEngine/CFunctionCommand.h"
#include "Velmor/AppEngine/COpenUrlFunctionWrapperCommand.h"
#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/FindAppObject.h"
#include "Velmor/AppEngine/IAppScriptEngine.h"
#include "Velmor/AppEngine/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/ICustomAction.h"
#include "Velmor/AppEngine/ICustomActionFactory.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Core/IEventProvider.h"
#include "Velmor/CoreUtilities/TDestroyAdapter.h"
#include "Velmor/DataModel/Objects/CAction.h"
#include "Velmor/DataModel/Objects/CCaptureString.h"
#include "Velmor/DataModel/Objects/IConstAction.h"
#include "Velmor/System/CFilePath.h"

#include <cstring>
#include <memory>
#include <string>

namespace Velmor::AppEngine
{

namespace
{

// Handlers for the action, trigger, timer and script elements, split over the two passes. The
// pre-parse steps at the end gather the ids that elements refer to into the required set, and the
// parse steps then consult that set to skip actions nobody asked for. References by id are not
// resolved while an element is read; they become link commands that run later, so a target may be
// declared further down the file. Objects that get built are handed to the model, while script
// code and script commands go through the script engine, which must exist before either is
// created.
bool IsEmpty(const char* text)
{
    return text == nullptr || *text == '\0';
}

// 'x': a literal text between single quotes; anything else names a string object.
bool IsQuotedLiteral(const char* text)
{
    // Null counts as length 0 and is therefore no literal. The minimum of 2 keeps a lone quote
    // from matching as both the opening and the closing one, while '' passes as the empty literal.
    const std::size_t length = text != nullptr ? std::strlen(text) : 0;
    return length >= 2 && text[0] == '\'' && text[length - 1] == '\'';
}

} // namespace

// ---- ACTION ----

bool CSkinModelFactory::CreateAction(const Attributes& attributes)
{
    const char* type = attributes.GetValue("type");
    const char* id = attributes.GetValue("id");
    // Script actions are built here from the engine; every other type is looked up among the
    // registered action factories.
    if (type != nullptr && std::strcmp(type, "Script") == 0)
    {
        if (GetScriptEngine() == nullptr)
        {
            Log(0, "no script engine available, cannot use script actions.");
            return false;
        }
        if (IsEmpty(id))
        {
            Log(0, "cannot create script action, id field is empty");
            return false;
        }
        // Recorded before the required check, so the objects the script names are noted even when
        // the action itself is then skipped.
        AddObjectIdList(attributes.GetValue("requires"), mScriptIds);
        // An id nobody requires is a success without an object, not an error.
        if (!mRequiredIds->IsObjectIdIncluded(id))
            return true;
        auto* action = new DataModel::Objects::CAction(CreateScriptCommand(attributes.GetValue("script"), id), true);
        ReadEnabledAttribute(*action, attributes, nullptr);
        ReadObjectInfoAttributes(action->GetInfo(), attributes, "");
        mModel->AddDisconnectableAction(id, action, mRequiredIds, true);
        RegisterFlags(attributes, id);
        return true;
    }
    ICustomActionFactory* factory = FindActionFactory(type);
    bool ok = false;
    if (factory != nullptr)
        ok = CreateCustomAction(attributes, type, *factory);
    // Done whether or not the factory managed to build the action, as long as there is an id to
    // register under.
    if (!IsEmpty(id))
        RegisterFlags(attributes, id);
    // The null test is needed because a std::string cannot be built from a null pointer.
    if (factory == nullptr)
        Log(0, std::string(type != nullptr ? type : "") + ": unkown action type");
    return ok;
}

// Asks the factory for the action before looking at the id, then holds the wrapper in a unique_ptr
// so that the early returns drop it. Only a required action that the model accepts gets as far as
// being connected.
bool CSkinModelFactory::CreateCustomAction(const Attributes& attributes, const char* type,
                                           ICustomActionFactory& factory)
{
    ICustomAction* created = factory.CreateAction(attributes);
    if (created == nullptr)
        return false;
    auto wrapper = std::make_unique<CCustomActionWrapper>(created);
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
    {
        Log(0, std::string("Cannot create action of type ") + type + ": id field is empty.");
        return false;
    }
    if (!mRequiredIds->IsObjectIdIncluded(id))
        return true;
    bool ok = ReadEnabledAttribute(*wrapper, attributes, nullptr);
    // The reader stands left of && so that it runs even when reading "enabled" failed; ok still
    // ends up false if either of the two failed.
    ok = ReadObjectInfoAttributes(wrapper->GetInfo(), attributes, "") && ok;
    // The model receives the wrapper with the next call, so the smart pointer must let go first.
    // The raw pointer stays in use for the connect step.
    CCustomActionWrapper* action = wrapper.release();
    // Connected only once the model holds it: an action left outside the registry (its id taken)
    // would never be disconnected and could use objects after they are gone.
    if (!mModel->AddDisconnectableAction(id, action, mRequiredIds, true))
        return false;
    // Connecting looks up other objects by id, and those may not have been created yet, so it
    // waits for the link stage.
    AddLinkCommand(new CCustomActionConnect(*this, action->GetCustomAction()));
    return ok;
}

// ---- FUNCTION_INVOKE_ACTION ----

bool CSkinModelFactory::CreateFunctionInvokeAction(const Attributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
    {
        Log(0, "Cannot create action, id field is empty.");
        return false;
    }
    if (!mRequiredIds->IsObjectIdIncluded(id))
        return true;
    const char* function = attributes.GetValue("function");
    if (IsEmpty(function))
    {
        Log(0, "Cannot create action, 'function' field is empty.");
        return false;
    }
    // OpenUrl is the one function this element accepts.
    if (std::strcmp(function, "OpenUrl") != 0)
    {
        Log(0, std::string(function) + ": unkown function");
        return false;
    }
    const char* url = attributes.GetValue("arg_url");
    if (url == nullptr)
    {
        Log(0, "Cannot create action, 'arg_url' field is empty.");
        return false;
    }
    auto* command = new COpenUrlFunctionWrapperCommand();
    auto* action = new DataModel::Objects::CAction(command, true);
    if (IsQuotedLiteral(url))
    {
        // Cuts off both quotes: 'abc' has length 5, so 3 characters are copied starting at index
        // 1.
        const std::string text(url + 1, std::strlen(url) - 2);
        auto* literal = new DataModel::Objects::CCaptureString(text.c_str());
        // The command is merely connected to the literal, so the model adopts the string to give
        // it an owner.
        mModel->AdoptObject(new CoreUtilities::TDestroyAdapter<DataModel::Objects::CCaptureString>(literal));
        command->Connect(*literal);
    }
    else
    {
        IAppObjectsDictionary& objects = *mObjects;
        // The lambda runs after this handler has returned, so it captures its own copy of the id
        // instead of the attribute's pointer.
        const std::string source = url;
        AddLinkCommand(new CFunctionCommand([&objects, command, source]() {
            auto* string = FindAppObject<DataModel::IConstCaptureString>(objects, source.c_str(), true);
            if (string == nullptr)
                return false;
            command->Connect(*string);
            return true;
        }));
    }
    const bool added = mModel->AddAction(id, action, mRequiredIds, true);
    // Disconnected with the model only while the action (which owns it) is the model's.
    if (added)
        mModel->AddDisconnectable(command, false);
    return added;
}

// ---- ACTION_TRIGGER ----

bool CSkinModelFactory::CreateActionTrigger(const Attributes& attributes)
{
    const char* actionId = attributes.GetValue("action_id");
    const char* script = attributes.GetValue("script");
    if (IsEmpty(actionId) && IsEmpty(script))
    {
        Log(0, "Cannot create action trigger: empty 'action_id' and 'script' attributes.");
        return false;
    }
    const char* events = attributes.GetValue("event_ids");
    // event_ids takes precedence and event_id is the fallback. Both are read as lists: "a;b" gives
    // two triggers, "a" gives one.
    if (IsEmpty(events))
        events = attributes.GetValue("event_id");
    if (IsEmpty(events))
    {
        Log(0, "Cannot create action trigger: 'event_id' field is empty.");
        return false;
    }
    DataModel::Objects::CAction* inline_ = nullptr;
    // A script takes precedence over action_id. Without an engine the triggers below fall back on
    // action_id, if there is one.
    if (script != nullptr)
    {
        if (GetScriptEngine() == nullptr)
            Log(0, "no script engine available, cannot use script actions.");
        else
        {
            AddObjectIdList(attributes.GetValue("requires"), mScriptIds);
            // One action serves the triggers of all listed events. It has no id, so the model
            // holds it as a disconnectable object and not as a named action.
            inline_ = new DataModel::Objects::CAction(CreateScriptCommand(script, nullptr), true);
            mModel->AddDisconnectable(inline_, true);
        }
    }
    bool ok = true;
    DataModel::IConstCaptureParam* condition = nullptr;
    if (const char* formula = attributes.GetValue("condition_formula"); formula != nullptr)
    {
        condition = CreateConditionObject(formula);
        if (condition == nullptr)
        {
            Log(0, "Cannot create action trigger, invalid condition formula.");
            // The triggers are still built, with a null condition; the failure is carried in the
            // return value.
            ok = false;
        }
    }
    const bool async = Containers::IsAttributeTrue(attributes, "async");
    IAppObjectsDictionary& objects = *mObjects;
    ForEachListItem(events, [&](const std::string& eventId) {
        auto* trigger = new CActionTrigger(mModel->GetThreadInvoker(), mGuiCapture);
        // Handed to the model before the link commands are queued, because those keep a raw
        // pointer to the trigger.
        mModel->AddPausable(trigger, true);
        trigger->SetAsync(async);
        trigger->SetCondition(condition);
        // The inline action already exists and can be set now, whereas a named one has to wait for
        // the link stage.
        if (inline_ != nullptr)
            trigger->SetAction(inline_);
        else if (!IsEmpty(actionId))
        {
            const std::string action = actionId;
            AddLinkCommand(new CFunctionCommand([&objects, trigger, action]() {
                auto* found = FindAppObject<DataModel::Objects::IConstAction>(objects, action.c_str(), true);
                trigger->SetAction(found);
                return found != nullptr;
            }));
        }
        // A command separate from the action's, so a missing event and a missing action each fail
        // on their own. eventId is captured by value, since the string it refers to lasts only for
        // this call.
        AddLinkCommand(new CFunctionCommand([&objects, trigger, eventId]() {
            auto* found = FindAppObject<Core::IEventProvider>(objects, eventId.c_str(), true);
            trigger->SetEvent(found);
            return found != nullptr;
        }));
    });
    return ok;
}

// ---- TIMER ----

bool CSkinModelFactory::CreateTimer(const Attributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
    {
        Log(0, "Cannot create timer, id field is empty.");
        return false;
    }
    auto* timer = new CAppEngineTimer(mModel->GetTimerProvider());
    // Adopted without checking the required ids: a timer exists even if nothing asks for its
    // event.
    mModel->AdoptObject(new CoreUtilities::TDestroyAdapter<CAppEngineTimer>(timer));
    // The period first, while the timer cannot start: the shared reader counts periods below
    // 1 ms as 1 ms, but a timer without a positive period waits for one instead.
    ReadRefreshTimeAttribute(*timer, attributes, nullptr);
    // Overwrites the period the reader has just set: "250" stays 250, but a missing attribute or
    // "0" ends as 0, which keeps the timer waiting.
    timer->SetRefreshTime(Containers::GetIntAttribute(attributes, "refresh_time_ms", 0));
    // Comes last because enabling can start the timer, and by then the final period must be in
    // place.
    ReadEnabledAttribute(*timer, attributes, nullptr);
    // A timer with id "tick" offers its event as "tick.elapsed". The event is part of the timer,
    // so the model is not given ownership of it.
    const std::string elapsed = std::string(id) + ".elapsed";
    if (mRequiredIds->IsObjectIdIncluded(elapsed.c_str()))
        mModel->AddEventProvider(elapsed.c_str(), &timer->GetElapsedEvent(), mRequiredIds, false);
    return true;
}

// ---- SCRIPT ----

bool CSkinModelFactory::LoadScript(const Attributes& attributes)
{
    const char* src = attributes.GetValue("src");
    const char* script = attributes.GetValue("script");
    // Only the absence of both attributes is an error; present but empty ones are accepted further
    // down as nothing to load.
    if (src == nullptr && script == nullptr)
    {
        Log(0, "SCRIPT: missing mandatory src attribute.");
        return false;
    }
    if (GetScriptEngine() == nullptr)
    {
        Log(1, "SCRIPT: current engine does not supports scripts.");
        return false;
    }
    // A factory with a parent model is building collection content, where scripts are refused.
    if (mParent != nullptr)
    {
        Log(0, "cannot use SCRIPT tag inside of a collection - tag is ignored.");
        return false;
    }
    AddObjectIdList(attributes.GetValue("requires"), mScriptIds);
    IAppScriptEngine& engine = *GetScriptEngine();
    if (!IsEmpty(script))
        return engine.AddScriptCode(NextScriptSection(mParser->GetCurrentFile()).c_str(), script, mLog,
                                    mParser->GetCurrentLineNumber() - 1);
    if (IsEmpty(src))
        return true;
    System::CFilePath path(src);
    path.Normalize();
    // Relative paths are resolved against the parser's root file, not the file that contains the
    // element; without a root path they stay relative.
    if (!path.IsAbsolute() && !IsEmpty(mParser->GetRootFilePath()))
        path.MakeAbsolute(mParser->GetRootFilePath());
    // Without "preprocess" the engine reads the file itself; otherwise the text is loaded here so
    // that the parser can expand it first.
    if (!Containers::IsAttributeTrue(attributes, "preprocess"))
        return engine.AddScriptFile(path.GetPath(), mLog);
    char* loaded = nullptr;
    if (!LoadFileAttribute(path.GetPath(), loaded, mLog))
        return false;
    // LoadFileAttribute allocates with new[], hence the array form of unique_ptr.
    const std::unique_ptr<char[]> text(loaded);
    char* expanded = nullptr;
    mParser->ExpandText(text.get(), &expanded);
    const std::unique_ptr<char[]> code(expanded);
    return engine.AddScriptCode(NextScriptSection(path.GetPath()).c_str(), code != nullptr ? code.get() : "", mLog,
                                0);
}

// Makes a distinct section name for each load of the same source by counting per base name: the
// first load of "a" is "a#1", the second "a#2".
std::string CSkinModelFactory::NextScriptSection(const char* baseName)
{
    const std::string base = baseName != nullptr ? baseName : "";
    return base + "#" + std::to_string(++mScriptLoads[base]);
}

Core::ICommand* CSkinModelFactory::CreateScriptCommand(const char* code, const char* id)
{
    // A trial build only declares the objects: nothing of it ever runs.
    if (mTrialBuild)
        return nullptr;
    // The engine is not tested here; callers must have checked it beforehand, as both do.
    return GetScriptEngine()->CreateScriptCommand(code != nullptr ? code : "", id, mParser->GetCurrentFile(),
                                                  mParser->GetCurrentLineNumber() - 1);
}

bool CSkinModelFactory::SetScriptObjectClass(const Attributes& attributes)
{
    IAppScriptEngine* engine = GetScriptEngine();
    // Fails without a message of its own when there is no engine.
    if (engine == nullptr)
        return false;
    const char* id = attributes.GetValue("object_id");
    const char* className = attributes.GetValue("class_name");
    return engine->SetObjectClass(id != nullptr ? id : "", className != nullptr ? className : "");
}

// ---- pre-parse ----

bool CSkinModelFactory::CollectFunctionInvokeIds(const Attributes& attributes)
{
    const char* function = attributes.GetValue("function");
    const char* url = attributes.GetValue("arg_url");
    // The string object that CreateFunctionInvokeAction will look up must be required now, or the
    // parse pass could skip it. A quoted literal names no object and adds nothing.
    if (function != nullptr && std::strcmp(function, "OpenUrl") == 0 && url != nullptr && !IsQuotedLiteral(url))
        mRequiredIds->AddObjectId(url);
    return true;
}

bool CSkinModelFactory::CollectActionIds(const Attributes& attributes)
{
    const char* type = attributes.GetValue("type");
    bool ok = true;
    // The null set stands for the required ids; the parse pass adds the same list to the script
    // ids instead.
    if (type != nullptr && std::strcmp(type, "Script") == 0)
        AddObjectIdList(attributes.GetValue("requires"), nullptr);
    else if (ICustomActionFactory* factory = FindActionFactory(type); factory == nullptr)
    {
        Log(0, std::string(type != nullptr ? type : "") + ": unkown action type");
        ok = false;
    }
    else if (std::unique_ptr<ICustomAction> action(factory->CreateAction(attributes)); action == nullptr)
        ok = false;
    else
    {
        // Every id the action looks up while connecting becomes required; nothing is reported.
        CPreProAppModel connection(*this);
        Core::IMessageLog* previous = action->SetMessageLog(nullptr);
        (void)action->ConnectToModel(connection);
        // The action must let go of the connection here, because the local connection is destroyed
        // before the action is.
        action->DisconnectFromModel();
        action->SetMessageLog(previous);
    }
    // Runs for every outcome above, an unknown type included.
    CollectObjectId(attributes);
    return ok;
}

bool CSkinModelFactory::CollectActionTriggerIds(const Attributes& attributes)
{
    RequireObjectFromAttribute(attributes, "action_id");
    // Both spellings are collected, although the parse pass reads event_id only when event_ids is
    // empty.
    AddObjectIdList(attributes.GetValue("event_id"), nullptr);
    AddObjectIdList(attributes.GetValue("event_ids"), nullptr);
    AddObjectIdList(attributes.GetValue("requires"), nullptr);
    // An invalid formula fails the step only after the other ids have been collected; without a
    // formula there is nothing to check.
    if (const char* formula = attributes.GetValue("condition_formula");
        formula != nullptr && !CollectConditionIds(formula))
    {
        Log(0, "ACTION_TRIGGER: cannot create object (invalid formula)");
        return false;
    }
    return true;
}

bool CSkinModelFactory::CollectScriptIds(const Attributes& attributes)
{
    // Makes the objects a SCRIPT element names required, so that they exist when its code uses
    // them; the code itself is loaded in the parse pass.
    AddObjectIdList(attributes.GetValue("requires"), nullptr);
    return true;
}

} // namespace Velmor::AppEngine
