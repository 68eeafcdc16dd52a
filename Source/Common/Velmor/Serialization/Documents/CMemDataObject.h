#pragma once

#include "Velmor/Containers/TextHashMap.h"
#include "Velmor/Serialization/Buffers/CDataBuffer.h"
#include "Velmor/Serialization/IDeSerialize.h"
#include "Velmor/Serialization/IReadWriteDataStream.h"
#include "Velmor/Serialization/ISerializable.h"

#include <memory>
#include <string>
#include <vector>

namespace Velmor::Serialization
{

/** A data object that keeps named values in memory as data buffers, nested objects included.
    Written through the write stream interface, read through the read stream interface, copied
    into any stream (CopyTo), and, being serializable, stored in any stream and read back. One
    thread at a time; no lock. */
class CMemDataObject : public virtual IReadWriteDataStream, public virtual ISerializable
{
public:
    /** Writes the values of an object in their stored form ("type" and "value" each). */
    class CMemDataSerializer final : public ISerialize
    {
    public:
        explicit CMemDataSerializer(const CMemDataObject& object) noexcept : mObject(object) {}
        bool SerializeTo(IWriteDataStream& stream) const override;

    private:
        const CMemDataObject& mObject;
    };

    /** Reads the named values of an object from their stored form. */
    class CMemDataDeSerializer final : public IDeSerialize
    {
    public:
        CMemDataDeSerializer(CMemDataObject& object, const std::vector<std::string>& names) noexcept
            : mObject(object), mNames(names)
        {
        }
        /** False when a value fails, or is missing from a complete stream. */
        bool DeSerializeFrom(const IReadDataStream& stream) override;
        bool WasCalled() const noexcept { return mCalled; }

    private:
        CMemDataObject& mObject;
        const std::vector<std::string>& mNames;
        bool mCalled = false;
    };

    /** The context is borrowed and handed to every value written. */
    explicit CMemDataObject(const void* context = nullptr);
    /** Copies every value, nested objects value by value. */
    CMemDataObject(const CMemDataObject& other);
    CMemDataObject& operator=(const CMemDataObject&) = delete;
    ~CMemDataObject() override;

    bool GetModeFlag() const override;
    bool ReadBool(const char* name, bool& value) const override;
    bool ReadInt(const char* name, int& value) const override;
    bool ReadInt64(const char* name, std::int64_t& value) const override;
    bool ReadFloat(const char* name, float& value) const override;
    bool ReadDouble(const char* name, double& value) const override;
    bool ReadString(const char* name, char*& value) const override;
    bool ReadBinary(const char* name, void*& data, int& size) const override;
    bool ReadBinary(const char* name, void*& data, std::uint64_t& size) const override;
    bool ReadObject(const char* name, IDeSerialize& target) const override;
    bool ReadBinaryInto(const char* name, void* buffer, std::uint64_t& size) const override;
    const void* GetContext() const override;

    virtual bool HasValue(const char* name) const;
    /** A null or empty name stores nothing. */
    bool WriteBool(const char* name, bool value) override;
    bool WriteInt(const char* name, int value) override;
    bool WriteInt64(const char* name, std::int64_t value) override;
    bool WriteFloat(const char* name, float value) override;
    bool WriteDouble(const char* name, double value) override;
    bool WriteString(const char* name, const char* value) override;
    bool WriteBinary(const char* name, const void* data, std::uint64_t size) override;
    /** Stores the nested object also when the source fails, and answers the source's result. */
    bool WriteObject(const char* name, const ISerialize& source) override;
    virtual bool RemoveValue(const char* name);
    virtual void RemoveAll();

    /** Stored form: "ids" (the names in strcmp order, a list of item "id") and "data" (a nested
        object per value). */
    bool SerializeTo(IWriteDataStream& stream) const override;
    /** Values the stored names do not list are removed (a partial stream keeps those it does
        not mention). A malformed name list (absent from a complete stream, a negative count, or
        a count that the stored names do not fill) fails and changes nothing. */
    bool DeSerializeFrom(const IReadDataStream& stream) override;

    /** Every value's WriteTo, in table order; true when all succeeded. */
    bool CopyTo(IWriteDataStream& stream) const;

    /** The value buffer of that name, or null. */
    const CDataBuffer* GetBuffer(const char* name) const;
    int GetCount() const noexcept { return static_cast<int>(mValues.size()); }
    /** The names in strcmp order. */
    std::vector<std::string> GetSortedNames() const;
    void SetModeFlag(bool partial) noexcept { mModeFlag = partial; }

private:
    template <class Write>
    bool Store(const char* name, Write write);

    bool mModeFlag = false;
    Containers::TTextHashMap<std::unique_ptr<CDataBuffer>> mValues;
    const void* mContext;
};

} // namespace Velmor::Serialization
