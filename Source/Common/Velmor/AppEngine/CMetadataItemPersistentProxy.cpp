/*
 * Presents the items of a metadata factory as dynamic objects, so that code which captures or
 * restores a dictionary can work on metadata too. The two public functions share one filter: it
 * walks the item names, asks the policy, wraps each admitted name in a proxy and hands the proxy
 * to the dictionary. The proxy gets its interfaces from the metadata on demand and keeps them
 * until it dies. The interface table ties each identifier to the matching delete.
 */
#include "Velmor/AppEngine/CMetadataItemPersistentProxy.h"

#include "Velmor/Containers/IConstValueIterator.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/DataModel/IConstObjectInfo.h"
#include "Velmor/DataModel/IDataModelPersistencyPolicy.h"
#include "Velmor/Runtime/IDynamicObjectsDictionary.h"
#include "Velmor/Runtime/INamedObjectsFactory.h"
#include "Velmor/Serialization/IValueSerializable.h"

#include <array>
#include <cstring>

namespace Velmor::AppEngine
{

namespace
{

template <class I>
void Release(void* object)
{
    delete static_cast<I*>(object);
}

struct SKnownInterface
{
    const char* id;
    void (*release)(void*);
};

// The metadata hands out new objects that are deleted through the interface asked for; only
// interfaces whose type is known here can be asked.
template <class... I>
constexpr auto MakeKnown()
{
    // Each row takes its identifier and its delete from the same I, so the two cannot drift apart
    // when an interface is added to the list.
    return std::array<SKnownInterface, sizeof...(I)>{SKnownInterface{I::InterfaceId, &Release<I>}...};
}

const auto kKnown =
    MakeKnown<Serialization::IValueSerializable, Serialization::IValueDeSerialize, Serialization::IValueSerialize,
              DataModel::IConstObjectInfo, DataModel::IConstCaptureParam, DataModel::ICaptureParam,
              DataModel::IConstCaptureString, DataModel::ICaptureString, DataModel::IConstCaptureCurve,
              DataModel::ICaptureCurve, DataModel::IConstCaptureSurface, DataModel::ICaptureSurface,
              DataModel::IConstCaptureCustomProperty, DataModel::ICaptureCustomProperty>();

// Identifiers are compared by text, not by address, and an unknown one yields null.
void (*ReleaseOf(const char* interfaceId))(void*)
{
    for (const SKnownInterface& known : kKnown)
        if (std::strcmp(known.id, interfaceId) == 0)
            return known.release;
    return nullptr;
}

template <bool Saving>
bool AddItems(const Runtime::INamedObjectsFactory& metadata, Runtime::IDynamicObjectsDictionary& dictionary,
              const Containers::IConstNamedAttributes* context, const DataModel::IDataModelPersistencyPolicy* policy)
{
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(metadata.GetNames());
    if (!names)
        return false;
    bool added = false;
    for (names->First(); !names->IsDone(); names->Next())
    {
        const char* item = names->GetValue();
        if (item == nullptr)
            continue;
        // Without a policy every named item passes. The check comes before the proxy is made, so a
        // refused item costs no object.
        if (policy != nullptr && !(Saving ? policy->ShouldSaveMetadataItem(context, metadata, item)
                                          : policy->ShouldLoadMetadataItem(context, metadata, item)))
            continue;
        auto proxy = std::make_unique<CMetadataItemPersistentProxy>(metadata, item);
        bool take = false;
        if constexpr (Saving)
        {
            // This query creates the object and leaves it in the proxy's cache, where later
            // queries for the same interface find it.
            take = proxy->QueryInterface(Serialization::IValueSerializable::InterfaceId) != nullptr;
            // Saving asks the policy a second time, now with the object's info, which is null if
            // the item does not offer that interface.
            if (take && policy != nullptr)
                take = policy->ShouldSaveObject(context,
                                                static_cast<const DataModel::IConstObjectInfo*>(
                                                    proxy->QueryInterface(DataModel::IConstObjectInfo::InterfaceId)));
        }
        else
        {
            take = proxy->QueryInterface(Serialization::IValueDeSerialize::InterfaceId) != nullptr;
        }
        // The proxy leaves the unique_ptr only when take is true; a rejected one is destroyed at
        // the end of this pass with everything it obtained.
        if (take && dictionary.AddObject(item, proxy.release(), 1))
            added = true;
    }
    return added;
}

} // namespace

CMetadataItemPersistentProxy::CMetadataItemPersistentProxy(const Runtime::INamedObjectsFactory& metadata,
                                                           const char* itemName)
    : mMetadata(&metadata), mItemName(itemName)
{
}

CMetadataItemPersistentProxy::~CMetadataItemPersistentProxy()
{
    // A non-null object implies a non-null release, because QueryInterface asks the metadata only
    // after finding one.
    for (auto& [id, answer] : mAnswers)
        if (answer.object != nullptr)
            answer.release(answer.object);
}

void* CMetadataItemPersistentProxy::QueryInterface(const char* interfaceId)
{
    if (interfaceId == nullptr || *interfaceId == '\0')
        return nullptr;
    // A remembered null also ends the search here, so an item that becomes available later stays
    // invisible to this proxy.
    const auto found = mAnswers.find(interfaceId);
    if (found != mAnswers.end())
        return found->second.object;
    SAnswer answer;
    answer.release = ReleaseOf(interfaceId);
    if (answer.release != nullptr)
        answer.object = mMetadata->GetObject(mItemName.GetString(), interfaceId, nullptr);
    mAnswers.emplace(interfaceId, answer);
    return answer.object;
}

const void* CMetadataItemPersistentProxy::QueryInterface(const char* interfaceId) const
{
    // The const form fills the same cache, so even const calls change the proxy.
    return const_cast<CMetadataItemPersistentProxy*>(this)->QueryInterface(interfaceId);
}

bool AddMetadataItemsForSaving(const Runtime::INamedObjectsFactory& metadata,
                               Runtime::IDynamicObjectsDictionary& dictionary,
                               const Containers::IConstNamedAttributes* context,
                               const DataModel::IDataModelPersistencyPolicy* policy)
{
    return AddItems<true>(metadata, dictionary, context, policy);
}

bool AddMetadataItemsForLoading(const Runtime::INamedObjectsFactory& metadata,
                                Runtime::IDynamicObjectsDictionary& dictionary,
                                const Containers::IConstNamedAttributes* context,
                                const DataModel::IDataModelPersistencyPolicy* policy)
{
    return AddItems<false>(metadata, dictionary, context, policy);
}

} // namespace Velmor::AppEngine
