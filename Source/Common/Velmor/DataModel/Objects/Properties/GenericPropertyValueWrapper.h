#pragma once

#include "Velmor/Core/Ownership/MTRefCountItem.h"
#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Velmor/Runtime/TypeIds.h"
#include "Velmor/Serialization/TypeSerializers/CTypeDeSerializerTester.h"
#include "Velmor/Serialization/TypeSerializers/CTypeSerializer.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"
#include "Velmor/Serialization/TypeSerializers/TRuntimeDeSerializer.h"

namespace Velmor::DataModel::Objects
{

/** The class identifier of the property value over interface T; defined for the interfaces
    that have one. */
template <class T>
struct TGenericPropertyValueClassId;

/** A property value that shares one object of interface T (a function, a two-variable
    function) between its clones through an atomically counted holder, so clones may be released
    on any thread. The shared object must not change while shared. Stores the object as the typed
    record "object". */
template <class T>
class GenericPropertyValueWrapper final : public IDynamicPropertyValue
{
public:
    static constexpr const char* ClassId = TGenericPropertyValueClassId<T>::ClassId;

    /** Holds nothing (how the class registry makes one). */
    GenericPropertyValueWrapper() noexcept = default;
    /** Holds a clone of object (nothing when object is null or its clone is). */
    explicit GenericPropertyValueWrapper(const T* object)
    {
        if (object != nullptr)
            Hold(object->Clone());
    }
    GenericPropertyValueWrapper(const GenericPropertyValueWrapper&) = delete;
    GenericPropertyValueWrapper& operator=(const GenericPropertyValueWrapper&) = delete;
    ~GenericPropertyValueWrapper() override { Drop(); }

    /** The shared object or null. */
    T* GetObject() const noexcept { return mHolder != nullptr ? mHolder->GetItem() : nullptr; }

    void* QueryInterface(const char* interfaceId) override
    {
        return const_cast<void*>(static_cast<const GenericPropertyValueWrapper*>(this)->QueryInterface(interfaceId));
    }
    const void* QueryInterface(const char* interfaceId) const override
    {
        if (interfaceId == nullptr)
            return nullptr;
        if (Runtime::AreIdsEqual(interfaceId, ClassId))
            return this;
        if (Runtime::AreIdsEqual(interfaceId, Runtime::TTypeIds<T>::GetInterfaceId()))
            return GetObject();
        return nullptr;
    }

    /** A wrapper sharing this one's object. */
    IDynamicPropertyValue* Clone() const override
    {
        auto* clone = new GenericPropertyValueWrapper();
        clone->mHolder = mHolder;
        if (mHolder != nullptr)
            mHolder->AddRef();
        return clone;
    }

    /** Equal only when both share one holder; equal but distinct objects differ. */
    bool IsEqual(const IDynamicPropertyValue& other) const override
    {
        const auto* wrapper = static_cast<const GenericPropertyValueWrapper*>(other.QueryInterface(ClassId));
        return wrapper != nullptr && wrapper->mHolder == mHolder;
    }

    const char* GetTypeId() const override { return ClassId; }

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override
    {
        return stream.WriteObject("object", Serialization::CTypeSerializer(GetObject()));
    }

    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
    {
        Serialization::CTypeDeSerializerTester tester;
        const bool probed = stream.ReadObject("object", tester) && tester.WasVisited();
        T* target = nullptr;
        if (probed && tester.GetModeFlag() && !tester.HasType() && GetObject() != nullptr)
            target = GetObject()->Clone();
        T* const start = target;

        Serialization::TRuntimeDeSerializer<T> reader(&target);
        const bool ok = stream.ReadObject("object", reader);
        if (!ok && !stream.GetModeFlag())
        {
            if (target != start)
                delete target;
            target = nullptr;
        }
        // The reader never releases the start object; it is ours unless it became the result.
        if (start != nullptr && start != target)
            delete start;

        Drop();
        if (target != nullptr)
            Hold(target);
        return ok;
    }

private:
    struct SOwned
    {
        explicit SOwned(T* object) noexcept : mObject(object) {}
        SOwned(const SOwned&) = delete;
        SOwned& operator=(const SOwned&) = delete;
        ~SOwned() { delete mObject; }
        operator T*() const noexcept { return mObject; }
        T* mObject;
    };
    using CHolder = Core::MTRefCountItem<T*, SOwned>;

    void Hold(T* object)
    {
        if (object != nullptr)
            mHolder = new CHolder(object);
    }
    void Drop() noexcept
    {
        if (mHolder != nullptr)
            mHolder->Release();
        mHolder = nullptr;
    }

    CHolder* mHolder = nullptr;
};

} // namespace Velmor::DataModel::Objects
