/*
 * Takes a single value from code that does not know its name or place, so the writer supplies only
 * the value and its kind. Unlike the reading side, it offers no context.
 */
#pragma once

#include <cstdint>

namespace Velmor::Serialization
{

class ISerialize;

/** One unnamed value to write, with the rules of IWriteDataStream. */
class IWriteDataHolder
{
public:
    virtual bool WriteBool(bool value) = 0;
    virtual bool WriteInt(int value) = 0;
    virtual bool WriteInt64(std::int64_t value) = 0;
    virtual bool WriteFloat(float value) = 0;
    virtual bool WriteDouble(double value) = 0;
    virtual bool WriteString(const char* value) = 0;
    virtual bool WriteBinary(const void* data, std::uint64_t size) = 0;
    virtual bool WriteObject(const ISerialize& source) = 0;
    virtual ~IWriteDataHolder() = default;
};

} // namespace Velmor::Serialization
