/*
 * Holds a model's objects and runs their lifetime: lookup by id, change tracking, saving and
 * restoring state, pausing and teardown. AddPersistentObject hooks the model's state and tracking
 * commands onto an object's change events, and onto those of its metadata items through listener
 * chains kept in mListeners. Saving copies the persistent objects into a CModelState, and
 * restoring writes one back while the model is disabled. Teardown runs from listeners to object
 * sets to adopted objects, an order that DisconnectAll and Clear keep between them.
 */
#include "Velmor/AppEngine/CSkinModel.h"

#include "Velmor/AppEngine/CModelState.h"
#include "Velmor/AppEngine/Scripts/IAppScriptEngine.h"
#include "Velmor/AppEngine/Scripts/IAppScriptEngineFactory.h"
#include "Velmor/Containers/IConstNamedAttributes.h"
#include "Velmor/Containers/IConstValueIterator.h"
#include "Velmor/Core/Ownership/IDestroy.h"
#include "Velmor/Core/Events/IValueChangedEventProvider.h"
#include "Velmor/CoreUtilities/CCallbackHelper.h"
#include "Velmor/CoreUtilities/TDestroyAdapter.h"
#include "Velmor/DataModel/CDataModelPersistencyPolicy.h"
#include "Velmor/DataModel/CDynamicObjectContext.h"
#include "Velmor/DataModel/Groups/ICollection.h"
#include "Velmor/DataModel/IDisconnectAndPause.h"
#include "Velmor/DataModel/Groups/IObjectsGroup.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"
#include "Velmor/Runtime/CDynamicObject.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IValueSerializable.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <algorithm>
#include <memory>

namespace Velmor::AppEngine
{

using CoreUtilities::TDestroyAdapter;

/** One node of a persistent object's metadata listener chain: the item's change event (owned),
    the registrations of the model's commands on it, the chain of the item's own metadata and
    the next node. */
class CSkinModel::CMetadataListener final : public Core::IDestroy
{
public:
    // The two callback helpers are registered on the event that mItem provides, so they are
    // released before it.
    ~CMetadataListener() override
    {
        mTracked.reset();
        mState.reset();
        mItem.reset();
        delete mNested;
        // The rest of the chain, without recursion.
        for (CMetadataListener* next = mNext; next != nullptr;)
        {
            // mNext is cut before the delete, so each node's destructor finds no successor and a
            // long chain uses no extra stack. Only nested metadata recurses.
            CMetadataListener* after = next->mNext;
            next->mNext = nullptr;
            delete next;
            next = after;
        }
    }

    std::unique_ptr<Core::IValueChangedEventProvider> mItem;
    std::unique_ptr<CoreUtilities::CCallbackHelper> mTracked;
    std::unique_ptr<CoreUtilities::CCallbackHelper> mState;
    CMetadataListener* mNested = nullptr;
    CMetadataListener* mNext = nullptr;
};

namespace
{

template <class T>
T* Query(Runtime::IDynamicObject& object)
{
    return static_cast<T*>(object.QueryInterface(Runtime::TTypeInfo<T>::Id()));
}

// Walks the names of a metadata; the iterator is released at the end.
template <class F>
void ForEachName(const Runtime::INamedObjectsFactory& metadata, F&& action)
{
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(metadata.GetNames());
    if (names == nullptr)
        return;
    for (names->First(); !names->IsDone(); names->Next())
    {
        const char* name = names->GetValue();
        if (name != nullptr)
            action(name);
    }
}

// The caller owns the returned object, so a Request made only as a test releases it at once. The
// type id and the cast use the same T and must stay paired.
template <class T>
std::unique_ptr<T> Request(const Runtime::INamedObjectsFactory& metadata, const char* name, void* invoker)
{
    return std::unique_ptr<T>(static_cast<T*>(metadata.GetObject(name, Runtime::TTypeInfo<T>::Id(), invoker)));
}

// What a saved object raises when its stored form changes: a value's change, a collection's count.
Core::IEventProvider* StoredFormChanges(Runtime::IDynamicObject& object)
{
    // An object that offers both interfaces is watched through its value only; one with neither
    // gives null and gets no listener of its own.
    if (auto* valueChanged = Query<Core::IValueChangedEventProvider>(object))
        return valueChanged->GetValueChangedEventProvider();
    if (auto* collection = Query<DataModel::ICollection>(object))
        return &collection->GetCountChangedEvent();
    return nullptr;
}

} // namespace

CSkinModel::CSkinModel(System::ITimerProvider* timerProvider, System::IThreadInvoker* threadInvoker,
                       DataModel::Objects::ICustomPropertyInitFactory* propertyInitFactory, Core::IMessageLog* log)
    : mTimerProvider(timerProvider),
      mThreadInvoker(threadInvoker),
      mObjects(log),
      mPropertyInitFactory(propertyInitFactory)
{
}

CSkinModel::~CSkinModel()
{
    // Clear calls DisconnectAll again, which then finds the model disabled and its lists empty.
    DisconnectAll();
    Clear();
}

DataModel::CDynamicObjectContext CSkinModel::MakeContext() const
{
    DataModel::CDynamicObjectContext context;
    context.persistencyPolicy = &DataModel::CDataModelPersistencyPolicy::GetInstance();
    context.propertyInitFactory = mPropertyInitFactory;
    return context;
}

bool CSkinModel::Includes(const ISkinModelExposure* exposure, const std::string& id)
{
    return exposure == nullptr || exposure->IsObjectIdIncluded(id.c_str());
}

DataModel::Objects::ICustomPropertyInitFactory*
CSkinModel::SetCustomPropertyInitFactory(DataModel::Objects::ICustomPropertyInitFactory* factory)
{
    auto* previous = mPropertyInitFactory;
    mPropertyInitFactory = factory;
    return previous;
}

// A new factory has no effect on an engine that already exists; it is used once Clear has removed
// that engine.
IAppScriptEngineFactory* CSkinModel::SetScriptEngineFactory(IAppScriptEngineFactory* factory)
{
    auto* previous = mScriptEngineFactory;
    mScriptEngineFactory = factory;
    return previous;
}

IAppScriptEngine* CSkinModel::GetScriptEngine()
{
    // The engine is created on first use. If the factory returns null, the next call tries again.
    if (mScriptEngine != nullptr || mScriptEngineFactory == nullptr)
        return mScriptEngine;
    mScriptEngine = mScriptEngineFactory->CreateScriptEngine();
    if (mScriptEngine != nullptr)
    {
        mScriptEngine->SetMessageLog(mObjects.GetMessageLog());
        mDisconnectable.push_back(mScriptEngine);
    }
    return mScriptEngine;
}

Core::IMessageLog* CSkinModel::SetMessageLog(Core::IMessageLog* log)
{
    if (mScriptEngine != nullptr)
        mScriptEngine->SetMessageLog(log);
    return mObjects.SetMessageLog(log);
}

// ---- state ----

void CSkinModel::CaptureState(CModelState& state, const Containers::IConstNamedAttributes* context, bool partial) const
{
    state.CaptureFromModel(mPersistentObjects, context, partial);
}

void CSkinModel::RestoreState(CModelState& state)
{
    // A disabled model stays disabled. An enabled one is paused for the restore, and
    // SetEnabled(true) refreshes the proxies once the values are in place.
    if (!mEnabled)
    {
        state.RestoreToModel(mPersistentObjects);
        return;
    }
    SetEnabled(false);
    state.RestoreToModel(mPersistentObjects);
    SetEnabled(true);
}

bool CSkinModel::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    CModelState state(mPropertyInitFactory);
    CaptureState(state, static_cast<const Containers::IConstNamedAttributes*>(stream.GetContext()), false);
    return stream.WriteObject("state", state);
}

bool CSkinModel::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    CModelState state(mPropertyInitFactory);
    const bool partial = stream.GetModeFlag();
    // In partial mode the current values are captured first, so that the read works on top of
    // them.
    if (partial)
        CaptureState(state, static_cast<const Containers::IConstNamedAttributes*>(stream.GetContext()), true);
    const bool read = stream.ReadObject("state", state);
    // A failed full read drops whatever was read so far, while a failed partial read keeps its
    // state. RestoreState runs in both cases, and the caller learns of the failure from the
    // result.
    if (!read && !partial)
        state.Clear();
    RestoreState(state);
    return read;
}

// ---- enabling, lists, adoption ----

void CSkinModel::SetEnabled(bool enabled)
{
    // Enabling refreshes proxies, resumes objects, then notifies; disabling notifies first and
    // pauses last. Listeners of mEnableChanged thus run before the pause or after the resume, and
    // see mEnabled already at its new value.
    if (enabled == mEnabled)
        return;
    if (enabled)
    {
        for (DataModel::IProxyValueUpdate* proxy : mRefreshed)
            proxy->Refresh();
        for (DataModel::IDisconnectAndPause* object : mPausable)
            object->Pause(false);
        mEnabled = true;
        mEnableChanged.Notify();
        return;
    }
    mEnabled = false;
    mEnableChanged.Notify();
    for (DataModel::IDisconnectAndPause* object : mPausable)
        object->Pause(true);
}

void CSkinModel::AddPausable(DataModel::IDisconnectAndPause* object, bool owned)
{
    if (object == nullptr)
        return;
    // An object joins a disabled model paused like the others; the next SetEnabled(true) resumes
    // it.
    if (!mEnabled)
        object->Pause(true);
    mPausable.push_back(object);
    // mPausable only borrows. An owned object is also wrapped in an adapter that AdoptObject keeps
    // until Clear.
    if (owned)
        AdoptObject(new TDestroyAdapter<DataModel::IDisconnectAndPause>(object));
}

void CSkinModel::AddDisconnectable(Core::IDisconnect* object, bool owned)
{
    if (object == nullptr)
        return;
    mDisconnectable.push_back(object);
    if (owned)
        AdoptObject(new TDestroyAdapter<Core::IDisconnect>(object));
}

void CSkinModel::RemoveDisconnectable(Core::IDisconnect* object)
{
    // Takes out every entry for the object, but one added as owned stays adopted until Clear.
    mDisconnectable.erase(std::remove(mDisconnectable.begin(), mDisconnectable.end(), object), mDisconnectable.end());
}

void CSkinModel::AdoptObject(Core::IDestroy* adapter)
{
    if (adapter != nullptr)
        mAdopted.push_back(adapter);
}

void CSkinModel::SetProxiesUpdateEnabled(bool enabled)
{
    for (DataModel::IProxyValueUpdate* proxy : mRefreshed)
        proxy->SetUpdateEnabled(enabled);
}

// ---- persistent and exposed objects ----

bool CSkinModel::AddPersistentObject(const char* id, Runtime::IDynamicObject* object, bool track)
{
    if (object == nullptr)
        object = mObjects.GetObject(id);
    if (object == nullptr)
        return false;
    // A refusal returns before any listener is added, so there is nothing to undo.
    if (!mPersistentObjects.AddObject(id, object, 0))
        return false;

    if (Core::IEventProvider* changes = StoredFormChanges(*object))
    {
        changes->AddListener(mStateChangedCommand);
        if (track)
            changes->AddListener(mTrackedCommand);
    }

    const auto* info = static_cast<const DataModel::IConstObjectInfo*>(
        object->QueryInterface(DataModel::IConstObjectInfo::InterfaceId));
    // An object registered under a second id keeps its first chain; emplace would not store
    // another one, and nothing would own it.
    if (info != nullptr && info->GetMetadata() != nullptr && mListeners.count(object) == 0)
    {
        // Builds the chain of one metadata: a node per saveable item that has a change event
        // or metadata of its own.
        auto build = [this, track](const Runtime::INamedObjectsFactory& metadata, auto& self) -> CMetadataListener* {
            // The tail pointer marks the link to fill next, so nodes keep the order of the names:
            // for a, b and c with b not saveable, the chain is a, then c. The lambda gets itself
            // as self because it cannot name itself.
            CMetadataListener* head = nullptr;
            CMetadataListener** tail = &head;
            ForEachName(metadata, [&](const char* name) {
                if (Request<Serialization::IValueSerializable>(metadata, name, nullptr) == nullptr)
                    return;
                auto node = std::make_unique<CMetadataListener>();
                node->mItem = Request<Core::IValueChangedEventProvider>(metadata, name, mThreadInvoker);
                if (node->mItem != nullptr)
                {
                    Core::IEventProvider& event = *node->mItem->GetValueChangedEventProvider();
                    if (track)
                        node->mTracked = std::make_unique<CoreUtilities::CCallbackHelper>(event, &mTrackedCommand);
                    node->mState = std::make_unique<CoreUtilities::CCallbackHelper>(event, &mStateChangedCommand);
                }
                // itemInfo must outlive the recursive call, since it provides the nested metadata.
                if (auto itemInfo = Request<const DataModel::IConstObjectInfo>(metadata, name, nullptr))
                {
                    if (const auto* nested = itemInfo->GetMetadata())
                        node->mNested = self(*nested, self);
                }
                if (node->mItem == nullptr && node->mNested == nullptr)
                    return;
                *tail = node.release();
                tail = &(*tail)->mNext;
            });
            return head;
        };
        if (CMetadataListener* chain = build(*info->GetMetadata(), build))
            mListeners.emplace(object, chain);
    }
    return true;
}

bool CSkinModel::AddExposedObject(const char* id, Runtime::IDynamicObject* object)
{
    if (object == nullptr)
        object = mObjects.GetObject(id);
    if (object == nullptr)
        return false;
    (void)mExposedObjects.AddObject(id, object, 0);
    return true;
}

void CSkinModel::DetachListeners(Runtime::IDynamicObject* object)
{
    if (object == nullptr)
        return;
    if (Core::IEventProvider* changes = StoredFormChanges(*object))
    {
        // Both commands are purged because the track choice made on adding is not recorded.
        changes->PurgeListener(&mStateChangedCommand);
        changes->PurgeListener(&mTrackedCommand);
    }
    const auto found = mListeners.find(object);
    if (found != mListeners.end())
    {
        CMetadataListener* chain = found->second;
        // The entry goes first, so mListeners does not hold a pointer to a deleted chain.
        mListeners.erase(found);
        delete chain;
    }
}

void CSkinModel::RemoveObject(const char* id)
{
    Runtime::IDynamicObject* object = mObjects.GetObject(id);
    if (object == nullptr)
        return;
    // Listeners sit on the persistent entry, which a caller may have handed in apart.
    Runtime::IDynamicObject* persistent = mPersistentObjects.GetObject(id);
    // Must come before the removals, because DetachListeners still queries the object.
    DetachListeners(persistent != nullptr ? persistent : object);
    mExposedObjects.RemoveObject(id);
    mPersistentObjects.RemoveObject(id);
    mObjects.RemoveObject(id);
}

void CSkinModel::DisconnectAll()
{
    SetEnabled(false);
    std::unique_ptr<Containers::IConstValueIterator<Runtime::IDynamicObject*>> objects(
        mPersistentObjects.CreateIterator());
    for (objects->First(); !objects->IsDone(); objects->Next())
        DetachListeners(objects->GetValue());
    objects.reset();
    // Chains left here belong to objects that the iterator did not return.
    for (auto& entry : mListeners)
        delete entry.second;
    mListeners.clear();
    // These loops walk the live vectors, so a Disconnect must not add or remove entries.
    for (Core::IDisconnect* object : mDisconnectable)
        object->Disconnect();
    for (DataModel::IDisconnectAndPause* object : mPausable)
        object->Disconnect();
    // With the lists emptied, a repeated call finds nothing to disconnect. The model stays
    // disabled, so a pausable added now starts paused.
    mPausable.clear();
    mDisconnectable.clear();
    mRefreshed.clear();
}

void CSkinModel::Clear()
{
    DisconnectAll();
    mExposedObjects.Clear();
    mPersistentObjects.Clear();
    mObjects.Clear();
    // The newest goes first, before those adopted earlier. Each is popped before its delete, which
    // keeps the list valid if a destructor adopts something.
    while (!mAdopted.empty())
    {
        Core::IDestroy* newest = mAdopted.back();
        mAdopted.pop_back();
        delete newest;
    }
    mRequiredIds.ClearExposure();
    mScriptIds.ClearExposure();
    // The engine outlives the object sets and adopted objects released above. Setting it to null
    // lets GetScriptEngine create a new one.
    delete mScriptEngine;
    mScriptEngine = nullptr;
}

} // namespace Velmor::AppEngine
