#pragma once

#include "Velmor/Serialization/Buffers/DataBufferTypes.h"
#include "Velmor/Serialization/IDeSerialize.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

namespace Velmor::Serialization
{

/** One typed value held in memory: a scalar, a text, a byte block or a nested data object of
    type TObject, which it owns. Reads are strict: a value is read only as the kind it was
    written as. Writing the kind already held reuses its storage. The memory buffers of plain
    and of incremental data objects are built on it; they make the nested objects. */
template <class TObject>
class TDataBufferValue
{
public:
    /** Kind None; a non-zero size allocates an uninitialised block. The context is borrowed and
        handed to nested objects. */
    explicit TDataBufferValue(const void* context, std::uint64_t size = 0) : mSize(size), mContext(context)
    {
        if (size != 0)
            mBytes.reset(new unsigned char[size]);
    }
    TDataBufferValue(const TDataBufferValue&) = delete;
    TDataBufferValue& operator=(const TDataBufferValue&) = delete;

    bool ReadBool(bool& value) const { return ReadScalar(kDataBool, value); }
    bool ReadInt(int& value) const { return ReadScalar(kDataInt32, value); }
    bool ReadInt64(std::int64_t& value) const { return ReadScalar(kDataInt64, value); }
    bool ReadFloat(float& value) const { return ReadScalar(kDataFloat32, value); }
    bool ReadDouble(double& value) const { return ReadScalar(kDataFloat64, value); }
    /** Hands over a new[] copy, or null for a null text. */
    bool ReadString(char*& value) const
    {
        if (mType != kDataString)
            return false;
        value = nullptr;
        if (HasData())
        {
            value = new char[mSize];
            std::memcpy(value, mBytes.get(), mSize);
        }
        return true;
    }
    bool ReadBinary(void*& data, std::uint64_t& size) const
    {
        if (mType != kDataBytes)
            return false;
        data = nullptr;
        size = 0;
        if (HasData())
        {
            auto* copy = new std::uint8_t[mSize];
            std::memcpy(copy, mBytes.get(), mSize);
            data = copy;
            size = mSize;
        }
        return true;
    }
    bool ReadBinary(void*& data, int& size) const
    {
        if (mType != kDataBytes || mSize > static_cast<std::uint64_t>(INT_MAX))
            return false; // a size that does not fit is not narrowed
        std::uint64_t wide = 0;
        if (!ReadBinary(data, wide))
            return false;
        size = static_cast<int>(wide);
        return true;
    }
    /** With a null buffer, answers the size needed; a buffer too small gets nothing and learns
        the size. */
    bool ReadBinaryInto(void* buffer, std::uint64_t& size) const
    {
        if (mType != kDataBytes)
            return false;
        const std::uint64_t held = mBytes != nullptr ? mSize : 0;
        if (buffer == nullptr)
        {
            size = held;
            return true;
        }
        if (size < held)
        {
            size = held;
            return false;
        }
        if (held != 0)
            std::memcpy(buffer, mBytes.get(), held);
        size = held;
        return true;
    }
    bool ReadObject(IDeSerialize& target) const
    {
        if (mType != kDataObject || mObject == nullptr)
            return false;
        return target.DeSerializeFrom(*mObject);
    }

    bool WriteBool(bool value) { return WriteScalar(kDataBool, value); }
    bool WriteInt(int value) { return WriteScalar(kDataInt32, value); }
    bool WriteInt64(std::int64_t value) { return WriteScalar(kDataInt64, value); }
    bool WriteFloat(float value) { return WriteScalar(kDataFloat32, value); }
    bool WriteDouble(double value) { return WriteScalar(kDataFloat64, value); }
    bool WriteString(const char* value)
    {
        // Copy first: the text may be this buffer's own.
        std::unique_ptr<unsigned char[]> copy;
        std::uint64_t size = 0;
        if (value != nullptr)
        {
            size = std::strlen(value) + 1;
            copy.reset(new unsigned char[size]);
            std::memcpy(copy.get(), value, size);
        }
        Release();
        mBytes = std::move(copy);
        mSize = size;
        mType = kDataString;
        return true;
    }
    bool WriteBinary(const void* data, std::uint64_t size)
    {
        if (data == nullptr)
            size = 0;
        if (mType == kDataBytes && mSize == size && mBytes != nullptr)
        {
            if (size != 0 && mBytes.get() != data)
                std::memmove(mBytes.get(), data, size); // the data may be this buffer's own
            return true;
        }
        std::unique_ptr<unsigned char[]> block(size != 0 ? new unsigned char[size] : nullptr);
        if (size != 0)
            std::memcpy(block.get(), data, size);
        Release();
        mBytes = std::move(block);
        mSize = size;
        mType = kDataBytes;
        return true;
    }

    bool Equals(bool value) const { return EqualsScalar(kDataBool, value); }
    bool Equals(int value) const { return EqualsScalar(kDataInt32, value); }
    bool Equals(std::int64_t value) const { return EqualsScalar(kDataInt64, value); }
    bool Equals(float value) const { return EqualsScalar(kDataFloat32, value); }
    bool Equals(double value) const { return EqualsScalar(kDataFloat64, value); }
    bool Equals(const char* value) const
    {
        if (mType != kDataString)
            return false;
        if (!HasData() || value == nullptr)
            return !HasData() && value == nullptr;
        return std::strcmp(GetText(), value) == 0;
    }
    bool Equals(const void* data, std::uint64_t size) const
    {
        if (mType != kDataBytes)
            return false;
        const std::uint64_t held = mBytes != nullptr ? mSize : 0;
        if (data == nullptr)
            size = 0;
        return held == size && (size == 0 || std::memcmp(mBytes.get(), data, size) == 0);
    }

    int GetType() const noexcept { return mType; }
    std::uint64_t GetSize() const noexcept { return mSize; }
    /** The nested object of kind Object, else null. */
    TObject* GetObject() const noexcept { return mObject.get(); }

protected:
    void Release() noexcept
    {
        mBytes.reset();
        mObject.reset();
        mSize = 0;
        mType = kDataNone;
    }
    /** Makes the value a nested object (owned); null leaves kind None. */
    void SetNestedObject(std::unique_ptr<TObject> object)
    {
        Release();
        if (object == nullptr)
            return;
        mObject = std::move(object);
        mSize = kDataObjectSize;
        mType = kDataObject;
    }
    bool HasScalar(int type) const noexcept
    {
        return mType == type && mSize == GetScalarSize(type) && mBytes != nullptr;
    }
    bool HasData() const noexcept { return mBytes != nullptr && mSize != 0; }
    /** The stored text of kind String (null for a null text). */
    const char* GetText() const noexcept { return HasData() ? reinterpret_cast<const char*>(mBytes.get()) : nullptr; }
    /** The stored block of kind Bytes and its size; a valid pointer even when empty. */
    const unsigned char* GetBlock() const noexcept
    {
        static const unsigned char empty = 0;
        return mBytes != nullptr ? mBytes.get() : &empty;
    }
    std::uint64_t GetBlockSize() const noexcept { return mBytes != nullptr ? mSize : 0; }
    const void* GetNestedContext() const noexcept { return mContext; }

    /** Kind, size and bytes equal (both without data counts); nested objects only as the same
        object. */
    bool HasSameValue(const TDataBufferValue& other) const
    {
        if (mType != other.mType || mSize != other.mSize)
            return false;
        if (mType == kDataObject)
            return mObject == other.mObject;
        if (!HasData() || !other.HasData())
            return HasData() == other.HasData();
        return std::memcmp(mBytes.get(), other.mBytes.get(), mSize) == 0;
    }

private:
    template <class T>
    bool ReadScalar(int type, T& value) const
    {
        if (!HasScalar(type))
            return false;
        std::memcpy(&value, mBytes.get(), sizeof(T));
        return true;
    }
    template <class T>
    bool WriteScalar(int type, T value)
    {
        if (!HasScalar(type))
        {
            Release();
            mBytes.reset(new unsigned char[sizeof(T)]);
            mSize = sizeof(T);
            mType = type;
        }
        std::memcpy(mBytes.get(), &value, sizeof(T));
        return true;
    }
    template <class T>
    bool EqualsScalar(int type, T value) const
    {
        T stored{};
        if (!ReadScalar(type, stored))
            return false;
        if constexpr (std::is_floating_point_v<T>)
            return AreFloatsEquivalent(stored, value);
        else
            return stored == value;
    }

    std::uint64_t mSize = 0;
    int mType = kDataNone;
    std::unique_ptr<unsigned char[]> mBytes;
    std::unique_ptr<TObject> mObject;
    const void* mContext;
};

} // namespace Velmor::Serialization
