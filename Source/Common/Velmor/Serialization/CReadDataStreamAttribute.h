#pragma once

#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Serialization/IDeSerialize.h"
#include "Velmor/Serialization/IReadDataHolder.h"
#include "Velmor/Serialization/IReadDataStream.h"

namespace Velmor::Serialization
{

/** One named value of a read stream seen as a single value. The stream is borrowed and must
    outlive the holder. With an empty name, ReadObject does not nest: the target reads itself
    straight from the stream. */
class CReadDataStreamAttribute : public virtual IReadDataHolder
{
public:
    CReadDataStreamAttribute(const IReadDataStream& stream, const char* name) : mName(name), mStream(&stream) {}

    bool GetModeFlag() const override { return mStream->GetModeFlag(); }
    bool ReadBool(bool& value) const override { return mStream->ReadBool(Name(), value); }
    bool ReadInt(int& value) const override { return mStream->ReadInt(Name(), value); }
    bool ReadInt64(std::int64_t& value) const override { return mStream->ReadInt64(Name(), value); }
    bool ReadFloat(float& value) const override { return mStream->ReadFloat(Name(), value); }
    bool ReadDouble(double& value) const override { return mStream->ReadDouble(Name(), value); }
    bool ReadString(char*& value) const override { return mStream->ReadString(Name(), value); }
    bool ReadBinary(void*& data, int& size) const override { return mStream->ReadBinary(Name(), data, size); }
    bool ReadBinary(void*& data, std::uint64_t& size) const override { return mStream->ReadBinary(Name(), data, size); }

    bool ReadObject(IDeSerialize& target) const override
    {
        if (mName.IsEmpty())
            return target.DeSerializeFrom(*mStream);
        return mStream->ReadObject(Name(), target);
    }

    const void* GetContext() const override { return mStream->GetContext(); }

private:
    const char* Name() const { return mName.GetString(); }

    Core::CCharString mName;
    const IReadDataStream* mStream;
};

} // namespace Velmor::Serialization
