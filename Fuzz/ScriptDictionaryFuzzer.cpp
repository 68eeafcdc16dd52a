// Data streams over script dictionaries: values of every kind, binary data and nested objects
// written under a few names read back as written (a nested object whose write failed not at all); texts
// stored directly (as a script may) read as binary data only when they are Base64, and then the
// same way through every binary read (and write back to the same bytes), with no buffer and
// size 0 otherwise. Written into a dictionary a script's budget counts, a write answers false only
// when its key does not fit, leaves nothing under that name, and everything is given back with the
// dictionary.
#include "Support/CByteReader.h"
#include "Support/FuzzHarness.h"
#include "Velmor/AngelScriptEngine/CASDictionaryReadDataStream.h"
#include "Velmor/AngelScriptEngine/CASDictionaryWriteDataStream.h"
#include "Velmor/AngelScriptEngine/CASEngine.h"
#include "Velmor/AngelScriptEngine/CScriptLedger.h"
#include "Velmor/CoreUtilities/TextCodecs.h"
#include "Velmor/Serialization/IDeSerialize.h"
#include "Velmor/Serialization/ISerialize.h"

#include <angelscript/scriptdictionary.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

using namespace Velmor;
using namespace Velmor::AngelScriptEngine;

namespace
{
void DictExpect(bool condition, const std::string& what)
{
    if (!condition)
        Fuzz::Fail("ScriptDictionary", what.c_str());
}

struct SDictBinary
{
    std::string bytes;
};
struct SDictObject;
using TDictValue = std::variant<bool, int, std::int64_t, float, double, std::string, SDictBinary, std::shared_ptr<SDictObject>>;

// An object that writes and reads back its values (and nested objects) through the streams.
struct SDictObject final : Serialization::ISerialize, Serialization::IDeSerialize
{
    std::map<std::string, TDictValue> values;
    bool failWrite = false;
    // Writing under a budget: names whose key did not fit.
    mutable std::set<std::string> refused;

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
};

bool gDictBudgeted = false;

bool SDictObject::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    refused.clear();
    for (const auto& [name, value] : values)
    {
        const char* n = name.c_str();
        bool ok = true;
        if (auto* b = std::get_if<bool>(&value))
            ok = stream.WriteBool(n, *b);
        else if (auto* i = std::get_if<int>(&value))
            ok = stream.WriteInt(n, *i);
        else if (auto* l = std::get_if<std::int64_t>(&value))
            ok = stream.WriteInt64(n, *l);
        else if (auto* f = std::get_if<float>(&value))
            ok = stream.WriteFloat(n, *f);
        else if (auto* d = std::get_if<double>(&value))
            ok = stream.WriteDouble(n, *d);
        else if (auto* s = std::get_if<std::string>(&value))
            ok = stream.WriteString(n, s->c_str());
        else if (auto* bin = std::get_if<SDictBinary>(&value))
            ok = stream.WriteBinary(n, bin->bytes.data(), bin->bytes.size());
        else if (auto* o = std::get_if<std::shared_ptr<SDictObject>>(&value))
            ok = stream.WriteObject(n, **o) || (*o)->failWrite;
        if (!ok && gDictBudgeted)
            refused.insert(name);
        else
            DictExpect(ok, "the write of \"" + name + "\" failed");
    }
    return !failWrite;
}

bool SDictSame(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool SDictObject::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    for (const auto& [name, value] : values)
    {
        const char* n = name.c_str();
        if (refused.count(name) != 0)
            continue;
        if (auto* b = std::get_if<bool>(&value))
        {
            bool read = !*b;
            DictExpect(stream.ReadBool(n, read) && read == *b, "bool \"" + name + "\" read back otherwise");
        }
        else if (auto* i = std::get_if<int>(&value))
        {
            int read = ~*i;
            DictExpect(stream.ReadInt(n, read) && read == *i, "int \"" + name + "\" read back otherwise");
        }
        else if (auto* l = std::get_if<std::int64_t>(&value))
        {
            std::int64_t read = ~*l;
            DictExpect(stream.ReadInt64(n, read) && read == *l, "int64 \"" + name + "\" read back otherwise");
        }
        else if (auto* f = std::get_if<float>(&value))
        {
            float read = 0;
            DictExpect(stream.ReadFloat(n, read) && SDictSame(read, *f), "float \"" + name + "\" read back otherwise");
        }
        else if (auto* d = std::get_if<double>(&value))
        {
            double read = 0;
            DictExpect(stream.ReadDouble(n, read) && SDictSame(read, *d), "double \"" + name + "\" read back otherwise");
        }
        else if (auto* s = std::get_if<std::string>(&value))
        {
            char* read = nullptr;
            DictExpect(stream.ReadString(n, read), "text \"" + name + "\" not read");
            const std::unique_ptr<char[]> owned(read);
            DictExpect(*s == read, "text \"" + name + "\" read back otherwise");
        }
        else if (auto* bin = std::get_if<SDictBinary>(&value))
        {
            void* read = nullptr;
            std::uint64_t size = 0;
            DictExpect(stream.ReadBinary(n, read, size), "binary \"" + name + "\" not read");
            const std::unique_ptr<std::uint8_t[]> owned(static_cast<std::uint8_t*>(read));
            DictExpect(size == bin->bytes.size() && (size == 0 || std::memcmp(read, bin->bytes.data(), size) == 0),
                       "binary \"" + name + "\" read back otherwise");
        }
        else if (auto* o = std::get_if<std::shared_ptr<SDictObject>>(&value))
        {
            const bool read = stream.ReadObject(n, **o);
            DictExpect(read != (*o)->failWrite, "object \"" + name + "\" read back although its write failed, or not read");
        }
    }
    return true;
}

std::string DictText(Fuzz::CByteReader& reader, std::size_t maxLength)
{
    const std::size_t length = reader.Byte() % (maxLength + 1);
    std::string text;
    for (std::size_t i = 0; i < length && !reader.IsEmpty(); ++i)
        text.push_back(static_cast<char>(reader.Byte()));
    return text;
}

std::shared_ptr<SDictObject> DictMakeObject(Fuzz::CByteReader& reader, int depth)
{
    auto object = std::make_shared<SDictObject>();
    const int count = reader.Byte() % 8;
    for (int i = 0; i < count && !reader.IsEmpty(); ++i)
    {
        const std::string name(1, static_cast<char>('a' + reader.Byte() % 4));
        switch (reader.Byte() % 8)
        {
        case 0: object->values[name] = reader.Bool(); break;
        case 1: object->values[name] = reader.Value<int>(); break;
        case 2: object->values[name] = reader.Value<std::int64_t>(); break;
        case 3: object->values[name] = reader.Value<float>(); break;
        case 4: object->values[name] = reader.Value<double>(); break;
        // Under a budget texts stay short enough to need no memory of their own (a string the
        // budget refuses is made empty), so only the keys are refused.
        case 5: object->values[name] = std::string(DictText(reader, gDictBudgeted ? 15 : 40).c_str()); break; // texts end at a NUL
        case 6: object->values[name] = SDictBinary{DictText(reader, gDictBudgeted ? 9 : 40)}; break;
        default:
            if (depth < 4)
            {
                auto child = DictMakeObject(reader, depth + 1);
                child->failWrite = (reader.Byte() & 7) == 0;
                object->values[name] = child;
            }
            break;
        }
    }
    return object;
}

// A text a script stored: binary reads agree with each other and with the Base64 check.
void DictCheckStoredText(asIScriptEngine& engine, const std::string& text)
{
    CScriptDictionary* dictionary = CScriptDictionary::Create(&engine);
    std::string stored = text;
    dictionary->Set("t", &stored, engine.GetTypeIdByDecl("string"));
    {
        CASDictionaryReadDataStream stream(engine, *dictionary);
        const bool valid = text.find('\0') == std::string::npos && CoreUtilities::IsValidBase64(text.c_str());
        void* data = nullptr;
        std::uint64_t size = 99;
        const bool read = stream.ReadBinary("t", data, size);
        const std::unique_ptr<std::uint8_t[]> owned(static_cast<std::uint8_t*>(data));
        DictExpect(read == valid, "ReadBinary answered otherwise than the Base64 check");
        DictExpect(read || (data == nullptr && size == 0), "a refused text left a buffer or a size");
        std::uint64_t needed = 99;
        DictExpect(stream.ReadBinaryInto("t", nullptr, needed) == valid, "ReadBinaryInto answered otherwise than ReadBinary");
        if (read)
        {
            DictExpect(needed == size, "ReadBinaryInto needs another size than ReadBinary read");
            std::vector<std::uint8_t> into(size + 1, 0xA5);
            std::uint64_t intoSize = into.size();
            DictExpect(stream.ReadBinaryInto("t", into.data(), intoSize) && intoSize == size
                           && (size == 0 || std::memcmp(into.data(), owned.get(), size) == 0),
                       "ReadBinaryInto read other bytes");
            // Unused bits of the last group may be set ("ba+="), so the bytes, not the text, come back.
            CScriptDictionary* copy = CScriptDictionary::Create(&engine);
            CASDictionaryWriteDataStream(engine, *copy).WriteBinary("t", owned.get(), size);
            void* back = nullptr;
            std::uint64_t backSize = 0;
            DictExpect(CASDictionaryReadDataStream(engine, *copy).ReadBinary("t", back, backSize), "written bytes do not read");
            const std::unique_ptr<std::uint8_t[]> ownedBack(static_cast<std::uint8_t*>(back));
            DictExpect(backSize == size && (size == 0 || std::memcmp(back, owned.get(), size) == 0), "bytes written back read otherwise");
            copy->Release();
        }
    }
    dictionary->Release();
}
} // namespace

VELMOR_FUZZ_TARGET(ScriptDictionary)
{
    static CASEngine* engine = [] {
        auto* made = new CASEngine();
        if (!made->Initialize(nullptr))
            Fuzz::Fail("ScriptDictionary", "no script engine");
        return made;
    }();
    asIScriptEngine& scriptEngine = *engine->GetScriptEngine();
    Fuzz::CByteReader reader(data, size);
    const unsigned mode = reader.Byte();
    if ((mode & 1) != 0)
    {
        DictCheckStoredText(scriptEngine, std::string(reader.RestBytes()));
        return 0;
    }
    // The mode's second bit: the dictionary counted by a script's budget of (mode >> 2) entries.
    gDictBudgeted = (mode & 2) != 0;
    CScriptLedger* ledger = gDictBudgeted ? new CScriptLedger(256 + (mode >> 2) * 96u, 100000) : nullptr;
    CScriptLedger* outer = CScriptLedger::SetCurrent(ledger);
    const std::shared_ptr<SDictObject> object = DictMakeObject(reader, 0);
    CScriptDictionary* dictionary = CScriptDictionary::Create(&scriptEngine);
    {
        CASDictionaryWriteDataStream writer(scriptEngine, *dictionary);
        (void)object->SerializeTo(writer);
        CASDictionaryReadDataStream readBack(scriptEngine, *dictionary);
        (void)object->DeSerializeFrom(readBack);
    }
    for (const std::string& name : object->refused)
        DictExpect(!dictionary->Exists(name), "a refused write left \"" + name + "\"");
    dictionary->Release();
    engine->GarbageCollectFull();
    CScriptLedger::SetCurrent(outer);
    if (ledger != nullptr)
    {
        DictExpect(ledger->GetBytes() == 0 && ledger->GetReferences() == 0, "the dictionary did not give back what it held");
        ledger->Drop();
    }
    return 0;
}
