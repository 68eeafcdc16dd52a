#pragma once

#include "Support/CByteReader.h"
#include "Velmor/Serialization/IDeSerialize.h"
#include "Velmor/Serialization/IReadDataStream.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace Velmor::Fuzz
{
/** A read stream whose named values and nested objects are decoded from fuzz bytes, so that a
    reader meets every kind of value under the names it asks for, and under others:
      object := { kind name payload } ending at kind 0 or at the end of the input
      kind   := byte % 9: 0 end, 1 bool, 2 int, 3 int64, 4 float, 5 double, 6 text, 7 bytes, 8 object
      name, text := a byte below the word count picks a word, any other a short text
    Values are read only as the kind they were decoded as. Nested objects share the mode flag. */
class CDecodedStream final : public Serialization::IReadDataStream
{
public:
    using Value = std::variant<bool, int, std::int64_t, float, double, std::string, std::vector<std::uint8_t>>;

    /** The words of the stored forms: names of the memory data objects and typed records. */
    static const std::vector<std::string>& Words()
    {
        static const std::vector<std::string> words = {
            "ids",  "data",  "id",    "idCount", "id0",     "id1",    "id2",   "type",   "value", "isNull", "content",
            "Bool", "Int32", "Int64", "Float32", "Float64", "String", "Bytes", "Object", "None",  "a",      "b",
        };
        return words;
    }

    CDecodedStream(CByteReader& reader, bool modeFlag, int depth = 0) : mModeFlag(modeFlag)
    {
        while (!reader.IsEmpty())
        {
            const int kind = reader.Byte() % 9;
            if (kind == 0)
                break;
            const std::string name = Word(reader, 16);
            switch (kind)
            {
            case 1: mValues[name] = reader.Bool(); break;
            case 2: mValues[name] = reader.Value<int>(); break;
            case 3: mValues[name] = reader.Value<std::int64_t>(); break;
            case 4: mValues[name] = reader.Value<float>(); break;
            case 5: mValues[name] = reader.Value<double>(); break;
            case 6: mValues[name] = Word(reader, 64); break;
            case 7:
            {
                const std::string bytes = reader.Text(64);
                mValues[name] = std::vector<std::uint8_t>(bytes.begin(), bytes.end());
                break;
            }
            default:
                // Deeper input only ends the object: the decoder itself must not recurse without end.
                if (depth < 64)
                    mChildren[name] = std::make_unique<CDecodedStream>(reader, modeFlag, depth + 1);
                break;
            }
        }
    }

    bool GetModeFlag() const override { return mModeFlag; }
    bool ReadBool(const char* name, bool& value) const override { return Read(name, value); }
    bool ReadInt(const char* name, int& value) const override { return Read(name, value); }
    bool ReadInt64(const char* name, std::int64_t& value) const override { return Read(name, value); }
    bool ReadFloat(const char* name, float& value) const override { return Read(name, value); }
    bool ReadDouble(const char* name, double& value) const override { return Read(name, value); }
    bool ReadString(const char* name, char*& value) const override
    {
        const auto* text = Find<std::string>(name);
        if (text == nullptr)
            return false;
        value = new char[text->size() + 1];
        std::memcpy(value, text->c_str(), text->size() + 1);
        return true;
    }
    bool ReadBinary(const char* name, void*& data, int& size) const override
    {
        std::uint64_t size64 = 0;
        if (!ReadBinary(name, data, size64))
            return false;
        size = static_cast<int>(size64);
        return true;
    }
    bool ReadBinary(const char* name, void*& data, std::uint64_t& size) const override
    {
        const auto* bytes = Find<std::vector<std::uint8_t>>(name);
        if (bytes == nullptr)
            return false;
        auto* copy = new std::uint8_t[bytes->size()];
        if (!bytes->empty())
            std::memcpy(copy, bytes->data(), bytes->size());
        data = copy;
        size = bytes->size();
        return true;
    }
    bool ReadObject(const char* name, Serialization::IDeSerialize& target) const override
    {
        const auto found = mChildren.find(name != nullptr ? name : "");
        return found != mChildren.end() && target.DeSerializeFrom(*found->second);
    }
    bool ReadBinaryInto(const char* name, void* buffer, std::uint64_t& size) const override
    {
        const auto* bytes = Find<std::vector<std::uint8_t>>(name);
        if (bytes == nullptr)
            return false;
        if (buffer == nullptr)
        {
            size = bytes->size();
            return true;
        }
        if (size < bytes->size())
        {
            size = bytes->size();
            return false;
        }
        if (!bytes->empty())
            std::memcpy(buffer, bytes->data(), bytes->size());
        size = bytes->size();
        return true;
    }
    const void* GetContext() const override { return nullptr; }

private:
    static std::string Word(CByteReader& reader, std::size_t maxLength)
    {
        const std::size_t index = reader.Byte();
        return index < Words().size() ? Words()[index] : reader.Text(maxLength);
    }

    template <class T>
    const T* Find(const char* name) const
    {
        const auto found = mValues.find(name != nullptr ? name : "");
        return found != mValues.end() ? std::get_if<T>(&found->second) : nullptr;
    }

    template <class T>
    bool Read(const char* name, T& value) const
    {
        const T* found = Find<T>(name);
        if (found != nullptr)
            value = *found;
        return found != nullptr;
    }

    bool mModeFlag;
    std::map<std::string, Value> mValues;
    std::map<std::string, std::unique_ptr<CDecodedStream>> mChildren;
};
} // namespace Velmor::Fuzz
