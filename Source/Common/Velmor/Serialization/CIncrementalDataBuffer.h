#pragma once

#include "Velmor/Serialization/DataBufferTypes.h"

#include <cstdint>
#include <memory>

namespace Velmor::Serialization
{

class CIncrementalMemDataObject;
class IDeSerialize;
class ISerialize;

/** One typed value of an undo snapshot: the kinds and strict reads of CDataBuffer, but every
    write makes a fresh value, since values are shared between snapshots once written. A nested
    object is an incremental object over the previous snapshot's nested object. Owned by its
    shared record. */
class CIncrementalDataBuffer final
{
public:
    explicit CIncrementalDataBuffer(const void* context) noexcept;
    ~CIncrementalDataBuffer();
    CIncrementalDataBuffer(const CIncrementalDataBuffer&) = delete;
    CIncrementalDataBuffer& operator=(const CIncrementalDataBuffer&) = delete;

    bool ReadBool(bool& value) const;
    bool ReadInt(int& value) const;
    bool ReadInt64(std::int64_t& value) const;
    bool ReadFloat(float& value) const;
    bool ReadDouble(double& value) const;
    bool ReadString(char*& value) const;
    bool ReadBinary(void*& data, int& size) const;
    bool ReadBinary(void*& data, std::uint64_t& size) const;
    bool ReadBinaryInto(void* buffer, std::uint64_t& size) const;
    bool ReadObject(IDeSerialize& target) const;

    bool WriteBool(bool value);
    bool WriteInt(int value);
    bool WriteInt64(std::int64_t value);
    bool WriteFloat(float value);
    bool WriteDouble(double value);
    bool WriteString(const char* value);
    bool WriteBinary(const void* data, std::uint64_t size);
    /** Builds a nested object over the parent buffer's nested object (when it holds one) and
        runs the source on it; unchanged tells whether every value it wrote equals the parent's.
        Answers the source's result. */
    bool WriteObject(const ISerialize& source, const CIncrementalDataBuffer* parent, bool& unchanged);
    /** Holds a nested object made elsewhere (the differences between two snapshots). */
    void SetObject(std::unique_ptr<CIncrementalMemDataObject> object);

    bool Equals(bool value) const;
    bool Equals(int value) const;
    bool Equals(std::int64_t value) const;
    bool Equals(float value) const;
    bool Equals(double value) const;
    bool Equals(const char* value) const;
    bool Equals(const void* data, std::uint64_t size) const;
    /** Same kind and size, and the same bytes (or both without data). */
    bool Equals(const CIncrementalDataBuffer& other) const;

    int GetType() const noexcept { return mType; }
    std::uint64_t GetSize() const noexcept { return mSize; }
    /** The nested object of kind Object, else null. */
    CIncrementalMemDataObject* GetObject() const noexcept { return mObject.get(); }

private:
    void Release() noexcept;
    bool HasScalar(int type) const noexcept;
    template <class T>
    bool ReadScalar(int type, T& value) const;
    template <class T>
    bool WriteScalar(int type, T value);
    template <class T>
    bool EqualsScalar(int type, T value) const;

    std::uint64_t mSize = 0;
    int mType = kDataNone;
    std::unique_ptr<unsigned char[]> mBytes;
    std::unique_ptr<CIncrementalMemDataObject> mObject;
    const void* mContext;
};

} // namespace Velmor::Serialization
