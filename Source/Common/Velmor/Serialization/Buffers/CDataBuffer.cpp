/*
 * Turns one held value into two stream entries, its kind's name and its content, and rebuilds the
 * value from them. The kind tag in the inherited storage steers both directions: saving reads the
 * value strictly as that kind, and loading settles the kind first because it decides which typed
 * read to use. WriteTo switches on the same tag but stores no kind name, so whoever reads that
 * entry back must already know the kind.
 */
#include "Velmor/Serialization/Buffers/CDataBuffer.h"

#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"
#include "Velmor/Serialization/Documents/CMemDataObjectWriter.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"

namespace Velmor::Serialization
{

CDataBuffer::CDataBuffer(std::uint64_t size, const void* context) : TValue(context, size)
{
}

// Defined here because the header only forward-declares CMemDataObject, and destroying the owned
// object needs its complete type.
CDataBuffer::~CDataBuffer() = default;

bool CDataBuffer::GetModeFlag() const
{
    return mModeFlag;
}

const void* CDataBuffer::GetContext() const
{
    return GetNestedContext();
}

// A buffer without a nested object drops its old value before the source runs. If the source then
// fails, the buffer stays of kind Object with whatever was written so far.
bool CDataBuffer::WriteObject(const ISerialize& source)
{
    if (GetObject() == nullptr)
    {
        auto object = std::make_unique<CMemDataObject>(GetNestedContext());
        object->SetModeFlag(mModeFlag);
        SetNestedObject(std::move(object));
    }
    return source.SerializeTo(*GetObject());
}

bool CDataBuffer::SerializeTo(IWriteDataStream& stream) const
{
    const char* typeName = GetDataTypeName(GetType());
    if (typeName == nullptr)
        return false;
    // The result is kept rather than returned at once, so the value is still attempted when this
    // write fails.
    const bool typed = stream.WriteString("type", typeName);
    bool value = true;
    // Kind None reaches the default with value still true: an empty buffer stores only its type
    // name and succeeds.
    switch (GetType())
    {
    case kDataObject: value = GetObject() != nullptr && stream.WriteObject("value", *GetObject()); break;
    case kDataBool:
    {
        bool v = false;
        value = ReadBool(v) && stream.WriteBool("value", v);
        break;
    }
    case kDataInt32:
    {
        int v = 0;
        value = ReadInt(v) && stream.WriteInt("value", v);
        break;
    }
    case kDataFloat32:
    {
        float v = 0;
        value = ReadFloat(v) && stream.WriteFloat("value", v);
        break;
    }
    case kDataFloat64:
    {
        double v = 0;
        value = ReadDouble(v) && stream.WriteDouble("value", v);
        break;
    }
    case kDataInt64:
    {
        std::int64_t v = 0;
        value = ReadInt64(v) && stream.WriteInt64("value", v);
        break;
    }
    case kDataString: value = stream.WriteString("value", GetText()); break;
    case kDataBytes: value = stream.WriteBinary("value", GetBlock(), GetBlockSize()); break;
    default: break;
    }
    return typed && value;
}

bool CDataBuffer::DeSerializeFrom(const IReadDataStream& stream)
{
    const bool partial = stream.GetModeFlag();
    // FindDataType also answers -1 for an unknown name, so a missing and an unrecognised type take
    // the same path below.
    int type = -1;
    char* typeName = nullptr;
    if (stream.ReadString("type", typeName))
    {
        type = FindDataType(typeName);
        delete[] typeName;
    }
    if (type < 0)
    {
        if (!partial)
            return false;
        type = GetType(); // a partial stream keeps the current kind
    }
    // Must be worked out before the switch, which may replace the held object. Texts and blocks
    // count even without data, since a null text and an empty block are valid values.
    const bool heldKind =
        GetType() == type &&
        (type == kDataObject ? GetObject() != nullptr : type == kDataString || type == kDataBytes || HasScalar(type));
    // Example: a buffer holding Int32 5 meets a partial stream with type "Int32" but no value, so
    // it keeps 5 and succeeds; with type "Bool" it is emptied and the load fails.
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
            SetNestedObject(std::make_unique<CMemDataObject>(GetNestedContext()));
        return stream.ReadObject("value", *GetObject()) || failed();
    }
    case kDataBool:
    {
        bool v = false;
        return stream.ReadBool("value", v) ? WriteBool(v) : failed();
    }
    case kDataInt32:
    {
        int v = 0;
        return stream.ReadInt("value", v) ? WriteInt(v) : failed();
    }
    case kDataFloat32:
    {
        float v = 0;
        return stream.ReadFloat("value", v) ? WriteFloat(v) : failed();
    }
    case kDataFloat64:
    {
        double v = 0;
        return stream.ReadDouble("value", v) ? WriteDouble(v) : failed();
    }
    case kDataInt64:
    {
        std::int64_t v = 0;
        return stream.ReadInt64("value", v) ? WriteInt64(v) : failed();
    }
    case kDataString:
    {
        char* text = nullptr;
        if (!stream.ReadString("value", text))
            return failed();
        // WriteString makes its own copy, so the array handed over by the stream is still freed
        // here.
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
        // Takes ownership before the size check, so the early return frees the block too.
        const std::unique_ptr<std::uint8_t[]> block(static_cast<std::uint8_t*>(data));
        // Checked before the cast below, which would turn -1 into 18446744073709551615.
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

bool CDataBuffer::WriteTo(IWriteDataStream& stream, const char* name) const
{
    switch (GetType())
    {
    case kDataObject: return GetObject() != nullptr && stream.WriteObject(name, CMemDataObjectWriter(GetObject()));
    case kDataBool:
    {
        bool v = false;
        return ReadBool(v) && stream.WriteBool(name, v);
    }
    case kDataInt32:
    {
        int v = 0;
        return ReadInt(v) && stream.WriteInt(name, v);
    }
    case kDataFloat32:
    {
        float v = 0;
        return ReadFloat(v) && stream.WriteFloat(name, v);
    }
    case kDataFloat64:
    {
        double v = 0;
        return ReadDouble(v) && stream.WriteDouble(name, v);
    }
    case kDataInt64:
    {
        std::int64_t v = 0;
        return ReadInt64(v) && stream.WriteInt64(name, v);
    }
    case kDataString: return GetText() != nullptr && stream.WriteString(name, GetText());
    case kDataBytes: return stream.WriteBinary(name, GetBlock(), GetBlockSize());
    default: return false;
    }
}

namespace
{
// Initialising this constant performs the registration during static initialisation; the stored
// result is not read afterwards.
[[maybe_unused]] const bool dataBufferRegistered = Runtime::RegisterClass<CDataBuffer, CDataBuffer>();
} // namespace

} // namespace Velmor::Serialization
