#pragma once

#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/ISerializable.h"
#include "Velmor/Serialization/IWriteDataStream.h"

namespace Velmor::Serialization
{
/** A name paired with a serializable object it does not own: stored as the string "name" and the
    object "value". T is ISerializable or derives from it; the object must outlive the pair. */
template <class T>
class TSerializableNamedPointer : public virtual ISerializable
{
public:
    TSerializableNamedPointer(const char* name, T* object) : mName(name), mObject(object) {}

    const char* GetName() const { return mName.GetString(); }
    T* GetObject() const { return mObject; }

    bool SerializeTo(IWriteDataStream& stream) const override
    {
        if (mObject == nullptr)
            return false;
        const bool nameWritten = stream.WriteString("name", mName.GetString());
        return stream.WriteObject("value", *mObject) && nameWritten;
    }

    /** Reads "name" when present and the object "value" into the pointee; true only when both
        were found. */
    bool DeSerializeFrom(const IReadDataStream& stream) override
    {
        char* name = nullptr;
        const bool nameFound = stream.ReadString("name", name);
        if (nameFound)
            mName = Core::CCharString(name, true);
        const bool valueFound = mObject != nullptr && stream.ReadObject("value", *mObject);
        return nameFound && valueFound;
    }

private:
    Core::CCharString mName;
    T* mObject;
};
} // namespace Velmor::Serialization
