#pragma once

#include <cstdint>

namespace Velmor::Serialization
{

class IDeSerialize;

/** Named, typed values to read. Every read answers whether the value was found and leaves the
    target as it was when it was not. Text and binary reads hand over new[] buffers (char for
    text, std::uint8_t for binary data) that the caller releases with delete[].
    The mode flag is true on streams holding only part of an object's values (undo differences):
    readers then treat an absent value as unchanged and still succeed. The context is null or
    points at the named attributes that name the purpose of the operation; nested streams inherit
    both. */
class IReadDataStream
{
public:
    virtual bool GetModeFlag() const = 0;
    [[nodiscard]] virtual bool ReadBool(const char* name, bool& value) const = 0;
    [[nodiscard]] virtual bool ReadInt(const char* name, int& value) const = 0;
    [[nodiscard]] virtual bool ReadInt64(const char* name, std::int64_t& value) const = 0;
    [[nodiscard]] virtual bool ReadFloat(const char* name, float& value) const = 0;
    [[nodiscard]] virtual bool ReadDouble(const char* name, double& value) const = 0;
    [[nodiscard]] virtual bool ReadString(const char* name, char*& value) const = 0;
    [[nodiscard]] virtual bool ReadBinary(const char* name, void*& data, int& size) const = 0;
    [[nodiscard]] virtual bool ReadBinary(const char* name, void*& data, std::uint64_t& size) const = 0;
    /** The target reads itself from the nested object of that name; false (target not called)
        when there is none. */
    [[nodiscard]] virtual bool ReadObject(const char* name, IDeSerialize& target) const = 0;
    /** A null buffer only sets size to the bytes held (true). A buffer smaller than that: size
        becomes the bytes needed, nothing is written, false. Otherwise fills it and sets size. */
    [[nodiscard]] virtual bool ReadBinaryInto(const char* name, void* buffer, std::uint64_t& size) const = 0;
    virtual const void* GetContext() const = 0;
    virtual ~IReadDataStream() = default;
};

} // namespace Velmor::Serialization
