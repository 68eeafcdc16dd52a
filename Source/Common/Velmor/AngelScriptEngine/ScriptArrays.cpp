/*
 * Registers the script type array<T> on top of the add-on's CScriptArray, with a memory check in
 * front of the operations that add elements or capacity. Those operations are bound to small
 * wrappers that ask MayGrowArray first and leave the array as it was when the answer is no; the
 * rest are bound straight to the add-on's methods. The check only forecasts: the real charge is
 * made by the array allocator of CScriptLedger when a buffer is allocated. TemplateCallback
 * decides for each element type whether the array may exist and whether the garbage collector has
 * to track it.
 */
#include "Velmor/AngelScriptEngine/ScriptArrays.h"

#include "Velmor/AngelScriptEngine/CASEngine.h"
#include "Velmor/AngelScriptEngine/CScriptLedger.h"

#include <angelscript/scriptarray.h>

#include <cstdint>

namespace Velmor::AngelScriptEngine
{
namespace
{
// Where the add-on's arrays keep their per-type cache (comparison functions), allocated through
// the arrays' memory functions.
constexpr asPWORD kArrayCacheSlot = 1000;

// Cleanup callback for the user data slot. The cache came from the arrays' allocator, which puts a
// header in front of each block, so it has to go back through FreeArrayMemory to have its bytes
// refunded; a plain free would be given a pointer into the middle of the block. A type that never
// got a cache has null here.
void ReleaseArrayCache(asITypeInfo* type)
{
    if (void* cache = type->GetUserData(kArrayCacheSlot))
        CScriptLedger::FreeArrayMemory(cache);
}

} // namespace

// Also bounded by the process's bound on arrays.
bool MayGrowArray(const asITypeInfo* type, unsigned long long count)
{
    const int subType = type->GetSubTypeId();
    // Objects and handles both sit in the buffer as pointers, so each costs one pointer and one
    // reference, while a primitive costs its own size and no reference. With 8-byte pointers, 1000
    // handles come to 8000 bytes and 1000 references, and 1000 32-bit ints to 4000 bytes and none.
    // The memory of the objects themselves is not part of this figure.
    const bool references = (subType & (asTYPEID_OBJHANDLE | asTYPEID_MASK_OBJECT)) != 0;
    const std::uint64_t elementSize =
        references ? sizeof(void*) : static_cast<std::uint64_t>(type->GetEngine()->GetSizeOfPrimitiveType(subType));
    const std::uint64_t bytes = count * elementSize;
    // Landing exactly on a limit still fits. Nothing is reserved here, so the allocator may yet
    // refuse after this has passed.
    bool fits = bytes + CASEngine::GetArrayMemoryInUse() <= CASEngine::GetArrayMemoryLimit();
    // With no current ledger, as outside scripts, only the process-wide bound applies.
    if (const CScriptLedger* ledger = CScriptLedger::GetCurrent())
        fits = fits && ledger->GetBytes() + bytes <= ledger->GetByteBudget()
               && ledger->GetReferences() + (references ? count : 0) <= ledger->GetReferenceBudget();
    // The exception stops the running script. Without an active context the false result is the
    // only sign of refusal, so native callers have to test it.
    if (!fits)
        if (asIScriptContext* context = asGetActiveContext())
            context->SetException("Out of memory");
    return fits;
}

namespace
{
bool Affordable(const asITypeInfo* type, std::uint64_t count)
{
    return MayGrowArray(type, count);
}

// Only the elements beyond the present size are checked: going from 10 to 15 asks for 5. Testing
// length first keeps the unsigned subtraction from wrapping, and lets a script shrink an array
// even while its budget is used up.
bool Grows(const CScriptArray& array, asUINT length)
{
    return length <= array.GetSize() || Affordable(array.GetArrayObjectType(), length - array.GetSize());
}

// An empty array has no elements to forecast, so only the allocator's own check applies.
CScriptArray* Factory(asITypeInfo* type)
{
    return CScriptArray::Create(type);
}

// A refusal gives null, together with the exception MayGrowArray sets in the calling script.
CScriptArray* FactoryOfLength(asITypeInfo* type, asUINT length)
{
    return Affordable(type, length) ? CScriptArray::Create(type, length) : nullptr;
}

CScriptArray* FactoryFilled(asITypeInfo* type, asUINT length, void* value)
{
    return Affordable(type, length) ? CScriptArray::Create(type, length, value) : nullptr;
}

CScriptArray* ListFactory(asITypeInfo* type, void* list)
{
    // The list's element count leads it; the list is written in the script, so this is a formality.
    return Affordable(type, *static_cast<const asUINT*>(list)) ? CScriptArray::Create(type, list) : nullptr;
}

// When refused, the array keeps its length and contents.
void Resize(CScriptArray& array, asUINT length)
{
    if (Grows(array, length))
        array.Resize(length);
}

void Reserve(CScriptArray& array, asUINT length)
{
    if (Grows(array, length))
        array.Reserve(length);
}

// Only the cost of one more element is judged here; checking the index is left to the add-on.
void InsertAt(CScriptArray& array, asUINT index, void* value)
{
    if (Affordable(array.GetArrayObjectType(), 1))
        array.InsertAt(index, value);
}

// Both arrays have the same T, so the target's type gives the right element size for the source's
// elements.
void InsertArrayAt(CScriptArray& array, asUINT index, const CScriptArray& other)
{
    if (Affordable(array.GetArrayObjectType(), other.GetSize()))
        array.InsertAt(index, other);
}

void InsertLast(CScriptArray& array, void* value)
{
    if (Affordable(array.GetArrayObjectType(), 1))
        array.InsertLast(value);
}

// Assigning 8 elements to an array of 5 asks for 3 more. The script expects a reference back in
// either case, so a refused assignment returns the target unchanged.
CScriptArray& Assign(CScriptArray& array, const CScriptArray& other)
{
    if (Grows(array, other.GetSize()))
        array = other;
    return array;
}

// The add-on's rules for which element types an array may hold, and which arrays the collector
// must follow.
bool TemplateCallback(asITypeInfo* type, bool& dontGarbageCollect)
{
    // The engine calls this for each array type a script names; returning false rejects that type
    // at compile time.
    asIScriptEngine* engine = type->GetEngine();
    const int subTypeId = type->GetSubTypeId();
    if (subTypeId == asTYPEID_VOID)
        return false;
    // Elements held by value have to be created by the array itself, for instance when it is
    // resized, so their type must be constructible without arguments. Handles skip this because
    // they can start out null.
    if ((subTypeId & asTYPEID_MASK_OBJECT) != 0 && (subTypeId & asTYPEID_OBJHANDLE) == 0)
    {
        asITypeInfo* subType = engine->GetTypeInfoById(subTypeId);
        const asDWORD flags = subType->GetFlags();
        bool found = false;
        // Plain-data value types need no constructor call, so they pass without the search.
        if ((flags & asOBJ_VALUE) != 0 && (flags & asOBJ_POD) == 0)
        {
            for (asUINT n = 0; n < subType->GetBehaviourCount() && !found; ++n)
            {
                asEBehaviours behaviour;
                asIScriptFunction* function = subType->GetBehaviourByIndex(n, &behaviour);
                found = behaviour == asBEHAVE_CONSTRUCT && function->GetParamCount() == 0;
            }
            if (!found)
            {
                engine->WriteMessage("array", 0, 0, asMSGTYPE_ERROR, "The subtype has no default constructor");
                return false;
            }
        }
        else if ((flags & asOBJ_REF) != 0)
        {
            // With value assignment of reference types disabled, the search is skipped and found
            // stays false, so such elements are rejected even if they have a default factory.
            if (!engine->GetEngineProperty(asEP_DISALLOW_VALUE_ASSIGN_FOR_REF_TYPE))
                for (asUINT n = 0; n < subType->GetFactoryCount() && !found; ++n)
                    found = subType->GetFactoryByIndex(n)->GetParamCount() == 0;
            if (!found)
            {
                engine->WriteMessage("array", 0, 0, asMSGTYPE_ERROR, "The subtype has no default factory");
                return false;
            }
        }
        // An element held by value is exactly of this type, so its own flag settles the matter and
        // descendants need no thought, unlike the handle case below.
        if ((flags & asOBJ_GC) == 0)
            dontGarbageCollect = true;
    }
    else if ((subTypeId & asTYPEID_OBJHANDLE) == 0)
        dontGarbageCollect = true; // primitives form no cycles
    else
    {
        // A handle to a non-final script class leaves the array tracked even if the class itself
        // is not collected, since the handle may point to a derived object that takes part in a
        // cycle.
        const asDWORD flags = engine->GetTypeInfoById(subTypeId)->GetFlags();
        // A script class may have garbage collected descendants unless it is final.
        if ((flags & asOBJ_GC) == 0 && ((flags & asOBJ_SCRIPT_OBJECT) == 0 || (flags & asOBJ_NOINHERIT) != 0))
            dontGarbageCollect = true;
    }
    return true;
}
} // namespace

// Must run before any script using arrays is compiled. The order inside matters too: the type
// comes first because the later declarations name it.
void RegisterBoundedArrays(asIScriptEngine* engine)
{
    engine->SetTypeInfoUserDataCleanupCallback(&ReleaseArrayCache, kArrayCacheSlot);

    const char* array = "array<T>";
    // asOBJ_GC obliges the type to supply the five collector behaviours registered near the end.
    engine->RegisterObjectType("array<class T>", 0, asOBJ_REF | asOBJ_GC | asOBJ_TEMPLATE);
    // The leading int&in here and in the factories is the hidden argument through which the engine
    // passes the asITypeInfo of the concrete array type.
    engine->RegisterObjectBehaviour(array, asBEHAVE_TEMPLATE_CALLBACK, "bool f(int&in, bool&out)",
                                    asFUNCTION(TemplateCallback), asCALL_CDECL);
    engine->RegisterObjectBehaviour(array, asBEHAVE_FACTORY, "array<T>@ f(int&in)", asFUNCTION(Factory), asCALL_CDECL);
    // Being explicit keeps a bare number from silently converting into an array of that length.
    engine->RegisterObjectBehaviour(array, asBEHAVE_FACTORY, "array<T>@ f(int&in, uint length) explicit",
                                    asFUNCTION(FactoryOfLength), asCALL_CDECL);
    engine->RegisterObjectBehaviour(array, asBEHAVE_FACTORY, "array<T>@ f(int&in, uint length, const T &in value)",
                                    asFUNCTION(FactoryFilled), asCALL_CDECL);
    engine->RegisterObjectBehaviour(array, asBEHAVE_LIST_FACTORY, "array<T>@ f(int&in type, int&in list) {repeat T}",
                                    asFUNCTION(ListFactory), asCALL_CDECL);
    engine->RegisterObjectBehaviour(array, asBEHAVE_ADDREF, "void f()", asMETHOD(CScriptArray, AddRef), asCALL_THISCALL);
    engine->RegisterObjectBehaviour(array, asBEHAVE_RELEASE, "void f()", asMETHOD(CScriptArray, Release), asCALL_THISCALL);
    engine->RegisterObjectMethod(array, "T &opIndex(uint index)", asMETHODPR(CScriptArray, At, (asUINT), void*), asCALL_THISCALL);
    engine->RegisterObjectMethod(array, "const T &opIndex(uint index) const",
                                 asMETHODPR(CScriptArray, At, (asUINT) const, const void*), asCALL_THISCALL);
    // The checked wrappers are free functions, hence the calling convention that passes the array
    // as first argument.
    engine->RegisterObjectMethod(array, "array<T> &opAssign(const array<T>&in)", asFUNCTION(Assign), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(array, "void insertAt(uint index, const T&in value)", asFUNCTION(InsertAt),
                                 asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(array, "void insertAt(uint index, const array<T>& arr)", asFUNCTION(InsertArrayAt),
                                 asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(array, "void insertLast(const T&in value)", asFUNCTION(InsertLast), asCALL_CDECL_OBJFIRST);
    // Removing elements needs no forecast, so these go directly to the add-on.
    engine->RegisterObjectMethod(array, "void removeAt(uint index)", asMETHOD(CScriptArray, RemoveAt), asCALL_THISCALL);
    engine->RegisterObjectMethod(array, "void removeLast()", asMETHOD(CScriptArray, RemoveLast), asCALL_THISCALL);
    engine->RegisterObjectMethod(array, "void removeRange(uint start, uint count)", asMETHOD(CScriptArray, RemoveRange),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod(array, "uint length() const", asMETHOD(CScriptArray, GetSize), asCALL_THISCALL);
    engine->RegisterObjectMethod(array, "void reserve(uint length)", asFUNCTION(Reserve), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(array, "void resize(uint length)", asFUNCTION(Resize), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(array, "void sortAsc()", asMETHODPR(CScriptArray, SortAsc, (), void), asCALL_THISCALL);
    engine->RegisterObjectMethod(array, "void sortAsc(uint startAt, uint count)",
                                 asMETHODPR(CScriptArray, SortAsc, (asUINT, asUINT), void), asCALL_THISCALL);
    engine->RegisterObjectMethod(array, "void sortDesc()", asMETHODPR(CScriptArray, SortDesc, (), void), asCALL_THISCALL);
    engine->RegisterObjectMethod(array, "void sortDesc(uint startAt, uint count)",
                                 asMETHODPR(CScriptArray, SortDesc, (asUINT, asUINT), void), asCALL_THISCALL);
    engine->RegisterObjectMethod(array, "void reverse()", asMETHOD(CScriptArray, Reverse), asCALL_THISCALL);
    engine->RegisterObjectMethod(array, "int find(const T&in if_handle_then_const value) const",
                                 asMETHODPR(CScriptArray, Find, (void*) const, int), asCALL_THISCALL);
    engine->RegisterObjectMethod(array, "int find(uint startAt, const T&in if_handle_then_const value) const",
                                 asMETHODPR(CScriptArray, Find, (asUINT, void*) const, int), asCALL_THISCALL);
    engine->RegisterObjectMethod(array, "int findByRef(const T&in if_handle_then_const value) const",
                                 asMETHODPR(CScriptArray, FindByRef, (void*) const, int), asCALL_THISCALL);
    engine->RegisterObjectMethod(array, "int findByRef(uint startAt, const T&in if_handle_then_const value) const",
                                 asMETHODPR(CScriptArray, FindByRef, (asUINT, void*) const, int), asCALL_THISCALL);
    engine->RegisterObjectMethod(array, "bool opEquals(const array<T>&in) const", asMETHOD(CScriptArray, operator==),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod(array, "bool isEmpty() const", asMETHOD(CScriptArray, IsEmpty), asCALL_THISCALL);
    // Has to precede sort, whose declaration refers to less.
    engine->RegisterFuncdef("bool array<T>::less(const T&in if_handle_then_const a, const T&in if_handle_then_const b)");
    // The default count, uint(-1), is the largest uint and so covers everything from startAt to
    // the end.
    engine->RegisterObjectMethod(array, "void sort(const less &in, uint startAt = 0, uint count = uint(-1))",
                                 asMETHODPR(CScriptArray, Sort, (asIScriptFunction*, asUINT, asUINT), void), asCALL_THISCALL);
    // The collector compares the reference count with the references it finds through
    // EnumReferences to detect dead cycles, and breaks them with ReleaseAllHandles.
    engine->RegisterObjectBehaviour(array, asBEHAVE_GETREFCOUNT, "int f()", asMETHOD(CScriptArray, GetRefCount), asCALL_THISCALL);
    engine->RegisterObjectBehaviour(array, asBEHAVE_SETGCFLAG, "void f()", asMETHOD(CScriptArray, SetFlag), asCALL_THISCALL);
    engine->RegisterObjectBehaviour(array, asBEHAVE_GETGCFLAG, "bool f()", asMETHOD(CScriptArray, GetFlag), asCALL_THISCALL);
    engine->RegisterObjectBehaviour(array, asBEHAVE_ENUMREFS, "void f(int&in)", asMETHOD(CScriptArray, EnumReferences),
                                    asCALL_THISCALL);
    engine->RegisterObjectBehaviour(array, asBEHAVE_RELEASEREFS, "void f(int&in)", asMETHOD(CScriptArray, ReleaseAllHandles),
                                    asCALL_THISCALL);
    // Makes the T[] syntax mean array<T>, so arrays written that way pass through the same checks.
    engine->RegisterDefaultArrayType("array<T>");
}

} // namespace Velmor::AngelScriptEngine
