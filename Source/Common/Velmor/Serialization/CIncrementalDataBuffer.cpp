/*
 * Holds one typed value for snapshots, as a kind, a size and either a byte block or a nested
 * incremental object. Reads and comparisons demand the exact kind, and each write drops the old
 * value and stores a new one instead of overwriting bytes in place. WriteObject ties a nested
 * object to the one in a parent buffer and reports whether anything changed against it. Comparison
 * comes in two forms: against a plain value, and against another buffer.
 */
#include "Velmor/Serialization/CIncrementalDataBuffer.h"

#include "Velmor/Serialization/CIncrementalMemDataObject.h"
#include "Velmor/Serialization/IDeSerialize.h"
#include "Velmor/Serialization/ISerialize.h"

#include <climits>
#include <cstring>
#include <type_traits>

namespace Velmor::Serialization
{

CIncrementalDataBuffer::CIncrementalDataBuffer(const void* context) noexcept : mContext(context)
{
}

// Defaulted here, where CIncrementalMemDataObject is a complete type; the header only
// forward-declares it.
CIncrementalDataBuffer::~CIncrementalDataBuffer() = default;

// Leaves the context alone, since WriteObject hands it to the next nested object.
void CIncrementalDataBuffer::Release() noexcept
{
    mBytes.reset();
    mObject.reset();
    mSize = 0;
    mType = kDataNone;
}

// Guards the byte copies of the scalar helpers: the kind, the stored size and the presence of a
// block must all match.
bool CIncrementalDataBuffer::HasScalar(int type) const noexcept
{
    return mType == type && mSize == GetScalarSize(type) && mBytes != nullptr;
}

template <class T>
bool CIncrementalDataBuffer::ReadScalar(int type, T& value) const
{
    if (!HasScalar(type))
        return false;
    std::memcpy(&value, mBytes.get(), sizeof(T));
    return true;
}

template <class T>
bool CIncrementalDataBuffer::WriteScalar(int type, T value)
{
    // The old block is never reused, even for the same kind, which is the difference from
    // CDataBuffer. The value is passed by copy, so releasing first cannot destroy it.
    Release();
    mBytes.reset(new unsigned char[sizeof(T)]);
    std::memcpy(mBytes.get(), &value, sizeof(T));
    mSize = sizeof(T);
    mType = type;
    return true;
}

template <class T>
bool CIncrementalDataBuffer::EqualsScalar(int type, T value) const
{
    T stored{};
    if (!ReadScalar(type, stored))
        return false;
    // Floating-point values use AreFloatsEquivalent, the other scalars plain ==. The comparison
    // between two buffers below does not come through here.
    if constexpr (std::is_floating_point_v<T>)
        return AreFloatsEquivalent(stored, value);
    else
        return stored == value;
}

bool CIncrementalDataBuffer::ReadBool(bool& value) const
{
    return ReadScalar(kDataBool, value);
}

bool CIncrementalDataBuffer::ReadInt(int& value) const
{
    return ReadScalar(kDataInt32, value);
}

bool CIncrementalDataBuffer::ReadInt64(std::int64_t& value) const
{
    return ReadScalar(kDataInt64, value);
}

bool CIncrementalDataBuffer::ReadFloat(float& value) const
{
    return ReadScalar(kDataFloat32, value);
}

bool CIncrementalDataBuffer::ReadDouble(double& value) const
{
    return ReadScalar(kDataFloat64, value);
}

bool CIncrementalDataBuffer::ReadString(char*& value) const
{
    if (mType != kDataString)
        return false;
    // Set before the test so that a null text succeeds with a null pointer; otherwise the caller
    // gets a new[] copy that includes the terminator.
    value = nullptr;
    if (mBytes != nullptr && mSize != 0)
    {
        value = new char[mSize];
        std::memcpy(value, mBytes.get(), mSize);
    }
    return true;
}

bool CIncrementalDataBuffer::ReadBinary(void*& data, std::uint64_t& size) const
{
    if (mType != kDataBytes)
        return false;
    // An empty block also succeeds, with null and 0; the caller owns a copy only when data is not
    // null.
    data = nullptr;
    size = 0;
    if (mBytes != nullptr && mSize != 0)
    {
        auto* copy = new std::uint8_t[mSize];
        std::memcpy(copy, mBytes.get(), mSize);
        data = copy;
        size = mSize;
    }
    return true;
}

bool CIncrementalDataBuffer::ReadBinary(void*& data, int& size) const
{
    // Rejects a size above INT_MAX before anything is copied, so the narrowing below keeps the
    // value.
    if (mType != kDataBytes || mSize > static_cast<std::uint64_t>(INT_MAX))
        return false;
    std::uint64_t wide = 0;
    if (!ReadBinary(data, wide))
        return false;
    size = static_cast<int>(wide);
    return true;
}

// A null buffer only asks for the size. Too small a buffer fails without copying, but size then
// tells what is needed, so the caller can allocate and call again.
bool CIncrementalDataBuffer::ReadBinaryInto(void* buffer, std::uint64_t& size) const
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

bool CIncrementalDataBuffer::ReadObject(IDeSerialize& target) const
{
    if (mType != kDataObject || mObject == nullptr)
        return false;
    return target.DeSerializeFrom(*mObject);
}

bool CIncrementalDataBuffer::WriteBool(bool value)
{
    return WriteScalar(kDataBool, value);
}

bool CIncrementalDataBuffer::WriteInt(int value)
{
    return WriteScalar(kDataInt32, value);
}

bool CIncrementalDataBuffer::WriteInt64(std::int64_t value)
{
    return WriteScalar(kDataInt64, value);
}

bool CIncrementalDataBuffer::WriteFloat(float value)
{
    return WriteScalar(kDataFloat32, value);
}

bool CIncrementalDataBuffer::WriteDouble(double value)
{
    return WriteScalar(kDataFloat64, value);
}

bool CIncrementalDataBuffer::WriteString(const char* value)
{
    // Copied before Release, so value may point at this buffer's own text. A null value ends as
    // kind String with no block and size 0, while "" has size 1.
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

bool CIncrementalDataBuffer::WriteBinary(const void* data, std::uint64_t size)
{
    if (data == nullptr)
        size = 0;
    // Built first for the same reason: data may lie in the block about to be freed.
    std::unique_ptr<unsigned char[]> block(size != 0 ? new unsigned char[size] : nullptr);
    if (size != 0)
        std::memcpy(block.get(), data, size);
    Release();
    mBytes = std::move(block);
    mSize = size;
    mType = kDataBytes;
    return true;
}

bool CIncrementalDataBuffer::WriteObject(const ISerialize& source, const CIncrementalDataBuffer* parent, bool& unchanged)
{
    // Borrowed, and null when the parent is missing or holds another kind. The parent must be a
    // different buffer, because Release below destroys this buffer's own nested object.
    CIncrementalMemDataObject* parentObject = nullptr;
    if (parent != nullptr && parent->mType == kDataObject && parent->mSize != 0)
        parentObject = parent->mObject.get();
    Release();
    mObject = std::make_unique<CIncrementalMemDataObject>(parentObject, false, mContext);
    mSize = kDataObjectSize;
    mType = kDataObject;
    const bool written = source.SerializeTo(*mObject);
    // Asked only after the source has written its values, since the answer depends on them. It is
    // set even when the source fails, so callers need to look at both results.
    unchanged = mObject->IsUnchanged();
    return written;
}

// Takes ownership. A null object leaves the buffer empty with kind None rather than as an object
// without content.
void CIncrementalDataBuffer::SetObject(std::unique_ptr<CIncrementalMemDataObject> object)
{
    Release();
    if (object == nullptr)
        return;
    mObject = std::move(object);
    mSize = kDataObjectSize;
    mType = kDataObject;
}

bool CIncrementalDataBuffer::Equals(bool value) const
{
    return EqualsScalar(kDataBool, value);
}

bool CIncrementalDataBuffer::Equals(int value) const
{
    return EqualsScalar(kDataInt32, value);
}

bool CIncrementalDataBuffer::Equals(std::int64_t value) const
{
    return EqualsScalar(kDataInt64, value);
}

bool CIncrementalDataBuffer::Equals(float value) const
{
    return EqualsScalar(kDataFloat32, value);
}

bool CIncrementalDataBuffer::Equals(double value) const
{
    return EqualsScalar(kDataFloat64, value);
}

bool CIncrementalDataBuffer::Equals(const char* value) const
{
    if (mType != kDataString)
        return false;
    const bool storedNull = mBytes == nullptr || mSize == 0;
    // Null matches only null; strcmp is reached only with two real texts, the stored one ending in
    // the terminator WriteString copied.
    if (storedNull || value == nullptr)
        return storedNull && value == nullptr;
    return std::strcmp(reinterpret_cast<const char*>(mBytes.get()), value) == 0;
}

bool CIncrementalDataBuffer::Equals(const void* data, std::uint64_t size) const
{
    if (mType != kDataBytes)
        return false;
    const std::uint64_t held = mBytes != nullptr ? mSize : 0;
    if (data == nullptr)
        size = 0;
    return held == size && (size == 0 || std::memcmp(mBytes.get(), data, size) == 0);
}

bool CIncrementalDataBuffer::Equals(const CIncrementalDataBuffer& other) const
{
    if (mType != other.mType || mSize != other.mSize)
        return false;
    // Every buffer owns its nested object alone, so two separate buffers that both hold one
    // compare as different, whatever the objects contain.
    if (mType == kDataObject)
        return mObject == other.mObject; // nested objects are equal only as the same object
    const bool withData = mBytes != nullptr && mSize != 0;
    const bool otherWithData = other.mBytes != nullptr && other.mSize != 0;
    if (!withData || !otherWithData)
        return withData == otherWithData;
    // Scalars are compared by their bytes here too, so 0.0 and -0.0 differ.
    return std::memcmp(mBytes.get(), other.mBytes.get(), mSize) == 0;
}

} // namespace Velmor::Serialization
