/*
 * Holds one value at a time, as a kind number plus either a byte block or a nested memory object,
 * and moves it between callers and streams. The scalar kinds share a few templates: HasScalar
 * decides whether the held value is of the asked kind, and the read, write and compare helpers
 * build on its answer. A write of another kind goes through Release first, so nothing of the
 * previous value stays behind. SerializeTo and DeSerializeFrom carry the kind beside the value,
 * while WriteTo puts out the bare value under a name its caller chooses.
 */
#include "Velmor/Serialization/CDataBuffer.h"

#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/CMemDataObject.h"
#include "Velmor/Serialization/CMemDataObjectWriter.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <climits>
#include <cstring>

namespace Velmor::Serialization
{
namespace
{

// Adds no terminator of its own: the size must already count the one stored with the text, as
// WriteString does. The caller owns the copy and frees it with delete[].
char* CopyText(const unsigned char* bytes, std::uint64_t size)
{
    char* copy = new char[size];
    std::memcpy(copy, bytes, size);
    return copy;
}

} // namespace

CDataBuffer::CDataBuffer(std::uint64_t size, const void* context) : mSize(size), mContext(context)
{
    // The kind stays None even with a block, so typed reads fail until a write sets a kind, and
    // the first write replaces this block instead of filling it.
    if (size != 0)
        mBytes.reset(new unsigned char[size]);
}

// Defined here because the header only forward-declares CMemDataObject, and destroying the
// unique_ptr needs the complete type.
CDataBuffer::~CDataBuffer() = default;

// Returns to kind None but keeps the context and the mode flag, which belong to the buffer and not
// to its value. A nested object made after this still receives both.
void CDataBuffer::Release() noexcept
{
    mBytes.reset();
    mObject.reset();
    mSize = 0;
    mType = kDataNone;
}

// Kind, size and block must all agree before bytes are copied as a scalar. The block test also
// covers a buffer whose size is set without data.
bool CDataBuffer::HasScalar(int type) const noexcept
{
    return mType == type && mSize == GetScalarSize(type) && mBytes != nullptr;
}

template <class T>
bool CDataBuffer::ReadScalar(int type, T& value) const
{
    if (!HasScalar(type))
        return false;
    // Copied bytewise because the block is plain unsigned char storage; value is left untouched
    // when the kind does not match.
    std::memcpy(&value, mBytes.get(), sizeof(T));
    return true;
}

template <class T>
bool CDataBuffer::WriteScalar(int type, T value)
{
    // A scalar of the same kind is overwritten in place: WriteInt(5) followed by WriteInt(7) keeps
    // the block, while a WriteFloat after that releases it and allocates a new one.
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

// A different kind counts as unequal, with no conversion: a stored 64-bit 5 does not equal the int
// 5. Floating-point values go through AreFloatsEquivalent rather than ==.
template <class T>
bool CDataBuffer::EqualsScalar(int type, T value) const
{
    T stored{};
    if (!ReadScalar(type, stored))
        return false;
    if constexpr (std::is_floating_point_v<T>)
        return AreFloatsEquivalent(stored, value);
    else
        return stored == value;
}

bool CDataBuffer::GetModeFlag() const
{
    return mModeFlag;
}

bool CDataBuffer::ReadBool(bool& value) const
{
    return ReadScalar(kDataBool, value);
}

bool CDataBuffer::ReadInt(int& value) const
{
    return ReadScalar(kDataInt32, value);
}

bool CDataBuffer::ReadInt64(std::int64_t& value) const
{
    return ReadScalar(kDataInt64, value);
}

bool CDataBuffer::ReadFloat(float& value) const
{
    return ReadScalar(kDataFloat32, value);
}

bool CDataBuffer::ReadDouble(double& value) const
{
    return ReadScalar(kDataFloat64, value);
}

// The result tells whether the kind is text, the pointer whether the text is null. An empty text
// is stored as one byte, its terminator, so it comes back as "" and not as null.
bool CDataBuffer::ReadString(char*& value) const
{
    if (mType != kDataString)
        return false;
    value = mBytes != nullptr && mSize != 0 ? CopyText(mBytes.get(), mSize) : nullptr;
    return true;
}

bool CDataBuffer::ReadBinary(void*& data, std::uint64_t& size) const
{
    if (mType != kDataBytes)
        return false;
    // An empty block is a successful read with a null pointer and size 0, so callers must not take
    // null for a failure.
    if (mBytes == nullptr || mSize == 0)
    {
        data = nullptr;
        size = 0;
        return true;
    }
    auto* copy = new std::uint8_t[mSize];
    std::memcpy(copy, mBytes.get(), mSize);
    data = copy;
    size = mSize;
    return true;
}

bool CDataBuffer::ReadBinary(void*& data, int& size) const
{
    // Tested before the wide overload runs, so an oversized block is never copied and the outputs
    // stay as they were.
    if (mType != kDataBytes || mSize > static_cast<std::uint64_t>(INT_MAX))
        return false; // a size that does not fit is not narrowed
    std::uint64_t wide = 0;
    if (!ReadBinary(data, wide))
        return false;
    size = static_cast<int>(wide);
    return true;
}

// Supports asking for the size first. With 10 bytes held, a null buffer sets size to 10 and
// succeeds; a size of 4 fails, copies nothing and also sets 10; a size of 16 copies 10 bytes and
// sets size to 10.
bool CDataBuffer::ReadBinaryInto(void* buffer, std::uint64_t& size) const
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

// The target pulls its values out of the nested object, and its own result is passed on.
bool CDataBuffer::ReadObject(IDeSerialize& target) const
{
    if (mType != kDataObject || mObject == nullptr)
        return false;
    return target.DeSerializeFrom(*mObject);
}

const void* CDataBuffer::GetContext() const
{
    return mContext;
}

bool CDataBuffer::WriteBool(bool value)
{
    return WriteScalar(kDataBool, value);
}

bool CDataBuffer::WriteInt(int value)
{
    return WriteScalar(kDataInt32, value);
}

bool CDataBuffer::WriteInt64(std::int64_t value)
{
    return WriteScalar(kDataInt64, value);
}

bool CDataBuffer::WriteFloat(float value)
{
    return WriteScalar(kDataFloat32, value);
}

bool CDataBuffer::WriteDouble(double value)
{
    return WriteScalar(kDataFloat64, value);
}

bool CDataBuffer::WriteString(const char* value)
{
    // Copy first: the text may be this buffer's own.
    std::unique_ptr<unsigned char[]> copy;
    std::uint64_t size = 0;
    if (value != nullptr)
    {
        // The terminator is counted and stored, so "abc" takes 4 bytes. ReadString and Equals rely
        // on it being there.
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

bool CDataBuffer::WriteBinary(const void* data, std::uint64_t size)
{
    // Null data means an empty block whatever size was passed, so the copies below never read from
    // null.
    if (data == nullptr)
        size = 0;
    if (!(mType == kDataBytes && mSize == size && mBytes != nullptr))
    {
        // Filled before Release because data may point into the block that Release frees. If the
        // allocation throws, the old value is still in place.
        std::unique_ptr<unsigned char[]> block(size != 0 ? new unsigned char[size] : nullptr);
        if (size != 0)
            std::memcpy(block.get(), data, size);
        Release();
        mBytes = std::move(block);
        mSize = size;
        mType = kDataBytes;
        return true;
    }
    // Same size, so the block is reused. The source may overlap it, hence memmove; writing the
    // block onto itself needs no copy.
    if (size != 0 && mBytes.get() != data)
        std::memmove(mBytes.get(), data, size);
    return true;
}

bool CDataBuffer::WriteObject(const ISerialize& source)
{
    // The mode flag is handed over only when the nested object is made, so a later SetModeFlag
    // does not reach an object already held.
    if (mType != kDataObject || mObject == nullptr)
    {
        Release();
        mObject = std::make_unique<CMemDataObject>(mContext);
        mObject->SetModeFlag(mModeFlag);
        // Objects carry a fixed size constant; it says nothing about how much the nested object
        // contains.
        mSize = kDataObjectSize;
        mType = kDataObject;
    }
    return source.SerializeTo(*mObject);
}

bool CDataBuffer::Equals(bool value) const
{
    return EqualsScalar(kDataBool, value);
}

bool CDataBuffer::Equals(int value) const
{
    return EqualsScalar(kDataInt32, value);
}

bool CDataBuffer::Equals(std::int64_t value) const
{
    return EqualsScalar(kDataInt64, value);
}

bool CDataBuffer::Equals(float value) const
{
    return EqualsScalar(kDataFloat32, value);
}

bool CDataBuffer::Equals(double value) const
{
    return EqualsScalar(kDataFloat64, value);
}

bool CDataBuffer::Equals(const char* value) const
{
    if (mType != kDataString)
        return false;
    // A null text equals only null: it differs from "", which has a block of one byte.
    const bool storedNull = mBytes == nullptr || mSize == 0;
    if (storedNull || value == nullptr)
        return storedNull && value == nullptr;
    return std::strcmp(reinterpret_cast<const char*>(mBytes.get()), value) == 0;
}

bool CDataBuffer::Equals(const void* data, std::uint64_t size) const
{
    if (mType != kDataBytes)
        return false;
    // Null data compares as an empty block, matching how WriteBinary stores it.
    const std::uint64_t held = mBytes != nullptr ? mSize : 0;
    if (data == nullptr)
        size = 0;
    return held == size && (size == 0 || std::memcmp(mBytes.get(), data, size) == 0);
}

bool CDataBuffer::SerializeTo(IWriteDataStream& stream) const
{
    const char* typeName = GetDataTypeName(mType);
    if (typeName == nullptr)
        return false;
    // The value is still attempted when writing the kind fails; the result is true only if both
    // went through. Kind None has no value to write and takes the default branch.
    const bool typed = stream.WriteString("type", typeName);
    bool value = true;
    switch (mType)
    {
    case kDataObject: value = mObject != nullptr && stream.WriteObject("value", *mObject); break;
    case kDataBool: { bool v = false; value = ReadBool(v) && stream.WriteBool("value", v); break; }
    case kDataInt32: { int v = 0; value = ReadInt(v) && stream.WriteInt("value", v); break; }
    case kDataFloat32: { float v = 0; value = ReadFloat(v) && stream.WriteFloat("value", v); break; }
    case kDataFloat64: { double v = 0; value = ReadDouble(v) && stream.WriteDouble("value", v); break; }
    case kDataInt64: { std::int64_t v = 0; value = ReadInt64(v) && stream.WriteInt64("value", v); break; }
    case kDataString:
        value = stream.WriteString("value", mBytes != nullptr && mSize != 0 ? reinterpret_cast<const char*>(mBytes.get()) : nullptr);
        break;
    case kDataBytes:
    {
        // Gives the stream a valid address to go with size 0 when there is no block, so it never
        // receives a null pointer.
        static const unsigned char empty = 0;
        value = stream.WriteBinary("value", mBytes != nullptr ? mBytes.get() : &empty, mBytes != nullptr ? mSize : 0);
        break;
    }
    default: break;
    }
    return typed && value;
}

bool CDataBuffer::DeSerializeFrom(const IReadDataStream& stream)
{
    const bool partial = stream.GetModeFlag();
    int type = -1;
    char* typeName = nullptr;
    if (stream.ReadString("type", typeName))
    {
        // An absent or unknown kind leaves type negative; the name was handed over by the stream
        // and is freed here.
        type = FindDataType(typeName);
        delete[] typeName;
    }
    if (type < 0)
    {
        if (!partial)
            return false;
        type = mType; // a partial stream keeps the current kind
    }
    // Worked out before the switch, since the object case below changes mType and mObject and the
    // answer would then be true for an object just made.
    const bool heldKind = mType == type && (type == kDataObject ? mObject != nullptr : type == kDataString || type == kDataBytes || HasScalar(type));
    // With a partial stream and an int 5 held, a missing int value keeps the 5 and succeeds. If a
    // text was held instead, the kinds differ, so the buffer is emptied and the read fails.
    const auto failed = [&] {
        if (partial && heldKind)
            return true; // absent value: unchanged
        Release();
        return false;
    };
    switch (type)
    {
    case kDataNone: Release(); return true;
    case kDataObject:
    {
        if (!heldKind)
        {
            Release();
            mObject = std::make_unique<CMemDataObject>(mContext);
            mSize = kDataObjectSize;
            mType = kDataObject;
        }
        return stream.ReadObject("value", *mObject) || failed();
    }
    case kDataBool: { bool v = false; return stream.ReadBool("value", v) ? WriteBool(v) : failed(); }
    case kDataInt32: { int v = 0; return stream.ReadInt("value", v) ? WriteInt(v) : failed(); }
    case kDataFloat32: { float v = 0; return stream.ReadFloat("value", v) ? WriteFloat(v) : failed(); }
    case kDataFloat64: { double v = 0; return stream.ReadDouble("value", v) ? WriteDouble(v) : failed(); }
    case kDataInt64: { std::int64_t v = 0; return stream.ReadInt64("value", v) ? WriteInt64(v) : failed(); }
    case kDataString:
    {
        char* text = nullptr;
        if (!stream.ReadString("value", text))
            return failed();
        WriteString(text);
        delete[] text;
        return true;
    }
    case kDataBytes:
    {
        void* data = nullptr;
        int size = 0;
        if (!stream.ReadBinary("value", data, size))
            return failed();
        // Takes ownership at once, so the bytes are freed on the negative-size path as well as
        // after WriteBinary has copied them.
        const std::unique_ptr<std::uint8_t[]> block(static_cast<std::uint8_t*>(data));
        if (size < 0)
            return failed();
        return WriteBinary(block.get(), static_cast<std::uint64_t>(size));
    }
    default: return false;
    }
}

const char* CDataBuffer::GetClassId() const
{
    return ClassId;
}

// Unlike SerializeTo, a null text is refused here instead of being passed on as null, and a nested
// object goes through CMemDataObjectWriter.
bool CDataBuffer::WriteTo(IWriteDataStream& stream, const char* name) const
{
    switch (mType)
    {
    case kDataObject: return mObject != nullptr && stream.WriteObject(name, CMemDataObjectWriter(mObject.get()));
    case kDataBool: { bool v = false; return ReadBool(v) && stream.WriteBool(name, v); }
    case kDataInt32: { int v = 0; return ReadInt(v) && stream.WriteInt(name, v); }
    case kDataFloat32: { float v = 0; return ReadFloat(v) && stream.WriteFloat(name, v); }
    case kDataFloat64: { double v = 0; return ReadDouble(v) && stream.WriteDouble(name, v); }
    case kDataInt64: { std::int64_t v = 0; return ReadInt64(v) && stream.WriteInt64(name, v); }
    case kDataString:
        return mBytes != nullptr && mSize != 0 && stream.WriteString(name, reinterpret_cast<const char*>(mBytes.get()));
    case kDataBytes:
    {
        static const unsigned char empty = 0;
        return stream.WriteBinary(name, mBytes != nullptr ? mBytes.get() : &empty, mBytes != nullptr ? mSize : 0);
    }
    default: return false;
    }
}

namespace
{
// Exists for its initialiser, which registers the class during static initialisation; nothing
// reads the variable, hence the attribute.
[[maybe_unused]] const bool dataBufferRegistered = Runtime::RegisterClass<CDataBuffer, CDataBuffer>();
} // namespace

} // namespace Velmor::Serialization
