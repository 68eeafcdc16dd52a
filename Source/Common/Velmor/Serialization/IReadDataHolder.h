/*
 * Lets a value read itself back without knowing its name: whoever supplies the holder has settled
 * which stored value it stands for, and the reader picks only the kind.
 */
#pragma once

#include <cstdint>

namespace Velmor::Serialization
{

class IDeSerialize;

/** One unnamed value to read, with the rules of IReadDataStream. */
class IReadDataHolder
{
public:
    virtual bool GetModeFlag() const = 0;
    [[nodiscard]] virtual bool ReadBool(bool& value) const = 0;
    [[nodiscard]] virtual bool ReadInt(int& value) const = 0;
    [[nodiscard]] virtual bool ReadInt64(std::int64_t& value) const = 0;
    [[nodiscard]] virtual bool ReadFloat(float& value) const = 0;
    [[nodiscard]] virtual bool ReadDouble(double& value) const = 0;
    [[nodiscard]] virtual bool ReadString(char*& value) const = 0;
    // Deleting through a void pointer is undefined, so the caller casts data back to std::uint8_t*
    // before delete[].
    [[nodiscard]] virtual bool ReadBinary(void*& data, int& size) const = 0;
    [[nodiscard]] virtual bool ReadBinary(void*& data, std::uint64_t& size) const = 0;
    [[nodiscard]] virtual bool ReadObject(IDeSerialize& target) const = 0;
    virtual const void* GetContext() const = 0;
    virtual ~IReadDataHolder() = default;
};

} // namespace Velmor::Serialization
