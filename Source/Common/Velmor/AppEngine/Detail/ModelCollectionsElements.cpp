// COLLECTION, FOREACH and GROUP, with their pre-parse steps.

#include "Velmor/AppEngine/CustomActions/CFunctionCommand.h"
#include "Velmor/AppEngine/Connect/CGroupModelListener.h"
#include "Velmor/AppEngine/CSkinCollection.h"
#include "Velmor/AppEngine/CSkinModelCollectionItemFactory.h"
#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/Detail/ModelElements.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/Parsing/IParsedTemplate.h"
#include "Velmor/AppEngine/Parsing/IParsedTemplateInstance.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/Core/IMessageLog.h"
#include "Velmor/DataModel/Groups/CObjectsGroup.h"
#include "Velmor/DataModel/Objects/CMTSharedMetadata.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Objects/ValueText/CParamValueToText.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureValueWrapper.h"
#include "Velmor/DataModel/CaptureTemplates/TConstCaptureValueWrapper.h"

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

// Describes a count as a whole number without a unit. For id tracks the name is tracks Count, and
// the format prints 3 with no decimals.
CParamInfo CountInfo(const std::string& id, double minimum, double maximum, double initial)
{
    return CParamInfo(EParamType::Integer, (id + " Count").c_str(), "", "",
                      new DataModel::Objects::CParamValueToText("%.0f", false, "{value}"), minimum, maximum, initial);
}

} // namespace

namespace Detail
{

namespace
{

// Ends the recording and turns the content into the item factory of current. If mItemFactoryMaker
// is set, it replaces the standard factory. A null current means the opening element was rejected:
// the recording is still ended, and the content is discarded along with its factory.
void EndRecordedCollection(CModelBuildState& state, CSkinCollectionBase* current)
{
    Containers::CNamedAttributes* marker = nullptr;
    std::unique_ptr<IParsedTemplate> content(state.mParser->EndContentRecording(&marker));
    if (content == nullptr)
        return;
    std::unique_ptr<ISkinCollectionItemFactory> factory;
    if (state.mItemFactoryMaker)
        factory.reset(state.mItemFactoryMaker(content.release()));
    else
    {
        ISkinModel& root = state.mParent != nullptr ? *state.mParent : *state.mModel;
        factory = std::make_unique<CSkinModelCollectionItemFactory>(root, content.release(), *state.mParser,
                                                                    state.GetItemBudget());
    }
    if (current != nullptr)
        current->SetItemFactory(factory.release());
}

} // namespace

// Records the body, registers the collection with its optional count parameter and queues the
// initial count. Recording starts before the id is checked, so EndCollection must follow even
// after a false result; the body of a rejected collection is then swallowed instead of being read
// as ordinary elements.
bool BeginCollection(const Attributes& attributes, CModelBuildState& state)
{
    state.mParser->BeginContentRecording(nullptr);
    const char* id = attributes.GetValue("id");
    if (id == nullptr || *id == '\0')
    {
        state.mCurrentCollection = nullptr;
        state.Log(0, "Cannot create collection, id field is empty.");
        return false;
    }
    auto* collection = new CSkinCollection(id);
    state.mCurrentCollection = collection;
    state.mCurrentForEach = nullptr;
    if (const char* name = attributes.GetValue("item_name"); name != nullptr)
        collection->SetItemName(name);
    collection->SetMessageLog(state.mObjects->GetMessageLog() != nullptr ? state.mObjects->GetMessageLog()
                                                                         : state.mLog);
    collection->SetItemBudget(state.GetItemBudget());
    state.mModel->AddCollection(id, collection, nullptr, true);
    const std::string countId = std::string(id) + ".count";
    if (Containers::IsAttributeTrue(attributes, "persistent"))
        state.AddPersistentObjectId(id);
    if (Containers::IsAttributeTrue(attributes, "exposed"))
    {
        state.mScriptIds->AddObjectId(id);
        state.mScriptIds->AddObjectId(countId.c_str());
    }
    const int minimum = Containers::GetIntAttribute(attributes, "min_count", 0);
    const int maximum = Containers::GetIntAttribute(attributes, "max_count", INT_MAX);
    // Clamped with the maximum applied last, so it wins over a larger minimum. A count of 7 with
    // min_count 0 and max_count 4 gives 4; a count of 1 with min_count 2 gives 2.
    const int initial = std::min(std::max(Containers::GetIntAttribute(attributes, "count", 0), minimum), maximum);
    bool ok = true;
    if (state.mRequiredIds->IsObjectIdIncluded(countId.c_str()))
    {
        auto info = CountInfo(id, minimum, maximum, initial);
        ok = state.ReadParamInfoAttributes(info, attributes, "count");
        // Restored before the other members of a stored group, so the items exist for their values.
        DataModel::Objects::CMTSharedMetadata metadata;
        if (info.GetMetadata() != nullptr)
            metadata.AddMetadataFactory(*info.GetMetadata());
        metadata.AddParam("persistence_priority",
                          CParamInfo(EParamType::Boolean, "Priority", "", "", nullptr, 0.0, 1.0, 1.0));
        info.SetMetadata(&metadata);
        // Set after the attributes are read, which keeps the count an integer whatever the markup
        // says.
        info.SetType(EParamType::Integer);
        auto* wrapper = new CCountWrapper(collection, &CSkinCollectionBase::GetCount, &CSkinCollection::WriteCount,
                                          &collection->GetCountChangedEvent());
        wrapper->GetInfoForChange().CopyFrom(info);
        ok = state.mModel->AddParam(countId.c_str(), wrapper, state.mRequiredIds, true) && ok;
    }
    state.mCollections.push_back(collection);
    // Queued instead of set here, because the body is still being recorded and the collection gets
    // its item factory only in EndCollection. The lambda keeps a plain pointer, so the collection
    // must still be alive when the command runs.
    state.mCollectionCountCommands.emplace_back(new CFunctionCommand([collection, initial]() {
        (void)collection->SetCount(initial);
        return true;
    }));
    return ok;
}

// Opens a collection whose items follow other collections; its count results from them and is
// therefore published read-only. As in BeginCollection, recording starts before the checks, so
// EndForEach has to follow in either case.
bool BeginForEach(const Attributes& attributes, CModelBuildState& state)
{
    state.mParser->BeginContentRecording(nullptr);
    const char* sources = attributes.GetValue("collection_id");
    if (sources == nullptr)
    {
        state.mCurrentForEach = nullptr;
        state.Log(0, "Cannot create \"foreach\" collection, collection_id field is empty.");
        return false;
    }
    const char* id = attributes.GetValue("id");
    const std::string sid = id != nullptr ? id : "";
    auto* collection = new CForEachSkinCollection(sid.c_str());
    state.mCurrentForEach = collection;
    state.mCurrentCollection = nullptr;
    if (const char* name = attributes.GetValue("item_name"); name != nullptr)
        collection->SetItemName(name);
    collection->SetMessageLog(state.mObjects->GetMessageLog() != nullptr ? state.mObjects->GetMessageLog()
                                                                         : state.mLog);
    collection->SetItemBudget(state.GetItemBudget());
    // Without an id nothing can look the collection up, so the model merely holds it for
    // disconnection.
    if (!sid.empty())
        state.mModel->AddConstCollection(sid.c_str(), collection, nullptr, true);
    else
        state.mModel->AddDisconnectable(collection, true);
    const std::string countId = sid + ".count";
    if (Containers::IsAttributeTrue(attributes, "exposed"))
        state.mScriptIds->AddObjectId(countId.c_str());
    bool ok = true;
    if (state.mRequiredIds->IsObjectIdIncluded(countId.c_str()))
    {
        auto* wrapper =
            new CConstCountWrapper(collection, &CSkinCollectionBase::GetCount, &collection->GetCountChangedEvent());
        wrapper->GetInfoForChange().CopyFrom(CountInfo(sid, 0, INT_MAX, 0));
        ok = state.mModel->AddConstParam(countId.c_str(), wrapper, state.mRequiredIds, true);
    }
    IAppObjectsDictionary& objects = *state.mObjects;
    // Present but empty: no source, count 0.
    if (*sources != '\0')
        CSkinModelFactory::ForEachListItem(sources, [&](const std::string& source) {
            // The source is looked up in a pre-link command, so a foreach may stand before the
            // collection it names. A source that is not found makes its command return false.
            state.mPreLinkCommands.emplace_back(new CFunctionCommand([&objects, collection, source]() {
                auto* found = FindAppObject<DataModel::IConstCollection>(objects, source.c_str(), true);
                if (found == nullptr)
                    return false;
                collection->AddSourceCollection(source.c_str(), *found);
                return true;
            }));
        });
    // Shares the list with plain collections, so the prototypes of both kinds are built and
    // removed together.
    state.mCollections.push_back(collection);
    return ok;
}

bool EndCollection(CModelBuildState& state)
{
    CSkinCollectionBase* current = state.mCurrentCollection;
    state.mCurrentCollection = nullptr;
    EndRecordedCollection(state, current);
    return true;
}

bool EndForEach(CModelBuildState& state)
{
    CSkinCollectionBase* current = state.mCurrentForEach;
    state.mCurrentForEach = nullptr;
    EndRecordedCollection(state, current);
    return true;
}

// BuildPrototype stands before the && so that one failure does not keep the remaining collections
// from being built.
bool PreCompileCollections(CModelBuildState& state)
{
    bool ok = true;
    for (CSkinCollectionBase* collection : state.mCollections)
        ok = collection->BuildPrototype() && ok;
    return ok;
}

// Works in two rounds: each prototype is disconnected before the first one is removed, because
// objects in one prototype may be connected to objects in another, as with a foreach and its
// source.
void RemoveCollectionPrototypes(CModelBuildState& state)
{
    for (CSkinCollectionBase* collection : state.mCollections)
        collection->DisconnectPrototype();
    for (CSkinCollectionBase* collection : state.mCollections)
        collection->RemovePrototype();
}

// ---- GROUP ----

bool CreateGroup(const Attributes& attributes, CModelBuildState& state)
{
    // The group is registered at once, while its members are added by link commands, since they
    // may not exist yet. Aliases match members by position: with members a, b, c and aliases x, y
    // the group holds a as x, b as y and c under its own id. Surplus aliases are ignored.
    const char* id = attributes.GetValue("id");
    if (id == nullptr || *id == '\0')
    {
        state.Log(0, "Cannot create group, id field is empty.");
        return false;
    }
    if (!state.mRequiredIds->IsObjectIdIncluded(id))
        return true;
    auto* group = new DataModel::CObjectsGroup();
    bool ok = state.ReadObjectInfoAttributes(group->GetInfoObject(), attributes, "");
    std::vector<std::string> aliases;
    CSkinModelFactory::ForEachListItem(attributes.GetValue("object_aliases"),
                                       [&](const std::string& alias) { aliases.push_back(alias); });
    if (attributes.GetValue("object_aliases") == nullptr)
        aliases.clear();
    std::size_t position = 0;
    IAppObjectsDictionary& objects = *state.mObjects;
    const char* ids = attributes.GetValue("object_ids");
    if (ids != nullptr && *ids != '\0')
        CSkinModelFactory::ForEachListItem(ids, [&](const std::string& member) {
            std::string alias;
            if (position < aliases.size())
            {
                alias = aliases[position];
                // An empty alias is logged and makes the result false, yet the member is still
                // added under its own id.
                if (alias.empty())
                {
                    state.Log(0, "Cannot create group with empty alias.");
                    ok = false;
                }
            }
            // Advanced for patterns too, so an id with a star uses up an alias position like any
            // other.
            ++position;
            if (member.find('*') == std::string::npos)
            {
                const std::string name = alias.empty() ? member : alias;
                state.AddLinkCommand(new CFunctionCommand([&objects, group, member, name]() {
                    auto* object = FindAppObject<Runtime::IDynamicObject>(objects, member.c_str(), true);
                    return object != nullptr && group->AddObject(name.c_str(), object);
                }));
                return;
            }
            // An id with a star cannot be looked up as one object. A listener gets the pattern and
            // the alias instead and is connected in the link step.
            auto* listener = new CGroupModelListener(objects, *group, member.c_str(), alias.c_str());
            state.mModel->AddDisconnectable(listener, true);
            state.AddLinkCommand(new CFunctionCommand([listener]() { return listener->Connect(); }));
        });
    ok = state.mModel->AddObjectsGroup(id, group, state.mRequiredIds, true) && ok;
    state.RegisterFlags(attributes, id);
    return ok;
}

// ---- pre-parse ----

bool CollectCollectionIds(const Attributes& attributes, CModelBuildState& state)
{
    // Copied into the state because the parser is given a pointer to the attributes as a marker,
    // and EndCollectCollectionIds reads them back through it at the closing tag, after this call's
    // own attributes may be gone.
    state.mRecordedCollection = attributes;
    state.mRecordingForEach = false;
    state.mParser->BeginContentRecording(&state.mRecordedCollection);
    const char* id = attributes.GetValue("id");
    // A persistent or exposed collection needs its count even if no element names it. For id
    // tracks this requires tracks.count, without which BeginCollection would not build the
    // parameter.
    if (id != nullptr && *id != '\0' &&
        (Containers::IsAttributeTrue(attributes, "persistent") || Containers::IsAttributeTrue(attributes, "exposed")))
        state.mRequiredIds->AddObjectId((std::string(id) + ".count").c_str());
    return true;
}

bool CollectForEachIds(const Attributes& attributes, CModelBuildState& state)
{
    CollectCollectionIds(attributes, state);
    // Must follow the call above, which resets the flag to false.
    state.mRecordingForEach = true;
    return true;
}

// Replays the recorded body once with a placeholder item id, so that the elements inside report
// the ids they need. For id tracks the variable item_id becomes tracks[]; with item_name row the
// variable is row_id.
bool EndCollectCollectionIds(CModelBuildState& state)
{
    Containers::CNamedAttributes* recorded = nullptr;
    const std::unique_ptr<IParsedTemplate> content(state.mParser->EndContentRecording(&recorded));
    if (content == nullptr || recorded == nullptr)
        return true;
    const char* id = recorded->GetValue("id");
    const std::string prototype = std::string(id != nullptr ? id : "") + "[]";
    const char* itemName = recorded->GetValue("item_name");
    const std::string itemVariable = itemName != nullptr ? std::string(itemName) + "_id" : "item_id";
    Containers::CNamedAttributes variables;
    variables.SetValue(itemVariable.c_str(), prototype.c_str());
    // A foreach body may also refer to the items of its sources: collection_id tracks with
    // item_name row sets tracks_row_id to tracks[].
    if (state.mRecordingForEach)
        CSkinModelFactory::ForEachListItem(recorded->GetValue("collection_id"), [&](const std::string& source) {
            variables.SetValue((source + "_" + itemVariable).c_str(), (source + "[]").c_str());
        });
    // The recorded attributes and the foreach flag are fully read by now. That order matters,
    // since a collection nested in the body passes through CollectCollectionIds during the replay
    // and overwrites both.
    const std::unique_ptr<IParsedTemplateInstance> replay(content->CreateInstance(variables, state.mParser));
    if (replay != nullptr)
        replay->Play();
    return true;
}

// Requires the listed members; aliases are only names inside the group and are not collected.
bool CollectGroupIds(const Attributes& attributes, CModelBuildState& state)
{
    state.AddObjectIdList(attributes.GetValue("object_ids"), nullptr);
    CollectObjectId(attributes, state);
    return true;
}

} // namespace Detail
} // namespace Velmor::AppEngine
