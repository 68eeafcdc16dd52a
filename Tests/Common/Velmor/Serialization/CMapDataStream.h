/*
 * Keeps named values in a map of variants, so that a test can read back and inspect what stream
 * code wrote. The writes end in Put, which replaces an earlier value of the same name; the reads
 * end in Get, which counts the read and demands the exact stored kind. An object becomes a child
 * stream of the same class, filled and read by the object itself, and the child takes over the
 * mode flag and context of its parent.
 */
#pragma once

#include "Velmor/Serialization/IDeSerialize.h"
#include "Velmor/Serialization/IReadWriteDataStream.h"
#include "Velmor/Serialization/ISerialize.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

// A typed in-memory stream for the tests of the stream templates: a read succeeds only for a
// value of the same kind, as in the memory encoding.
class CMapDataStream : public Velmor::Serialization::IReadWriteDataStream
{
public:
    using Bytes = std::vector<std::uint8_t>;
    using Nested = std::shared_ptr<CMapDataStream>;
    using Value = std::variant<bool, int, std::int64_t, float, double, std::string, Bytes, Nested>;

    explicit CMapDataStream(bool modeFlag = false, const void* context = nullptr)
        : mModeFlag(modeFlag), mContext(context)
    {
    }

    bool GetModeFlag() const override { return mModeFlag; }
    const void* GetContext() const override { return mContext; }

    bool ReadBool(const char* name, bool& value) const override { return Get(name, value); }
    bool ReadInt(const char* name, int& value) const override { return Get(name, value); }
    bool ReadInt64(const char* name, std::int64_t& value) const override { return Get(name, value); }
    bool ReadFloat(const char* name, float& value) const override { return Get(name, value); }
    bool ReadDouble(const char* name, double& value) const override { return Get(name, value); }

    // On success the caller owns the new array and must release it with delete[]. On failure value
    // keeps what it held.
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
        // The extra byte gives even an empty value a real buffer. It is neither set nor counted in
        // size, and the caller frees the array with delete[].
        auto* copy = new std::uint8_t[bytes.size() + 1];
        if (!bytes.empty()) // an empty vector's data() may be null
            std::memcpy(copy, bytes.data(), bytes.size());
        data = copy;
        size = bytes.size();
        return true;
    }

    bool ReadObject(const char* name, Velmor::Serialization::IDeSerialize& target) const override
    {
        Nested nested;
        if (!Get(name, nested))
            return false;
        return target.DeSerializeFrom(*nested);
    }

    // On entry size is the capacity of buffer, on return the length of the value. With 3 bytes
    // stored, a null buffer gives true and size 3, while a buffer of 2 gives false, size 3 and no
    // copied bytes. If the name is missing or holds another kind, size stays as it was.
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
        // A null pointer is stored as an empty string, because std::string must not be built from
        // null.
        return Put(name, std::string(value ? value : ""));
    }

    bool WriteBinary(const char* name, const void* data, std::uint64_t size) override
    {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        // Null data is fine only with size 0, where both ends of the range are null and the value
        // is empty.
        return Put(name, Bytes(bytes, bytes + size));
    }

    bool WriteObject(const char* name, const Velmor::Serialization::ISerialize& source) override
    {
        auto nested = std::make_shared<CMapDataStream>(mModeFlag, mContext);
        // The child goes into the map before the source fills it; both pointers share one stream,
        // so later writes show up there. If SerializeTo fails, the child stays in the map with
        // whatever was written so far.
        Put(name, nested);
        return source.SerializeTo(*nested);
    }

    bool Has(const char* name) const { return mValues.count(name) != 0; }
    std::size_t Size() const { return mValues.size(); }
    // The map owns the returned stream, so the pointer is good only until the name is removed or
    // written again. An absent name and a value that is no object both give null.
    CMapDataStream* Child(const char* name) const
    {
        auto it = mValues.find(name);
        if (it == mValues.end() || !std::holds_alternative<Nested>(it->second))
            return nullptr;
        return std::get<Nested>(it->second).get();
    }
    void Remove(const char* name) { mValues.erase(name); }

    // Reads of values; the tests count them to show that a bad count stops the reading early.
    mutable int mReads = 0;

private:
    template <class T>
    bool Get(const char* name, T& out) const
    {
        // Counted before the lookup, so reads that fail count as well.
        ++mReads;
        auto it = mValues.find(name);
        // The kind must match exactly and nothing is converted: an int stored under a name can't
        // be read as int64 or double. On a mismatch out is left unchanged.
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

    bool mModeFlag;
    const void* mContext;
    std::map<std::string, Value> mValues;
};
