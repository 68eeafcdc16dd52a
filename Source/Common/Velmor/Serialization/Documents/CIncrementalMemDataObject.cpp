/*
 * Stores named values as reference-counted records in a map, so that neighbouring snapshots can
 * hold the same record. A write drops the old entry, looks up the parent's record of that name,
 * and either takes another reference to it or creates a new record and clears mUnchanged. Reads
 * find the record by name and leave the conversion to its buffer. Diff relies on this sharing: it
 * compares record pointers, not contents, and descends into pairs of nested objects. Every map
 * entry owns exactly one reference, which must be released when the entry goes.
 */
#include "Velmor/Serialization/Documents/CIncrementalMemDataObject.h"

#include "Velmor/Serialization/Buffers/CIncrementalDataBuffer.h"
#include "Velmor/Serialization/Buffers/CSharedDataBuffer.h"

#include <memory>
#include <string>

namespace Velmor::Serialization
{

CIncrementalMemDataObject::CIncrementalMemDataObject(CIncrementalMemDataObject* parent, bool partial,
                                                     const void* context)
    : mParent(parent), mUnchanged(parent != nullptr), mPartial(partial), mContext(context)
{
}

CIncrementalMemDataObject::CIncrementalMemDataObject(const void* context)
    : CIncrementalMemDataObject(nullptr, false, context)
{
}

CIncrementalMemDataObject::~CIncrementalMemDataObject()
{
    // Gives back one reference per entry; a record that another snapshot also holds lives on
    // there.
    for (auto& entry : mValues)
        entry.second->Release();
}

bool CIncrementalMemDataObject::GetModeFlag() const
{
    // Diff sets this on its output when it leaves something out; otherwise it keeps the value
    // given at construction.
    return mPartial;
}

// The record is returned without an added reference, so a caller that stores it must call AddRef
// first.
CSharedDataBuffer* CIncrementalMemDataObject::FindRecord(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    const auto found = mValues.Find(name);
    return found == mValues.end() ? nullptr : found->second;
}

const CIncrementalDataBuffer* CIncrementalMemDataObject::GetBuffer(const char* name) const
{
    const CSharedDataBuffer* record = FindRecord(name);
    return record != nullptr ? &record->GetBuffer() : nullptr;
}

// As in the other reads, a name that is not stored answers false before value is touched, so a
// default set by the caller stays in place.
bool CIncrementalMemDataObject::ReadBool(const char* name, bool& value) const
{
    const CIncrementalDataBuffer* buffer = GetBuffer(name);
    return buffer != nullptr && buffer->ReadBool(value);
}

bool CIncrementalMemDataObject::ReadInt(const char* name, int& value) const
{
    const CIncrementalDataBuffer* buffer = GetBuffer(name);
    return buffer != nullptr && buffer->ReadInt(value);
}

bool CIncrementalMemDataObject::ReadInt64(const char* name, std::int64_t& value) const
{
    const CIncrementalDataBuffer* buffer = GetBuffer(name);
    return buffer != nullptr && buffer->ReadInt64(value);
}

bool CIncrementalMemDataObject::ReadFloat(const char* name, float& value) const
{
    const CIncrementalDataBuffer* buffer = GetBuffer(name);
    return buffer != nullptr && buffer->ReadFloat(value);
}

bool CIncrementalMemDataObject::ReadDouble(const char* name, double& value) const
{
    const CIncrementalDataBuffer* buffer = GetBuffer(name);
    return buffer != nullptr && buffer->ReadDouble(value);
}

bool CIncrementalMemDataObject::ReadString(const char* name, char*& value) const
{
    const CIncrementalDataBuffer* buffer = GetBuffer(name);
    return buffer != nullptr && buffer->ReadString(value);
}

bool CIncrementalMemDataObject::ReadBinary(const char* name, void*& data, int& size) const
{
    const CIncrementalDataBuffer* buffer = GetBuffer(name);
    return buffer != nullptr && buffer->ReadBinary(data, size);
}

bool CIncrementalMemDataObject::ReadBinary(const char* name, void*& data, std::uint64_t& size) const
{
    const CIncrementalDataBuffer* buffer = GetBuffer(name);
    return buffer != nullptr && buffer->ReadBinary(data, size);
}

bool CIncrementalMemDataObject::ReadObject(const char* name, IDeSerialize& target) const
{
    const CIncrementalDataBuffer* buffer = GetBuffer(name);
    return buffer != nullptr && buffer->ReadObject(target);
}

bool CIncrementalMemDataObject::ReadBinaryInto(const char* name, void* buffer, std::uint64_t& size) const
{
    const CIncrementalDataBuffer* value = GetBuffer(name);
    return value != nullptr && value->ReadBinaryInto(buffer, size);
}

const void* CIncrementalMemDataObject::GetContext() const
{
    return mContext;
}

bool CIncrementalMemDataObject::HasValue(const char* name) const
{
    return FindRecord(name) != nullptr;
}

// Callers remove the name first, so that the reference held by an earlier entry is released and
// not lost.
void CIncrementalMemDataObject::Put(const char* name, CSharedDataBuffer* record)
{
    mValues.emplace(std::string(name), record);
}

// Common path of the single-argument writes; the member pointer selects the buffer method that
// stores a T. If the parent holds 5 under the name, writing 5 shares its record and leaves
// mUnchanged alone, while writing 6 makes a new record and clears it.
template <class T>
bool CIncrementalMemDataObject::WriteValue(const char* name, T value, bool (CIncrementalDataBuffer::*write)(T))
{
    if (name == nullptr || *name == '\0')
        return false;
    const std::string key(name); // the name may be one of our own keys
    RemoveValue(key.c_str());
    // The parent's map has its own reference, so removing our entry above cannot have freed this
    // record.
    CSharedDataBuffer* parentRecord = mParent != nullptr ? mParent->FindRecord(key.c_str()) : nullptr;
    if (parentRecord != nullptr && parentRecord->GetBuffer().Equals(value))
    {
        // The new entry needs a reference of its own, because both maps will release the record.
        parentRecord->AddRef();
        Put(key.c_str(), parentRecord);
        return true;
    }
    // One value that differs from the parent, or has no counterpart there, is enough; later equal
    // writes do not set the flag again.
    mUnchanged = false;
    auto buffer = std::make_unique<CIncrementalDataBuffer>(mContext);
    (buffer.get()->*write)(value);
    Put(key.c_str(), new CSharedDataBuffer(std::move(buffer)));
    return true;
}

bool CIncrementalMemDataObject::WriteBool(const char* name, bool value)
{
    return WriteValue<bool>(name, value, &CIncrementalDataBuffer::WriteBool);
}

bool CIncrementalMemDataObject::WriteInt(const char* name, int value)
{
    return WriteValue<int>(name, value, &CIncrementalDataBuffer::WriteInt);
}

bool CIncrementalMemDataObject::WriteInt64(const char* name, std::int64_t value)
{
    return WriteValue<std::int64_t>(name, value, &CIncrementalDataBuffer::WriteInt64);
}

bool CIncrementalMemDataObject::WriteFloat(const char* name, float value)
{
    return WriteValue<float>(name, value, &CIncrementalDataBuffer::WriteFloat);
}

bool CIncrementalMemDataObject::WriteDouble(const char* name, double value)
{
    return WriteValue<double>(name, value, &CIncrementalDataBuffer::WriteDouble);
}

bool CIncrementalMemDataObject::WriteString(const char* name, const char* value)
{
    return WriteValue<const char*>(name, value, &CIncrementalDataBuffer::WriteString);
}

// Follows the steps of WriteValue, but is written out because a data pointer and a size do not fit
// its one-argument member pointer.
bool CIncrementalMemDataObject::WriteBinary(const char* name, const void* data, std::uint64_t size)
{
    if (name == nullptr || *name == '\0')
        return false;
    // Copied for the same reason as in WriteValue: removing the entry may destroy the key that
    // name points to.
    const std::string key(name);
    RemoveValue(key.c_str());
    CSharedDataBuffer* parentRecord = mParent != nullptr ? mParent->FindRecord(key.c_str()) : nullptr;
    if (parentRecord != nullptr && parentRecord->GetBuffer().Equals(data, size))
    {
        parentRecord->AddRef();
        Put(key.c_str(), parentRecord);
        return true;
    }
    mUnchanged = false;
    auto buffer = std::make_unique<CIncrementalDataBuffer>(mContext);
    buffer->WriteBinary(data, size);
    Put(key.c_str(), new CSharedDataBuffer(std::move(buffer)));
    return true;
}

// Whether a nested object is unchanged is known only after the source has written it, so a new
// buffer is filled first, against the parent's buffer where there is one, and thrown away if the
// parent's record can be shared instead.
bool CIncrementalMemDataObject::WriteObject(const char* name, const ISerialize& source)
{
    if (name == nullptr || *name == '\0')
        return false;
    const std::string key(name);
    RemoveValue(key.c_str());
    CSharedDataBuffer* parentRecord = mParent != nullptr ? mParent->FindRecord(key.c_str()) : nullptr;
    auto buffer = std::make_unique<CIncrementalDataBuffer>(mContext);
    bool nestedUnchanged = false;
    const bool written =
        buffer->WriteObject(source, parentRecord != nullptr ? &parentRecord->GetBuffer() : nullptr, nestedUnchanged);
    // A change deep inside a nested object thus reaches every enclosing object on its way out.
    mUnchanged = mUnchanged && nestedUnchanged;
    if (nestedUnchanged && parentRecord != nullptr)
    {
        // The buffer just filled is not stored and is freed by its unique_ptr on return.
        parentRecord->AddRef();
        Put(key.c_str(), parentRecord);
    }
    else
    {
        Put(key.c_str(), new CSharedDataBuffer(std::move(buffer)));
    }
    // The source's result is passed on only after the entry is stored, so a failed source still
    // leaves its object under the name.
    return written;
}

// Answers true also for a null or unknown name, since there is then nothing left to remove.
bool CIncrementalMemDataObject::RemoveValue(const char* name)
{
    if (name == nullptr)
        return true;
    const auto found = mValues.Find(name);
    if (found != mValues.end())
    {
        // Taken out before the erase, which invalidates the iterator. The release comes last, when
        // the map no longer refers to the record.
        CSharedDataBuffer* record = found->second;
        mValues.erase(found);
        record->Release();
    }
    return true;
}

void CIncrementalMemDataObject::RemoveAll()
{
    // The entries move to a local map first, so this object is already empty while the releases
    // run and possibly destroy nested objects.
    Map values;
    values.swap(mValues);
    for (auto& entry : values)
        entry.second->Release();
    mUnchanged = false;
}

void CIncrementalMemDataObject::SetParent(CIncrementalMemDataObject* parent) noexcept
{
    mParent = parent;
    // The flag described a comparison with the former parent and says nothing about the new one.
    mUnchanged = false;
}

// Walks the values of to only, so a name that exists in from alone leaves no trace in out. With a
// shared and b changed from 2 to 3, out receives just b = 3 and becomes partial; if nothing is
// shared at any level, out is complete.
void CIncrementalMemDataObject::Diff(const CIncrementalMemDataObject& from, const CIncrementalMemDataObject& to,
                                     CIncrementalMemDataObject& out)
{
    bool complete = true;
    for (const auto& [name, record] : to.mValues)
    {
        CSharedDataBuffer* fromRecord = from.FindRecord(name.c_str());
        // Equal pointers prove an equal value without looking inside. Equal plain values in two
        // separate records do count as different and go into out.
        if (fromRecord == record)
        {
            complete = false; // shared, so unchanged: left out
            continue;
        }
        CIncrementalMemDataObject* fromObject = fromRecord != nullptr ? fromRecord->GetBuffer().GetObject() : nullptr;
        CIncrementalMemDataObject* toObject = record->GetBuffer().GetObject();
        if (fromObject != nullptr && toObject != nullptr)
        {
            // The nested pair is compared as it stands: its parent links may predate an update
            // of the step it belongs to.
            auto nested = std::make_unique<CIncrementalMemDataObject>(nullptr, false, out.mContext);
            Diff(*fromObject, *toObject, *nested);
            // A nested object that lacks some of its values makes the enclosing difference partial
            // too, even if no value was left out at this level.
            complete = complete && !nested->mPartial;
            auto buffer = std::make_unique<CIncrementalDataBuffer>(out.mContext);
            buffer->SetObject(std::move(nested));
            out.RemoveValue(name.c_str());
            out.Put(name.c_str(), new CSharedDataBuffer(std::move(buffer)));
            continue;
        }
        // Plain values, and objects without an object as counterpart, go in whole by sharing the
        // record of to.
        record->AddRef();
        out.RemoveValue(name.c_str());
        out.Put(name.c_str(), record);
    }
    out.mPartial = !complete;
}

bool CIncrementalMemDataObject::BuildDifference(const CIncrementalMemDataObject& from,
                                                const CIncrementalMemDataObject& to, CIncrementalMemDataObject& out)
{
    // The parent link may run either way, so a difference can be built forward, with from as the
    // parent, or backward, with to as the parent.
    if (from.mParent != &to && to.mParent != &from)
        return false;
    Diff(from, to, out);
    return true;
}

} // namespace Velmor::Serialization
