/*
 * Keeps named values as data buffers in one table and moves them to and from other streams. Reads
 * find their buffer through GetBuffer and hand the call on to it; typed writes go through Store,
 * which builds a new buffer and puts it in place of the old one. For storage, SerializeTo writes
 * the sorted name list first and the values second. DeSerializeFrom takes the two parts in that
 * order: the list decides which entries stay, then the values are read.
 */
#include "Velmor/Serialization/Documents/CMemDataObject.h"

#include "Velmor/Serialization/Documents/CMemDataObjectWriter.h"
#include "Velmor/Serialization/DataStreamItems.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"
#include "Velmor/Serialization/TypeSerializers/TStdContainerSerializer.h"

#include <algorithm>
#include <unordered_set>

namespace Velmor::Serialization
{
namespace
{

// These names are part of the stored form: SerializeTo and DeSerializeFrom both use them, so data
// stored under one spelling cannot be read back under another.
const char* const kIdsName = "ids";
const char* const kDataName = "data";
const char* const kIdItemName = "id";

// Reads the "ids" list. The stored count is checked against the names actually stored before
// anything is sized by it: a negative count, or one the stored names do not fill, fails.
class CIdsReader final : public IDeSerialize
{
public:
    explicit CIdsReader(const std::vector<std::string>& current) : mCurrent(current) {}

    // With current names a and b, a partial stream that gives a count of 3 and only the item at
    // index 2, c, yields a, b, c: indexes 0 and 1 fall back to the current names. Without that
    // item the read fails, as index 2 has no current name to fall back on.
    bool DeSerializeFrom(const IReadDataStream& stream) override
    {
        // Set before anything can fail, so that the object's DeSerializeFrom can tell a malformed
        // list from an absent one.
        called = true;
        const bool partial = stream.GetModeFlag();
        int count = 0;
        if (!stream.ReadInt(GetListCountName(kIdItemName).c_str(), count))
        {
            if (!partial)
                return false;
            count = static_cast<int>(mCurrent.size());
        }
        if (count < 0)
            return false;
        names.clear();
        for (int index = 0; index < count; ++index)
        {
            char* text = nullptr;
            const bool found = stream.ReadString(GetListItemName(kIdItemName, index).c_str(), text);
            const bool named = found && text != nullptr && *text != '\0';
            if (named)
                names.emplace_back(text);
            delete[] text;
            if (named)
                continue;
            // A partial list leaves out the names it does not change.
            if (!partial || index >= static_cast<int>(mCurrent.size()))
                return false;
            names.push_back(mCurrent[static_cast<std::size_t>(index)]);
        }
        return true;
    }

    std::vector<std::string> names;
    bool called = false; // false when the stream holds no list at all

private:
    const std::vector<std::string>& mCurrent;
};

} // namespace

CMemDataObject::CMemDataObject(const void* context) : mContext(context)
{
}

// Each buffer has a single owner, so the values are copied by writing them again into this object.
// The mode flag and context are set before the loop because Store passes both on to each new
// buffer.
CMemDataObject::CMemDataObject(const CMemDataObject& other) : mModeFlag(other.mModeFlag), mContext(other.mContext)
{
    for (const auto& [name, buffer] : other.mValues)
    {
        if (buffer->GetType() == kDataString && buffer->GetSize() == 0)
            WriteString(name.c_str(), nullptr); // a null text writes nothing through WriteTo
        else if (buffer->GetType() == kDataNone)
        {
            // A name read without a value (stored kind "None") stays a name without a value.
            auto empty = std::make_unique<CDataBuffer>(0, mContext);
            // This entry bypasses Store, which drops a buffer of this kind, so the mode flag is
            // set here by hand.
            empty->SetModeFlag(mModeFlag);
            mValues.emplace(name, std::move(empty));
        }
        else
            buffer->WriteTo(*this, name.c_str());
    }
}

CMemDataObject::~CMemDataObject() = default;

bool CMemDataObject::GetModeFlag() const
{
    return mModeFlag;
}

// The table keeps ownership: the pointer is good until the value is written again or removed, as
// Store replaces the buffer instead of changing it. A null name is treated as an absent one, so
// the Read methods answer false for it.
const CDataBuffer* CMemDataObject::GetBuffer(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    const auto found = mValues.Find(name);
    return found == mValues.end() ? nullptr : found->second.get();
}

bool CMemDataObject::ReadBool(const char* name, bool& value) const
{
    const CDataBuffer* buffer = GetBuffer(name);
    return buffer != nullptr && buffer->ReadBool(value);
}

bool CMemDataObject::ReadInt(const char* name, int& value) const
{
    const CDataBuffer* buffer = GetBuffer(name);
    return buffer != nullptr && buffer->ReadInt(value);
}

bool CMemDataObject::ReadInt64(const char* name, std::int64_t& value) const
{
    const CDataBuffer* buffer = GetBuffer(name);
    return buffer != nullptr && buffer->ReadInt64(value);
}

bool CMemDataObject::ReadFloat(const char* name, float& value) const
{
    const CDataBuffer* buffer = GetBuffer(name);
    return buffer != nullptr && buffer->ReadFloat(value);
}

bool CMemDataObject::ReadDouble(const char* name, double& value) const
{
    const CDataBuffer* buffer = GetBuffer(name);
    return buffer != nullptr && buffer->ReadDouble(value);
}

bool CMemDataObject::ReadString(const char* name, char*& value) const
{
    const CDataBuffer* buffer = GetBuffer(name);
    return buffer != nullptr && buffer->ReadString(value);
}

bool CMemDataObject::ReadBinary(const char* name, void*& data, int& size) const
{
    const CDataBuffer* buffer = GetBuffer(name);
    return buffer != nullptr && buffer->ReadBinary(data, size);
}

bool CMemDataObject::ReadBinary(const char* name, void*& data, std::uint64_t& size) const
{
    const CDataBuffer* buffer = GetBuffer(name);
    return buffer != nullptr && buffer->ReadBinary(data, size);
}

bool CMemDataObject::ReadObject(const char* name, IDeSerialize& target) const
{
    const CDataBuffer* buffer = GetBuffer(name);
    return buffer != nullptr && buffer->ReadObject(target);
}

bool CMemDataObject::ReadBinaryInto(const char* name, void* buffer, std::uint64_t& size) const
{
    const CDataBuffer* value = GetBuffer(name);
    return value != nullptr && value->ReadBinaryInto(buffer, size);
}

const void* CMemDataObject::GetContext() const
{
    return mContext;
}

bool CMemDataObject::HasValue(const char* name) const
{
    return GetBuffer(name) != nullptr;
}

// The result is that of the write alone. With a null or empty name the write still runs and its
// result is returned, but the buffer is discarded. A write that leaves the buffer at kDataNone
// removes the old value and stores nothing in its place.
template <class Write>
bool CMemDataObject::Store(const char* name, Write write)
{
    // The name may be one of our own keys, and the source one of our own nested objects:
    // build the new value before the old one goes.
    const std::string key(name != nullptr ? name : "");
    auto buffer = std::make_unique<CDataBuffer>(0, mContext);
    buffer->SetModeFlag(mModeFlag);
    const bool written = write(*buffer);
    RemoveValue(key.c_str());
    if (!key.empty() && buffer->GetType() != kDataNone)
        mValues.emplace(key, std::move(buffer));
    return written;
}

bool CMemDataObject::WriteBool(const char* name, bool value)
{
    return Store(name, [&](CDataBuffer& buffer) { return buffer.WriteBool(value); });
}

bool CMemDataObject::WriteInt(const char* name, int value)
{
    return Store(name, [&](CDataBuffer& buffer) { return buffer.WriteInt(value); });
}

bool CMemDataObject::WriteInt64(const char* name, std::int64_t value)
{
    return Store(name, [&](CDataBuffer& buffer) { return buffer.WriteInt64(value); });
}

bool CMemDataObject::WriteFloat(const char* name, float value)
{
    return Store(name, [&](CDataBuffer& buffer) { return buffer.WriteFloat(value); });
}

bool CMemDataObject::WriteDouble(const char* name, double value)
{
    return Store(name, [&](CDataBuffer& buffer) { return buffer.WriteDouble(value); });
}

bool CMemDataObject::WriteString(const char* name, const char* value)
{
    return Store(name, [&](CDataBuffer& buffer) { return buffer.WriteString(value); });
}

bool CMemDataObject::WriteBinary(const char* name, const void* data, std::uint64_t size)
{
    return Store(name, [&](CDataBuffer& buffer) { return buffer.WriteBinary(data, size); });
}

bool CMemDataObject::WriteObject(const char* name, const ISerialize& source)
{
    return Store(name, [&](CDataBuffer& buffer) { return buffer.WriteObject(source); });
}

bool CMemDataObject::RemoveValue(const char* name)
{
    if (name != nullptr)
    {
        const auto found = mValues.Find(name);
        if (found != mValues.end())
            mValues.erase(found);
    }
    return true;
}

void CMemDataObject::RemoveAll()
{
    mValues.clear();
}

// The names are copies, so a caller may remove entries while it walks the list, as DeSerializeFrom
// does.
std::vector<std::string> CMemDataObject::GetSortedNames() const
{
    std::vector<std::string> names;
    names.reserve(mValues.size());
    for (const auto& entry : mValues)
        names.push_back(entry.first);
    std::sort(names.begin(), names.end());
    return names;
}

bool CMemDataObject::CopyTo(IWriteDataStream& stream) const
{
    bool result = true;
    for (const auto& [name, buffer] : mValues)
    {
        // Called on its own line, not inside the && below, so a value that fails does not keep the
        // later ones from being written.
        const bool written = buffer->WriteTo(stream, name.c_str());
        result = result && written;
    }
    return result;
}

// Takes the values in table order, unlike the sorted name list. Reading does not depend on that
// order, since CMemDataDeSerializer asks for each value by its name.
bool CMemDataObject::CMemDataSerializer::SerializeTo(IWriteDataStream& stream) const
{
    bool result = true;
    for (const auto& [name, buffer] : mObject.mValues)
    {
        const bool written = stream.WriteObject(name.c_str(), *buffer);
        result = result && written;
    }
    return result;
}

// An entry that exists is read in place and keeps its buffer; a new name gets a fresh one. A name
// listed twice is added the first time and read again into the same buffer the second time.
bool CMemDataObject::CMemDataDeSerializer::DeSerializeFrom(const IReadDataStream& stream)
{
    mCalled = true;
    bool result = true;
    for (const std::string& name : mNames)
    {
        if (name.empty())
            continue;
        const auto found = mObject.mValues.Find(name.c_str());
        if (found != mObject.mValues.end())
        {
            // a value the stream does not hold stays as it was
            const bool read = stream.ReadObject(name.c_str(), *found->second);
            // Only a partial stream may leave an existing value out; for a name that is new here,
            // the read below must succeed on either kind of stream.
            result = result && (read || stream.GetModeFlag());
            continue;
        }
        auto buffer = std::make_unique<CDataBuffer>(0, nullptr);
        const bool read = stream.ReadObject(name.c_str(), *buffer);
        result = result && read;
        mObject.mValues.emplace(name, std::move(buffer));
    }
    return result;
}

bool CMemDataObject::SerializeTo(IWriteDataStream& stream) const
{
    const std::vector<std::string> names = GetSortedNames();
    // The pointers refer to the strings in names, which must stay unchanged until the list is
    // written.
    std::vector<const char*> texts;
    texts.reserve(names.size());
    for (const std::string& name : names)
        texts.push_back(name.c_str());
    const bool ids =
        stream.WriteObject(kIdsName, TStdContainerSerializer<std::vector<const char*>>(texts, kIdItemName));
    const bool data = stream.WriteObject(kDataName, CMemDataSerializer(*this));
    return ids && data;
}

// With entries a and b and a stored list of b and c, a is removed, b is read in place and c is
// added.
bool CMemDataObject::DeSerializeFrom(const IReadDataStream& stream)
{
    const bool partial = stream.GetModeFlag();
    const std::vector<std::string> current = GetSortedNames();
    std::vector<std::string> wanted;
    CIdsReader reader(current);
    if (stream.ReadObject(kIdsName, reader))
        wanted = std::move(reader.names);
    else if (partial && !reader.called)
        wanted = current; // a partial stream without a list keeps every name
    else
        return false; // a malformed or missing list changes nothing

    // The changes start here, once the list has been accepted. Removals come before the values are
    // read, so a failure in the values returns false with the removals already made.
    const std::unordered_set<std::string> keep(wanted.begin(), wanted.end());
    for (const std::string& name : current)
        if (keep.count(name) == 0)
            RemoveValue(name.c_str());

    CMemDataDeSerializer values(*this, wanted);
    if (stream.ReadObject(kDataName, values))
        return true;
    // Without "data" only a partial stream, or a list of no names, reads as unchanged.
    return !values.WasCalled() && (partial || wanted.empty());
}

// CopyTo writes each value under its own name, so no "ids" or "data" level appears in the stream.
bool CMemDataObjectWriter::SerializeTo(IWriteDataStream& stream) const
{
    return mObject != nullptr && mObject->CopyTo(stream);
}

} // namespace Velmor::Serialization
