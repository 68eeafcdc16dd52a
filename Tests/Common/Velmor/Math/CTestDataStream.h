/*
 * Keeps a stream in memory as two maps, one for plain values and one for nested streams, so that
 * tests can store an object, inspect or alter the tree by name and read it again. The Write
 * functions replace whatever stood under a name. The Read functions return false when the name is
 * absent or holds an unsuitable kind, and leave the output alone. Numeric reads go through
 * ReadNumber, which brings booleans, integers and floating values to a double first. Binary data
 * is not supported, and its functions report failure.
 */
#pragma once

#include "Velmor/Serialization/IDeSerialize.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/ISerialize.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace Velmor::Math::Testing
{
/** A data stream held in memory as a tree of named values, readable and writable, for the tests
    of stored function objects. Numbers convert among themselves on reading; nested objects
    inherit the mode flag. */
class CTestDataStream final : public Serialization::IReadDataStream, public Serialization::IWriteDataStream
{
public:
    using Value = std::variant<bool, std::int64_t, double, std::string>;

    explicit CTestDataStream(bool modeFlag = false) : mModeFlag(modeFlag) {}

    void SetModeFlag(bool modeFlag) { mModeFlag = modeFlag; }
    bool Has(const char* name) const { return mValues.count(name) != 0 || mChildren.count(name) != 0; }
    // Clears both maps, because Set and Child fill one without touching the other.
    void Remove(const char* name)
    {
        mValues.erase(name);
        mChildren.erase(name);
    }
    void Set(const char* name, Value value) { mValues[name] = std::move(value); }
    /** The nested object of that name, made when absent. */
    CTestDataStream& Child(const char* name)
    {
        // The lookup inserts a null pointer for a new name, which is filled right away so that the
        // map holds no empty entry.
        auto& child = mChildren[name];
        if (!child)
            child = std::make_unique<CTestDataStream>();
        return *child;
    }
    // Moves the nested stream without copying it, so references to it stay valid. A stream already
    // stored under the new name is destroyed, and an unknown old name changes nothing.
    void RenameChild(const char* from, const char* to)
    {
        auto found = mChildren.find(from);
        if (found == mChildren.end())
            return;
        auto child = std::move(found->second);
        mChildren.erase(found);
        mChildren[to] = std::move(child);
    }
    // Counts this level alone; the contents of nested streams are left out.
    std::size_t GetValueCount() const { return mValues.size() + mChildren.size(); }

    bool GetModeFlag() const override { return mModeFlag; }
    bool ReadBool(const char* name, bool& value) const override
    {
        double number = 0;
        if (!ReadNumber(name, number))
            return false;
        value = number != 0;
        return true;
    }
    bool ReadInt(const char* name, int& value) const override
    {
        double number = 0;
        if (!ReadNumber(name, number))
            return false;
        // Drops the fraction, so a stored 2.7 is read as 2.
        value = static_cast<int>(number);
        return true;
    }
    bool ReadInt64(const char* name, std::int64_t& value) const override
    {
        double number = 0;
        if (!ReadNumber(name, number))
            return false;
        value = static_cast<std::int64_t>(number);
        return true;
    }
    bool ReadFloat(const char* name, float& value) const override
    {
        double number = 0;
        if (!ReadNumber(name, number))
            return false;
        value = static_cast<float>(number);
        return true;
    }
    bool ReadDouble(const char* name, double& value) const override { return ReadNumber(name, value); }
    // Accepts text only and does not format numbers. The caller receives a new array and must
    // release it with delete[].
    bool ReadString(const char* name, char*& value) const override
    {
        auto found = mValues.find(name);
        if (found == mValues.end() || !std::holds_alternative<std::string>(found->second))
            return false;
        const std::string& text = std::get<std::string>(found->second);
        // One more character for the terminating zero, so an empty text still gets an array of
        // one.
        value = new char[text.size() + 1];
        std::memcpy(value, text.c_str(), text.size() + 1);
        return true;
    }
    bool ReadBinary(const char*, void*&, int&) const override { return false; }
    bool ReadBinary(const char*, void*&, std::uint64_t&) const override { return false; }
    bool ReadObject(const char* name, Serialization::IDeSerialize& target) const override
    {
        auto found = mChildren.find(name);
        if (found == mChildren.end())
            return false;
        // A nested stream made by Child starts with the flag off. Passing the flag down just
        // before the read puts the whole tree into the mode of the stream the read began with,
        // even if that was changed after writing.
        found->second->mModeFlag = mModeFlag;
        return target.DeSerializeFrom(*found->second);
    }
    bool ReadBinaryInto(const char*, void*, std::uint64_t&) const override { return false; }
    const void* GetContext() const override { return nullptr; }

    bool WriteBool(const char* name, bool value) override { return Write(name, value); }
    // Integers are stored as 64 bits and floats as doubles, so ReadNumber has just one integer and
    // one floating kind to handle.
    bool WriteInt(const char* name, int value) override { return Write(name, std::int64_t(value)); }
    bool WriteInt64(const char* name, std::int64_t value) override { return Write(name, value); }
    bool WriteFloat(const char* name, float value) override { return Write(name, double(value)); }
    bool WriteDouble(const char* name, double value) override { return Write(name, value); }
    bool WriteString(const char* name, const char* value) override
    {
        // A null pointer is stored as empty text, so it reads back as an empty string and not as
        // null.
        return Write(name, std::string(value != nullptr ? value : ""));
    }
    bool WriteBinary(const char*, const void*, std::uint64_t) override { return false; }
    bool WriteObject(const char* name, const Serialization::ISerialize& source) override
    {
        // Starts from a fresh nested stream; otherwise fields of an earlier object that the new
        // one does not write would survive and be read later.
        Remove(name);
        return source.SerializeTo(Child(name));
    }

private:
    // Drops a nested stream of the same name, as WriteObject drops a value, so a written name has
    // one meaning.
    bool Write(const char* name, Value value)
    {
        mChildren.erase(name);
        mValues[name] = std::move(value);
        return true;
    }
    // Text is not parsed: a stored "5" fails here. A boolean counts as 1 or 0.
    bool ReadNumber(const char* name, double& value) const
    {
        auto found = mValues.find(name);
        if (found == mValues.end())
            return false;
        if (const bool* b = std::get_if<bool>(&found->second))
            value = *b ? 1.0 : 0.0;
        else if (const std::int64_t* i = std::get_if<std::int64_t>(&found->second))
            value = static_cast<double>(*i);
        else if (const double* d = std::get_if<double>(&found->second))
            value = *d;
        else
            return false;
        return true;
    }

    mutable bool mModeFlag;
    std::map<std::string, Value> mValues;
    std::map<std::string, std::unique_ptr<CTestDataStream>> mChildren;
};
} // namespace Velmor::Math::Testing
