#pragma once

#include "Velmor/Serialization/DataBufferTypes.h"
#include "Velmor/Serialization/IReadWriteDataHolder.h"
#include "Velmor/Serialization/ISerializable.h"

#include <cstdint>
#include <memory>

namespace Velmor::Serialization
{

class CMemDataObject;
class IWriteDataStream;

/** One typed value held in memory: a scalar, a text, a byte block or a nested memory data
    object, which the buffer owns. Reads are strict: a value is read only as the kind it was
    written as. Writes into memory succeed, except a nested object whose source fails. */
class CDataBuffer : public virtual IReadWriteDataHolder, public virtual ISerializable
{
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
    bool ReadBool(bool& value) const override;
    bool ReadInt(int& value) const override;
    bool ReadInt64(std::int64_t& value) const override;
    bool ReadFloat(float& value) const override;
    bool ReadDouble(double& value) const override;
    /** Hands over a new[] copy, or null for a null text. */
    bool ReadString(char*& value) const override;
    bool ReadBinary(void*& data, int& size) const override;
    bool ReadBinary(void*& data, std::uint64_t& size) const override;
    bool ReadObject(IDeSerialize& target) const override;
    const void* GetContext() const override;
    virtual bool ReadBinaryInto(void* buffer, std::uint64_t& size) const;

    bool WriteBool(bool value) override;
    bool WriteInt(int value) override;
    bool WriteInt64(std::int64_t value) override;
    bool WriteFloat(float value) override;
    bool WriteDouble(double value) override;
    bool WriteString(const char* value) override;
    bool WriteBinary(const void* data, std::uint64_t size) override;
    /** Writes over a nested object already held (values the source does not write stay);
        answers the source's result. */
    bool WriteObject(const ISerialize& source) override;

    virtual bool Equals(bool value) const;
    virtual bool Equals(int value) const;
    virtual bool Equals(std::int64_t value) const;
    virtual bool Equals(float value) const;
    virtual bool Equals(double value) const;
    virtual bool Equals(const char* value) const;
    virtual bool Equals(const void* data, std::uint64_t size) const;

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

    int GetType() const noexcept { return mType; }
    std::uint64_t GetSize() const noexcept { return mSize; }
    /** The nested object of kind Object, else null. */
    CMemDataObject* GetObject() const noexcept { return mObject.get(); }

private:
    void Release() noexcept;
    bool HasScalar(int type) const noexcept;
    template <class T>
    bool ReadScalar(int type, T& value) const;
    template <class T>
    bool WriteScalar(int type, T value);
    template <class T>
    bool EqualsScalar(int type, T value) const;

    bool mModeFlag = false;
    std::uint64_t mSize = 0;
    int mType = kDataNone;
    std::unique_ptr<unsigned char[]> mBytes;
    std::unique_ptr<CMemDataObject> mObject;
    const void* mContext;
};

} // namespace Velmor::Serialization
