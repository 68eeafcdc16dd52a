/*
 * Turns model markup into a run-time model. Element handlers registered with the parser fill a
 * shared build state with objects, id sets and queues of commands; the build then runs those
 * queues in a fixed order, because links can be made only once the objects they join exist. The
 * public factory mostly forwards to that state. With a parent model, the same code builds one
 * collection item, using the parent's id sets, object dictionary and script engine in place of the
 * model's own.
 */
#include "Velmor/AppEngine/CSkinModelFactory.h"

#include "Velmor/AppEngine/Scripts/ScriptEngineRegistry.h"

#include "Velmor/AppEngine/CModelState.h"
#include "Velmor/AppEngine/CSkinCollection.h"
#include "Velmor/AppEngine/Detail/ModelElements.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/Scripts/IAppScriptEngine.h"
#include "Velmor/AppEngine/CustomActions/ICustomActionFactory.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/AppEngine/CustomActions/ModelActionRegistry.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Core/IMessageLog.h"
#include "Velmor/Core/IRefreshTime.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"
#include "Velmor/DataModel/Objects/ValueText/CParamTextEnumValueBuilderString.h"
#include "Velmor/Runtime/IDynamicObject.h"

#include "Velmor/System/Files/COutsideFile.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <memory>

namespace Velmor::AppEngine
{

namespace
{

// Walks a dictionary's entries by name; the dictionary must not change meanwhile.
template <class Visit>
void ForEachObject(const Runtime::IConstDynamicObjectsDictionary& objects, Visit visit)
{
    // The two iterators advance together, so the visit relies on both giving the entries in the
    // same order.
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(objects.CreateNamesIterator());
    std::unique_ptr<Containers::IConstValueIterator<Runtime::IDynamicObject*>> values(objects.CreateIterator());
    if (names == nullptr || values == nullptr)
        return;
    for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
        visit(names->GetValue(), values->GetValue());
}

// Runs each queued command even after one has failed, and answers false if any did. With run false
// the queue is dropped unexecuted and the answer is true, so a skipped stage does not fail the
// build.
bool RunAll(std::vector<std::unique_ptr<CSkinModelFactory::Command>>& commands, bool run)
{
    bool ok = true;
    // A command may queue further ones (a FOREACH item may add links): take the list first.
    auto taken = std::move(commands);
    // A moved-from vector has no guaranteed content; clearing it makes sure that commands queued
    // during the run land in an empty list. This call does not run those.
    commands.clear();
    if (run)
        for (auto& command : taken)
            ok = command->Execute() && ok;
    return ok;
}

} // namespace

// ---- the state the entries share ----

namespace Detail
{

// Registration relies on this: a refused entry going out of scope deletes an owned factory and
// leaves a borrowed one alone.
CModelBuildState::CActionFactoryEntry::~CActionFactoryEntry()
{
    if (owned)
        delete factory;
}

CModelBuildState::CModelBuildState(CSkinModelFactory& factory, Core::IMessageLog* log, CSkinParser* parser,
                                   ISkinModel* model, ISkinModel* parent)
    : mFactory(factory), mLog(log), mParser(parser), mModel(model), mParent(parent)
{
    TakeIdSetsFrom(parent != nullptr ? parent : model);
}

CModelBuildState::~CModelBuildState() = default;

// The source must not be null. For a collection item it is the parent, so ids required or exposed
// to scripts in the root's markup also govern the item's objects.
void CModelBuildState::TakeIdSetsFrom(ISkinModel* source)
{
    mObjects = &source->GetObjects();
    mRequiredIds = &source->GetRequiredObjectIds();
    mScriptIds = &source->GetScriptObjectIds();
}

// The model that keeps persistent objects, exposed objects and the script engine: the parent for a
// collection item, otherwise the model being built.
ISkinModel& CModelBuildState::GetOwner() const
{
    return mParent != nullptr ? *mParent : *mModel;
}

void CModelBuildState::Log(int kind, const std::string& text) const
{
    if (mLog != nullptr)
        mLog->Log(kind, text.c_str(), 0);
}

bool CModelBuildState::RegisterActionFactoryIn(ActionFactories& map, const char* name, ICustomActionFactory* factory,
                                               bool owned)
{
    // Made before the checks, so ownership is settled whatever the outcome and the caller must not
    // delete an owned factory after a false answer. A name already in the map keeps its first
    // factory.
    auto entry = std::make_unique<CActionFactoryEntry>(factory, owned);
    if (factory != nullptr)
        factory->SetMessageLog(mLog);
    if (name == nullptr || *name == '\0' || factory == nullptr || map.count(name) != 0)
        return false; // the entry goes, and an owned factory with it
    map.emplace(name, std::move(entry));
    return true;
}

ICustomActionFactory* CModelBuildState::FindActionFactory(const char* type) const
{
    if (type == nullptr)
        return nullptr;
    // A type registered by the model's owner wins over a built-in one of the same name.
    for (const ActionFactories* map : {&mCustomActionFactories, &mModelActionFactories})
        if (const auto found = map->find(type); found != map->end())
            return found->second->factory;
    return nullptr;
}

IAppScriptEngine* CModelBuildState::GetScriptEngine() const
{
    IAppScriptEngine* engine = GetOwner().GetScriptEngine();
    // The model's scripts read beside the model's own file.
    if (engine != nullptr && mParser != nullptr)
        engine->SetScriptFolder(mParser->GetRootFilePath());
    return engine;
}

// Answers null when no engine has been made, which lets the build skip the script stage without
// creating one.
IAppScriptEngine* CModelBuildState::GetScriptEngineIfCreated() const
{
    return GetOwner().GetScriptEngineIfCreated();
}

// Made on first use, unless SetItemBudget has supplied one. Collection items are handed the budget
// of the factory that creates them, so nested collections draw on the same one.
const std::shared_ptr<CCollectionItemBudget>& CModelBuildState::GetItemBudget()
{
    if (mItemBudget == nullptr)
        mItemBudget = std::make_shared<CCollectionItemBudget>();
    return mItemBudget;
}

// Drops what one build has gathered. Resetting mPreParsed lets the next ParseModel run its first
// pass again.
void CModelBuildState::Clean()
{
    mPersistentIds.ClearExposure();
    mPreParsed = false;
    mScriptLoads.clear();
    mPreLinkCommands.clear();
    mCollectionCountCommands.clear();
    mLinkCommands.clear();
    mCollections.clear();
    mCurrentCollection = nullptr;
    mCurrentForEach = nullptr;
}

// Takes ownership of the command, which must not be null: the queue is run without a check.
void CModelBuildState::AddLinkCommand(Command* command)
{
    mLinkCommands.emplace_back(command);
}

// Takes ownership too. These run after all the link commands, so they can count on the links
// having been tried.
void CModelBuildState::AddPostBuildCommand(Command* command)
{
    mPostBuildCommands.emplace_back(command);
}

void CModelBuildState::AddObjectIdList(const char* list, ISkinModelExposure* set)
{
    if (list == nullptr)
        return;
    // Without a set the ids become required ones; for a collection item those are the parent's.
    ISkinModelExposure& target = set != nullptr ? *set : *mRequiredIds;
    CSkinModelFactory::ForEachListItem(list, [&](const std::string& item) {
        if (!item.empty())
            target.AddObjectId(item.c_str());
    });
}

void CModelBuildState::AddPersistentObjectId(const char* id)
{
    if (id != nullptr)
        mPersistentIds.AddObjectId(id);
}

void CModelBuildState::RequireObjectFromAttribute(const Attributes& attributes, const char* name)
{
    if (const char* id = attributes.GetValue(name); id != nullptr)
        mRequiredIds->AddObjectId(id);
}

// ---- MODEL ----

bool BeginModel(const Attributes& attributes, CModelBuildState& state)
{
    // Reset on each start, so a trial build must set the flag after this call, as BeginItemModel
    // does.
    state.mTrialBuild = false;
    // The model stays disabled while it is being put together; BuildModel enables it at the end if
    // asked to.
    state.mModel->SetEnabled(false);
    // -1 stands for an absent attribute. With refresh_time_ms 50 and "meter_refresh_time" 0, the
    // object "meter" gets 1 ms and the other refreshable objects 50 ms. This reaches only objects
    // registered before the markup is read.
    const int period = Containers::GetIntAttribute(attributes, "refresh_time_ms", -1);
    ForEachObject(state.mModel->GetObjects(), [&](const char* id, Runtime::IDynamicObject* object) {
        auto* refreshed = object != nullptr ? Runtime::QueryInterfaceAs<Core::IRefreshTime>(*object) : nullptr;
        if (refreshed == nullptr)
            return;
        // A period of 0 would keep the model-loading thread busy: below 1 ms counts as 1 ms.
        const int own = Containers::GetIntAttribute(attributes, (std::string(id) + "_refresh_time").c_str(), -1);
        if (own != -1)
            refreshed->SetRefreshTime(std::max(own, 1));
        else if (period != -1)
            refreshed->SetRefreshTime(std::max(period, 1));
    });
    if (const char* id = attributes.GetValue("id"); id != nullptr)
        state.mModel->SetName(id);
    AddAliveObject(state);
    AddGuiObjects(state);
    return true;
}

// Runs the build stages in order. Each result is joined as "stage && ok", so later stages still
// run after a failure and can report their own errors; the collection counts are the exception.
bool BuildModel(CModelBuildState& state)
{
    bool ok = true;
    ISkinModel& model = *state.mModel;
    if (state.mParent != nullptr)
    {
        // An item's objects enter the parent's dictionary before any command runs, because
        // state.mObjects points there and lookups through it would miss them otherwise.
        ForEachObject(model.GetObjects(), [&](const char* id, Runtime::IDynamicObject* object) {
            ok = state.mParent->GetObjects().AddObject(id, object, 0) && ok;
        });
    }
    state.Log(2, "Pre-Linking objects (managing dynamic collections)...");
    ok = RunAll(state.mPreLinkCommands, true) && ok;
    ISkinModel& owner = state.GetOwner();
    // A root model compiles both its collections and its scripts here, a trial item only its
    // collections, and a real item neither.
    if (state.mParent == nullptr || state.mTrialBuild)
    {
        state.Log(2, "Pre-Compiling Collections...");
        ok = PreCompileCollections(state) && ok;
        if (IAppScriptEngine* engine = owner.GetScriptEngineIfCreated(); engine != nullptr && state.mParent == nullptr)
        {
            state.Log(2, "Pre-Compiling Script Model...");
            ok = PreCompileScriptModel(state, *engine) && ok;
        }
    }
    // Comes before the walk below, so whatever it takes out of the model is neither made
    // persistent nor exposed.
    if (!state.mTrialBuild)
        RemoveCollectionPrototypes(state);
    if (!state.mTrialBuild)
    {
        state.Log(2, "Storing objects information...");
        // Stored in the owner, so the objects of a collection item join the root's persistent and
        // script objects. Passing false registers them without tracking.
        ForEachObject(model.GetObjects(), [&](const char* id, Runtime::IDynamicObject* object) {
            if (state.mPersistentIds.IsObjectIdIncluded(id))
                owner.AddPersistentObject(id, object, false);
            if (state.mScriptIds->IsObjectIdIncluded(id))
                owner.AddExposedObject(id, object);
        });
        ok = CompileScripts(state, owner) && ok;
    }
    state.Log(2, "Setting up collections count...");
    // Counts are applied only when everything so far has succeeded and this is no trial; otherwise
    // the commands are dropped without adding an error.
    ok = RunAll(state.mCollectionCountCommands, ok && !state.mTrialBuild) && ok;
    state.Log(2, "Linking objects...");
    // After the counts, since setting a count may create items and queue further links, which this
    // run then includes.
    ok = RunAll(state.mLinkCommands, true) && ok;
    state.Log(2, "Executing Post Build Commands");
    ok = RunAll(state.mPostBuildCommands, true) && ok;
    state.Log(2, "Cleaning...");
    state.Clean();
    if (!state.mTrialBuild)
    {
        // State is restored before enabling, so the model starts with its restored values. A trial
        // build does neither.
        if (state.mStateToRestore != nullptr)
            model.RestoreState(*state.mStateToRestore);
        if (state.mEnableAfterBuild)
            model.SetEnabled(true);
    }
    return ok;
}

bool CollectModelName(const Attributes& attributes, CModelBuildState& state)
{
    if (const char* id = attributes.GetValue("id"); id != nullptr)
        state.mModel->SetName(id);
    return true;
}

} // namespace Detail

// ---- the public face ----

CSkinModelFactory::CSkinModelFactory(Core::IMessageLog* log, CSkinParser* parser, ISkinModel* model, ISkinModel* parent)
    : mState(*this, log, parser, model, parent)
{
    // A root model gets the process's script engine factory; a model inside a collection uses its
    // parent's engine.
    if (parent == nullptr)
        if (IAppScriptEngineFactory* scripts = GetProcessScriptEngineFactory())
            mState.GetOwner().SetScriptEngineFactory(scripts);
    // The parser must not be null. Its variables are copied first, so the two constants set below
    // replace variables of the same name.
    mState.mDefines = parser->GetVariables();
    // DBL_MAX printed with %f takes 309 digits, a point, 6 decimals and the terminator, 317
    // characters in all; DBL_MAX_10_EXP is 308, which gives room for 340.
    char text[DBL_MAX_10_EXP + 32];
    std::snprintf(text, sizeof text, "%f", DBL_MAX);
    mState.mDefines.SetValue("_PARAM_MAX_", text);
    // 2 to the power 53 is 9007199254740992; up to there a double holds every whole number
    // exactly.
    std::snprintf(text, sizeof text, "%llu", 1ULL << 53);
    mState.mDefines.SetValue("_PARAM_MAX_INT_", text);
    RegisterModelActionTypesWith(*this);
    // Registered at construction because a collection item replays its content straight into the
    // parser and never goes through ParseModel.
    RegisterModelElements();
}

CSkinModelFactory::~CSkinModelFactory()
{
    // Queued link commands and collections go first, while the action factories they may have come
    // from still exist.
    mState.Clean();
    mState.mModelActionFactories.clear();
    mState.mCustomActionFactories.clear();
}

void CSkinModelFactory::SetParentModel(ISkinModel* parent)
{
    mState.mParent = parent;
    // The id sets and the object dictionary must follow the parent, or lookups would still reach
    // the former owner. A null parent makes the model its own owner again.
    mState.TakeIdSetsFrom(parent != nullptr ? parent : mState.mModel);
}

bool CSkinModelFactory::RegisterActionFactory(const char* name, ICustomActionFactory* factory, bool owned)
{
    // Duplicates are checked within one map only, so a custom factory may carry the name of a
    // built-in type and is then found first.
    return mState.RegisterActionFactoryIn(mState.mCustomActionFactories, name, factory, owned);
}

bool CSkinModelFactory::RegisterModelActionFactory(const char* name, ICustomActionFactory* factory, bool owned)
{
    return mState.RegisterActionFactoryIn(mState.mModelActionFactories, name, factory, owned);
}

bool CSkinModelFactory::UnregisterActionFactory(const char* name)
{
    // Reaches custom factories only. Erasing the entry also deletes an owned factory, so nobody
    // may still be using it.
    return name != nullptr && mState.mCustomActionFactories.erase(name) != 0;
}

void CSkinModelFactory::SetDefine(const char* name, const char* value)
{
    // Takes effect at the start of the next parsing pass, when the defines are copied to the
    // parser; a null value is stored as empty text.
    if (name != nullptr)
        mState.mDefines.SetValue(name, value != nullptr ? value : "");
}

void CSkinModelFactory::SetScriptEngineFactory(IAppScriptEngineFactory* factory)
{
    mState.GetOwner().SetScriptEngineFactory(factory);
}

IAppScriptEngine* CSkinModelFactory::GetScriptEngine()
{
    return mState.GetScriptEngine();
}

IAppScriptEngine* CSkinModelFactory::GetScriptEngineIfCreated() const
{
    return mState.GetScriptEngineIfCreated();
}

// Both parsing passes call this just before reading the file, and a define overwrites a parser
// variable of the same name. Collection items do not come here: their parser gets its variables
// from the saved parser state.
void CSkinModelFactory::CopyDefinesToParser()
{
    const auto names = mState.mDefines.CreateNamesIterator();
    const auto values = mState.mDefines.CreateValuesIterator();
    for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
        mState.mParser->SetVariable(names->GetValue(), values->GetValue());
}

bool CSkinModelFactory::RunPreParse(const char* path)
{
    CSkinParser& parser = *mState.mParser;
    // Both passes share one parser, so the handlers of the other pass must go before this pass
    // registers its own.
    parser.ResetElementHandlers();
    parser.SetRootElementName("MODEL");
    mState.Log(2, "Pre-Parsing the model...");
    RegisterModelPreParseElements();
    CopyDefinesToParser();
    mState.mPreParsed = parser.ParseFile(path);
    return mState.mPreParsed;
}

bool CSkinModelFactory::PreParseModel(const char* path)
{
    return RunPreParse(path);
}

bool CSkinModelFactory::ParseModel(const char* path, bool preParseFirst)
{
    if (!mState.mPreParsed && preParseFirst)
    {
        // A failed first pass ends the call here, before any object of the main pass is made.
        if (!RunPreParse(path))
        {
            mState.Log(0, "Fatal error: model parsing failed");
            return false;
        }
    }
    else
        mState.mRequiredIds->AddObjectId("*");
    mState.Log(2, "Parsing the model...");
    CSkinParser& parser = *mState.mParser;
    parser.ResetElementHandlers();
    parser.SetRootElementName("MODEL");
    RegisterModelElements();
    CopyDefinesToParser();
    if (!parser.ParseFile(path))
    {
        mState.Log(0, "Fatal error: model parsing failed");
        return false;
    }
    return true;
}

void CSkinModelFactory::RegisterModelElements()
{
    Detail::RegisterParseElements(*mState.mParser, mState);
}

void CSkinModelFactory::RegisterModelPreParseElements()
{
    Detail::RegisterPreParseElements(*mState.mParser, mState);
}

void CSkinModelFactory::AddObjectIdList(const char* list, ISkinModelExposure* set)
{
    mState.AddObjectIdList(list, set);
}

void CSkinModelFactory::AddPersistentObjectId(const char* id)
{
    mState.AddPersistentObjectId(id);
}

void CSkinModelFactory::RequireObjectFromAttribute(const Attributes& attributes, const char* name)
{
    mState.RequireObjectFromAttribute(attributes, name);
}

void CSkinModelFactory::AddLinkCommand(Command* command)
{
    mState.AddLinkCommand(command);
}

void CSkinModelFactory::AddPostBuildCommand(Command* command)
{
    mState.AddPostBuildCommand(command);
}

bool CSkinModelFactory::ReadObjectInfoAttributes(DataModel::CObjectInfo& info, const Attributes& attributes,
                                                 const char* prefix)
{
    return mState.ReadObjectInfoAttributes(info, attributes, prefix);
}

bool CSkinModelFactory::ReadSubObjectInfoAttributes(DataModel::CObjectInfo& info, const Attributes& attributes,
                                                    const char* name)
{
    return mState.ReadSubObjectInfoAttributes(info, attributes, name);
}

bool CSkinModelFactory::ReadParamInfoAttributes(DataModel::Objects::CParamInfo& info, const Attributes& attributes,
                                                const char* name)
{
    return mState.ReadParamInfoAttributes(info, attributes, name);
}

bool CSkinModelFactory::ReadValueFormatAttributes(DataModel::Objects::CParamValueToText& valueToText,
                                                  const Attributes& attributes)
{
    return mState.ReadValueFormatAttributes(valueToText, attributes);
}

bool CSkinModelFactory::ReadParamAttributes(DataModel::Objects::CParamInfo& info, const Attributes& attributes,
                                            const char* prefix)
{
    return mState.ReadParamAttributes(info, attributes, prefix);
}

bool CSkinModelFactory::AddPendingParamObjects()
{
    return mState.AddPendingParamObjects();
}

bool CSkinModelFactory::ReadReverseAttribute(DataModel::IReverse& object, const Attributes& attributes,
                                             const char* prefix)
{
    return mState.ReadReverseAttribute(object, attributes, prefix);
}

bool CSkinModelFactory::ReadEnabledAttribute(Core::IEnable& object, const Attributes& attributes, const char* prefix)
{
    return mState.ReadEnabledAttribute(object, attributes, prefix);
}

bool CSkinModelFactory::ReadRefreshTimeAttribute(Core::IRefreshTime& object, const Attributes& attributes,
                                                 const char* name)
{
    return mState.ReadRefreshTimeAttribute(object, attributes, name);
}

bool CSkinModelFactory::ReadLinkEndpoints(const Attributes& attributes, std::string& from, std::string& to)
{
    return mState.ReadLinkEndpoints(attributes, from, to);
}

void CSkinModelFactory::Clean()
{
    mState.Clean();
}

void CSkinModelFactory::SetItemBudget(std::shared_ptr<CCollectionItemBudget> budget)
{
    // Must come before the content is replayed: a collection that asks earlier would get a new
    // budget of its own.
    mState.mItemBudget = std::move(budget);
}

const std::shared_ptr<CCollectionItemBudget>& CSkinModelFactory::GetItemBudget()
{
    return mState.GetItemBudget();
}

bool CSkinModelFactory::BeginItemModel(bool trialBuild)
{
    // With no attributes, BeginModel leaves the name and the refresh times as they are.
    const Containers::CNamedAttributes none;
    const bool ok = Detail::BeginModel(none, mState);
    mState.mTrialBuild = trialBuild;
    return ok;
}

bool CSkinModelFactory::BeginRootModel(const Attributes& attributes)
{
    return Detail::BeginModel(attributes, mState);
}

bool CSkinModelFactory::BuildRootModel()
{
    return Detail::BuildModel(mState);
}

bool CSkinModelFactory::CollectRootModelName(const Attributes& attributes)
{
    return Detail::CollectModelName(attributes, mState);
}

// The same build as for a root model; the parent held in the state is what selects the item's
// path.
bool CSkinModelFactory::BuildItemModel()
{
    return Detail::BuildModel(mState);
}

// On success the caller owns the buffer and must free it with delete[]; on failure it is null. A
// file of 5 bytes gives 6 characters, the last one the terminator.
bool CSkinModelFactory::LoadFileAttribute(const char* path, char*& buffer, Core::IMessageLog* log)
{
    buffer = nullptr;
    // Each message ends with an opening quote, closed here after the path. Returning false lets a
    // failed step log and leave in one statement.
    auto report = [&](const char* what) {
        if (log != nullptr)
            log->Log(0, (std::string(what) + (path != nullptr ? path : "") + "'").c_str(), 0);
        return false;
    };
    // One descriptor, a regular file within the markup bound, read whole.
    System::COutsideFile file = System::COutsideFile::Open(path, System::EOutsideFile::Markup, log);
    if (!file.IsOpen())
        return report("Failed to open file '");
    std::string bytes;
    if (!file.ReadAll(bytes))
        return report("Failed to load file '");
    // An empty file is an empty text, so callers never copy a null buffer.
    auto text = std::make_unique<char[]>(bytes.size() + 1);
    std::memcpy(text.get(), bytes.data(), bytes.size());
    text[bytes.size()] = '\0';
    buffer = text.release();
    return true;
}

} // namespace Velmor::AppEngine
