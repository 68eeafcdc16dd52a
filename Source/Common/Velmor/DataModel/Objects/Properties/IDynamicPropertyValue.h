#pragma once

#include "Velmor/Runtime/IDynamicObject.h"
#include "Velmor/Serialization/ITypeSerializable.h"

namespace Velmor::DataModel::Objects
{

/** The value of a custom property: any kind of object that property objects compare, copy,
    save and restore without knowing its type. Re-created by its class identifier. */
class IDynamicPropertyValue : public virtual Runtime::IDynamicObject, public virtual Serialization::ITypeSerializable
{
public:
    static constexpr const char* InterfaceId = "{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}";
    static constexpr const char* InterfaceName = "DataModel::Objects::IDynamicPropertyValue";

    /** A new value owned by the caller. */
    virtual IDynamicPropertyValue* Clone() const = 0;
    virtual bool IsEqual(const IDynamicPropertyValue& other) const = 0;

    bool Serialize(Serialization::IWriteDataStream& stream) const { return SerializeTo(stream); }
    bool DeSerialize(const Serialization::IReadDataStream& stream) { return DeSerializeFrom(stream); }
};

} // namespace Velmor::DataModel::Objects
