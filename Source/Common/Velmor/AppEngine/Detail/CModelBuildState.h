#pragma once

#include "Velmor/AppEngine/CSkinModelExposure.h"
#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Velmor::Core
{
class ICapture;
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
class CCaptureString;
class CParamInfo;
class CParamTextEnumValueBuilderString;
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
class IParsedTemplate;
class ISkinCollectionItemFactory;
class CSkinModelFactory;
class IAppObjectsDictionary;
class IAppScriptEngine;
class ICustomActionFactory;
class ISkinModel;

namespace Detail
{

using Attributes = Containers::IConstNamedAttributes;
using Command = Core::TIReturnCommand<bool>;

/** What the model language's element entries share during one load: the model and the parser,
    the id sets, the queued commands of the build stages and the elements still open. The factory
    owns one and is its public face; the entries (ModelElements.h) read and write it directly. */
class CModelBuildState
{
public:
    struct CActionFactoryEntry
    {
        CActionFactoryEntry(ICustomActionFactory* f, bool o) : factory(f), owned(o) {}
        CActionFactoryEntry(const CActionFactoryEntry&) = delete;
        CActionFactoryEntry& operator=(const CActionFactoryEntry&) = delete;
        ~CActionFactoryEntry();
        ICustomActionFactory* factory;
        bool owned;
    };
    using ActionFactories = std::unordered_map<std::string, std::unique_ptr<CActionFactoryEntry>>;

    CModelBuildState(CSkinModelFactory& factory, Core::IMessageLog* log, CSkinParser* parser, ISkinModel* model,
                     ISkinModel* parent);
    ~CModelBuildState();
    CModelBuildState(const CModelBuildState&) = delete;
    CModelBuildState& operator=(const CModelBuildState&) = delete;

    void TakeIdSetsFrom(ISkinModel* source);
    /** The model that owns scripts, persistence and collections: the parent when there is one. */
    ISkinModel& GetOwner() const;
    void Log(int kind, const std::string& text) const;
    bool RegisterActionFactoryIn(ActionFactories& map, const char* name, ICustomActionFactory* factory, bool owned);
    ICustomActionFactory* FindActionFactory(const char* type) const;
    IAppScriptEngine* GetScriptEngine() const;
    IAppScriptEngine* GetScriptEngineIfCreated() const;
    const std::shared_ptr<CCollectionItemBudget>& GetItemBudget();
    /** The reset at the end of every build. */
    void Clean();

    /** Every ';'-separated item of the list into the set (the required ids when null). */
    void AddObjectIdList(const char* list, ISkinModelExposure* set);
    void AddPersistentObjectId(const char* id);
    void RequireObjectFromAttribute(const Attributes& attributes, const char* name);
    /** Queued for the build stage that links objects; owned from now on. */
    void AddLinkCommand(Command* command);
    void AddPostBuildCommand(Command* command);

    /** Steps 1 and 2 shared by the object-creating elements: false in create when nothing is to be
        created; the answer is the element's answer in that case. */
    bool CheckObjectId(const Attributes& attributes, const char* emptyMessage, const char*& id, bool& create) const;
    void RegisterFlags(const Attributes& attributes, const char* id);

    // Attribute readers shared by the element entries and the skin language.
    bool ReadObjectInfoAttributes(DataModel::CObjectInfo& info, const Attributes& attributes, const char* prefix);
    bool ReadSubObjectInfoAttributes(DataModel::CObjectInfo& info, const Attributes& attributes, const char* name);
    bool ReadParamInfoAttributes(DataModel::Objects::CParamInfo& info, const Attributes& attributes, const char* name);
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

    /** The public face, for the objects that connect through it (custom actions and widgets). */
    CSkinModelFactory& mFactory;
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
    /** Makes the item factory of a collection from its recorded content (taken); null: items of
        the model alone. */
    std::function<ISkinCollectionItemFactory*(IParsedTemplate* content)> mItemFactoryMaker;
    Containers::CNamedAttributes mRecordedCollection;
    bool mRecordingForEach = false;
    std::unique_ptr<DataModel::Objects::CParamTextEnumValueBuilderString> mPendingEnumBuilder;
    std::string mPendingEnumId;
    std::unique_ptr<DataModel::Objects::CCaptureString> mPendingValueFormat;
    std::string mPendingValueFormatId;
};

} // namespace Detail
} // namespace Velmor::AppEngine
