#pragma once

#include "Velmor/Serialization/IDeSerialize.h"
#include "Velmor/Serialization/IReadWriteDataStream.h"
#include "Velmor/Serialization/ISerialize.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace Velmor::Testing
{

/** A readable and writable stream held in memory as a tree of named values. A read succeeds
    only for a value of the kind it asks for, as in the memory encoding, so a reader that asks
    for another kind than its writer wrote fails here too. Nested objects share the mode flag
    and context of the stream they are read from. */
class CMemoryDataStream : public Serialization::IReadWriteDataStream
{
public:
    using Bytes = std::vector<std::uint8_t>;
    using Nested = std::shared_ptr<CMemoryDataStream>;
    using Value = std::variant<bool, int, std::int64_t, float, double, std::string, Bytes, Nested>;

    explicit CMemoryDataStream(bool modeFlag = false, const void* context = nullptr)
        : mModeFlag(modeFlag), mContext(context)
    {
    }

    void SetModeFlag(bool modeFlag) { mModeFlag = modeFlag; }

    bool GetModeFlag() const override { return mModeFlag; }
    const void* GetContext() const override { return mContext; }

    bool ReadBool(const char* name, bool& value) const override { return Get(name, value); }
    bool ReadInt(const char* name, int& value) const override { return Get(name, value); }
    bool ReadInt64(const char* name, std::int64_t& value) const override { return Get(name, value); }
    bool ReadFloat(const char* name, float& value) const override { return Get(name, value); }
    bool ReadDouble(const char* name, double& value) const override { return Get(name, value); }

    bool ReadString(const char* name, char*& value) const override
    {
        std::string text;
        if (!Get(name, text))
            return false;
        value = new char[text.size() + 1];
        std::memcpy(value, text.c_str(), text.size() + 1);
        return true;
    }

    bool ReadBinary(const char* name, void*& data, int& size) const override
    {
        std::uint64_t wide = 0;
        if (!ReadBinary(name, data, wide))
            return false;
        size = static_cast<int>(wide);
        return true;
    }

    bool ReadBinary(const char* name, void*& data, std::uint64_t& size) const override
    {
        Bytes bytes;
        if (!Get(name, bytes))
            return false;
        auto* copy = new std::uint8_t[bytes.size() + 1];
        if (!bytes.empty()) // an empty vector's data() may be null
            std::memcpy(copy, bytes.data(), bytes.size());
        data = copy;
        size = bytes.size();
        return true;
    }

    bool ReadObject(const char* name, Serialization::IDeSerialize& target) const override
    {
        Nested nested;
        if (!Get(name, nested))
            return false;
        nested->mModeFlag = mModeFlag;
        nested->mContext = mContext;
        return target.DeSerializeFrom(*nested);
    }

    bool ReadBinaryInto(const char* name, void* buffer, std::uint64_t& size) const override
    {
        Bytes bytes;
        if (!Get(name, bytes))
            return false;
        if (buffer != nullptr && size < bytes.size())
        {
            size = bytes.size();
            return false;
        }
        if (buffer != nullptr && !bytes.empty())
            std::memcpy(buffer, bytes.data(), bytes.size());
        size = bytes.size();
        return true;
    }

    bool WriteBool(const char* name, bool value) override { return Put(name, value); }
    bool WriteInt(const char* name, int value) override { return Put(name, value); }
    bool WriteInt64(const char* name, std::int64_t value) override { return Put(name, value); }
    bool WriteFloat(const char* name, float value) override { return Put(name, value); }
    bool WriteDouble(const char* name, double value) override { return Put(name, value); }
    bool WriteString(const char* name, const char* value) override
    {
        return Put(name, std::string(value ? value : ""));
    }

    bool WriteBinary(const char* name, const void* data, std::uint64_t size) override
    {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        return Put(name, Bytes(bytes, bytes + size));
    }

    bool WriteObject(const char* name, const Serialization::ISerialize& source) override
    {
        auto nested = std::make_shared<CMemoryDataStream>(mModeFlag, mContext);
        Put(name, nested);
        return source.SerializeTo(*nested);
    }

    /** Stores a value by hand, to build streams a writer would not make. */
    void Set(const char* name, Value value) { mValues[name] = std::move(value); }
    bool Has(const char* name) const { return mValues.count(name) != 0; }
    void Remove(const char* name) { mValues.erase(name); }
    std::size_t Size() const { return mValues.size(); }

    /** The nested object of that name; null when there is none. */
    CMemoryDataStream* Child(const char* name) const
    {
        auto it = mValues.find(name);
        if (it == mValues.end() || !std::holds_alternative<Nested>(it->second))
            return nullptr;
        return std::get<Nested>(it->second).get();
    }
    /** The nested object of that name, made (replacing any value of that name) when absent. */
    CMemoryDataStream& MakeChild(const char* name)
    {
        if (CMemoryDataStream* existing = Child(name))
            return *existing;
        auto nested = std::make_shared<CMemoryDataStream>(mModeFlag, mContext);
        mValues[name] = nested;
        return *nested;
    }
    void RenameChild(const char* from, const char* to)
    {
        auto found = mValues.find(from);
        if (found == mValues.end() || !std::holds_alternative<Nested>(found->second))
            return;
        Value moved = std::move(found->second);
        mValues.erase(found);
        mValues[to] = std::move(moved);
    }

    /** Reads of values so far; the tests count them to show that a bad count stops a reader early. */
    int GetReadCount() const { return mReads; }
    void ResetReadCount() { mReads = 0; }

private:
    template <class T>
    bool Get(const char* name, T& out) const
    {
        ++mReads;
        auto it = mValues.find(name);
        if (it == mValues.end() || !std::holds_alternative<T>(it->second))
            return false;
        out = std::get<T>(it->second);
        return true;
    }

    template <class T>
    bool Put(const char* name, T value)
    {
        mValues[name] = Value(std::move(value));
        return true;
    }

    // Mutable: a nested object takes its parent's flag and context when it is read.
    mutable bool mModeFlag;
    mutable const void* mContext;
    std::map<std::string, Value> mValues;
    mutable int mReads = 0;
};

} // namespace Velmor::Testing
