#pragma once

#include "Velmor/Serialization/IReadWriteDataStream.h"

namespace Velmor::Serialization
{

/** A stream that holds nothing: every read answers not found and every write fails. Readers
    are handed one in place of a missing section, so that each value falls back to its default.
    It reports the mode flag and the context of the stream it stands in for. Built on the stack
    by its user; the context is borrowed. */
class CEmptyDataObject final : public virtual IReadWriteDataStream
{
public:
    CEmptyDataObject(bool modeFlag, const void* context) noexcept : mModeFlag(modeFlag), mContext(context) {}

    bool GetModeFlag() const override { return mModeFlag; }
    bool ReadBool(const char*, bool&) const override { return false; }
    bool ReadInt(const char*, int&) const override { return false; }
    bool ReadInt64(const char*, std::int64_t&) const override { return false; }
    bool ReadFloat(const char*, float&) const override { return false; }
    bool ReadDouble(const char*, double&) const override { return false; }
    bool ReadString(const char*, char*&) const override { return false; }
    bool ReadBinary(const char*, void*&, int&) const override { return false; }
    bool ReadBinary(const char*, void*&, std::uint64_t&) const override { return false; }
    bool ReadObject(const char*, IDeSerialize&) const override { return false; }
    bool ReadBinaryInto(const char*, void*, std::uint64_t&) const override { return false; }
    const void* GetContext() const override { return mContext; }

    bool WriteBool(const char*, bool) override { return false; }
    bool WriteInt(const char*, int) override { return false; }
    bool WriteInt64(const char*, std::int64_t) override { return false; }
    bool WriteFloat(const char*, float) override { return false; }
    bool WriteDouble(const char*, double) override { return false; }
    bool WriteString(const char*, const char*) override { return false; }
    bool WriteBinary(const char*, const void*, std::uint64_t) override { return false; }
    bool WriteObject(const char*, const ISerialize&) override { return false; }

private:
    bool mModeFlag;
    const void* mContext;
};

} // namespace Velmor::Serialization
