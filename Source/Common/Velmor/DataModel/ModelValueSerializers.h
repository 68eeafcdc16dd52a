#pragma once

#include "Velmor/Core/Commands/TIArgCommand.h"
#include "Velmor/DataModel/IConstObjectInfo.h"
#include "Velmor/DataModel/MetadataItems.h"
#include "Velmor/DataModel/Objects/Curves/IConstCurveInfo.h"
#include "Velmor/DataModel/Objects/Properties/IConstCustomPropertyInfo.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"
#include "Velmor/DataModel/Objects/Strings/IConstStringInfo.h"
#include "Velmor/DataModel/Objects/Curves/IConstSurfaceInfo.h"
#include "Velmor/DataModel/Objects/Properties/ICustomPropertyInit.h"
#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureObject.h"
#include "Velmor/DataModel/CaptureTemplates/TModelObjectTraits.h"
#include "Velmor/Math/IBinaryFunction.h"
#include "Velmor/Math/IFunction.h"
#include "Velmor/Runtime/IClonableNamedObjectsFactory.h"
#include "Velmor/Serialization/TypeSerializers/CTypeDeSerializerTester.h"
#include "Velmor/Serialization/TypeSerializers/CTypeSerializer.h"
#include "Velmor/Serialization/IReadDataHolder.h"
#include "Velmor/Serialization/IValueSerializable.h"
#include "Velmor/Serialization/IWriteDataHolder.h"
#include "Velmor/Serialization/TypeSerializers/TRuntimeDeSerializer.h"

#include <memory>
#include <optional>
#include <type_traits>

namespace Velmor::DataModel
{

/** What the typed serializers need of curves, surfaces and custom properties: the stored value
    interface, the info's default and the initializer a deserializer may own. Only custom
    property initializers are connected to the info; the others only see new values. */
template <class IInfo>
struct TTypedValueKind
{
    using Kind = TCaptureObjectKind<IInfo>;
    using Value = typename Kind::Stored;
    using Init = typename Kind::Init;
    static const Value* DefaultOf(const IInfo& info) { return Kind::Default::Pointer(info); }
    static void Connect(Init& init, const IInfo& info)
    {
        if constexpr (std::is_same_v<Init, Objects::ICustomPropertyInit>)
            init.Connect(&info);
    }
};

/** Writes the current value of a parameter (one double) or a string (one text) through the
    holder it is given. The object is borrowed and must outlive the serializer. */
template <class TObject>
class ModelValueSerializer : public virtual Serialization::IValueSerialize
{
public:
    explicit ModelValueSerializer(const TObject& object) noexcept : mObject(&object) {}

    bool SerializeValue(Serialization::IWriteDataHolder& holder) const override
    {
        if constexpr (TModelObjectTraits<TObject>::Kind::Serializer == EValueSerializer::Number)
            return holder.WriteDouble(mObject->GetValue());
        else
            return holder.WriteString(mObject->GetValue());
    }

private:
    const TObject* mObject;
};

/** Reads a parameter or string back. A missing value resets the object to its info's default
    and answers false, unless the stream is partial (mode flag set): then the value stays and
    the answer is true. */
template <class TObject>
class ModelValueDeSerializer : public ModelValueSerializer<TObject>, public virtual Serialization::IValueSerializable
{
public:
    explicit ModelValueDeSerializer(TObject& object) noexcept : ModelValueSerializer<TObject>(object), mObject(&object)
    {
    }

    bool DeSerializeValue(const Serialization::IReadDataHolder& holder) override
    {
        using Traits = TModelObjectTraits<TObject>;
        if constexpr (Traits::Kind::Serializer == EValueSerializer::Number)
        {
            double value = 0.0;
            if (holder.ReadDouble(value))
            {
                mObject->SetValue(value);
                return true;
            }
        }
        else
        {
            char* text = nullptr;
            if (holder.ReadString(text))
            {
                const std::unique_ptr<char[]> owned(text); // the object keeps its own copy
                mObject->SetValue(owned.get());
                return true;
            }
        }
        const bool modeFlag = holder.GetModeFlag();
        if (!modeFlag)
            mObject->SetValue(Traits::Kind::DefaultOf(mObject->GetInfo()));
        return modeFlag;
    }

private:
    TObject* mObject;
};

/** Writes the current value of a curve, surface or custom property as a typed record (its
    class identifier and its own fields) in a nested object, so that a reader can re-create
    the class. The object is borrowed and must outlive the serializer. */
template <class TObject>
class ModelTypedValueSerializer : public virtual Serialization::IValueSerialize
{
public:
    explicit ModelTypedValueSerializer(const TObject& object) noexcept : mObject(&object) {}

    bool SerializeValue(Serialization::IWriteDataHolder& holder) const override
    {
        const Serialization::CTypeSerializer record(&mObject->GetValue());
        return holder.WriteObject(record);
    }

private:
    const TObject* mObject;
};

/** Reads a curve, surface or custom property back from its typed record. A stored class other
    than the current value's makes a new value of that class; a partial record without a class,
    and any record of a reference object (metadata "is_reference" above 0), update a copy of
    the current value, so fields the record lacks keep their current state. A missing,
    unreadable or null record resets the object to its info's default unless the stream is
    partial. Owns its initializer (may be null), which is connected to the object's info before
    each read and sees every value the read creates. */
template <class TObject>
class ModelTypedValueDeSerializer : public ModelTypedValueSerializer<TObject>,
                                    public virtual Serialization::IValueSerializable
{
public:
    using Info = typename TModelObjectTraits<TObject>::Info;
    using Kind = TTypedValueKind<Info>;
    using Value = typename Kind::Value;
    using Init = typename Kind::Init;

    explicit ModelTypedValueDeSerializer(TObject& object, Init* init = nullptr) noexcept
        : ModelTypedValueSerializer<TObject>(object), mObject(&object), mInit(init)
    {
    }

    bool DeSerializeValue(const Serialization::IReadDataHolder& holder) override
    {
        Serialization::CTypeDeSerializerTester probe;
        (void)holder.ReadObject(probe);
        const bool partialWithoutClass =
            probe.WasVisited() && probe.GetModeFlag() && !probe.HasType() && !probe.IsNull();

        Value* seed = nullptr;
        if (partialWithoutClass || IsReference(mObject->GetObjectInfo()))
            seed = mObject->GetValue().Clone();

        if (mInit != nullptr)
            Kind::Connect(*mInit, mObject->GetInfo());

        Value* result = seed;
        Serialization::TRuntimeDeSerializer<Value> reader(&result, mInit.get());
        const bool found = holder.ReadObject(reader);

        const bool modeFlag = holder.GetModeFlag();
        if (found && result != nullptr)
        {
            mObject->SetValue(*result);
        }
        else if (!modeFlag)
        {
            if (const Value* fallback = Kind::DefaultOf(mObject->GetInfo()))
                mObject->SetValue(*fallback);
        }

        if (seed != result)
            delete seed; // the read replaced or dropped the copy
        delete result;
        return found || modeFlag;
    }

private:
    static bool IsReference(const IConstObjectInfo& info)
    {
        const Runtime::IClonableNamedObjectsFactory* metadata = info.GetMetadata();
        if (metadata == nullptr)
            return false;
        const std::optional<double> isReference = ReadMetadataNumber(*metadata, "is_reference");
        return isReference && *isReference > 0.0;
    }

    TObject* mObject;
    std::unique_ptr<Init> mInit;
};

extern template class ModelValueSerializer<TIConstCaptureObject<double, Objects::IConstParamInfo>>;
extern template class ModelValueSerializer<TICaptureObject<double, Objects::IConstParamInfo>>;
extern template class ModelValueDeSerializer<TICaptureObject<double, Objects::IConstParamInfo>>;
extern template class ModelValueSerializer<TIConstCaptureObject<const char*, Objects::IConstStringInfo>>;
extern template class ModelValueSerializer<TICaptureObject<const char*, Objects::IConstStringInfo>>;
extern template class ModelValueDeSerializer<TICaptureObject<const char*, Objects::IConstStringInfo>>;
extern template class ModelTypedValueSerializer<TIConstCaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>>;
extern template class ModelTypedValueSerializer<TICaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>>;
extern template class ModelTypedValueDeSerializer<TICaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>>;
extern template class ModelTypedValueSerializer<
    TIConstCaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>>;
extern template class ModelTypedValueSerializer<
    TICaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>>;
extern template class ModelTypedValueDeSerializer<
    TICaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>>;
extern template class ModelTypedValueSerializer<
    TIConstCaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>>;
extern template class ModelTypedValueSerializer<
    TICaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>>;
extern template class ModelTypedValueDeSerializer<
    TICaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>>;

} // namespace Velmor::DataModel
