#pragma once

#include "Velmor/Serialization/ISerialize.h"

#include <string>

namespace Velmor::Serialization
{

class ITypeSerializable;
class IWriteDataStream;

/** Writes a typed record: "isNull", then "type" (the class identifier) and the object's own
    values as a nested object under the encoded content name, so that a reader can re-create
    the object through the class registry. The object is borrowed and may be null. */
class CTypeSerializer : public ISerialize
{
public:
    explicit CTypeSerializer(const ITypeSerializable* object) noexcept : mObject(object) {}

    /** False when a write fails, and when the object names no class: such a record could not
        be read back. */
    bool SerializeTo(IWriteDataStream& stream) const override;

    /** The name of the nested content object: "content" followed by the class identifier,
        in the name-safe Base64 form. */
    static std::string GetContentName(const char* classId);

private:
    const ITypeSerializable* mObject;
};

} // namespace Velmor::Serialization
