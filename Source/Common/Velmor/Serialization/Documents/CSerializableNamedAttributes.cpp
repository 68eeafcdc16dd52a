/*
 * Forwards both directions of serialization to a writer or a reader built as a temporary over the
 * same borrowed attribute set, so reading works directly on that set and nothing is buffered here.
 */
#include "Velmor/Serialization/Documents/CSerializableNamedAttributes.h"

#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/Serialization/Documents/CNamedAttributesDeSerializer.h"
#include "Velmor/Serialization/Documents/CNamedAttributesSerializer.h"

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
