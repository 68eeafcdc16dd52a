#include "Velmor/AppEngine/CSkinModelFactory.h"

#include "Velmor/AppEngine/CModelState.h"
#include "Velmor/AppEngine/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/IAppScriptEngine.h"
#include "Velmor/AppEngine/ICustomActionFactory.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/AppEngine/ModelActionRegistry.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Core/IMessageLog.h"
#include "Velmor/Core/IRefreshTime.h"
#include "Velmor/Core/TArgReturnCommand.h"
#include "Velmor/Core/TReturnCommand.h"
#include "Velmor/DataModel/Objects/CCaptureString.h"
#include "Velmor/DataModel/Objects/CParamTextEnumValueBuilderString.h"
#include "Velmor/Runtime/IDynamicObject.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <memory>

namespace Velmor::AppEngine
{

struct CSkinModelFactory::CActionFactoryEntry
{
    CActionFactoryEntry(ICustomActionFactory* f, bool o) : factory(f), owned(o) {}
    CActionFactoryEntry(const CActionFactoryEntry&) = delete;
    CActionFactoryEntry& operator=(const CActionFactoryEntry&) = delete;
    ICustomActionFactory* factory;
    bool owned;
    ~CActionFactoryEntry()
    {
        if (owned)
            delete factory;
    }
};

namespace
{

// Walks a dictionary's entries by name; the dictionary must not change meanwhile.
template <class Visit>
void ForEachObject(const Runtime::IConstDynamicObjectsDictionary& objects, Visit visit)
{
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(objects.CreateNamesIterator());
    std::unique_ptr<Containers::IConstValueIterator<Runtime::IDynamicObject*>> values(objects.CreateIterator());
    if (names == nullptr || values == nullptr)
        return;
    for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
        visit(names->GetValue(), values->GetValue());
}

bool RunAll(std::vector<std::unique_ptr<CSkinModelFactory::Command>>& commands, bool run)
{
    bool ok = true;
    // A command may queue further ones (a FOREACH item may add links): take the list first.
    auto taken = std::move(commands);
    commands.clear();
    if (run)
        for (auto& command : taken)
            ok = command->Execute() && ok;
    return ok;
}

} // namespace

template <bool (CSkinModelFactory::*Method)(const CSkinModelFactory::Attributes&)>
void CSkinModelFactory::OnBegin(const char* name)
{
    class CBegin final : public CSkinParser::BeginCommand
    {
    public:
        explicit CBegin(CSkinModelFactory* owner) : mOwner(owner) {}
        bool Execute(const Attributes& attributes) override { return (mOwner->*Method)(attributes); }

    private:
        CSkinModelFactory* mOwner;
    };
    mParser->RegisterElementBeginHandler(name, new CBegin(this));
}

template <bool (CSkinModelFactory::*Method)()>
void CSkinModelFactory::OnEnd(const char* name)
{
    mParser->RegisterElementEndHandler(name, new Core::TReturnCommand<CSkinModelFactory, bool>(this, Method));
}

CSkinModelFactory::CSkinModelFactory(Core::IMessageLog* log, CSkinParser* parser, ISkinModel* model,
                                     ISkinModel* parent)
    : mLog(log), mParser(parser), mModel(model), mParent(parent)
{
    TakeIdSetsFrom(parent != nullptr ? parent : model);
    // No script engine factory is installed here: the scripting subsystem brings its own.
    mDefines = parser->GetVariables();
    char text[DBL_MAX_10_EXP + 32];
    std::snprintf(text, sizeof text, "%f", DBL_MAX);
    mDefines.SetValue("_PARAM_MAX_", text);
    std::snprintf(text, sizeof text, "%llu", 1ULL << 53);
    mDefines.SetValue("_PARAM_MAX_INT_", text);
    RegisterModelActionTypesWith(*this);
    RegisterModelElements();
}

CSkinModelFactory::~CSkinModelFactory()
{
    Clean();
    mModelActionFactories.clear();
    mCustomActionFactories.clear();
}

void CSkinModelFactory::TakeIdSetsFrom(ISkinModel* source)
{
    mObjects = &source->GetObjects();
    mRequiredIds = &source->GetRequiredObjectIds();
    mScriptIds = &source->GetScriptObjectIds();
}

void CSkinModelFactory::SetParentModel(ISkinModel* parent)
{
    mParent = parent;
    TakeIdSetsFrom(parent != nullptr ? parent : mModel);
}

void CSkinModelFactory::Log(int kind, const std::string& text) const
{
    if (mLog != nullptr)
        mLog->Log(kind, text.c_str(), 0);
}

void CSkinModelFactory::LogElement(int kind, const std::string& text) const
{
    Log(kind, std::string(mParser->GetCurrentElementName()) + ", " + text);
}

bool CSkinModelFactory::RegisterActionFactoryIn(ActionFactories& map, const char* name,
                                                ICustomActionFactory* factory, bool owned)
{
    auto entry = std::make_unique<CActionFactoryEntry>(factory, owned);
    if (factory != nullptr)
        factory->SetMessageLog(mLog);
    if (name == nullptr || *name == '\0' || factory == nullptr || map.count(name) != 0)
        return false; // the entry goes, and an owned factory with it
    map.emplace(name, std::move(entry));
    return true;
}

bool CSkinModelFactory::RegisterActionFactory(const char* name, ICustomActionFactory* factory, bool owned)
{
    return RegisterActionFactoryIn(mCustomActionFactories, name, factory, owned);
}

bool CSkinModelFactory::RegisterModelActionFactory(const char* name, ICustomActionFactory* factory, bool owned)
{
    return RegisterActionFactoryIn(mModelActionFactories, name, factory, owned);
}

ICustomActionFactory* CSkinModelFactory::FindActionFactory(const char* type) const
{
    if (type == nullptr)
        return nullptr;
    // A type registered by the model's owner wins over a built-in one of the same name.
    for (const ActionFactories* map : {&mCustomActionFactories, &mModelActionFactories})
        if (const auto found = map->find(type); found != map->end())
            return found->second->factory;
    return nullptr;
}

bool CSkinModelFactory::UnregisterActionFactory(const char* name)
{
    return name != nullptr && mCustomActionFactories.erase(name) != 0;
}

void CSkinModelFactory::SetDefine(const char* name, const char* value)
{
    if (name != nullptr)
        mDefines.SetValue(name, value != nullptr ? value : "");
}

void CSkinModelFactory::SetScriptEngineFactory(IAppScriptEngineFactory* factory)
{
    (mParent != nullptr ? mParent : mModel)->SetScriptEngineFactory(factory);
}

IAppScriptEngine* CSkinModelFactory::GetScriptEngine()
{
    return (mParent != nullptr ? mParent : mModel)->GetScriptEngine();
}

IAppScriptEngine* CSkinModelFactory::GetScriptEngineIfCreated() const
{
    return (mParent != nullptr ? mParent : mModel)->GetScriptEngineIfCreated();
}

void CSkinModelFactory::CopyDefinesToParser()
{
    const auto names = mDefines.CreateNamesIterator();
    const auto values = mDefines.CreateValuesIterator();
    for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
        mParser->SetVariable(names->GetValue(), values->GetValue());
}

bool CSkinModelFactory::RunPreParse(const char* path)
{
    mParser->ResetElementHandlers();
    mParser->SetRootElementName("MODEL");
    Log(2, "Pre-Parsing the model...");
    RegisterModelPreParseElements();
    CopyDefinesToParser();
    mPreParsed = mParser->ParseFile(path);
    return mPreParsed;
}

bool CSkinModelFactory::PreParseModel(const char* path)
{
    return RunPreParse(path);
}

bool CSkinModelFactory::ParseModel(const char* path, bool preParseFirst)
{
    if (!mPreParsed && preParseFirst)
    {
        if (!RunPreParse(path))
        {
            Log(0, "Fatal error: model parsing failed");
            return false;
        }
    }
    else
        mRequiredIds->AddObjectId("*");
    Log(2, "Parsing the model...");
    mParser->ResetElementHandlers();
    mParser->SetRootElementName("MODEL");
    RegisterModelElements();
    CopyDefinesToParser();
    if (!mParser->ParseFile(path))
    {
        Log(0, "Fatal error: model parsing failed");
        return false;
    }
    return true;
}

void CSkinModelFactory::RegisterModelElements()
{
    OnBegin<&CSkinModelFactory::BeginModel>("MODEL");
    OnEnd<&CSkinModelFactory::BuildModel>("MODEL");
    OnBegin<&CSkinModelFactory::CreateParamLink>("PARAM_LINK");
    OnBegin<&CSkinModelFactory::CreateParamToStringLink>("PARAM_TO_STRING_LINK");
    OnBegin<&CSkinModelFactory::CreateParamMultiLink>("PARAM_MULTI_LINK");
    OnBegin<&CSkinModelFactory::CreateParamConnection>("PARAM_CONNECTION");
    OnBegin<&CSkinModelFactory::CreateCurveLink>("CURVE_LINK");
    OnBegin<&CSkinModelFactory::CreateSurfaceLink>("SURFACE_LINK");
    OnBegin<&CSkinModelFactory::CreateCurveMultiLink>("CURVE_MULTI_LINK");
    OnBegin<&CSkinModelFactory::CreateStringLink>("STRING_LINK");
    OnBegin<&CSkinModelFactory::CreateStringMultiLink>("STRING_MULTI_LINK");
    OnBegin<&CSkinModelFactory::CreateParamAnimatedLink>("PARAM_ANIMATED_LINK");
    OnBegin<&CSkinModelFactory::CreatePropertyLink>("PROPERTY_LINK");
    OnBegin<&CSkinModelFactory::CreateParam>("PARAM");
    OnBegin<&CSkinModelFactory::CreateFormulaParam>("FORMULA_PARAM");
    OnBegin<&CSkinModelFactory::CreateParamAnimator>("PARAM_ANIMATOR");
    OnBegin<&CSkinModelFactory::CreateCurve>("CURVE");
    OnBegin<&CSkinModelFactory::CreateCurveFromParamOverTime>("CURVE_FROM_PARAM_OVER_TIME");
    OnBegin<&CSkinModelFactory::CreateCurveValueParam>("CURVE_VALUE_PARAM");
    OnBegin<&CSkinModelFactory::CreateFormulaCurve>("FORMULA_CURVE");
    OnBegin<&CSkinModelFactory::CreateSurface>("SURFACE");
    OnBegin<&CSkinModelFactory::CreateSurfaceFromCurveOverTime>("SURFACE_FROM_CURVE_OVER_TIME");
    OnBegin<&CSkinModelFactory::CreateSurfaceValueParam>("SURFACE_VALUE_PARAM");
    OnBegin<&CSkinModelFactory::CreateFormulaSurface>("FORMULA_SURFACE");
    OnBegin<&CSkinModelFactory::CreateString>("STRING");
    OnBegin<&CSkinModelFactory::CreateProperty>("PROPERTY");
    OnBegin<&CSkinModelFactory::CreateConstPropertySelector>("CONST_PROPERTY_SELECTOR");
    OnBegin<&CSkinModelFactory::AddPersistentObjects>("PERSISTENT_PARAMS");
    OnBegin<&CSkinModelFactory::AddPersistentObjects>("PERSISTENT_OBJECTS");
    OnBegin<&CSkinModelFactory::AddScriptObjects>("EXPOSED_OBJECTS");
    OnBegin<&CSkinModelFactory::BeginCollection>("COLLECTION");
    OnEnd<&CSkinModelFactory::EndCollection>("COLLECTION");
    OnBegin<&CSkinModelFactory::BeginForEach>("FOREACH");
    OnEnd<&CSkinModelFactory::EndForEach>("FOREACH");
    OnBegin<&CSkinModelFactory::CreateGroup>("GROUP");
    OnBegin<&CSkinModelFactory::CreateAction>("ACTION");
    OnBegin<&CSkinModelFactory::CreateFunctionInvokeAction>("FUNCTION_INVOKE_ACTION");
    OnBegin<&CSkinModelFactory::CreateActionTrigger>("ACTION_TRIGGER");
    OnBegin<&CSkinModelFactory::CreateTimer>("TIMER");
    OnBegin<&CSkinModelFactory::LoadScript>("SCRIPT");
    OnBegin<&CSkinModelFactory::SetScriptObjectClass>("SCRIPT_OBJECT_CLASS");
}

void CSkinModelFactory::RegisterModelPreParseElements()
{
    OnBegin<&CSkinModelFactory::CollectModelName>("MODEL");
    for (const char* name :
         {"PARAM_LINK", "PARAM_TO_STRING_LINK", "CURVE_LINK", "SURFACE_LINK", "STRING_LINK", "PARAM_ANIMATED_LINK",
          "PROPERTY_LINK"})
        OnBegin<&CSkinModelFactory::CollectLinkIds>(name);
    for (const char* name : {"PARAM_MULTI_LINK", "CURVE_MULTI_LINK", "STRING_MULTI_LINK"})
        OnBegin<&CSkinModelFactory::CollectMultiLinkIds>(name);
    OnBegin<&CSkinModelFactory::CollectConnectionIds>("PARAM_CONNECTION");
    for (const char* name : {"PARAM_ANIMATOR", "CURVE_FROM_PARAM_OVER_TIME"})
        OnBegin<&CSkinModelFactory::CollectSourceParamIds>(name);
    OnBegin<&CSkinModelFactory::CollectSourceCurveIds>("SURFACE_FROM_CURVE_OVER_TIME");
    for (const char* name : {"CURVE_VALUE_PARAM", "SURFACE_VALUE_PARAM"})
        OnBegin<&CSkinModelFactory::CollectValueParamIds>(name);
    for (const char* name : {"FORMULA_PARAM", "FORMULA_CURVE", "FORMULA_SURFACE"})
        OnBegin<&CSkinModelFactory::CollectFormulaIds>(name);
    for (const char* name : {"PARAM", "CURVE", "SURFACE", "STRING", "PROPERTY"})
        OnBegin<&CSkinModelFactory::CollectObjectId>(name);
    for (const char* name :
         {"CONST_PROPERTY_SELECTOR", "PERSISTENT_PARAMS", "PERSISTENT_OBJECTS", "EXPOSED_OBJECTS", "REQUIRED_OBJECTS"})
        OnBegin<&CSkinModelFactory::CollectIdLists>(name);
    OnBegin<&CSkinModelFactory::CollectCollectionIds>("COLLECTION");
    OnEnd<&CSkinModelFactory::EndCollectCollectionIds>("COLLECTION");
    OnBegin<&CSkinModelFactory::CollectForEachIds>("FOREACH");
    OnEnd<&CSkinModelFactory::EndCollectCollectionIds>("FOREACH");
    OnBegin<&CSkinModelFactory::CollectGroupIds>("GROUP");
    OnBegin<&CSkinModelFactory::CollectFunctionInvokeIds>("FUNCTION_INVOKE_ACTION");
    OnBegin<&CSkinModelFactory::CollectActionIds>("ACTION");
    OnBegin<&CSkinModelFactory::CollectActionTriggerIds>("ACTION_TRIGGER");
    OnBegin<&CSkinModelFactory::CollectScriptIds>("SCRIPT");
}

void CSkinModelFactory::AddLinkCommand(Command* command)
{
    mLinkCommands.emplace_back(command);
}

void CSkinModelFactory::AddPostBuildCommand(Command* command)
{
    mPostBuildCommands.emplace_back(command);
}

bool CSkinModelFactory::BeginModel(const Attributes& attributes)
{
    mTrialBuild = false;
    mModel->SetEnabled(false);
    const int period = Containers::GetIntAttribute(attributes, "refresh_time_ms", -1);
    ForEachObject(mModel->GetObjects(), [&](const char* id, Runtime::IDynamicObject* object) {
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
        mModel->SetName(id);
    AddAliveObject();
    AddGuiObjects();
    return true;
}

bool CSkinModelFactory::BuildModel()
{
    bool ok = true;
    if (mParent != nullptr)
    {
        ForEachObject(mModel->GetObjects(), [&](const char* id, Runtime::IDynamicObject* object) {
            ok = mParent->GetObjects().AddObject(id, object, 0) && ok;
        });
    }
    Log(2, "Pre-Linking objects (managing dynamic collections)...");
    ok = RunAll(mPreLinkCommands, true) && ok;
    ISkinModel& owner = mParent != nullptr ? *mParent : *mModel;
    if (mParent == nullptr || mTrialBuild)
    {
        Log(2, "Pre-Compiling Collections...");
        ok = PreCompileCollections() && ok;
        if (IAppScriptEngine* engine = owner.GetScriptEngineIfCreated(); engine != nullptr && mParent == nullptr)
        {
            Log(2, "Pre-Compiling Script Model...");
            ok = PreCompileScriptModel(*engine) && ok;
        }
    }
    if (!mTrialBuild)
        RemoveCollectionPrototypes();
    if (!mTrialBuild)
    {
        Log(2, "Storing objects information...");
        ForEachObject(mModel->GetObjects(), [&](const char* id, Runtime::IDynamicObject* object) {
            if (mPersistentIds.IsObjectIdIncluded(id))
                owner.AddPersistentObject(id, object, false);
            if (mScriptIds->IsObjectIdIncluded(id))
                owner.AddExposedObject(id, object);
        });
        ok = CompileScripts(owner) && ok;
    }
    Log(2, "Setting up collections count...");
    ok = RunAll(mCollectionCountCommands, ok && !mTrialBuild) && ok;
    Log(2, "Linking objects...");
    ok = RunAll(mLinkCommands, true) && ok;
    Log(2, "Executing Post Build Commands");
    ok = RunAll(mPostBuildCommands, true) && ok;
    Log(2, "Cleaning...");
    Clean();
    if (!mTrialBuild)
    {
        if (mStateToRestore != nullptr)
            mModel->RestoreState(*mStateToRestore);
        if (mEnableAfterBuild)
            mModel->SetEnabled(true);
    }
    return ok;
}

void CSkinModelFactory::Clean()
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

bool CSkinModelFactory::LoadFileAttribute(const char* path, char*& buffer, Core::IMessageLog* log)
{
    buffer = nullptr;
    auto report = [&](const char* what) {
        if (log != nullptr)
            log->Log(0, (std::string(what) + (path != nullptr ? path : "") + "'").c_str(), 0);
        return false;
    };
    std::FILE* file = path != nullptr ? std::fopen(path, "rb") : nullptr;
    if (file == nullptr)
        return report("Failed to open file '");
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, &std::fclose);
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        length = std::ftell(file);
    std::rewind(file);
    if (length < 0)
        return report("Failed to load file '");
    // An empty file is an empty text, so callers never copy a null buffer.
    auto text = std::make_unique<char[]>(static_cast<std::size_t>(length) + 1);
    const std::size_t read = std::fread(text.get(), 1, static_cast<std::size_t>(length), file);
    if (length > 0 && read == 0)
        return report("Failed to load file '");
    text[read] = '\0';
    buffer = text.release();
    return true;
}

// Id lists.

void CSkinModelFactory::AddObjectIdList(const char* list, ISkinModelExposure* set)
{
    if (list == nullptr)
        return;
    ISkinModelExposure& target = set != nullptr ? *set : *mRequiredIds;
    ForEachListItem(list, [&](const std::string& item) {
        if (!item.empty())
            target.AddObjectId(item.c_str());
    });
}

void CSkinModelFactory::AddPersistentObjectId(const char* id)
{
    if (id != nullptr)
        mPersistentIds.AddObjectId(id);
}

void CSkinModelFactory::RequireObjectFromAttribute(const Attributes& attributes, const char* name)
{
    if (const char* id = attributes.GetValue(name); id != nullptr)
        mRequiredIds->AddObjectId(id);
}

bool CSkinModelFactory::AddPersistentObjects(const Attributes& attributes)
{
    const char* ids = attributes.GetValue("param_ids");
    AddObjectIdList(ids != nullptr ? ids : attributes.GetValue("object_ids"), &mPersistentIds);
    return true;
}

bool CSkinModelFactory::AddScriptObjects(const Attributes& attributes)
{
    AddObjectIdList(attributes.GetValue("object_ids"), mScriptIds);
    return true;
}

bool CSkinModelFactory::CollectModelName(const Attributes& attributes)
{
    if (const char* id = attributes.GetValue("id"); id != nullptr)
        mModel->SetName(id);
    return true;
}

bool CSkinModelFactory::CollectObjectId(const Attributes& attributes)
{
    if (Containers::IsAttributeTrue(attributes, "persistent") || Containers::IsAttributeTrue(attributes, "exposed"))
        RequireObjectFromAttribute(attributes, "id");
    return true;
}

bool CSkinModelFactory::CollectIdLists(const Attributes& attributes)
{
    AddObjectIdList(attributes.GetValue("object_ids"), nullptr);
    AddObjectIdList(attributes.GetValue("param_ids"), nullptr);
    return true;
}

} // namespace Velmor::AppEngine
