/*
 * Carries the values of model objects to and from streams, and each object's metadata goes first
 * under its own name. Metadata is itself a set of named objects that may have metadata of their
 * own, so the functions that save and load it and the two stream callbacks below call each other,
 * one level deeper each time. The same policy travels down unchanged and is asked at two points:
 * for a metadata item before it is listed, and for an object once its metadata is done. Whole
 * dictionaries are walked with a name and a value iterator in step. The metadata flag checks and
 * the clearing of values work without a stream.
 */
#include "Velmor/DataModel/ObjectValues.h"

#include "Velmor/Containers/IConstNamedAttributes.h"
#include "Velmor/Containers/IConstValueIterator.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/DataModel/IConstObjectInfo.h"
#include "Velmor/DataModel/IDataModelPersistencyPolicy.h"
#include "Velmor/DataModel/IReadableNamedObjects.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureObject.h"
#include "Velmor/DataModel/Groups/IObjectsGroup.h"
#include "Velmor/DataModel/MetadataItems.h"
#include "Velmor/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"
#include "Velmor/Runtime/IClonableNamedObjectsFactory.h"
#include "Velmor/Runtime/IDynamicObjectsDictionary.h"
#include "Velmor/Serialization/Documents/CEmptyDataObject.h"
#include "Velmor/Serialization/CReadDataStreamAttribute.h"
#include "Velmor/Serialization/CWriteDataStreamAttribute.h"
#include "Velmor/Serialization/IDeSerialize.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/ISerialize.h"
#include "Velmor/Serialization/IValueSerializable.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmor::DataModel
{

namespace
{

using Context = Containers::IConstNamedAttributes;
using Metadata = Runtime::INamedObjectsFactory;

// The stream keeps its context as an untyped pointer, so this cast is unchecked. It holds only
// when the context is null or was stored as a pointer to exactly this interface; a pointer to some
// derived class stored directly could be off by a base offset.
const Context* ContextOf(const void* context)
{
    return static_cast<const Context*>(context);
}

// A new object of the metadata item, owned by the caller, or null.
template <class I>
std::unique_ptr<I> ItemAs(const Metadata& metadata, const char* item)
{
    return std::unique_ptr<I>(static_cast<I*>(metadata.GetObject(item, I::InterfaceId, nullptr)));
}

// The same for a read at once, which leaves a metadata shared by its copies shared.
template <class I>
std::unique_ptr<I> ItemToRead(const Metadata& metadata, const char* item)
{
    return std::unique_ptr<I>(static_cast<I*>(GetMetadataObjectToRead(metadata, item, I::InterfaceId)));
}

std::vector<std::string> ItemNames(const Metadata& metadata)
{
    // The names are copied, so the list stays usable after the iterator is gone and while items
    // are created from the same metadata. Without an iterator the list is empty, which callers
    // treat as nothing to store.
    std::vector<std::string> names;
    std::unique_ptr<Containers::IConstValueIterator<const char*>> iterator(metadata.GetNames());
    if (!iterator)
        return names;
    for (iterator->First(); !iterator->IsDone(); iterator->Next())
        if (const char* name = iterator->GetValue())
            names.emplace_back(name);
    return names;
}

// The writable items the policy lets the stream save (with their value interface).
std::vector<std::string> ItemsToSave(const Context* context, const Metadata& metadata,
                                     const IDataModelPersistencyPolicy* policy)
{
    std::vector<std::string> items;
    for (const std::string& item : ItemNames(metadata))
    {
        // The policy is asked before the interface, so a refused item is dropped whatever it can
        // do.
        if (policy != nullptr && !policy->ShouldSaveMetadataItem(context, metadata, item.c_str()))
            continue;
        if (metadata.HasObject(item.c_str(), Serialization::IValueSerializable::InterfaceId))
            items.push_back(item);
    }
    return items;
}

// The counterpart for reading asks for the deserializing interface, so the two lists can differ:
// an item that can only be written is saved but not loaded.
std::vector<std::string> ItemsToLoad(const Context* context, const Metadata& metadata,
                                     const IDataModelPersistencyPolicy* policy)
{
    std::vector<std::string> items;
    for (const std::string& item : ItemNames(metadata))
    {
        if (policy != nullptr && !policy->ShouldLoadMetadataItem(context, metadata, item.c_str()))
            continue;
        if (metadata.HasObject(item.c_str(), Serialization::IValueDeSerialize::InterfaceId))
            items.push_back(item);
    }
    return items;
}

// Runs inside WriteObject and writes one metadata object. It keeps references to the metadata and
// the item list, both owned by the calling function, so it must not be used after that call
// returns.
class CMetaDataValueSerializer final : public Serialization::ISerialize
{
public:
    CMetaDataValueSerializer(const Metadata& metadata, const std::vector<std::string>& items,
                             const IDataModelPersistencyPolicy* policy)
        : mMetadata(metadata), mItems(items), mPolicy(policy)
    {
    }

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override
    {
        bool result = true;
        for (const std::string& item : mItems)
        {
            auto value = ItemToRead<Serialization::IValueSerializable>(mMetadata, item.c_str());
            if (!value)
                continue;
            auto info = ItemToRead<IConstObjectInfo>(mMetadata, item.c_str());
            // Recurses into the item's own metadata, which lands in this same stream just before
            // the item's value. False means the policy refused the item; it is passed over and
            // does not count as a failure.
            if (!SerializeObjectMetadata(stream, item.c_str(), info.get(), mPolicy))
                continue;
            Serialization::CWriteDataStreamAttribute holder(stream, item.c_str());
            // The call stands left of the && so that a failed item does not stop the later ones.
            // With results true, false, true all three items are written and the answer is false.
            result = value->SerializeValue(holder) && result;
        }
        return result;
    }

private:
    const Metadata& mMetadata;
    const std::vector<std::string>& mItems;
    const IDataModelPersistencyPolicy* mPolicy;
};

/** Whether reading the number item item from holder would leave it as it is: a parameter
    without metadata of its own whose stored value is bit for bit the one it has. Asked only of
    metadata that can be read without being written (IReadableNamedObjects), which then stays
    shared with its copies: a restored state names every parameter's lock. */
bool ReadsAsItIs(const Metadata& metadata, const char* item, const Serialization::IReadDataHolder& holder)
{
    using IConstParam = TIConstCaptureObject<double, Objects::IConstParamInfo>;
    // Asked first, so that for other metadata no item is created merely to compare it.
    if (dynamic_cast<const IReadableNamedObjects*>(&metadata) == nullptr)
        return false;
    const auto current = ItemToRead<IConstParam>(metadata, item);
    double stored = 0.0;
    // An item with metadata of its own has to take the normal path, because that nested metadata
    // must be read too. So does an item with no stored number, whose deserializer then decides
    // what a missing value means.
    if (!current || current->GetInfo().GetMetadata() != nullptr || !holder.ReadDouble(stored))
        return false;
    const double value = current->GetValue();
    // Bits are compared rather than numbers: 0.0 and -0.0 are equal as numbers but differ here, so
    // the stored one is read, while a NaN with identical bits counts as unchanged.
    return std::memcmp(&stored, &value, sizeof(double)) == 0;
}

// Runs inside ReadObject, or directly on an empty document when the stream had no metadata object.
// It borrows the metadata and the item list from its caller, as the serializer does.
class CMetaDataValueDeserializer final : public Serialization::IDeSerialize
{
public:
    CMetaDataValueDeserializer(const Metadata& metadata, const std::vector<std::string>& items,
                               const IDataModelPersistencyPolicy* policy)
        : mMetadata(metadata), mItems(items), mPolicy(policy)
    {
    }

    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
    {
        // Set before any item is looked at, so it records that the metadata object was found, even
        // if every item is then skipped or fails.
        ran = true;
        bool result = true;
        for (const std::string& item : mItems)
        {
            // This check precedes the next step because that one takes the item for writing, which
            // is what an unchanged item is meant to avoid.
            if (ReadsAsItIs(mMetadata, item.c_str(), Serialization::CReadDataStreamAttribute(stream, item.c_str())))
                continue;
            auto value = ItemAs<Serialization::IValueDeSerialize>(mMetadata, item.c_str());
            if (!value)
                continue;
            auto info = ItemAs<IConstObjectInfo>(mMetadata, item.c_str());
            // Nested metadata is read before the item's value, mirroring the order of writing. The
            // info object must live until this call returns, as only its raw pointer is passed.
            if (!DeSerializeObjectMetadata(stream, item.c_str(), info.get(), mPolicy))
                continue;
            Serialization::CReadDataStreamAttribute holder(stream, item.c_str());
            result = value->DeSerializeValue(holder) && result;
        }
        return result;
    }

    // Lets the caller tell a missing metadata object from one that was read with failures.
    bool ran = false;

private:
    const Metadata& mMetadata;
    const std::vector<std::string>& mItems;
    const IDataModelPersistencyPolicy* mPolicy;
};

// "Gain" gives "Gain.meta"; a null name gives ".meta".
std::string MetaName(const char* name)
{
    return std::string(name != nullptr ? name : "") + ".meta";
}

// A missing info, metadata or item counts as not above 0, and so do 0, negative numbers and NaN;
// 0.5 is enough for true.
bool MetadataAbove0(const IConstObjectInfo* info, const char* item)
{
    if (info == nullptr || info->GetMetadata() == nullptr)
        return false;
    const std::optional<double> value = ReadMetadataNumber(*info->GetMetadata(), item);
    return value && *value > 0.0;
}

} // namespace

bool SerializeObjectMetadata(Serialization::IWriteDataStream& stream, const char* name, const IConstObjectInfo* info,
                             const IDataModelPersistencyPolicy* policy)
{
    if (info == nullptr || info->GetMetadata() == nullptr)
        return true;
    const Metadata& metadata = *info->GetMetadata();
    const Context* context = ContextOf(stream.GetContext());
    const std::vector<std::string> items = ItemsToSave(context, metadata, policy);
    // The result is dropped because the return value answers only whether the object's value
    // follows. With no qualifying item no metadata object is written at all.
    if (!items.empty())
        (void)stream.WriteObject(MetaName(name).c_str(), CMetaDataValueSerializer(metadata, items, policy));
    // Asked after the metadata went out, so a refused object still leaves its metadata in the
    // stream.
    return policy == nullptr || policy->ShouldSaveObject(context, info);
}

bool DeSerializeObjectMetadata(const Serialization::IReadDataStream& stream, const char* name,
                               const IConstObjectInfo* info, const IDataModelPersistencyPolicy* policy)
{
    if (info == nullptr || info->GetMetadata() == nullptr)
        return true;
    const Metadata& metadata = *info->GetMetadata();
    const Context* context = ContextOf(stream.GetContext());
    const std::vector<std::string> items = ItemsToLoad(context, metadata, policy);
    if (!items.empty())
    {
        // A named object rather than a temporary, since its flag is needed after the call.
        CMetaDataValueDeserializer reader(metadata, items, policy);
        (void)stream.ReadObject(MetaName(name).c_str(), reader);
        // A metadata object that was present but failed on some items has set the flag, so its
        // items are not overwritten with defaults.
        if (!reader.ran && !stream.GetModeFlag())
        {
            // No metadata object: every item falls back to its default.
            const Serialization::CEmptyDataObject empty(false, stream.GetContext());
            (void)reader.DeSerializeFrom(empty);
        }
    }
    // By now the metadata items are loaded, so the policy judges the info with its restored
    // metadata.
    return policy == nullptr || policy->ShouldLoadObject(context, info);
}

bool SerializeObjectValue(Serialization::IWriteDataStream& stream, const char* name,
                          const Runtime::IDynamicObject& object, const IDataModelPersistencyPolicy* policy)
{
    const auto* serializer = Runtime::QueryInterfaceAs<Serialization::IValueSerialize>(object);
    // Answered before anything is written, so such an object leaves no metadata behind either.
    if (serializer == nullptr)
        return false;
    // May be null for an object without info; its value is then written with no metadata and
    // without asking the policy.
    const auto* info = Runtime::QueryInterfaceAs<IConstObjectInfo>(object);
    if (!SerializeObjectMetadata(stream, name, info, policy))
        return true;
    Serialization::CWriteDataStreamAttribute holder(stream, name);
    return serializer->SerializeValue(holder);
}

bool DeSerializeObjectValue(const Serialization::IReadDataStream& stream, const char* name,
                            Runtime::IDynamicObject& object, const IDataModelPersistencyPolicy* policy)
{
    auto* deserializer = Runtime::QueryInterfaceAs<Serialization::IValueDeSerialize>(object);
    if (deserializer == nullptr)
        return false;
    const auto* info = Runtime::QueryInterfaceAs<IConstObjectInfo>(object);
    // A refused object keeps its current value, though its metadata may already have changed.
    if (!DeSerializeObjectMetadata(stream, name, info, policy))
        return true;
    Serialization::CReadDataStreamAttribute holder(stream, name);
    return deserializer->DeSerializeValue(holder);
}

bool SerializeObjectValues(Serialization::IWriteDataStream& stream,
                           const Runtime::IConstDynamicObjectsDictionary& objects,
                           const IDataModelPersistencyPolicy* policy)
{
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(objects.CreateNamesIterator());
    // Names and values come from separate iterators and are matched by position alone, so both
    // must run in the same order. If one ends early, the walk stops there.
    std::unique_ptr<Containers::IConstValueIterator<const Runtime::IDynamicObject*>> values(
        objects.CreateConstIterator());
    if (!names || !values)
        return true;
    bool result = true;
    // As with metadata items, each object is written even after an earlier one failed.
    for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
        result = SerializeObjectValue(stream, names->GetValue(), *values->GetValue(), policy) && result;
    return result;
}

bool DeSerializeObjectValues(const Serialization::IReadDataStream& stream,
                             const Runtime::IConstDynamicObjectsDictionary& objects,
                             const IDataModelPersistencyPolicy* policy)
{
    bool result = true;
    // With priorities A 0, B 1 and C missing, the first pass reads B and the second reads A and C.
    for (const bool priorityPass : {true, false})
    {
        // Made anew for each pass, so the second one walks the dictionary as the first pass left
        // it.
        std::unique_ptr<Containers::IConstValueIterator<const char*>> names(objects.CreateNamesIterator());
        std::unique_ptr<Containers::IConstValueIterator<Runtime::IDynamicObject*>> values(objects.CreateIterator());
        if (!names || !values)
            return result;
        for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
        {
            Runtime::IDynamicObject& object = *values->GetValue();
            const bool priority =
                MetadataAbove0(Runtime::QueryInterfaceAs<IConstObjectInfo>(object), "persistence_priority");
            if (priority == priorityPass)
                result = DeSerializeObjectValue(stream, names->GetValue(), object, policy) && result;
        }
    }
    return result;
}

bool IsReferenceObject(const IConstObjectInfo* info)
{
    return MetadataAbove0(info, "is_reference");
}

bool IsReadOnlyObject(const IConstObjectInfo* info)
{
    return MetadataAbove0(info, "read_only");
}

// The interfaces are tried one after another, not as alternatives, so an object answering several
// is cleared through each of them. Groups recurse, so nested groups are cleared to any depth.
bool ClearObjectValue(Runtime::IDynamicObject& object)
{
    bool cleared = false;
    if (auto* param = Runtime::QueryInterfaceAs<ICaptureParam>(object))
    {
        // The default comes from the parameter's own info, so a cleared parameter need not be 0.
        param->SetValue(param->GetInfo().GetDefaultValue());
        cleared = true;
    }
    if (auto* text = Runtime::QueryInterfaceAs<ICaptureString>(object))
    {
        text->SetValue("");
        cleared = true;
    }
    if (auto* property = Runtime::QueryInterfaceAs<ICaptureCustomProperty>(object))
    {
        property->SetValue(Objects::CEmptyDynamicPropertyValue());
        cleared = true;
    }
    if (auto* group = Runtime::QueryInterfaceAs<IObjectsGroup>(object))
    {
        Runtime::IDynamicObjectsDictionary& members = group->GetObjects();
        std::unique_ptr<Containers::IConstValueIterator<Runtime::IDynamicObject*>> values(members.CreateIterator());
        if (values)
            for (values->First(); !values->IsDone(); values->Next())
                (void)ClearObjectValue(*values->GetValue());
        // A group counts as cleared even when it is empty or none of its members could be cleared;
        // their answers are dropped.
        cleared = true;
    }
    // Still false for an object with none of these interfaces, such as a plain curve or surface,
    // which is left as it was.
    return cleared;
}

} // namespace Velmor::DataModel
