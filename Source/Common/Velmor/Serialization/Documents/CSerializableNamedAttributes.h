#pragma once

#include "Velmor/Serialization/ISerializable.h"

namespace Velmor::Containers
{
class CNamedAttributes;
}

namespace Velmor::Serialization
{
/** An attribute set seen as a serializable object: written with CNamedAttributesSerializer and
    read with CNamedAttributesDeSerializer (the list "namedValues"). The set must outlive it. */
class CSerializableNamedAttributes : public virtual ISerializable
{
public:
    explicit CSerializableNamedAttributes(Containers::CNamedAttributes& attributes) : mAttributes(attributes) {}
    bool SerializeTo(IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const IReadDataStream& stream) override;

private:
    Containers::CNamedAttributes& mAttributes;
};
} // namespace Velmor::Serialization
