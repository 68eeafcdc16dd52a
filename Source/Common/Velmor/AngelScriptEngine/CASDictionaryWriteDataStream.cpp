/*
 * Stores named values in a script dictionary through SetCountedDictionaryValue, which takes an
 * address and the type id that tells what lies there. Ints and floats pass through the wide
 * writes, while text and encoded binary data are stored as script strings. An object first fills a
 * new dictionary through a second stream of this class, and its handle is stored afterwards.
 */
#include "Velmor/AngelScriptEngine/CASDictionaryWriteDataStream.h"

#include "Velmor/AngelScriptEngine/ScriptDictionaries.h"
#include "Velmor/CoreUtilities/TextCodecs.h"
#include "Velmor/Serialization/ISerialize.h"

#include <angelscript/scriptdictionary.h>

#include <memory>
#include <string>

namespace Velmor::AngelScriptEngine
{
using namespace AngelScript;

CASDictionaryWriteDataStream::CASDictionaryWriteDataStream(asIScriptEngine& engine, CScriptDictionary& dictionary)
    : mEngine(engine),
      mDictionary(dictionary),
      mStringTypeId(engine.GetTypeIdByDecl("string")),
      mDictionaryHandleTypeId(engine.GetTypeIdByDecl("dictionary@"))
{
}

bool CASDictionaryWriteDataStream::WriteBool(const char* name, bool value)
{
    return SetCountedDictionaryValue(mDictionary, name, &value, asTYPEID_BOOL);
}

bool CASDictionaryWriteDataStream::WriteInt(const char* name, int value)
{
    return WriteInt64(name, value);
}

bool CASDictionaryWriteDataStream::WriteInt64(const char* name, std::int64_t value)
{
    asINT64 wide = value;
    return SetCountedDictionaryValue(mDictionary, name, &wide, asTYPEID_INT64);
}

bool CASDictionaryWriteDataStream::WriteFloat(const char* name, float value)
{
    return WriteDouble(name, value);
}

bool CASDictionaryWriteDataStream::WriteDouble(const char* name, double value)
{
    return SetCountedDictionaryValue(mDictionary, name, &value, asTYPEID_DOUBLE);
}

bool CASDictionaryWriteDataStream::WriteString(const char* name, const char* value)
{
    // Null is stored as an empty string, so the name exists afterwards and reads back as empty
    // text.
    std::string text(value != nullptr ? value : "");
    return SetCountedDictionaryValue(mDictionary, name, &text, mStringTypeId);
}

bool CASDictionaryWriteDataStream::WriteBinary(const char* name, const void* data, std::uint64_t size)
{
    const std::unique_ptr<char[]> encoded(CoreUtilities::EncodeBase64(data, size));
    // Without an encoded text the write fails and an earlier value under the name stays.
    if (encoded == nullptr)
        return false;
    std::string text(encoded.get());
    return SetCountedDictionaryValue(mDictionary, name, &text, mStringTypeId);
}

bool CASDictionaryWriteDataStream::WriteObject(const char* name, const Serialization::ISerialize& source)
{
    CScriptDictionary* nested = CScriptDictionary::Create(&mEngine);
    if (nested == nullptr)
        return false;
    CASDictionaryWriteDataStream stream(mEngine, *nested);
    // A handle type is passed by the address of the pointer, hence &nested. The order matters too:
    // the source has filled the dictionary before it becomes visible under the name.
    const bool written = source.SerializeTo(stream) && SetCountedDictionaryValue(mDictionary, name, &nested, mDictionaryHandleTypeId);
    nested->Release(); // the dictionary holds its own reference when it was stored
    return written;
}

} // namespace Velmor::AngelScriptEngine
