// COLLECTION, FOREACH and GROUP, with their pre-parse steps.

#include "Velmor/AppEngine/CFunctionCommand.h"
#include "Velmor/AppEngine/CGroupModelListener.h"
#include "Velmor/AppEngine/CSkinCollection.h"
#include "Velmor/AppEngine/CSkinModelCollectionItemFactory.h"
#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/FindAppObject.h"
#include "Velmor/AppEngine/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/IParsedTemplate.h"
#include "Velmor/AppEngine/IParsedTemplateInstance.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/Core/IMessageLog.h"
#include "Velmor/DataModel/CObjectsGroup.h"
#include "Velmor/DataModel/Objects/CMTSharedMetadata.h"
#include "Velmor/DataModel/Objects/CParamInfo.h"
#include "Velmor/DataModel/Objects/CParamValueToText.h"
#include "Velmor/DataModel/TCaptureValueWrapper.h"
#include "Velmor/DataModel/TConstCaptureValueWrapper.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

namespace Velmor::AppEngine
{

namespace
{

using DataModel::Objects::CParamInfo;
using DataModel::Objects::EParamType;
using DataModel::Objects::IConstParamInfo;

using CCountWrapper = DataModel::TCaptureValueWrapper<CSkinCollection, IConstParamInfo, CParamInfo, int, int,
                                                      CSkinCollectionBase, CSkinCollection>;
using CConstCountWrapper =
    DataModel::TConstCaptureValueWrapper<CForEachSkinCollection, IConstParamInfo, CParamInfo, int, CSkinCollectionBase>;

// The initial count is the default of the parameter. "%.0f" prints it without decimals, so a count
// of 3 shows as "3".
CParamInfo CountInfo(const std::string& id, double minimum, double maximum, double initial)
{
    return CParamInfo(EParamType::Integer, (id + " Count").c_str(), "", "",
                      new DataModel::Objects::CParamValueToText("%.0f", false, "{value}"), minimum, maximum, initial);
}

} // namespace

// Lets this factory share a budget with others. Call it before the first collection is begun:
// collections that already received the earlier budget are not updated here.
void CSkinModelFactory::SetItemBudget(std::shared_ptr<CCollectionItemBudget> budget)
{
    mItemBudget = std::move(budget);
}

// Creates the budget on first use if none was set. Each collection and item factory made by this
// factory then gets the same shared instance, so they all draw on one budget.
const std::shared_ptr<CCollectionItemBudget>& CSkinModelFactory::GetItemBudget()
{
    if (mItemBudget == nullptr)
        mItemBudget = std::make_shared<CCollectionItemBudget>();
    return mItemBudget;
}

// Starts a model that has no attributes of its own, using an empty attribute set. The trial flag
// is stored even if BeginModel fails, so callers should check the result before they go on.
bool CSkinModelFactory::BeginItemModel(bool trialBuild)
{
    const Containers::CNamedAttributes none;
    const bool ok = BeginModel(none);
    mTrialBuild = trialBuild;
    return ok;
}

bool CSkinModelFactory::BuildItemModel()
{
    return BuildModel();
}

// Recording starts before the id is checked, so that the matching EndCollection has a recording to
// close even when this method fails. The element's content is not built here; it is recorded and
// later becomes the item factory.
bool CSkinModelFactory::BeginCollection(const Attributes& attributes)
{
    mParser->BeginContentRecording(nullptr);
    const char* id = attributes.GetValue("id");
    if (id == nullptr || *id == '\0')
    {
        mCurrentCollection = nullptr;
        Log(0, "Cannot create collection, id field is empty.");
        return false;
    }
    auto* collection = new CSkinCollection(id);
    mCurrentCollection = collection;
    // Only one of the two current pointers is set at a time; each End method reads its own.
    mCurrentForEach = nullptr;
    if (const char* name = attributes.GetValue("item_name"); name != nullptr)
        collection->SetItemName(name);
    collection->SetMessageLog(mObjects->GetMessageLog() != nullptr ? mObjects->GetMessageLog() : mLog);
    collection->SetItemBudget(GetItemBudget());
    mModel->AddCollection(id, collection, nullptr, true);
    const std::string countId = std::string(id) + ".count";
    if (Containers::IsAttributeTrue(attributes, "persistent"))
        AddPersistentObjectId(id);
    if (Containers::IsAttributeTrue(attributes, "exposed"))
    {
        mScriptIds->AddObjectId(id);
        mScriptIds->AddObjectId(countId.c_str());
    }
    const int minimum = Containers::GetIntAttribute(attributes, "min_count", 0);
    const int maximum = Containers::GetIntAttribute(attributes, "max_count", INT_MAX);
    // The lower bound is applied first and the upper one last, so max_count wins if the two
    // conflict. With count 5, min_count 0 and max_count 3 the result is 3; with count 3, min_count
    // 4 and max_count 2 it is 2.
    const int initial = std::min(std::max(Containers::GetIntAttribute(attributes, "count", 0), minimum), maximum);
    bool ok = true;
    // The count parameter is built only if something asked for its id. For persistent or exposed
    // collections CollectCollectionIds has already requested it during the pre-parse.
    if (mRequiredIds->IsObjectIdIncluded(countId.c_str()))
    {
        auto info = CountInfo(id, minimum, maximum, initial);
        ok = ReadParamInfoAttributes(info, attributes, "count");
        // Restored before the other members of a stored group, so the items exist for their values.
        DataModel::Objects::CMTSharedMetadata metadata;
        // Metadata read from the attributes is carried over first, because SetMetadata below puts
        // this object in its place.
        if (info.GetMetadata() != nullptr)
            metadata.AddMetadataFactory(*info.GetMetadata());
        metadata.AddParam("persistence_priority",
                          CParamInfo(EParamType::Boolean, "Priority", "", "", nullptr, 0.0, 1.0, 1.0));
        info.SetMetadata(&metadata);
        // Set again after the attributes were read, so that the count remains an integer whatever
        // they said.
        info.SetType(EParamType::Integer);
        auto* wrapper = new CCountWrapper(collection, &CSkinCollectionBase::GetCount, &CSkinCollection::WriteCount,
                                          &collection->GetCountChangedEvent());
        wrapper->GetInfoForChange().CopyFrom(info);
        // AddParam stands on the left of the && so that it runs even if reading the attributes
        // failed.
        ok = mModel->AddParam(countId.c_str(), wrapper, mRequiredIds, true) && ok;
    }
    mCollections.push_back(collection);
    // The initial count is queued, not set here, because the collection has no item factory until
    // EndCollection has turned the recorded content into one. The result of SetCount is dropped,
    // so a count that cannot be reached does not fail the command.
    mCollectionCountCommands.emplace_back(new CFunctionCommand([collection, initial]() {
        (void)collection->SetCount(initial);
        return true;
    }));
    return ok;
}

// A foreach has no count of its own to write: its items follow the source collections, so the
// count parameter is read-only. As in BeginCollection, recording starts first so that EndForEach
// can close it after a failure. A missing collection_id is an error, an empty one is not.
bool CSkinModelFactory::BeginForEach(const Attributes& attributes)
{
    mParser->BeginContentRecording(nullptr);
    const char* sources = attributes.GetValue("collection_id");
    if (sources == nullptr)
    {
        mCurrentForEach = nullptr;
        Log(0, "Cannot create \"foreach\" collection, collection_id field is empty.");
        return false;
    }
    const char* id = attributes.GetValue("id");
    const std::string sid = id != nullptr ? id : "";
    auto* collection = new CForEachSkinCollection(sid.c_str());
    mCurrentForEach = collection;
    mCurrentCollection = nullptr;
    if (const char* name = attributes.GetValue("item_name"); name != nullptr)
        collection->SetItemName(name);
    collection->SetMessageLog(mObjects->GetMessageLog() != nullptr ? mObjects->GetMessageLog() : mLog);
    collection->SetItemBudget(GetItemBudget());
    // The id is optional. Without one the collection is still handed to the model, but cannot be
    // looked up by name.
    if (!sid.empty())
        mModel->AddConstCollection(sid.c_str(), collection, nullptr, true);
    else
        mModel->AddDisconnectable(collection, true);
    const std::string countId = sid + ".count";
    if (Containers::IsAttributeTrue(attributes, "exposed"))
        mScriptIds->AddObjectId(countId.c_str());
    bool ok = true;
    if (mRequiredIds->IsObjectIdIncluded(countId.c_str()))
    {
        auto* wrapper =
            new CConstCountWrapper(collection, &CSkinCollectionBase::GetCount, &collection->GetCountChangedEvent());
        wrapper->GetInfoForChange().CopyFrom(CountInfo(sid, 0, INT_MAX, 0));
        ok = mModel->AddConstParam(countId.c_str(), wrapper, mRequiredIds, true);
    }
    IAppObjectsDictionary& objects = *mObjects;
    // Present but empty: no source, count 0.
    if (*sources != '\0')
        ForEachListItem(sources, [&](const std::string& source) {
            // Sources are looked up when the pre-link commands run, so a foreach may name a
            // collection that is declared after it. A source that is not found makes its command
            // fail. The id is captured by value because the list item does not outlive this call.
            mPreLinkCommands.emplace_back(new CFunctionCommand([&objects, collection, source]() {
                auto* found = FindAppObject<DataModel::IConstCollection>(objects, source.c_str(), true);
                if (found == nullptr)
                    return false;
                collection->AddSourceCollection(source.c_str(), *found);
                return true;
            }));
        });
    mCollections.push_back(collection);
    return ok;
}

// Closes the recording opened by the Begin method and turns its content into the item factory.
// Passing null for the collection still closes the recording, which keeps Begin and End paired
// after a failed Begin.
void CSkinModelFactory::EndRecordedCollection(CSkinCollectionBase* current)
{
    Containers::CNamedAttributes* marker = nullptr;
    std::unique_ptr<IParsedTemplate> content(mParser->EndContentRecording(&marker));
    if (content == nullptr)
        return;
    // When this factory itself builds a model inside a parent, the items get the parent as their
    // root instead of the model being built.
    ISkinModel& root = mParent != nullptr ? *mParent : *mModel;
    auto factory =
        std::make_unique<CSkinModelCollectionItemFactory>(root, content.release(), *mParser, GetItemBudget());
    // With no collection to take it, the factory is destroyed here together with the recorded
    // content.
    if (current != nullptr)
        current->SetItemFactory(factory.release());
}

bool CSkinModelFactory::EndCollection()
{
    // Cleared before the recording is closed, so no later element can take this collection for the
    // current one.
    CSkinCollectionBase* current = mCurrentCollection;
    mCurrentCollection = nullptr;
    EndRecordedCollection(current);
    return true;
}

bool CSkinModelFactory::EndForEach()
{
    CSkinCollectionBase* current = mCurrentForEach;
    mCurrentForEach = nullptr;
    EndRecordedCollection(current);
    return true;
}

// Builds the prototypes in the order the collections were declared. The call comes before "&& ok"
// so that one failure does not stop the others from being built and reporting their own errors.
bool CSkinModelFactory::PreCompileCollections()
{
    bool ok = true;
    for (CSkinCollectionBase* collection : mCollections)
        ok = collection->BuildPrototype() && ok;
    return ok;
}

// Works in two passes: no prototype is removed until all are disconnected, because objects in one
// prototype may still be linked to objects in another.
void CSkinModelFactory::RemoveCollectionPrototypes()
{
    for (CSkinCollectionBase* collection : mCollections)
        collection->DisconnectPrototype();
    for (CSkinCollectionBase* collection : mCollections)
        collection->RemovePrototype();
}

// ---- GROUP ----

bool CSkinModelFactory::CreateGroup(const Attributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (id == nullptr || *id == '\0')
    {
        Log(0, "Cannot create group, id field is empty.");
        return false;
    }
    // A group nobody refers to is skipped, and that counts as success.
    if (!mRequiredIds->IsObjectIdIncluded(id))
        return true;
    auto* group = new DataModel::CObjectsGroup();
    bool ok = ReadObjectInfoAttributes(group->GetInfoObject(), attributes, "");
    std::vector<std::string> aliases;
    ForEachListItem(attributes.GetValue("object_aliases"), [&](const std::string& alias) { aliases.push_back(alias); });
    // A missing attribute must mean no aliases at all, not one empty alias that would be reported
    // as an error below.
    if (attributes.GetValue("object_aliases") == nullptr)
        aliases.clear();
    std::size_t position = 0;
    IAppObjectsDictionary& objects = *mObjects;
    const char* ids = attributes.GetValue("object_ids");
    if (ids != nullptr && *ids != '\0')
        ForEachListItem(ids, [&](const std::string& member) {
            std::string alias;
            // Aliases pair with members by position. With two members and one alias, the first
            // member takes the alias and the second keeps its own id. An empty alias fails the
            // group, though the member is still queued under its own id.
            if (position < aliases.size())
            {
                alias = aliases[position];
                if (alias.empty())
                {
                    Log(0, "Cannot create group with empty alias.");
                    ok = false;
                }
            }
            // Patterns count as a position too, so the aliases after them stay in step.
            ++position;
            if (member.find('*') == std::string::npos)
            {
                const std::string name = alias.empty() ? member : alias;
                // The member is looked up when the link commands run, so it may be declared after
                // the group.
                AddLinkCommand(new CFunctionCommand([&objects, group, member, name]() {
                    auto* object = FindAppObject<Runtime::IDynamicObject>(objects, member.c_str(), true);
                    return object != nullptr && group->AddObject(name.c_str(), object);
                }));
                return;
            }
            // A member with '*' is a pattern, not one id, so a listener is given the group and the
            // pattern, and is connected with the other link commands.
            auto* listener = new CGroupModelListener(objects, *group, member.c_str(), alias.c_str());
            mModel->AddDisconnectable(listener, true);
            AddLinkCommand(new CFunctionCommand([listener]() { return listener->Connect(); }));
        });
    ok = mModel->AddObjectsGroup(id, group, mRequiredIds, true) && ok;
    RegisterFlags(attributes, id);
    return ok;
}

// ---- pre-parse ----

bool CSkinModelFactory::CollectCollectionIds(const Attributes& attributes)
{
    // Kept in a member because the parser holds its address until the recording ends.
    mRecordedCollection = attributes;
    mRecordingForEach = false;
    mParser->BeginContentRecording(&mRecordedCollection);
    const char* id = attributes.GetValue("id");
    if (id != nullptr && *id != '\0' &&
        (Containers::IsAttributeTrue(attributes, "persistent") || Containers::IsAttributeTrue(attributes, "exposed")))
        mRequiredIds->AddObjectId((std::string(id) + ".count").c_str());
    return true;
}

// The flag is set after the shared call, which resets it to false.
bool CSkinModelFactory::CollectForEachIds(const Attributes& attributes)
{
    CollectCollectionIds(attributes);
    mRecordingForEach = true;
    return true;
}

// Replays the recorded content once with prototype ids, so that the elements inside it collect the
// ids they need. For id "bands" and item_name "band", band_id becomes "bands[]"; without item_name
// the variable is item_id.
bool CSkinModelFactory::EndCollectCollectionIds()
{
    Containers::CNamedAttributes* recorded = nullptr;
    const std::unique_ptr<IParsedTemplate> content(mParser->EndContentRecording(&recorded));
    if (content == nullptr || recorded == nullptr)
        return true;
    const char* id = recorded->GetValue("id");
    const std::string prototype = std::string(id != nullptr ? id : "") + "[]";
    const char* itemName = recorded->GetValue("item_name");
    const std::string itemVariable = itemName != nullptr ? std::string(itemName) + "_id" : "item_id";
    Containers::CNamedAttributes variables;
    variables.SetValue(itemVariable.c_str(), prototype.c_str());
    // A foreach also gets one variable for each source: source "bands" with item_name "band" gives
    // bands_band_id the value "bands[]".
    if (mRecordingForEach)
        ForEachListItem(recorded->GetValue("collection_id"), [&](const std::string& source) {
            variables.SetValue((source + "_" + itemVariable).c_str(), (source + "[]").c_str());
        });
    // Variables are complete before the replay starts, because a nested collection in the content
    // overwrites mRecordedCollection and mRecordingForEach.
    const std::unique_ptr<IParsedTemplateInstance> replay(content->CreateInstance(variables, mParser));
    if (replay != nullptr)
        replay->Play();
    return true;
}

// Members are requested here because creation skips objects whose id nobody required.
bool CSkinModelFactory::CollectGroupIds(const Attributes& attributes)
{
    AddObjectIdList(attributes.GetValue("object_ids"), nullptr);
    CollectObjectId(attributes);
    return true;
}

} // namespace Velmor::AppEngine
