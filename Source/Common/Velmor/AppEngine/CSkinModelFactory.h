#pragma once

#include "Velmor/AppEngine/CSkinModelExposure.h"
#include "Velmor/AppEngine/CSkinParser.h"
#include "Velmor/AppEngine/ICustomAppModel.h"
#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Velmor::Core
{
class ICapture;
class ICommand;
class IEnable;
class IEventProvider;
class IMessageLog;
class IRefreshTime;
} // namespace Velmor::Core
namespace Velmor::Math
{
class IFunction;
}
namespace Velmor::DataModel
{
class CObjectInfo;
class IReverse;
namespace Objects
{
class CCaptureCurveValueParam;
class CCaptureString;
class CCaptureSurfaceValueParam;
class CCurveInfo;
class CParamInfo;
class CParamTextEnumValueBuilderString;
class CSurfaceInfo;
class CParamValueToText;
} // namespace Objects
} // namespace Velmor::DataModel

namespace Velmor::AppEngine
{

class CCollectionItemBudget;
class CForEachSkinCollection;
class CModelState;
class CSkinCollection;
class CSkinCollectionBase;
class IAppObjectsDictionary;
class IAppScriptEngine;
class ISkinModel;

/** Turns a model file (root element "MODEL") into the objects of a skin model: a pre-parse pass
    collects the ids the file needs, the parse pass creates the objects whose ids are required and
    queues the commands that resolve ids, and the end of MODEL runs those commands in build
    stages and enables the model. Every message goes to the log. One load, one thread; no lock. */
class CSkinModelFactory : public virtual ICustomAppModel
{
public:
    using Command = Core::TIReturnCommand<bool>;
    using Attributes = Containers::IConstNamedAttributes;

    CSkinModelFactory(Core::IMessageLog* log, CSkinParser* parser, ISkinModel* model, ISkinModel* parent);
    ~CSkinModelFactory() override;
    CSkinModelFactory(const CSkinModelFactory&) = delete;
    CSkinModelFactory& operator=(const CSkinModelFactory&) = delete;

    bool RegisterActionFactory(const char* name, ICustomActionFactory* factory, bool owned) override;
    bool UnregisterActionFactory(const char* name);
    bool RegisterModelActionFactory(const char* name, ICustomActionFactory* factory, bool owned);
    void SetDefine(const char* name, const char* value) override;
    /** The defines copied into the parser's variables before each pass. */
    Containers::CNamedAttributes& GetDefines() noexcept { return mDefines; }
    void SetScriptEngineFactory(IAppScriptEngineFactory* factory) override;

    void SetParentModel(ISkinModel* parent);
    /** The user's edit gesture that "gui.BeginCapture", "gui.EndCapture" and "gui.capturing"
        stand for (a skin's); borrowed. Without one those objects are not made. Action triggers
        keep it open while their runs wait. */
    void SetGuiCapture(Core::ICapture* capture) { mGuiCapture = capture; }
    void SetStateToRestore(CModelState* state) { mStateToRestore = state; }
    IAppScriptEngine* GetScriptEngine();
    IAppScriptEngine* GetScriptEngineIfCreated() const;

    bool PreParseModel(const char* path);
    bool ParseModel(const char* path, bool preParseFirst);

    void RegisterModelElements();
    void RegisterModelPreParseElements();
    void CopyDefinesToParser();

    /** Every ';'-separated item of the list into the set (the required ids when null). */
    void AddObjectIdList(const char* list, ISkinModelExposure* set);
    void AddPersistentObjectId(const char* id);
    void RequireObjectFromAttribute(const Attributes& attributes, const char* name);
    const CSkinModelExposure& GetPersistentObjectIds() const { return mPersistentIds; }

    /** Queued for the build stage that links objects; owned from now on. */
    void AddLinkCommand(Command* command);
    void AddPostBuildCommand(Command* command);

    // Attribute readers shared by the element handlers and the skin language.
    bool ReadObjectInfoAttributes(DataModel::CObjectInfo& info, const Attributes& attributes, const char* prefix);
    bool ReadSubObjectInfoAttributes(DataModel::CObjectInfo& info, const Attributes& attributes, const char* name);
    bool ReadParamInfoAttributes(DataModel::Objects::CParamInfo& info, const Attributes& attributes,
                                 const char* name);
    bool ReadValueFormatAttributes(DataModel::Objects::CParamValueToText& valueToText, const Attributes& attributes);
    /** Reads into the info and prepares the objects that serve it (enumeration texts), which
        AddPendingParamObjects registers once the info's owner is in the model. */
    bool ReadParamAttributes(DataModel::Objects::CParamInfo& info, const Attributes& attributes, const char* prefix);
    bool AddPendingParamObjects();

    /** <prefix>reverse and <prefix>enabled, each with its <id>.<prefix><name> sub-object when that
        id is required. */
    bool ReadReverseAttribute(DataModel::IReverse& object, const Attributes& attributes, const char* prefix);
    bool ReadEnabledAttribute(Core::IEnable& object, const Attributes& attributes, const char* prefix);
    /** The period (at least 1 ms) with its <id>.<name> sub-object when required; name null:
        "refresh_time_ms". */
    bool ReadRefreshTimeAttribute(Core::IRefreshTime& object, const Attributes& attributes, const char* name);
    /** "from" and "to"; false with an error naming the missing one. */
    bool ReadLinkEndpoints(const Attributes& attributes, std::string& from, std::string& to);

    /** Calls visit with every item of a ';'-separated list, empty ones included, untrimmed. */
    template <class Visit>
    static void ForEachListItem(const char* list, Visit visit)
    {
        const std::string text(list != nullptr ? list : "");
        for (std::size_t start = 0;;)
        {
            const std::size_t end = text.find(';', start);
            visit(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos)
                return;
            start = end + 1;
        }
    }

    /** The whole file into buffer (new[], zero-terminated; an empty file gives ""). */
    static bool LoadFileAttribute(const char* path, char*& buffer, Core::IMessageLog* log);
    /** The reset at the end of every build. */
    void Clean();

    /** Shared by the factories that build into one root model (collection items pass it on);
        the default allows CCollectionItemBudget::kDefaultLimit items. */
    void SetItemBudget(std::shared_ptr<CCollectionItemBudget> budget);
    const std::shared_ptr<CCollectionItemBudget>& GetItemBudget();
    /** The MODEL begin and end steps of a collection item, whose content is replayed in between;
        a trial build declares the objects once (the prototype) and leaves the model disabled. */
    bool BeginItemModel(bool trialBuild);
    bool BuildItemModel();

    ISkinModel& GetModel() const { return *mModel; }
    IAppObjectsDictionary& GetObjects() const { return *mObjects; }
    ISkinModelExposure& GetRequiredObjectIds() const { return *mRequiredIds; }
    ISkinModelExposure& GetScriptObjectIds() const { return *mScriptIds; }
    Core::IMessageLog* GetMessageLog() const { return mLog; }
    CSkinParser& GetParser() const { return *mParser; }

private:
    struct CActionFactoryEntry;
    using ActionFactories = std::unordered_map<std::string, std::unique_ptr<CActionFactoryEntry>>;

    void Log(int kind, const std::string& text) const;
    void LogElement(int kind, const std::string& text) const;
    /** Steps 1 and 2 shared by the object-creating elements: false in create when nothing is to be
        created; the answer is the element's answer in that case. */
    bool CheckObjectId(const Attributes& attributes, const char* emptyMessage, const char*& id, bool& create) const;
    void RegisterFlags(const Attributes& attributes, const char* id);
    bool RegisterActionFactoryIn(ActionFactories& map, const char* name, ICustomActionFactory* factory, bool owned);
    bool RunPreParse(const char* path);
    void TakeIdSetsFrom(ISkinModel* source);

    template <bool (CSkinModelFactory::*Method)(const Attributes&)>
    void OnBegin(const char* name);
    template <bool (CSkinModelFactory::*Method)()>
    void OnEnd(const char* name);

    // Parse pass.
    bool BeginModel(const Attributes& attributes);
    bool BuildModel();
    /** The built-in "alive" parameter over the model's enabled state, when required. */
    void AddAliveObject();
    /** The built-in "gui." objects over the GUI capture, when set and required. */
    void AddGuiObjects();
    /** The script build stages; each answers whether the engine succeeded. */
    bool PreCompileScriptModel(IAppScriptEngine& engine);
    bool CompileScripts(ISkinModel& owner);
    /** Runs the code on every value change of the parameter, once the scripts are built. */
    void AddValueChangedScript(const char* id, Core::IEventProvider& valueChanged, const char* code);
    bool CreateParam(const Attributes& attributes);
    bool CreateString(const Attributes& attributes);
    bool CreateProperty(const Attributes& attributes);
    bool AddPersistentObjects(const Attributes& attributes);
    bool AddScriptObjects(const Attributes& attributes);

    bool CreateParamLink(const Attributes& attributes);
    bool CreateParamToStringLink(const Attributes& attributes);
    bool CreateCurveLink(const Attributes& attributes);
    bool CreateSurfaceLink(const Attributes& attributes);
    bool CreateStringLink(const Attributes& attributes);
    bool CreatePropertyLink(const Attributes& attributes);
    template <class Link>
    bool CreateSingleLink(const Attributes& attributes);
    /** "formula" (with "variable") through setFunction, else "response_curve". */
    template <class Link>
    bool ReadLinkMapping(const Attributes& attributes, Link& link,
                         void (Link::*setFunction)(const Math::IFunction*, bool));
    /** Registers the link with the model and queues its two connect commands. */
    template <class Link>
    bool QueueLink(Link& link, const std::string& from, const std::string& to, const Attributes& attributes);
    /** A boolean <id>.<prefix><setting> over the owner's getter and setter, when required. */
    template <class Owner, class GetterOwner = Owner>
    bool AddSwitchObject(const Attributes& attributes, const char* prefix, const char* setting, const char* texts,
                         Owner& owner, bool (GetterOwner::*getter)() const, void (Owner::*setter)(bool),
                         Core::IEventProvider* changed);

    bool CreateParamMultiLink(const Attributes& attributes);
    bool CreateCurveMultiLink(const Attributes& attributes);
    bool CreateStringMultiLink(const Attributes& attributes);
    template <class Link>
    bool ReadMultiLinkAttributes(const Attributes& attributes, Link& link);
    /** True with the bound when the attribute holds a number; a warning for other text. */
    bool ReadTriggerBound(const Attributes& attributes, const char* name, double& bound);
    bool ReadConnectionEndpoints(const Attributes& attributes, std::string& first, std::string& second);
    bool CreateParamConnection(const Attributes& attributes);
    bool CreateConstPropertySelector(const Attributes& attributes);
    bool CreateParamAnimatedLink(const Attributes& attributes);
    bool CreateParamAnimator(const Attributes& attributes);
    bool CreateCurveFromParamOverTime(const Attributes& attributes);
    bool CreateSurfaceFromCurveOverTime(const Attributes& attributes);
    /** The shared steps of the two recording elements; add registers the object read-only. */
    template <class TObject, class TSource, class TView>
    bool CreateOverTime(const Attributes& attributes, const char* emptyIdMessage, const char* sourceAttribute,
                        bool (ISkinModel::*add)(const char*, TView*, const ISkinModelExposure*, bool));
    bool CreateCurveValueParam(const Attributes& attributes);
    bool CreateSurfaceValueParam(const Attributes& attributes);
    /** Takes the object; registers it and queues its source, then its position parameters. */
    template <class TObject>
    bool CreateValueParam(const Attributes& attributes, const char* kind, TObject* object,
                          std::initializer_list<const char*> sourceIds);
    void QueueValueParamSource(DataModel::Objects::CCaptureCurveValueParam& object, const char* id);
    void QueueValueParamSource(DataModel::Objects::CCaptureSurfaceValueParam& object, const char* id);
    void QueuePositionParam(DataModel::Objects::CCaptureCurveValueParam& object, const char* id,
                            const char* attribute);
    void QueuePositionParam(DataModel::Objects::CCaptureSurfaceValueParam& object, const char* id,
                            const char* attribute);
    bool CreateCurve(const Attributes& attributes);
    bool CreateSurface(const Attributes& attributes);
    bool CreateFormulaParam(const Attributes& attributes);
    bool CreateFormulaCurve(const Attributes& attributes);
    /** The shared steps of FORMULA_CURVE and FORMULA_SURFACE; takes the compiled function. */
    template <class TObject, class TFunction, class ReadInfo, class Add>
    bool CreateFormulaFunctionObject(const Attributes& attributes, const char* kind, TFunction* compiled,
                                     ReadInfo readInfo, Add add);
    bool CreateFormulaSurface(const Attributes& attributes);
    /** An axis of a curve or surface from the prefixed parameter attributes. */
    bool ReadAxisAttributes(const Attributes& attributes, const char* prefix, DataModel::Objects::CParamInfo& axis);
    bool ReadCurveAxes(const Attributes& attributes, DataModel::Objects::CCurveInfo& info);
    bool ReadSurfaceAxes(const Attributes& attributes, DataModel::Objects::CSurfaceInfo& info);
    /** One binding command per variable name of the formula, parameters, then curves, then surfaces. */
    template <class TObject>
    void QueueFormulaVariables(TObject& object);

    // Collections and groups.
    bool BeginCollection(const Attributes& attributes);
    bool EndCollection();
    bool BeginForEach(const Attributes& attributes);
    bool EndForEach();
    /** Hands the recorded content to the current collection of the element's kind. */
    void EndRecordedCollection(CSkinCollectionBase* current);
    /** <id>.count of a COLLECTION, when required. */
    bool AddCollectionCountObject(CSkinCollection& collection, const Attributes& attributes, int initialCount);
    bool CreateGroup(const Attributes& attributes);
    /** The build steps of the collections: the prototypes (when they are made), then their removal. */
    bool PreCompileCollections();
    void RemoveCollectionPrototypes();

    // Actions, triggers, timers and scripts.
    ICustomActionFactory* FindActionFactory(const char* type) const;
    bool CreateAction(const Attributes& attributes);
    bool CreateCustomAction(const Attributes& attributes, const char* type, ICustomActionFactory& factory);
    bool CreateFunctionInvokeAction(const Attributes& attributes);
    bool CreateActionTrigger(const Attributes& attributes);
    bool CreateTimer(const Attributes& attributes);
    bool LoadScript(const Attributes& attributes);
    bool SetScriptObjectClass(const Attributes& attributes);
    /** The section name for the next code from memory of that base name: base, "#", 1, 2, ... */
    std::string NextScriptSection(const char* baseName);
    /** The engine's command for the code at the current line; null in a trial build. */
    Core::ICommand* CreateScriptCommand(const char* code, const char* id);
    /** The condition of a trigger, owned by the model, its variables queued; null when the
        formula does not compile. */
    DataModel::IConstCaptureParam* CreateConditionObject(const char* formula);

    // Pre-parse pass.
    bool CollectFunctionInvokeIds(const Attributes& attributes);
    bool CollectActionIds(const Attributes& attributes);
    bool CollectActionTriggerIds(const Attributes& attributes);
    bool CollectScriptIds(const Attributes& attributes);
    /** The names a condition formula uses become required ids; false when it does not compile. */
    bool CollectConditionIds(const char* formula);
    bool CollectCollectionIds(const Attributes& attributes);
    bool CollectForEachIds(const Attributes& attributes);
    bool EndCollectCollectionIds();
    bool CollectGroupIds(const Attributes& attributes);
    bool CollectLinkIds(const Attributes& attributes);
    bool CollectMultiLinkIds(const Attributes& attributes);
    bool CollectConnectionIds(const Attributes& attributes);
    bool CollectFormulaIds(const Attributes& attributes);
    bool CollectValueParamIds(const Attributes& attributes);
    bool CollectSourceParamIds(const Attributes& attributes);
    bool CollectSourceCurveIds(const Attributes& attributes);
    bool CollectModelName(const Attributes& attributes);
    bool CollectObjectId(const Attributes& attributes);
    bool CollectIdLists(const Attributes& attributes);

    CModelState* mStateToRestore = nullptr;
    std::vector<std::unique_ptr<Command>> mPreLinkCommands;
    std::vector<std::unique_ptr<Command>> mCollectionCountCommands;
    std::vector<std::unique_ptr<Command>> mLinkCommands;
    std::vector<std::unique_ptr<Command>> mPostBuildCommands;
    CSkinModelExposure mPersistentIds;
    Core::IMessageLog* mLog;
    Core::ICapture* mGuiCapture = nullptr;
    CSkinParser* mParser;
    ISkinModel* mModel;
    ISkinModel* mParent;
    IAppObjectsDictionary* mObjects = nullptr;
    ISkinModelExposure* mRequiredIds = nullptr;
    ISkinModelExposure* mScriptIds = nullptr;
    bool mPreParsed = false;
    Containers::CNamedAttributes mDefines;
    std::unordered_map<std::string, int> mScriptLoads;
    ActionFactories mCustomActionFactories;
    ActionFactories mModelActionFactories;
    bool mEnableAfterBuild = true;
    bool mTrialBuild = false;
    std::vector<CSkinCollectionBase*> mCollections;
    CSkinCollection* mCurrentCollection = nullptr;
    CForEachSkinCollection* mCurrentForEach = nullptr;
    std::shared_ptr<CCollectionItemBudget> mItemBudget;
    Containers::CNamedAttributes mRecordedCollection;
    bool mRecordingForEach = false;
    std::unique_ptr<DataModel::Objects::CParamTextEnumValueBuilderString> mPendingEnumBuilder;
    std::string mPendingEnumId;
    std::unique_ptr<DataModel::Objects::CCaptureString> mPendingValueFormat;
    std::string mPendingValueFormatId;
};

} // namespace Velmor::AppEngine
