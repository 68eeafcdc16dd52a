/*
 * Stores an object with its class identifier so that a reader can learn the class before it reads
 * the content. A null object ends the record after the null flag, and the first failed write stops
 * the rest.
 */
#include "Velmor/Serialization/TypeSerializers/CTypeSerializer.h"

#include "Velmor/CoreUtilities/TextCodecs.h"
#include "Velmor/Serialization/ITypeSerializable.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <memory>

namespace Velmor::Serialization
{

std::string CTypeSerializer::GetContentName(const char* classId)
{
    std::string text("content");
    if (classId != nullptr)
        text += classId;
    const std::unique_ptr<char[]> encoded(CoreUtilities::EncodeBase64Name(text.c_str(), static_cast<int>(text.size())));
    return encoded ? std::string(encoded.get()) : std::string();
}

bool CTypeSerializer::SerializeTo(IWriteDataStream& stream) const
{
    if (!stream.WriteBool("isNull", mObject == nullptr))
        return false;
    if (mObject == nullptr)
        return true;
    const char* classId = mObject->GetTypeId();
    // The null flag is already in the stream here, so a false result can leave a partial record
    // behind.
    if (classId == nullptr || *classId == '\0')
        return false;
    if (!stream.WriteString("type", classId))
        return false;
    const ISerialize& content = *mObject;
    return stream.WriteObject(GetContentName(classId).c_str(), content);
}

} // namespace Velmor::Serialization
