/*
 * Takes snapshots of a model, moves them through streams and puts them back. Capture walks a
 * dictionary of objects, asks the persistency policy about each value and copies it into a list by
 * kind; groups and metadata become nested states captured by the same code. Streams carry each
 * list as named elements, with a version deciding which lists a reader expects. Restore works in a
 * fixed order: collection counts, metadata, groups, defaults for unnamed objects, then the stored
 * values. The mode flag marks a partial state and softens both reading and restoring.
 */
#include "Velmor/AppEngine/CModelState.h"

#include "Velmor/AppEngine/CMetadataItemPersistentProxy.h"
#include "Velmor/Containers/IConstValueIterator.h"
#include "Velmor/DataModel/CDataModelPersistencyPolicy.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/DataModel/Groups/ICollection.h"
#include "Velmor/DataModel/IConstObjectInfo.h"
#include "Velmor/DataModel/Groups/IObjectsGroup.h"
#include "Velmor/DataModel/Objects/Curves/IConstCurveInfo.h"
#include "Velmor/DataModel/Objects/Properties/IConstCustomPropertyInfo.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"
#include "Velmor/DataModel/Objects/Strings/IConstStringInfo.h"
#include "Velmor/DataModel/Objects/Curves/IConstSurfaceInfo.h"
#include "Velmor/DataModel/Objects/Properties/ICustomPropertyInit.h"
#include "Velmor/DataModel/Objects/Properties/ICustomPropertyInitFactory.h"
#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Velmor/Math/IBinaryFunction.h"
#include "Velmor/Math/IFunction.h"
#include "Velmor/Runtime/CDynamicObjectsDictionary.h"
#include "Velmor/Runtime/IClonableNamedObjectsFactory.h"
#include "Velmor/Serialization/TypeSerializers/CTypeSerializer.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"
#include "Velmor/Serialization/TypeSerializers/TRuntimeDeSerializer.h"
#include "Velmor/Serialization/TypeSerializers/TStdContainerDeSerializer.h"
#include "Velmor/Serialization/TypeSerializers/TStdContainerSerializer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>

namespace Velmor::AppEngine
{

using DataModel::CDataModelPersistencyPolicy;
using DataModel::IConstObjectInfo;
using Objects = Runtime::IConstDynamicObjectsDictionary;

namespace Detail
{

// The write stands before "&& result" so that the value is still written after the name has
// failed; the other order would skip it.
template <class T>
bool TNamedValue<T>::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    bool result = stream.WriteString("name", name.GetString());
    if constexpr (std::is_same_v<T, double>)
        result = stream.WriteDouble("value", value) && result;
    else if constexpr (std::is_same_v<T, int>)
        result = stream.WriteInt("value", value) && result;
    else
        result = stream.WriteString("value", value.GetString()) && result;
    return result;
}

template <class T>
bool TNamedValue<T>::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    char* text = nullptr;
    const bool hasName = stream.ReadString("name", text);
    // The text is adopted only after a successful read; otherwise the element keeps its former
    // name.
    if (hasName)
        name.Adopt(text);
    bool hasValue = false;
    if constexpr (std::is_same_v<T, double>)
        hasValue = stream.ReadDouble("value", value);
    else if constexpr (std::is_same_v<T, int>)
        hasValue = stream.ReadInt("value", value);
    else
    {
        char* read = nullptr;
        hasValue = stream.ReadString("value", read);
        if (hasValue)
            value.Adopt(read);
        // Text elements accept a missing name or value when the mode flag is set, while the
        // numeric ones below need both in either mode.
        return (hasName && hasValue) || stream.GetModeFlag();
    }
    return hasName && hasValue;
}

template <class I>
bool TNamedTypedPointer<I>::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    const bool result = stream.WriteString("name", name.GetString());
    // An element without an object passes a null pointer to the type serializer, so the name is
    // still written.
    return stream.WriteObject("value", Serialization::CTypeSerializer(value.get())) && result;
}

template <class I>
bool TNamedTypedPointer<I>::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    char* text = nullptr;
    const bool hasName = stream.ReadString("name", text);
    if (hasName)
        name.Adopt(text);
    // The reader starts from the object already held and may replace it through result. If the
    // read fails on a complete stream the element ends up empty; on a partial one it keeps
    // whatever result points to.
    I* held = value.get();
    I* result = held;
    Serialization::TRuntimeDeSerializer<I> reader(&result, init.get());
    const bool hasValue = stream.ReadObject("value", reader);
    if (!hasValue && !stream.GetModeFlag())
        result = nullptr;
    // Resetting a shared_ptr to the pointer it already owns would delete the object and keep the
    // dangling address, so only a changed pointer is stored.
    if (result != held)
        value.reset(result);
    return (hasName && hasValue) || stream.GetModeFlag();
}

// The nested state starts without a property factory; whoever creates the element has to pass one
// on before capturing or reading into it.
SNamedState::SNamedState() : value(std::make_unique<CModelState>())
{
}
// Copying dereferences the other's state, so an element that has been moved from, whose value is
// null, must not be copied.
SNamedState::SNamedState(const SNamedState& other)
    : Serialization::ISerializable(), name(other.name), value(std::make_unique<CModelState>(*other.value))
{
}
SNamedState::SNamedState(SNamedState&&) noexcept = default;
SNamedState& SNamedState::operator=(SNamedState&&) noexcept = default;
SNamedState& SNamedState::operator=(const SNamedState& other)
{
    if (this != &other)
    {
        name = other.name;
        // The new copy is complete before the old state is dropped.
        value = std::make_unique<CModelState>(*other.value);
    }
    return *this;
}
SNamedState::~SNamedState() = default;

bool SNamedState::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    const bool result = stream.WriteString("name", name.GetString());
    return stream.WriteObject("value", *value) && result;
}

bool SNamedState::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    char* text = nullptr;
    const bool hasName = stream.ReadString("name", text);
    if (hasName)
        name.Adopt(text);
    // The nested state is read in place. Its name is required even on a partial stream, unlike
    // that of a typed pointer element.
    const bool hasValue = stream.ReadObject("value", *value);
    return hasName && hasValue;
}

// The template members are defined in this source only, so each element type that the state's
// lists use has to be instantiated here or it will not link.
template struct TNamedValue<double>;
template struct TNamedValue<int>;
template struct TNamedValue<Core::CCharString>;
template struct TNamedTypedPointer<Math::IFunction>;
template struct TNamedTypedPointer<Math::IBinaryFunction>;
template struct TNamedTypedPointer<DataModel::Objects::IDynamicPropertyValue>;

} // namespace Detail

namespace
{

// The element initializers of the reads: fresh property elements get an initializer, fresh
// nested states the factory.
class CPropNameValueInit final : public Core::TIArgCommand<CModelState::CProperty&>
{
public:
    explicit CPropNameValueInit(DataModel::Objects::ICustomPropertyInitFactory* factory) : mFactory(factory) {}
    void Execute(CModelState::CProperty& element) override
    {
        // Without a factory the element's initializer is emptied. Each element gets its own, since
        // an initializer is connected to the info of a single property.
        element.init.reset(mFactory != nullptr ? mFactory->CreateInit() : nullptr);
    }

private:
    DataModel::Objects::ICustomPropertyInitFactory* mFactory;
};

class CModelStateNameValueInit final : public Core::TIArgCommand<CModelState::CNested&>
{
public:
    explicit CModelStateNameValueInit(DataModel::Objects::ICustomPropertyInitFactory* factory) : mFactory(factory) {}
    // The factory has to be in place before the nested lists are read, because the nested read
    // passes it on to its own property elements.
    void Execute(CModelState::CNested& element) override
    {
        (void)element.value->SetCustomPropertyInitFactory(mFactory);
    }

private:
    DataModel::Objects::ICustomPropertyInitFactory* mFactory;
};

template <class List>
bool WriteList(Serialization::IWriteDataStream& stream, const char* name, const char* prefix, const List& list)
{
    return stream.WriteObject(name, Serialization::TStdContainerSerializer<List>(list, prefix));
}

// A missing list is an empty one, unless the stream is partial: then it stays.
template <class List>
bool ReadList(const Serialization::IReadDataStream& stream, const char* name, const char* prefix, List& list,
              Core::TIArgCommand<typename List::value_type&>* init = nullptr)
{
    // WasRead tells an absent list from a broken one: absence counts as success, and only a list
    // that was found but failed to read gives false.
    Serialization::TStdContainerDeSerializer<List> reader(list, prefix, init);
    const bool read = stream.ReadObject(name, reader);
    if (!reader.WasRead())
    {
        if (!stream.GetModeFlag())
            list.clear();
        return true;
    }
    return read;
}

template <class List>
void SortByName(List& list)
{
    // The sort is stable, so elements with equal names keep their order, and on restore the later
    // one is written last and wins. Byte order puts "Z" (90) before "a" (97).
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return std::strcmp(a.name.GetString(), b.name.GetString()) < 0;
    });
}

const CDataModelPersistencyPolicy& Policy()
{
    return CDataModelPersistencyPolicy::GetInstance();
}

// The identifier of an element name without its suffix ("x.count", "x.meta").
std::string WithoutSuffix(const char* name, std::size_t suffix)
{
    // Only the length is checked, not the suffix text. "x.count" has 7 characters, so a suffix of
    // 6 leaves "x"; a name no longer than the suffix gives an empty string.
    const std::size_t length = std::strlen(name);
    return length > suffix ? std::string(name, length - suffix) : std::string();
}

// Null means either that no object has this identifier or that it lacks the interface; the callers
// skip both cases alike.
template <class I>
I* Writable(Runtime::IDynamicObjectsDictionary& objects, const char* id)
{
    Runtime::IDynamicObject* object = objects.GetObject(id);
    return object != nullptr ? Runtime::QueryInterfaceAs<I>(*object) : nullptr;
}

// Turns the specific info type of each object kind into the common base the policy takes, which is
// why the headers of those info types must be included here.
template <class IObject>
const IConstObjectInfo* InfoOf(const IObject& object)
{
    return &object.GetObjectInfo();
}

} // namespace

CModelState::CModelState(DataModel::Objects::ICustomPropertyInitFactory* factory) : mFactory(factory)
{
}

// Curve, surface and property objects stay shared with the source through their shared pointers,
// while groups and meta are copied deeply. An initializer run on a property value in one state is
// therefore seen through the other.
CModelState::CModelState(const CModelState& other)
    : Serialization::ISerializable(),
      params(other.params),
      curves(other.curves),
      surfaces(other.surfaces),
      strings(other.strings),
      properties(other.properties),
      collectionCounts(other.collectionCounts),
      groups(other.groups),
      meta(other.meta),
      mFactory(other.mFactory),
      mInitializersApplied(other.mInitializersApplied),
      mModeFlag(other.mModeFlag)
{
    mContext = other.mContext;
}

CModelState::~CModelState() = default;

bool CModelState::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    bool result = stream.WriteInt("version", kVersion);
    // Empty lists are left out. A complete read takes the absence as an empty list, but a partial
    // read keeps what the target already had.
    if (!params.empty())
        result = WriteList(stream, "params", "p", params) && result;
    if (!curves.empty())
        result = WriteList(stream, "curves", "c", curves) && result;
    if (!surfaces.empty())
        result = WriteList(stream, "surfaces", "s", surfaces) && result;
    if (!strings.empty())
        result = WriteList(stream, "strings", "s", strings) && result;
    if (!collectionCounts.empty())
        result = WriteList(stream, "collectionCounts", "c", collectionCounts) && result;
    if (!properties.empty())
        result = WriteList(stream, "properties", "p", properties) && result;
    if (!groups.empty())
        result = WriteList(stream, "groups", "g", groups) && result;
    if (!meta.empty())
        result = WriteList(stream, "meta", "m", meta) && result;
    return result;
}

bool CModelState::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    // The cast is unchecked, so a context attached to the stream must really be a set of named
    // attributes. It is copied, and the later restore works under this copy.
    if (const auto* context = static_cast<const Containers::IConstNamedAttributes*>(stream.GetContext()))
        mContext = *context;
    else
        mContext.Clear();
    mModeFlag = stream.GetModeFlag();
    int version = 0;
    // Without a version only the first four lists are read, as if the stream were older than all
    // the later ones.
    if (!stream.ReadInt("version", version))
        version = 0;
    const bool all = mModeFlag;

    bool ok = ReadList(stream, "params", "p", params);
    // ReadList stands first in each line so that one failed list does not stop the following ones
    // from being read.
    ok = ReadList(stream, "curves", "c", curves) && ok;
    ok = ReadList(stream, "surfaces", "s", surfaces) && ok;
    ok = ReadList(stream, "strings", "s", strings) && ok;
    // Each later list has its own threshold. Version 3 reads up to properties and leaves groups
    // and meta untouched; version 5 reads all eight. A partial stream ignores the thresholds.
    if (version > 1 || all)
        ok = ReadList(stream, "collectionCounts", "c", collectionCounts) && ok;
    if (version > 2 || all)
    {
        CPropNameValueInit init(mFactory);
        ok = ReadList(stream, "properties", "p", properties, &init) && ok;
    }
    CModelStateNameValueInit nestedInit(mFactory);
    if (version > 3 || all)
        ok = ReadList(stream, "groups", "g", groups, &nestedInit) && ok;
    if (version > 4 || all)
        ok = ReadList(stream, "meta", "m", meta, &nestedInit) && ok;
    // Sorting happens even after a failure, so the name order holds whatever the result is.
    SortLists();
    return ok || mModeFlag;
}

void CModelState::Clear()
{
    params.clear();
    curves.clear();
    surfaces.clear();
    strings.clear();
    properties.clear();
    collectionCounts.clear();
    groups.clear();
    meta.clear();
    mContext.Clear();
    mInitializersApplied = false;
    mModeFlag = false;
}

// Answers an empty pointer when there is no factory, and otherwise a new initializer on each call,
// owned by the caller.
std::shared_ptr<CModelState::CProperty::Init> CModelState::NewInit() const
{
    return std::shared_ptr<CProperty::Init>(mFactory != nullptr ? mFactory->CreateInit() : nullptr);
}

DataModel::Objects::ICustomPropertyInitFactory*
CModelState::SetCustomPropertyInitFactory(DataModel::Objects::ICustomPropertyInitFactory* factory)
{
    DataModel::Objects::ICustomPropertyInitFactory* previous = mFactory;
    // An unchanged factory ends the call before the nested states are visited, so they are not
    // brought into line here.
    if (factory == previous)
        return previous;
    mFactory = factory;
    // With a null factory, existing initializers are dropped, because NewInit then answers an
    // empty pointer; elements without one are left alone.
    for (CProperty& element : properties)
        if (factory != nullptr || element.init)
            element.init = NewInit();
    for (CNested& element : groups)
        (void)element.value->SetCustomPropertyInitFactory(factory);
    for (CNested& element : meta)
        (void)element.value->SetCustomPropertyInitFactory(factory);
    return previous;
}

void CModelState::ResetPropertyInitializers()
{
    for (CProperty& element : properties)
        element.init = NewInit();
    for (CNested& element : groups)
        element.value->ResetPropertyInitializers();
    for (CNested& element : meta)
        element.value->ResetPropertyInitializers();
    // Lowering the flag makes the next restore connect fresh initializers and run them on the
    // stored values.
    mInitializersApplied = false;
}

// Only this level is sorted; nested states sort their own lists when they are captured or read.
void CModelState::SortLists()
{
    SortByName(params);
    SortByName(curves);
    SortByName(surfaces);
    SortByName(strings);
    SortByName(properties);
    SortByName(collectionCounts);
    SortByName(groups);
    SortByName(meta);
}

void CModelState::CaptureFromModel(const Runtime::IConstDynamicObjectsDictionary& objects,
                                   const Containers::IConstNamedAttributes* context, bool partial)
{
    // The context must not be this state's own one, since Clear empties that before the copy is
    // made.
    Clear();
    if (context != nullptr)
        mContext = *context;
    mModeFlag = partial;
    // The policy sees the caller's pointer here, which may be null, whereas a restore passes the
    // stored context and so never null.
    const Containers::IConstNamedAttributes* policyContext = context;

    // Names and objects come from two iterators advanced in step, so the dictionary must yield
    // both in the same order for an identifier to match its object.
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(objects.CreateNamesIterator());
    std::unique_ptr<Containers::IConstValueIterator<const Runtime::IDynamicObject*>> values(
        objects.CreateConstIterator());
    if (names && values)
    {
        for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
        {
            if (const auto* collection = Runtime::QueryInterfaceAs<DataModel::ICollection>(*values->GetValue()))
            {
                CCount element;
                // A collection "x" holding 3 objects is stored as "x.count" with value 3. Counts
                // are taken without asking the policy.
                element.name = (std::string(names->GetValue()) + ".count").c_str();
                element.value = collection->GetCount();
                collectionCounts.push_back(std::move(element));
            }
        }
        for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
        {
            const char* id = names->GetValue();
            const Runtime::IDynamicObject& object = *values->GetValue();
            // Metadata items are offered to a nested state as an ordinary dictionary, so the same
            // capture runs one level down. An object gets a meta element only when at least one
            // item was admitted.
            if (const auto* info = Runtime::QueryInterfaceAs<IConstObjectInfo>(object); info && info->GetMetadata())
            {
                Runtime::CDynamicObjectsDictionary items;
                if (AddMetadataItemsForSaving(*info->GetMetadata(), items, policyContext, &Policy()))
                {
                    CNested element;
                    element.name = (std::string(id) + ".meta").c_str();
                    (void)element.value->SetCustomPropertyInitFactory(mFactory);
                    element.value->CaptureFromModel(items, policyContext, partial);
                    meta.push_back(std::move(element));
                }
            }
            // The following tests are independent rather than alternatives: an object that offers
            // several capture interfaces gets an element in each matching list.
            if (const auto* param = Runtime::QueryInterfaceAs<DataModel::ICaptureParam>(object);
                param && Policy().ShouldSaveObject(policyContext, InfoOf(*param)))
            {
                CParam element;
                element.name = id;
                element.value = param->GetValue();
                params.push_back(std::move(element));
            }
            if (const auto* curve = Runtime::QueryInterfaceAs<DataModel::ICaptureCurve>(object);
                curve && Policy().ShouldSaveObject(policyContext, InfoOf(*curve)))
            {
                CCurve element;
                element.name = id;
                // The clone separates the snapshot from the model, so later edits of the curve do
                // not reach it.
                element.value.reset(curve->GetValue().Clone());
                curves.push_back(std::move(element));
            }
            if (const auto* surface = Runtime::QueryInterfaceAs<DataModel::ICaptureSurface>(object);
                surface && Policy().ShouldSaveObject(policyContext, InfoOf(*surface)))
            {
                CSurface element;
                element.name = id;
                element.value.reset(surface->GetValue().Clone());
                surfaces.push_back(std::move(element));
            }
            if (const auto* text = Runtime::QueryInterfaceAs<DataModel::ICaptureString>(object);
                text && Policy().ShouldSaveObject(policyContext, InfoOf(*text)))
            {
                CString element;
                element.name = id;
                element.value = text->GetValue();
                strings.push_back(std::move(element));
            }
            if (const auto* property = Runtime::QueryInterfaceAs<DataModel::ICaptureCustomProperty>(object);
                property && Policy().ShouldSaveObject(policyContext, InfoOf(*property)))
            {
                CProperty element;
                element.name = id;
                element.value.reset(property->GetValue().Clone());
                element.init = NewInit();
                // The initializer is only connected to the property's info here, not run on the
                // cloned value. The cast gives null when there is no factory or the initializer is
                // of another kind, and the step is then skipped.
                if (auto* init = dynamic_cast<DataModel::Objects::ICustomPropertyInit*>(element.init.get()))
                    init->Connect(&property->GetInfo());
                properties.push_back(std::move(element));
            }
            // A refusal here leaves out the whole group with everything below it, because the
            // nested capture never starts.
            if (const auto* group = Runtime::QueryInterfaceAs<DataModel::IObjectsGroup>(object);
                group && Policy().ShouldSaveObject(policyContext, &group->GetInfo()))
            {
                CNested element;
                element.name = id;
                (void)element.value->SetCustomPropertyInitFactory(mFactory);
                element.value->CaptureFromModel(group->GetObjects(), policyContext, partial);
                groups.push_back(std::move(element));
            }
        }
    }
    SortLists();
    // With a factory the initializers were connected during the capture, so a restore of this
    // state does not bind the values again.
    mInitializersApplied = mFactory != nullptr;
}

void CModelState::RestoreToModel(Runtime::IDynamicObjectsDictionary& objects)
{
    const Containers::IConstNamedAttributes* context = &mContext;

    // Counts go first so that the later steps find the collections at their stored size. A count
    // that already matches is not set again.
    for (const CCount& element : collectionCounts)
    {
        const std::string id = WithoutSuffix(element.name.GetString(), 6);
        if (auto* collection = Writable<DataModel::ICollection>(objects, id.c_str()))
            if (collection->GetCount() != element.value)
                (void)collection->SetCount(element.value);
    }

    for (CNested& element : meta)
    {
        // The 5 is the length of ".meta", so "x.meta" leads back to the object "x".
        const std::string id = WithoutSuffix(element.name.GetString(), 5);
        const auto* info = Writable<IConstObjectInfo>(objects, id.c_str());
        // The object must exist and have metadata now; the state does not create either.
        if (info == nullptr || info->GetMetadata() == nullptr)
            continue;
        Runtime::CDynamicObjectsDictionary items;
        // The policy filters the items before the nested restore, so those it refuses are missing
        // from the dictionary and are neither written nor set to defaults.
        if (AddMetadataItemsForLoading(*info->GetMetadata(), items, context, &Policy()))
            element.value->RestoreToModel(items);
    }

    for (CNested& element : groups)
    {
        auto* group = Writable<DataModel::IObjectsGroup>(objects, element.name.GetString());
        // The const pointer selects the const GetInfo, while the writable one is needed for
        // GetObjects below.
        const DataModel::IObjectsGroup* constGroup = group;
        if (group != nullptr && Policy().ShouldLoadObject(context, &constGroup->GetInfo()))
            element.value->RestoreToModel(group->GetObjects());
    }

    // A complete state describes the whole dictionary, so objects it does not name go back to
    // their defaults. A partial state skips this block.
    if (!mModeFlag)
    {
        // A name found in one value list shields the whole object, even if it also offers an
        // interface of another kind.
        std::unordered_set<std::string> named;
        for (const auto& e : params)
            named.emplace(e.name.GetString());
        for (const auto& e : curves)
            named.emplace(e.name.GetString());
        for (const auto& e : surfaces)
            named.emplace(e.name.GetString());
        for (const auto& e : strings)
            named.emplace(e.name.GetString());
        for (const auto& e : properties)
            named.emplace(e.name.GetString());
        for (const auto& e : collectionCounts)
            named.emplace(e.name.GetString());
        // The unnamed objects are collected first and changed afterwards, so no value is set while
        // the dictionary is being walked.
        std::vector<std::pair<std::string, Runtime::IDynamicObject*>> rest;
        std::unique_ptr<Containers::IConstValueIterator<const char*>> names(objects.CreateNamesIterator());
        std::unique_ptr<Containers::IConstValueIterator<Runtime::IDynamicObject*>> values(objects.CreateIterator());
        if (names && values)
            for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
                if (named.count(names->GetValue()) == 0)
                    rest.emplace_back(names->GetValue(), values->GetValue());
        for (auto& [id, object] : rest)
        {
            const auto* info = Runtime::QueryInterfaceAs<IConstObjectInfo>(*object);
            if (!Policy().ShouldLoadObject(context, info))
                continue;
            // A parameter always takes its default. A curve, surface or custom property without a
            // default keeps its current value, and a text without one becomes empty.
            if (auto* param = Runtime::QueryInterfaceAs<DataModel::ICaptureParam>(*object))
                param->SetValue(param->GetInfo().GetDefaultValue());
            if (auto* curve = Runtime::QueryInterfaceAs<DataModel::ICaptureCurve>(*object))
                if (const Math::IFunction* function = curve->GetInfo().GetDefaultFunction())
                    curve->SetValue(*function);
            if (auto* surface = Runtime::QueryInterfaceAs<DataModel::ICaptureSurface>(*object))
                if (const Math::IBinaryFunction* function = surface->GetInfo().GetDefaultFunction())
                    surface->SetValue(*function);
            if (auto* text = Runtime::QueryInterfaceAs<DataModel::ICaptureString>(*object))
            {
                const char* fallback = text->GetInfo().GetDefaultValue();
                text->SetValue(fallback != nullptr ? fallback : "");
            }
            if (auto* property = Runtime::QueryInterfaceAs<DataModel::ICaptureCustomProperty>(*object))
                if (const auto* value = property->GetInfo().GetDefaultValue())
                    property->SetValue(*value);
        }
    }

    // The stored values come after the defaults, so they have the last word if setting one object
    // influences another.
    for (const CParam& element : params)
        if (auto* param = Writable<DataModel::ICaptureParam>(objects, element.name.GetString()))
            if (Policy().ShouldLoadObject(context, InfoOf(*param)))
                param->SetValue(element.value);
    // An element without a function leaves the curve as it is: its name has already kept the
    // object out of the defaults above.
    for (const CCurve& element : curves)
        if (auto* curve = Writable<DataModel::ICaptureCurve>(objects, element.name.GetString()))
            if (element.value && Policy().ShouldLoadObject(context, InfoOf(*curve)))
                curve->SetValue(*element.value);
    for (const CSurface& element : surfaces)
        if (auto* surface = Writable<DataModel::ICaptureSurface>(objects, element.name.GetString()))
            if (element.value && Policy().ShouldLoadObject(context, InfoOf(*surface)))
                surface->SetValue(*element.value);
    for (const CString& element : strings)
        if (auto* text = Writable<DataModel::ICaptureString>(objects, element.name.GetString()))
            if (Policy().ShouldLoadObject(context, InfoOf(*text)))
                text->SetValue(element.value.GetString());
    for (CProperty& element : properties)
    {
        auto* property = Writable<DataModel::ICaptureCustomProperty>(objects, element.name.GetString());
        if (property == nullptr)
            continue;
        // Values that came from a stream may not have met their property yet. The initializer must
        // be connected to the property's info before it runs on the value, and both must happen
        // before the value is handed to the model.
        if (!mInitializersApplied && mFactory != nullptr)
        {
            std::shared_ptr<CProperty::Init> fresh = NewInit();
            if (auto* init = dynamic_cast<DataModel::Objects::ICustomPropertyInit*>(fresh.get()))
            {
                init->Connect(&property->GetInfo());
                element.init = fresh;
                init->Execute(element.value.get());
            }
        }
        // The policy is asked after the binding, so a value it refuses has still been initialized.
        if (element.value && Policy().ShouldLoadObject(context, InfoOf(*property)))
            property->SetValue(*element.value);
    }
    // Further restores skip the binding until ResetPropertyInitializers or Clear lowers the flag;
    // without a factory it stays false.
    mInitializersApplied = mFactory != nullptr;
}

} // namespace Velmor::AppEngine
