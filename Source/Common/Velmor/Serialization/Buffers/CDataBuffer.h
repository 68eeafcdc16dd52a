#pragma once

#include "Velmor/Serialization/IReadWriteDataHolder.h"
#include "Velmor/Serialization/ISerializable.h"
#include "Velmor/Serialization/Buffers/TDataBufferValue.h"

#include <cstdint>
#include <memory>

namespace Velmor::Serialization
{

class CMemDataObject;
class IWriteDataStream;

/** One typed value held in memory: a scalar, a text, a byte block or a nested memory data
    object, which the buffer owns. Reads are strict: a value is read only as the kind it was
    written as. Writes into memory succeed, except a nested object whose source fails. */
class CDataBuffer : public virtual IReadWriteDataHolder,
                    public virtual ISerializable,
                    private TDataBufferValue<CMemDataObject>
{
    using TValue = TDataBufferValue<CMemDataObject>;

public:
    static constexpr const char* ClassId = "{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE}";
    static constexpr const char* InterfaceId = ClassId;
    static constexpr const char* InterfaceName = "Serialization::CDataBuffer";

    /** Kind None; a non-zero size allocates an uninitialised block. The context is borrowed and
        handed to nested objects. */
    explicit CDataBuffer(std::uint64_t size = 0, const void* context = nullptr);
    ~CDataBuffer() override;
    CDataBuffer(const CDataBuffer&) = delete;
    CDataBuffer& operator=(const CDataBuffer&) = delete;

    bool GetModeFlag() const override;
    bool ReadBool(bool& value) const override { return TValue::ReadBool(value); }
    bool ReadInt(int& value) const override { return TValue::ReadInt(value); }
    bool ReadInt64(std::int64_t& value) const override { return TValue::ReadInt64(value); }
    bool ReadFloat(float& value) const override { return TValue::ReadFloat(value); }
    bool ReadDouble(double& value) const override { return TValue::ReadDouble(value); }
    /** Hands over a new[] copy, or null for a null text. */
    bool ReadString(char*& value) const override { return TValue::ReadString(value); }
    bool ReadBinary(void*& data, int& size) const override { return TValue::ReadBinary(data, size); }
    bool ReadBinary(void*& data, std::uint64_t& size) const override { return TValue::ReadBinary(data, size); }
    bool ReadObject(IDeSerialize& target) const override { return TValue::ReadObject(target); }
    const void* GetContext() const override;
    virtual bool ReadBinaryInto(void* buffer, std::uint64_t& size) const
    {
        return TValue::ReadBinaryInto(buffer, size);
    }

    bool WriteBool(bool value) override { return TValue::WriteBool(value); }
    bool WriteInt(int value) override { return TValue::WriteInt(value); }
    bool WriteInt64(std::int64_t value) override { return TValue::WriteInt64(value); }
    bool WriteFloat(float value) override { return TValue::WriteFloat(value); }
    bool WriteDouble(double value) override { return TValue::WriteDouble(value); }
    bool WriteString(const char* value) override { return TValue::WriteString(value); }
    bool WriteBinary(const void* data, std::uint64_t size) override { return TValue::WriteBinary(data, size); }
    /** Writes over a nested object already held (values the source does not write stay);
        answers the source's result. */
    bool WriteObject(const ISerialize& source) override;

    virtual bool Equals(bool value) const { return TValue::Equals(value); }
    virtual bool Equals(int value) const { return TValue::Equals(value); }
    virtual bool Equals(std::int64_t value) const { return TValue::Equals(value); }
    virtual bool Equals(float value) const { return TValue::Equals(value); }
    virtual bool Equals(double value) const { return TValue::Equals(value); }
    virtual bool Equals(const char* value) const { return TValue::Equals(value); }
    virtual bool Equals(const void* data, std::uint64_t size) const { return TValue::Equals(data, size); }

    /** "type" (the kind's name) and "value". */
    bool SerializeTo(IWriteDataStream& stream) const override;
    /** A complete stream without a known "type" changes nothing and fails; a failed value read
        empties the buffer. */
    bool DeSerializeFrom(const IReadDataStream& stream) override;
    virtual const char* GetClassId() const;
    /** Writes the value into another stream under name with the write of its kind; false, and
        nothing written, for kind None and for a null text. */
    virtual bool WriteTo(IWriteDataStream& stream, const char* name) const;

    /** The mode flag handed to nested objects this buffer makes (false unless set): nested
        streams of a partial stream are partial too. */
    void SetModeFlag(bool partial) noexcept { mModeFlag = partial; }

    using TValue::GetObject; // the nested object of kind Object, else null
    using TValue::GetSize;
    using TValue::GetType;

private:
    bool mModeFlag = false;
};

} // namespace Velmor::Serialization
