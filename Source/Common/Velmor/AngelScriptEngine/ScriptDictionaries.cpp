/*
 * Gives scripts a dictionary type whose keys are paid for in a memory ledger, by placing thin
 * wrappers between the script engine and the add-on's classes. A wrapper that adds a key charges
 * it first and stores it only if the charge succeeds, while one that removes keys refunds them
 * afterwards, so charge and refund must use the same size formula. Operations that replace or
 * build the whole key set let the add-on do its work and then charge the total. The wrappers find
 * their engine through the active script context. Registration runs the add-on's own setup out of
 * sight first, then declares the visible types.
 */
#include "Velmor/AngelScriptEngine/ScriptDictionaries.h"

#include "Velmor/AngelScriptEngine/CScriptLedger.h"

#include <angelscript/scriptarray.h>
#include <angelscript/scriptdictionary.h>

#include <cstring>
#include <utility>

namespace Velmor::AngelScriptEngine
{
// Named apart from the other registrations' helpers, which share a unity batch with these.
namespace BoundedDictionaries
{
// Where the add-on's own registration lives: no module is given this mask or namespace.
constexpr asDWORD kHiddenAccess = 0x80000000u;
constexpr const char* kHiddenNamespace = "VelmorHiddenDictionary";
// What std::string keeps inside itself, without heap memory.
constexpr std::size_t kInPlace = 15;
// One entry of the add-on's hash map: the key and value, the link to the next and the cached hash.
constexpr std::size_t kEntry = sizeof(std::pair<const dictKey_t, CScriptDictValue>) + 2 * sizeof(void*);

// SetException only marks the context: the native function keeps running, and the script stops
// once it returns. Callers must therefore still leave the dictionary consistent and return
// something. Without an active context this does nothing.
void Raise(const char* what)
{
    if (asIScriptContext* context = asGetActiveContext())
        context->SetException(what);
}

// Null when no script is running on this thread, so callers check it before use.
asIScriptEngine* ActiveEngine()
{
    asIScriptContext* context = asGetActiveContext();
    return context != nullptr ? context->GetEngine() : nullptr;
}

// Looks the key up without creating it, unlike the non-const operator[], so it can be asked before
// a charge is decided.
bool Contains(const CScriptDictionary& dictionary, const dictKey_t& key)
{
    return dictionary.find(key) != dictionary.end();
}

// Charges a key about to be stored; raises "Out of memory" when it does not fit. A key already
// there costs nothing more.
bool ChargeKey(CScriptDictionary& dictionary, const dictKey_t& key)
{
    // The order of the two tests matters: for a key already present the charge is never attempted,
    // so overwriting works even with no budget left.
    if (Contains(dictionary, key) || CScriptLedger::ChargeOwned(&dictionary, DictionaryKeyBytes(key.size())))
        return true;
    Raise("Out of memory");
    return false;
}

// Walks the stored entries, so the cost grows with the number of keys; an empty dictionary gives
// 0.
std::size_t AllKeyBytes(const CScriptDictionary& dictionary)
{
    std::size_t bytes = 0;
    for (auto entry = dictionary.begin(); entry != dictionary.end(); ++entry)
        bytes += DictionaryKeyBytes(entry.GetKey().size());
    return bytes;
}

// After the keys were replaced whole: what the dictionary holds now, or nothing when that does
// not fit.
void RechargeAll(CScriptDictionary& dictionary)
{
    // The old charge goes back before the new one is asked for; otherwise both key sets would
    // count at once, and a replacement of equal size could be refused.
    CScriptLedger::RefundOwned(&dictionary, CScriptLedger::GetOwned(&dictionary));
    if (CScriptLedger::ChargeOwned(&dictionary, AllKeyBytes(dictionary)))
        return;
    // The keys are already stored at this point, so a refused charge is answered by emptying the
    // dictionary; it must not keep keys nobody paid for.
    dictionary.DeleteAll();
    Raise("Out of memory");
}

// ---- dictionary ----

CScriptDictionary* Factory()
{
    // A new dictionary has no keys, so there is nothing to charge yet.
    asIScriptEngine* engine = ActiveEngine();
    return engine != nullptr ? CScriptDictionary::Create(engine) : nullptr;
}

// Builds a dictionary from a script's initialiser list. The add-on reads the buffer first, and the
// charge is then made as one sum over the entries really stored, so a key repeated in the list is
// paid for once. On refusal the emptied dictionary is still returned, with the exception set.
CScriptDictionary* ListFactory(asBYTE* buffer)
{
    CScriptDictionary* dictionary = CScriptDictionary::Create(buffer);
    if (dictionary != nullptr && !CScriptLedger::ChargeOwned(dictionary, AllKeyBytes(*dictionary)))
    {
        dictionary->DeleteAll();
        Raise("Out of memory");
    }
    return dictionary;
}

CScriptDictionary& Assign(const CScriptDictionary& other, CScriptDictionary& self)
{
    // Assigning a dictionary to itself changes no keys, so both the copy and the recharge are
    // skipped.
    if (&other != &self)
    {
        self = other;
        RechargeAll(self);
    }
    return self;
}

// The three setters share one rule: the key is charged before Set runs, so a refusal leaves the
// dictionary as it was. Only the key is charged here, whatever the value's type or size.
void SetAny(const dictKey_t& key, void* value, int typeId, CScriptDictionary& self)
{
    if (ChargeKey(self, key))
        self.Set(key, value, typeId);
}

void SetInt(const dictKey_t& key, const asINT64& value, CScriptDictionary& self)
{
    if (ChargeKey(self, key))
        self.Set(key, value);
}

void SetDouble(const dictKey_t& key, const double& value, CScriptDictionary& self)
{
    if (ChargeKey(self, key))
        self.Set(key, value);
}

bool Delete(const dictKey_t& key, CScriptDictionary& self)
{
    // Asked before the removal, because afterwards there is no telling whether the key was there,
    // and refunding an absent key would give back memory that was never charged.
    const bool found = Contains(self, key);
    if (found)
    {
        self.Delete(key);
        // Uses the same size function as the charge, so a key's length alone gives back exactly
        // what it cost.
        CScriptLedger::RefundOwned(&self, DictionaryKeyBytes(key.size()));
    }
    return found;
}

void DeleteAll(CScriptDictionary& self)
{
    self.DeleteAll();
    // Refunds whatever the ledger has recorded for this dictionary instead of adding up the keys,
    // which are already gone here.
    CScriptLedger::RefundOwned(&self, CScriptLedger::GetOwned(&self));
}

// Indexing with an unknown key creates an entry, so it is charged like a set. Null is returned
// only after the refusal was raised, and the exception stops the script before it can use the
// reference.
CScriptDictValue* Index(const dictKey_t& key, CScriptDictionary& self)
{
    return ChargeKey(self, key) ? self[key] : nullptr;
}

// ---- dictionaryValue ----

void ValueConstruct(void* memory)
{
    // The engine passes raw storage. All zero bytes mean type id 0, which is void, so the value
    // starts out holding nothing that would need releasing.
    std::memset(memory, 0, sizeof(CScriptDictValue));
}

// Releases what the value holds, which takes the engine because a held object is known only by its
// type id. The storage itself belongs to the script engine and is not freed here.
void ValueDestruct(CScriptDictValue* self)
{
    if (asIScriptEngine* engine = ActiveEngine())
        self->FreeValue(engine);
}

// The type id says what value points at. The handle, double and int64 assignments all end up here.
CScriptDictValue& ValueAssignAny(void* value, int typeId, CScriptDictValue* self)
{
    if (asIScriptEngine* engine = ActiveEngine())
        self->Set(engine, value, typeId);
    return *self;
}

CScriptDictValue& ValueAssignHandle(void* value, int typeId, CScriptDictValue* self)
{
    // Adding the handle bit makes Set treat value as the address of a handle, so the script's
    // object is referenced, not copied. A type id that already has the bit is unchanged.
    return ValueAssignAny(value, typeId | asTYPEID_OBJHANDLE, self);
}

// Serves both the plain and the handle assignment from another dictionaryValue. The cast is there
// only because this Set overload takes a non-const reference.
CScriptDictValue& ValueAssignValue(const CScriptDictValue& other, CScriptDictValue* self)
{
    if (asIScriptEngine* engine = ActiveEngine())
        self->Set(engine, const_cast<CScriptDictValue&>(other));
    return *self;
}

CScriptDictValue& ValueAssignDouble(double value, CScriptDictValue* self)
{
    // The address is that of the parameter, so it is valid only during this call; the type id must
    // match the parameter's C++ type.
    return ValueAssignAny(&value, asTYPEID_DOUBLE, self);
}

CScriptDictValue& ValueAssignInt(asINT64 value, CScriptDictValue* self)
{
    return ValueAssignAny(&value, asTYPEID_INT64, self);
}

// Registered for both opCast and opConv. The type id describes the script's output variable, so
// Get knows what to convert to.
void ValueCast(void* value, int typeId, CScriptDictValue* self)
{
    if (asIScriptEngine* engine = ActiveEngine())
        self->Get(engine, value, typeId);
}

asINT64 ValueToInt(CScriptDictValue* self)
{
    // Zero is what the script gets when there is no running engine to convert with.
    asINT64 value = 0;
    if (asIScriptEngine* engine = ActiveEngine())
        self->Get(engine, value);
    return value;
}

double ValueToDouble(CScriptDictValue* self)
{
    double value = 0;
    if (asIScriptEngine* engine = ActiveEngine())
        self->Get(engine, value);
    return value;
}

// Has to run before RegisterDictionary, whose opIndex declarations name dictionaryValue. Every
// wrapper takes the object as its last parameter, which is what asCALL_CDECL_OBJLAST requires.
void RegisterValue(asIScriptEngine* engine)
{
    const char* type = "dictionaryValue";
    engine->RegisterObjectType(type, sizeof(CScriptDictValue),
                               asOBJ_VALUE | asOBJ_ASHANDLE | asOBJ_GC | asGetTypeTraits<CScriptDictValue>());
    engine->RegisterObjectBehaviour(type, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(ValueConstruct), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(type, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(ValueDestruct), asCALL_CDECL_OBJLAST);
    // A value type flagged asOBJ_GC must tell the collector which references it holds and how to
    // drop them, so that cycles through dictionary values can be found and broken.
    engine->RegisterObjectBehaviour(type, asBEHAVE_ENUMREFS, "void f(int&in)", asMETHOD(CScriptDictValue, EnumReferences),
                                    asCALL_THISCALL);
    engine->RegisterObjectBehaviour(type, asBEHAVE_RELEASEREFS, "void f(int&in)", asMETHOD(CScriptDictValue, FreeValue),
                                    asCALL_THISCALL);
    engine->RegisterObjectMethod(type, "dictionaryValue &opAssign(const dictionaryValue &in)",
                                 asFUNCTION(ValueAssignValue), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(type, "dictionaryValue &opHndlAssign(const ?&in)", asFUNCTION(ValueAssignHandle),
                                 asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(type, "dictionaryValue &opHndlAssign(const dictionaryValue &in)",
                                 asFUNCTION(ValueAssignValue), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(type, "dictionaryValue &opAssign(const ?&in)", asFUNCTION(ValueAssignAny),
                                 asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(type, "dictionaryValue &opAssign(double)", asFUNCTION(ValueAssignDouble),
                                 asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(type, "dictionaryValue &opAssign(int64)", asFUNCTION(ValueAssignInt), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(type, "void opCast(?&out)", asFUNCTION(ValueCast), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(type, "void opConv(?&out)", asFUNCTION(ValueCast), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(type, "int64 opConv()", asFUNCTION(ValueToInt), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(type, "double opConv()", asFUNCTION(ValueToDouble), asCALL_CDECL_OBJLAST);
}

// Script methods that add or remove keys are bound to the wrappers above, while lookups go
// straight to the add-on. A new method that changes the keys needs a wrapper too, or the ledger
// would drift from the contents.
void RegisterDictionary(asIScriptEngine* engine)
{
    const char* type = "dictionary";
    engine->RegisterObjectType(type, sizeof(CScriptDictionary), asOBJ_REF | asOBJ_GC);
    engine->RegisterObjectBehaviour(type, asBEHAVE_FACTORY, "dictionary@ f()", asFUNCTION(Factory), asCALL_CDECL);
    engine->RegisterObjectBehaviour(type, asBEHAVE_LIST_FACTORY, "dictionary @f(int &in) {repeat {string, ?}}",
                                    asFUNCTION(ListFactory), asCALL_CDECL);
    engine->RegisterObjectBehaviour(type, asBEHAVE_ADDREF, "void f()", asMETHOD(CScriptDictionary, AddRef), asCALL_THISCALL);
    engine->RegisterObjectBehaviour(type, asBEHAVE_RELEASE, "void f()", asMETHOD(CScriptDictionary, Release), asCALL_THISCALL);
    engine->RegisterObjectBehaviour(type, asBEHAVE_GETREFCOUNT, "int f()", asMETHOD(CScriptDictionary, GetRefCount),
                                    asCALL_THISCALL);
    engine->RegisterObjectBehaviour(type, asBEHAVE_SETGCFLAG, "void f()", asMETHOD(CScriptDictionary, SetGCFlag),
                                    asCALL_THISCALL);
    engine->RegisterObjectBehaviour(type, asBEHAVE_GETGCFLAG, "bool f()", asMETHOD(CScriptDictionary, GetGCFlag),
                                    asCALL_THISCALL);
    engine->RegisterObjectBehaviour(type, asBEHAVE_ENUMREFS, "void f(int&in)", asMETHOD(CScriptDictionary, EnumReferences),
                                    asCALL_THISCALL);
    engine->RegisterObjectBehaviour(type, asBEHAVE_RELEASEREFS, "void f(int&in)",
                                    asMETHOD(CScriptDictionary, ReleaseAllReferences), asCALL_THISCALL);

    engine->RegisterObjectMethod(type, "dictionary &opAssign(const dictionary &in)", asFUNCTION(Assign), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(type, "void set(const string &in, const ?&in)", asFUNCTION(SetAny), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(type, "bool get(const string &in, ?&out) const",
                                 asMETHODPR(CScriptDictionary, Get, (const dictKey_t&, void*, int) const, bool), asCALL_THISCALL);
    engine->RegisterObjectMethod(type, "void set(const string &in, const int64&in)", asFUNCTION(SetInt), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(type, "bool get(const string &in, int64&out) const",
                                 asMETHODPR(CScriptDictionary, Get, (const dictKey_t&, asINT64&) const, bool), asCALL_THISCALL);
    engine->RegisterObjectMethod(type, "void set(const string &in, const double&in)", asFUNCTION(SetDouble),
                                 asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(type, "bool get(const string &in, double&out) const",
                                 asMETHODPR(CScriptDictionary, Get, (const dictKey_t&, double&) const, bool), asCALL_THISCALL);
    engine->RegisterObjectMethod(type, "bool exists(const string &in) const", asMETHOD(CScriptDictionary, Exists),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod(type, "bool isEmpty() const", asMETHOD(CScriptDictionary, IsEmpty), asCALL_THISCALL);
    engine->RegisterObjectMethod(type, "uint getSize() const", asMETHOD(CScriptDictionary, GetSize), asCALL_THISCALL);
    engine->RegisterObjectMethod(type, "bool delete(const string &in)", asFUNCTION(Delete), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(type, "void deleteAll()", asFUNCTION(DeleteAll), asCALL_CDECL_OBJLAST);
    // The declaration names array<string>, so the array and string types must already be
    // registered.
    engine->RegisterObjectMethod(type, "array<string> @getKeys() const", asMETHOD(CScriptDictionary, GetKeys),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod(type, "dictionaryValue &opIndex(const string &in)", asFUNCTION(Index), asCALL_CDECL_OBJLAST);
    // The const form goes directly to the add-on because it cannot insert a key and so has nothing
    // to charge.
    engine->RegisterObjectMethod(type, "const dictionaryValue &opIndex(const string &in) const",
                                 asMETHODPR(CScriptDictionary, operator[], (const dictKey_t&) const, const CScriptDictValue*),
                                 asCALL_THISCALL);
}
} // namespace BoundedDictionaries

// Text of up to 15 characters costs just the entry; longer text adds its length plus the
// terminator. A key of 15 characters costs kEntry, one of 16 costs kEntry + 17.
std::size_t DictionaryKeyBytes(std::size_t length) noexcept
{
    return BoundedDictionaries::kEntry + (length > BoundedDictionaries::kInPlace ? length + 1 : 0);
}

bool SetCountedDictionaryValue(CScriptDictionary& dictionary, const std::string& key, void* value, int typeId)
{
    // The same test as ChargeKey, but a refusal is reported through the return value instead of a
    // script exception, since the caller is native code.
    if (!BoundedDictionaries::Contains(dictionary, key)
        && !CScriptLedger::ChargeOwned(&dictionary, DictionaryKeyBytes(key.size())))
        return false;
    dictionary.Set(key, value, typeId);
    return true;
}

void RegisterBoundedDictionaries(asIScriptEngine* engine)
{
    // The add-on's registration makes the cache its classes read (the types of a dictionary, its
    // keys and its key lists) and the type the collector is told about; out of every module's
    // sight, under a name of its own.
    const std::string previousNamespace = engine->GetDefaultNamespace();
    // Mask and namespace are engine-wide defaults for whatever is registered next. Both are
    // restored before the visible types are declared, or those would be hidden too; the separate
    // namespace lets the two dictionary types share a name.
    const asDWORD previousMask = engine->SetDefaultAccessMask(BoundedDictionaries::kHiddenAccess);
    engine->SetDefaultNamespace(BoundedDictionaries::kHiddenNamespace);
    RegisterScriptDictionary(engine);
    engine->SetDefaultNamespace(previousNamespace.c_str());
    engine->SetDefaultAccessMask(previousMask);

    BoundedDictionaries::RegisterValue(engine);
    BoundedDictionaries::RegisterDictionary(engine);
}

} // namespace Velmor::AngelScriptEngine
