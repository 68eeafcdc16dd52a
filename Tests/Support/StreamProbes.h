#pragma once

#include "Velmor/Serialization/IDeSerialize.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/ISerialize.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <functional>
#include <string>

namespace Velmor::Testing
{

/** An object whose SerializeTo runs the given function. */
class CWriteWith final : public Serialization::ISerialize
{
public:
    explicit CWriteWith(std::function<bool(Serialization::IWriteDataStream&)> write) : mWrite(std::move(write)) {}
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override { return mWrite(stream); }

private:
    std::function<bool(Serialization::IWriteDataStream&)> mWrite;
};

/** An object whose DeSerializeFrom runs the given function and counts its calls. */
class CReadWith final : public Serialization::IDeSerialize
{
public:
    explicit CReadWith(std::function<bool(const Serialization::IReadDataStream&)> read) : mRead(std::move(read)) {}
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
    {
        ++mCalls;
        return mRead(stream);
    }
    int GetCalls() const { return mCalls; }

private:
    std::function<bool(const Serialization::IReadDataStream&)> mRead;
    int mCalls = 0;
};

/** Reads a text value into a std::string; "<absent>" when the read fails, "<null>" when it
    succeeds with no buffer. */
inline std::string ReadText(const Serialization::IReadDataStream& stream, const char* name)
{
    char* text = nullptr;
    if (!stream.ReadString(name, text))
    {
        delete[] text;
        return "<absent>";
    }
    if (text == nullptr)
        return "<null>";
    std::string result(text);
    delete[] text;
    return result;
}

} // namespace Velmor::Testing
