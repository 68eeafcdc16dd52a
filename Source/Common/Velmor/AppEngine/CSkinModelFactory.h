#pragma once

#include "Velmor/AppEngine/CSkinModelExposure.h"
#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/AppEngine/Detail/CModelBuildState.h"
#include "Velmor/AppEngine/ICustomAppModel.h"
#include "Velmor/Containers/CNamedAttributes.h"

#include <memory>
#include <string>

namespace Velmor::Core
{
class ICapture;
class IEnable;
class IMessageLog;
class IRefreshTime;
} // namespace Velmor::Core
namespace Velmor::DataModel
{
class CObjectInfo;
class IReverse;
namespace Objects
{
class CParamInfo;
class CParamValueToText;
} // namespace Objects
} // namespace Velmor::DataModel

namespace Velmor::AppEngine
{

class CCollectionItemBudget;
class CModelState;
class IAppObjectsDictionary;
class IAppScriptEngine;
class ISkinModel;

/** Turns a model file (root element "MODEL") into the objects of a skin model: a pre-parse pass
    collects the ids the file needs, the parse pass creates the objects whose ids are required and
    queues the commands that resolve ids, and the end of MODEL runs those commands in build
    stages and enables the model. Every message goes to the log. One load, one thread; no lock.
    The language itself is a table of element rows (Detail/ModelElements.h) whose entries work on
    the factory's build state; the factory registers the rows of each pass and is their public face. */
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
    Containers::CNamedAttributes& GetDefines() noexcept { return mState.mDefines; }
    void SetScriptEngineFactory(IAppScriptEngineFactory* factory) override;

    void SetParentModel(ISkinModel* parent);
    /** The user's edit gesture that "gui.BeginCapture", "gui.EndCapture" and "gui.capturing"
        stand for (a skin's); borrowed. Without one those objects are not made. Action triggers
        keep it open while their runs wait. */
    void SetGuiCapture(Core::ICapture* capture) { mState.mGuiCapture = capture; }
    void SetStateToRestore(CModelState* state) { mState.mStateToRestore = state; }
    /** Whether the model is enabled once built (true by default). */
    void SetEnableAfterBuild(bool enable) { mState.mEnableAfterBuild = enable; }
    /** What builds the items of the collections this factory declares from their recorded content
        (taken); unset, the items are models alone. A skin builds widgets for them too. */
    void SetCollectionItemFactoryMaker(std::function<ISkinCollectionItemFactory*(IParsedTemplate*)> maker)
    {
        mState.mItemFactoryMaker = std::move(maker);
    }
    IAppScriptEngine* GetScriptEngine();
    IAppScriptEngine* GetScriptEngineIfCreated() const;

    bool PreParseModel(const char* path);
    bool ParseModel(const char* path, bool preParseFirst);

    /** A skin's root element, which embeds the language: MODEL's begin (the model named after
        "id", the refresh periods, "alive" and "gui.") and its build stages; the name alone in
        the pre-parse pass. */
    bool BeginRootModel(const Attributes& attributes);
    bool BuildRootModel();
    bool CollectRootModelName(const Attributes& attributes);

    void RegisterModelElements();
    void RegisterModelPreParseElements();
    void CopyDefinesToParser();

    /** Every ';'-separated item of the list into the set (the required ids when null). */
    void AddObjectIdList(const char* list, ISkinModelExposure* set);
    void AddPersistentObjectId(const char* id);
    void RequireObjectFromAttribute(const Attributes& attributes, const char* name);
    const CSkinModelExposure& GetPersistentObjectIds() const { return mState.mPersistentIds; }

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

    ISkinModel& GetModel() const { return *mState.mModel; }
    IAppObjectsDictionary& GetObjects() const { return *mState.mObjects; }
    ISkinModelExposure& GetRequiredObjectIds() const { return *mState.mRequiredIds; }
    ISkinModelExposure& GetScriptObjectIds() const { return *mState.mScriptIds; }
    Core::IMessageLog* GetMessageLog() const { return mState.mLog; }
    CSkinParser& GetParser() const { return *mState.mParser; }

private:
    bool RunPreParse(const char* path);

    // What the element entries share; the table of rows (Detail/ModelElements.h) binds them to it.
    Detail::CModelBuildState mState;
};

} // namespace Velmor::AppEngine
