/*
 * Answers typed reads by name out of a script dictionary. Narrow numbers go through the wide
 * reads, and binary data is read as text and then decoded from Base64. A nested object is read by
 * a second stream of the same class over the nested dictionary. The type ids of string and
 * dictionary@ are looked up once in the constructor, so both types must be registered with the
 * engine before a stream is made.
 */
#include "Velmor/AngelScriptEngine/CASDictionaryReadDataStream.h"

#include "Velmor/CoreUtilities/TextCodecs.h"
#include "Velmor/Serialization/IDeSerialize.h"

#include <angelscript/scriptdictionary.h>

#include <climits>
#include <cstdint>
#include <cstring>

namespace Velmor::AngelScriptEngine
{
using namespace AngelScript;

CASDictionaryReadDataStream::CASDictionaryReadDataStream(asIScriptEngine& engine, const CScriptDictionary& dictionary)
    : mEngine(engine),
      mDictionary(dictionary),
      mStringTypeId(engine.GetTypeIdByDecl("string")),
      mDictionaryHandleTypeId(engine.GetTypeIdByDecl("dictionary@"))
{
}

bool CASDictionaryReadDataStream::ReadBool(const char* name, bool& value) const
{
    return mDictionary.Get(name, &value, asTYPEID_BOOL);
}

bool CASDictionaryReadDataStream::ReadInt(const char* name, int& value) const
{
    std::int64_t wide = value;
    if (!ReadInt64(name, wide))
        return false;
    // Written only after a successful read, so a missing name leaves the caller's value as it was.
    value = static_cast<int>(wide);
    return true;
}

bool CASDictionaryReadDataStream::ReadInt64(const char* name, std::int64_t& value) const
{
    asINT64 wide = value;
    if (!mDictionary.Get(name, wide))
        return false;
    value = wide;
    return true;
}

bool CASDictionaryReadDataStream::ReadFloat(const char* name, float& value) const
{
    double wide = value;
    if (!ReadDouble(name, wide))
        return false;
    value = static_cast<float>(wide);
    return true;
}

bool CASDictionaryReadDataStream::ReadDouble(const char* name, double& value) const
{
    return mDictionary.Get(name, value);
}

bool CASDictionaryReadDataStream::ReadText(const char* name, std::string& text) const
{
    return mDictionary.Get(name, &text, mStringTypeId);
}

bool CASDictionaryReadDataStream::ReadString(const char* name, char*& value) const
{
    std::string text;
    if (!ReadText(name, text))
        return false;
    // The caller owns this array and frees it with delete[]. The copy goes by size, so characters
    // after an embedded NUL are kept.
    value = new char[text.size() + 1];
    std::memcpy(value, text.c_str(), text.size() + 1);
    return true;
}

// A stored text that is standard Base64 in full (a NUL would hide the rest from the decoder).
bool CASDictionaryReadDataStream::IsBase64(const std::string& text)
{
    return text.find('\0') == std::string::npos && CoreUtilities::IsValidBase64(text.c_str());
}

// Missing: false, data and size untouched. Not Base64 (or too big for the size): false with no
// buffer and size 0, so that a caller never takes an old size for data.
template <class TSize>
bool CASDictionaryReadDataStream::Decode(const char* name, void*& data, TSize& size, std::uint64_t limit) const
{
    std::string text;
    if (!ReadText(name, text))
        return false;
    std::uint64_t decodedSize = 0;
    std::uint8_t* bytes = IsBase64(text) ? CoreUtilities::DecodeBase64(text.c_str(), decodedSize) : nullptr;
    // The limit keeps the cast to TSize below from losing bits: with an int size, more than
    // INT_MAX bytes are refused.
    if (bytes == nullptr || decodedSize > limit)
    {
        delete[] bytes;
        data = nullptr;
        size = 0;
        return false;
    }
    data = bytes;
    size = static_cast<TSize>(decodedSize);
    return true;
}

bool CASDictionaryReadDataStream::ReadBinary(const char* name, void*& data, int& size) const
{
    return Decode(name, data, size, static_cast<std::uint64_t>(INT_MAX));
}

bool CASDictionaryReadDataStream::ReadBinary(const char* name, void*& data, std::uint64_t& size) const
{
    return Decode(name, data, size, UINT64_MAX);
}

// A null buffer asks for the size alone and answers true. A buffer that is too small answers false
// and reports the size needed: if 10 bytes are needed and size is 4, size becomes 10 and nothing
// is written, so the caller can grow the buffer and ask again. A missing name leaves size
// untouched.
bool CASDictionaryReadDataStream::ReadBinaryInto(const char* name, void* buffer, std::uint64_t& size) const
{
    std::string text;
    if (!ReadText(name, text))
        return false;
    if (!IsBase64(text))
    {
        size = 0;
        return false;
    }
    const std::uint64_t needed = CoreUtilities::GetDecodedBase64Length(text.c_str(), text.size());
    if (buffer == nullptr)
    {
        size = needed;
        return true;
    }
    if (size < needed)
    {
        size = needed;
        return false;
    }
    size = CoreUtilities::DecodeBase64Into(buffer, text.c_str());
    return true;
}

bool CASDictionaryReadDataStream::ReadObject(const char* name, Serialization::IDeSerialize& target) const
{
    CScriptDictionary* nested = nullptr;
    if (!mDictionary.Get(name, &nested, mDictionaryHandleTypeId) || nested == nullptr)
        return false;
    CASDictionaryReadDataStream stream(mEngine, *nested);
    const bool read = target.DeSerializeFrom(stream);
    // Gives back the reference that Get added for the handle, and only now, because the stream
    // holds none of its own.
    nested->Release();
    return read;
}

} // namespace Velmor::AngelScriptEngine
