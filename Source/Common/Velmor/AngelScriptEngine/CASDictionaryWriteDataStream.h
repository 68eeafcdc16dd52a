#pragma once

#include "Velmor/Serialization/IWriteDataStream.h"

#include <angelscript.h>

BEGIN_AS_NAMESPACE
class CScriptDictionary;
END_AS_NAMESPACE

namespace Velmor::AngelScriptEngine
{

/** Writes named values into a script dictionary: bools, int64 (ints widened), doubles (floats
    widened), strings, binary data as standard Base64 strings and objects as nested dictionaries
    held by "dictionary@" handles. Holds no references to the engine or the dictionary, which
    must outlive it; used on the engine's thread. */
class CASDictionaryWriteDataStream final : public Serialization::IWriteDataStream
{
public:
    CASDictionaryWriteDataStream(AngelScript::asIScriptEngine& engine, AngelScript::CScriptDictionary& dictionary);

    bool WriteBool(const char* name, bool value) override;
    bool WriteInt(const char* name, int value) override;
    bool WriteInt64(const char* name, std::int64_t value) override;
    bool WriteFloat(const char* name, float value) override;
    bool WriteDouble(const char* name, double value) override;
    bool WriteString(const char* name, const char* value) override;
    bool WriteBinary(const char* name, const void* data, std::uint64_t size) override;
    /** The nested dictionary is stored only when the source's SerializeTo answers true. */
    bool WriteObject(const char* name, const Serialization::ISerialize& source) override;
    const void* GetContext() const override { return nullptr; }

private:
    AngelScript::asIScriptEngine& mEngine;
    AngelScript::CScriptDictionary& mDictionary;
    int mStringTypeId;
    int mDictionaryHandleTypeId;
};

} // namespace Velmor::AngelScriptEngine
