#pragma once

#include <cstdint>

namespace Velmor::Serialization
{

class ISerialize;

/** Named, typed values to write. Writing a name again replaces its earlier value, whatever its
    kind. Every write answers whether the encoding succeeded. */
class IWriteDataStream
{
public:
    virtual bool WriteBool(const char* name, bool value) = 0;
    virtual bool WriteInt(const char* name, int value) = 0;
    virtual bool WriteInt64(const char* name, std::int64_t value) = 0;
    virtual bool WriteFloat(const char* name, float value) = 0;
    virtual bool WriteDouble(const char* name, double value) = 0;
    virtual bool WriteString(const char* name, const char* value) = 0;
    virtual bool WriteBinary(const char* name, const void* data, std::uint64_t size) = 0;
    /** Makes a fresh nested object under the name (kept even when the source writes nothing)
        and answers the source's SerializeTo on it. */
    virtual bool WriteObject(const char* name, const ISerialize& source) = 0;
    virtual const void* GetContext() const = 0;
    virtual ~IWriteDataStream() = default;
};

} // namespace Velmor::Serialization
