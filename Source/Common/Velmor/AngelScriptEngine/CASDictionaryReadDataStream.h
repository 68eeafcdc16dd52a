#pragma once

#include "Velmor/Serialization/IReadDataStream.h"

#include <angelscript.h>

#include <string>

BEGIN_AS_NAMESPACE
class CScriptDictionary;
END_AS_NAMESPACE

namespace Velmor::AngelScriptEngine
{

/** Reads named values back from a script dictionary written by CASDictionaryWriteDataStream (or
    by a script); numbers convert as the dictionary converts them. Binary data must be valid
    standard Base64: anything else answers false with no buffer and size 0. Holds no references
    to the engine or the dictionary, which must outlive it; used on the engine's thread. */
class CASDictionaryReadDataStream final : public Serialization::IReadDataStream
{
public:
    CASDictionaryReadDataStream(AngelScript::asIScriptEngine& engine, const AngelScript::CScriptDictionary& dictionary);

    bool GetModeFlag() const override { return false; }
    bool ReadBool(const char* name, bool& value) const override;
    bool ReadInt(const char* name, int& value) const override;
    bool ReadInt64(const char* name, std::int64_t& value) const override;
    bool ReadFloat(const char* name, float& value) const override;
    bool ReadDouble(const char* name, double& value) const override;
    bool ReadString(const char* name, char*& value) const override;
    bool ReadBinary(const char* name, void*& data, int& size) const override;
    bool ReadBinary(const char* name, void*& data, std::uint64_t& size) const override;
    bool ReadObject(const char* name, Serialization::IDeSerialize& target) const override;
    bool ReadBinaryInto(const char* name, void* buffer, std::uint64_t& size) const override;
    const void* GetContext() const override { return nullptr; }

private:
    bool ReadText(const char* name, std::string& text) const;
    static bool IsBase64(const std::string& text);
    template <class TSize>
    bool Decode(const char* name, void*& data, TSize& size, std::uint64_t limit) const;

    AngelScript::asIScriptEngine& mEngine;
    const AngelScript::CScriptDictionary& mDictionary;
    int mStringTypeId;
    int mDictionaryHandleTypeId;
};

} // namespace Velmor::AngelScriptEngine
