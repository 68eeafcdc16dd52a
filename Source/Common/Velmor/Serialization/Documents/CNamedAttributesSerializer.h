#pragma once

#include "Velmor/Serialization/ISerialize.h"

namespace Velmor::Containers
{
class IConstNamedAttributes;
}

namespace Velmor::Serialization
{
/** Writes a set of named attributes as the list "namedValues" of items {name, value}, sorted by
    name so that equal sets give equal streams. The attributes must outlive the serializer. */
class CNamedAttributesSerializer : public virtual ISerialize
{
public:
    explicit CNamedAttributesSerializer(const Containers::IConstNamedAttributes& attributes);
    bool SerializeTo(IWriteDataStream& stream) const override;

private:
    const Containers::IConstNamedAttributes& mAttributes;
};
} // namespace Velmor::Serialization
