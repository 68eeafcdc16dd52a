#pragma once

#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Serialization/ISerialize.h"
#include "Velmor/Serialization/IWriteDataHolder.h"
#include "Velmor/Serialization/IWriteDataStream.h"

namespace Velmor::Serialization
{

/** One named value of a write stream seen as a single value. The stream is borrowed and must
    outlive the holder. With an empty name, WriteObject does not nest: the source writes its
    values straight into the stream. */
class CWriteDataStreamAttribute : public virtual IWriteDataHolder
{
public:
    CWriteDataStreamAttribute(IWriteDataStream& stream, const char* name) : mName(name), mStream(&stream) {}

    bool WriteBool(bool value) override { return mStream->WriteBool(Name(), value); }
    bool WriteInt(int value) override { return mStream->WriteInt(Name(), value); }
    bool WriteInt64(std::int64_t value) override { return mStream->WriteInt64(Name(), value); }
    bool WriteFloat(float value) override { return mStream->WriteFloat(Name(), value); }
    bool WriteDouble(double value) override { return mStream->WriteDouble(Name(), value); }
    bool WriteString(const char* value) override { return mStream->WriteString(Name(), value); }
    bool WriteBinary(const void* data, std::uint64_t size) override { return mStream->WriteBinary(Name(), data, size); }

    bool WriteObject(const ISerialize& source) override
    {
        if (mName.IsEmpty())
            return source.SerializeTo(*mStream);
        return mStream->WriteObject(Name(), source);
    }

private:
    const char* Name() const { return mName.GetString(); }

    Core::CCharString mName;
    IWriteDataStream* mStream;
};

} // namespace Velmor::Serialization
