/*
 * Reads and writes a set of named attributes by handing the stream to a temporary serializer or
 * deserializer built over mAttributes, so no format rules are kept here.
 */
#include "Velmor/Serialization/CSerializableNamedAttributes.h"

#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/Serialization/CNamedAttributesDeSerializer.h"
#include "Velmor/Serialization/CNamedAttributesSerializer.h"

namespace Velmor::Serialization
{
bool CSerializableNamedAttributes::SerializeTo(IWriteDataStream& stream) const
{
    return CNamedAttributesSerializer(mAttributes).SerializeTo(stream);
}

bool CSerializableNamedAttributes::DeSerializeFrom(const IReadDataStream& stream)
{
    return CNamedAttributesDeSerializer(mAttributes).DeSerializeFrom(stream);
}
} // namespace Velmor::Serialization
