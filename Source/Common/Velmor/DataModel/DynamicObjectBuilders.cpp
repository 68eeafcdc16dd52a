/*
 * Packs a model object into a Runtime::CDynamicObject, one entry per interface that holders can
 * ask for. For object kinds and groups the writable builder first lets the read-only builder make
 * its entries, then adds the writing ones to the same dynamic object. The entry counts are summed
 * on the way down, because the constructor needs the total before the first entry is added. A
 * single entry carries the caller's ownership of the model object, while the serializers and
 * loaders made here belong to the dynamic object. GetModelObjectTypeInfo goes the other way and
 * tells the kind from the read-only identifiers.
 */
#include "Velmor/DataModel/DynamicObjectBuilders.h"

#include "Velmor/Core/ICapture.h"
#include "Velmor/Core/IConstCapture.h"
#include "Velmor/Core/Events/IValueChangedEventProvider.h"
#include "Velmor/Core/Ownership/TOwnership.h"
#include "Velmor/DataModel/CCustomPropertyFileLoader.h"
#include "Velmor/DataModel/Groups/ICollection.h"
#include "Velmor/DataModel/IConstObjectInfo.h"
#include "Velmor/DataModel/Groups/IObjectsGroup.h"
#include "Velmor/DataModel/ModelValueSerializers.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"
#include "Velmor/DataModel/Objects/Properties/ICustomPropertyInitFactory.h"
#include "Velmor/DataModel/Groups/ObjectsGroupContentSerializers.h"

#include <type_traits>

namespace Velmor::DataModel
{

namespace
{

// Entries the builders add themselves.
constexpr int kConstEntries = 5;
// The writable object, ICapture and the deserializer under its two identifiers make four; the file
// loader of a custom property is the fifth.
constexpr int kWritableEntries = 5; // one more than needed except for custom properties (their file loader)

template <class I>
bool Add(Runtime::CDynamicObject& dynamic, I* interface, bool owned)
{
    return dynamic.AddInterface(new Core::TOwnership<I>(interface, owned), Runtime::TTypeInfo<I>::Id());
}

// Answers the concrete class, not the interface, so that Build can go on adding entries. With
// owned false the caller must keep the model object alive as long as the dynamic object, whose
// entries and serializer refer to it.
template <class T, class IInfo>
Runtime::CDynamicObject* BuildConst(TIConstCaptureObject<T, IInfo>* object, bool owned, int extraCount)
{
    using IConstObject = TIConstCaptureObject<T, IInfo>;
    if (object == nullptr)
        return nullptr;
    auto* dynamic = new Runtime::CDynamicObject(kConstEntries + extraCount);
    // The caller's flag goes to this entry only. The next three point to the same object or to the
    // info it hands out, and owning the object there again would release it more than once.
    Add<IConstObject>(*dynamic, object, owned);
    Add<Core::IValueChangedEventProvider>(*dynamic, object, false);
    Add<Core::IConstCapture>(*dynamic, object, false);
    Add<const IConstObjectInfo>(*dynamic, &object->GetObjectInfo(), false);
    Serialization::IValueSerialize* serializer = nullptr;
    if constexpr (TCaptureObjectKind<IInfo>::Serializer == EValueSerializer::TypedRecord)
        serializer = new ModelTypedValueSerializer<IConstObject>(*object);
    else
        serializer = new ModelValueSerializer<IConstObject>(*object);
    Add<Serialization::IValueSerialize>(*dynamic, serializer, true);
    return dynamic;
}

// With an extraCount of 2, Build passes 5 + 2 = 7 to BuildConst, which makes room for 5 + 7 = 12
// entries. A parameter fills 9 of them and a custom property 10, before the caller adds its two.
template <class T, class IInfo>
Runtime::CDynamicObject* Build(const CDynamicObjectContext& context, TICaptureObject<T, IInfo>* object, bool owned,
                               int extraCount)
{
    using IConstObject = TIConstCaptureObject<T, IInfo>;
    using IObject = TICaptureObject<T, IInfo>;
    // Needed although BuildConst checks as well: its null answer would be dereferenced by the
    // first Add below.
    if (object == nullptr)
        return nullptr;
    // The read-only entry alone carries the caller's ownership.
    Runtime::CDynamicObject* dynamic =
        BuildConst(static_cast<IConstObject*>(object), owned, kWritableEntries + extraCount);
    Add<IObject>(*dynamic, object, false);
    Add<Core::ICapture>(*dynamic, object, false);
    Serialization::IValueSerializable* deserializer = nullptr;
    // Custom properties are tested before the serializer trait, because their deserializer takes
    // an initializer as a second argument. The other kinds do not read the context.
    if constexpr (std::is_same_v<IInfo, Objects::IConstCustomPropertyInfo>)
    {
        // The file loader and the deserializer each own an initializer of their own.
        auto makeInit = [&context]() -> Objects::ICustomPropertyInit* {
            // Each call makes a new initializer; without a factory both the loader and the
            // deserializer are given null.
            return context.propertyInitFactory != nullptr ? context.propertyInitFactory->CreateInit() : nullptr;
        };
        Add<IFileLoader>(*dynamic, new CCustomPropertyFileLoader(*object, makeInit()), true);
        deserializer = new ModelTypedValueDeSerializer<IObject>(*object, makeInit());
    }
    else if constexpr (TCaptureObjectKind<IInfo>::Serializer == EValueSerializer::TypedRecord)
    {
        deserializer = new ModelTypedValueDeSerializer<IObject>(*object);
    }
    else
    {
        deserializer = new ModelValueDeSerializer<IObject>(*object);
    }
    // One deserializer serves two identifiers. The first entry owns it, so the second, which only
    // borrows it, is added only once the first has been accepted.
    if (Add<Serialization::IValueSerializable>(*dynamic, deserializer, true))
        Add<Serialization::IValueDeSerialize>(*dynamic, deserializer, false);
    return dynamic;
}

} // namespace

// Word is pasted onto both interface names, so Param gives IConstCaptureParam and ICaptureParam; a
// new kind needs both aliases. CreateDynamicObject is chosen by the pointer's static type: a
// writable object passed as its read-only interface gets the read-only entries.
#define VELMOR_DEFINE_OBJECT_BUILDERS(Word)                                                                            \
    Runtime::CDynamicObject* CreateConstObjectDynamicObject(const CDynamicObjectContext&, IConstCapture##Word* object, \
                                                            bool owned, int extraCount)                                \
    {                                                                                                                  \
        return BuildConst(object, owned, extraCount);                                                                  \
    }                                                                                                                  \
    Runtime::CDynamicObject* CreateObjectDynamicObject(const CDynamicObjectContext& context, ICapture##Word* object,   \
                                                       bool owned, int extraCount)                                     \
    {                                                                                                                  \
        return Build(context, object, owned, extraCount);                                                              \
    }                                                                                                                  \
    Runtime::IDynamicObject* CreateDynamicObject(const CDynamicObjectContext& context, IConstCapture##Word* object,    \
                                                 bool owned, int extraCount)                                           \
    {                                                                                                                  \
        return CreateConstObjectDynamicObject(context, object, owned, extraCount);                                     \
    }                                                                                                                  \
    Runtime::IDynamicObject* CreateDynamicObject(const CDynamicObjectContext& context, ICapture##Word* object,         \
                                                 bool owned, int extraCount)                                           \
    {                                                                                                                  \
        return CreateObjectDynamicObject(context, object, owned, extraCount);                                          \
    }
VELMOR_FOR_EACH_OBJECT_KIND(VELMOR_DEFINE_OBJECT_BUILDERS)
#undef VELMOR_DEFINE_OBJECT_BUILDERS

Runtime::IDynamicObject* CreateDynamicObject(const CDynamicObjectContext& context, IConstObjectsGroup* object,
                                             bool owned, int extraCount)
{
    if (object == nullptr)
        return nullptr;
    auto* dynamic = new Runtime::CDynamicObject(kConstEntries + extraCount);
    Add<IConstObjectsGroup>(*dynamic, object, owned);
    Add<Core::IValueChangedEventProvider>(*dynamic, object, false);
    Add<Core::IConstCapture>(*dynamic, object, false);
    Add<const IConstObjectInfo>(*dynamic, &object->GetInfo(), false);
    Add<Serialization::IValueSerialize>(
        *dynamic, new CObjectsGroupContentValueSerializer(*object, context.persistencyPolicy), true);
    return dynamic;
}

Runtime::IDynamicObject* CreateDynamicObject(const CDynamicObjectContext& context, IObjectsGroup* object, bool owned,
                                             int extraCount)
{
    if (object == nullptr)
        return nullptr;
    // The cast to IConstObjectsGroup selects the read-only overload; without it this function
    // would call itself without end. Casting the result back down holds only while that overload
    // creates a CDynamicObject.
    auto* dynamic = static_cast<Runtime::CDynamicObject*>(
        CreateDynamicObject(context, static_cast<IConstObjectsGroup*>(object), owned, kWritableEntries + extraCount));
    Add<IObjectsGroup>(*dynamic, object, false);
    Add<Core::ICapture>(*dynamic, object, false);
    auto* deserializer = new CObjectsGroupContentValueDeSerializer(*object, context.persistencyPolicy);
    if (Add<Serialization::IValueSerializable>(*dynamic, deserializer, true))
        Add<Serialization::IValueDeSerialize>(*dynamic, deserializer, false);
    return dynamic;
}

Runtime::IDynamicObject* CreateDynamicObject(const CDynamicObjectContext&, IConstCollection* object, bool owned,
                                             int extraCount)
{
    if (object == nullptr)
        return nullptr;
    auto* dynamic = new Runtime::CDynamicObject(1 + extraCount);
    Add<IConstCollection>(*dynamic, object, owned);
    return dynamic;
}

Runtime::IDynamicObject* CreateDynamicObject(const CDynamicObjectContext&, ICollection* object, bool owned,
                                             int extraCount)
{
    if (object == nullptr)
        return nullptr;
    auto* dynamic = new Runtime::CDynamicObject(2 + extraCount);
    // Unlike the groups, a writable collection is owned through its writable entry, so the
    // read-only one must stay unowned.
    Add<IConstCollection>(*dynamic, object, false);
    Add<ICollection>(*dynamic, object, owned);
    return dynamic;
}

Runtime::IDynamicObject* CreateDynamicObject(const CDynamicObjectContext&, Objects::IConstAction* object, bool owned,
                                             int extraCount)
{
    if (object == nullptr)
        return nullptr;
    auto* dynamic = new Runtime::CDynamicObject(1 + extraCount);
    Add<Objects::IConstAction>(*dynamic, object, owned);
    return dynamic;
}

const char* GetModelObjectTypeInfo(const Runtime::IDynamicObject* object)
{
    if (object == nullptr)
        return nullptr;
    // Only read-only identifiers are needed, since the writable builders add those entries too.
    // Collections and actions get none of them from their builders and so end in null.
    const char* const kinds[] = {
        IConstCaptureParam::InterfaceId,   IConstCaptureString::InterfaceId,         IConstCaptureCurve::InterfaceId,
        IConstCaptureSurface::InterfaceId, IConstCaptureCustomProperty::InterfaceId, IConstObjectsGroup::InterfaceId,
    };
    for (const char* kind : kinds)
    {
        if (object->QueryInterface(kind) != nullptr)
            return kind;
    }
    return nullptr;
}

} // namespace Velmor::DataModel
