#pragma once

#include <angelscript.h>

#include <cstring>

namespace Velmor::ScriptLibraries
{

/** The libraries bind native functions directly: a library built for the generic calling
    convention only can take none of them. */
inline bool HasNativeCalls()
{
    return std::strstr(AngelScript::asGetLibraryOptions(), "AS_MAX_PORTABILITY") == nullptr;
}

/** Raises a script exception in the running script, if any; bindings never throw. */
inline void RaiseScriptException(const char* text)
{
    if (AngelScript::asIScriptContext* context = AngelScript::asGetActiveContext())
        context->SetException(text);
}

/** A native object handed to scripts with one reference; the last release deletes it. */
class CScriptCounted
{
public:
    CScriptCounted() = default;
    CScriptCounted(const CScriptCounted&) = delete;
    CScriptCounted& operator=(const CScriptCounted&) = delete;

    void AddRef() { ++mRefs; }
    void Release()
    {
        if (--mRefs == 0)
            delete this;
    }

protected:
    virtual ~CScriptCounted() = default;

private:
    int mRefs = 1;
};

/** Registers the counting behaviours of a type deriving from CScriptCounted. */
template <class T>
void RegisterCounting(AngelScript::asIScriptEngine* engine, const char* type)
{
    using namespace AngelScript;
    engine->RegisterObjectBehaviour(type, asBEHAVE_ADDREF, "void f()", asMETHODPR(CScriptCounted, AddRef, (), void), asCALL_THISCALL);
    engine->RegisterObjectBehaviour(type, asBEHAVE_RELEASE, "void f()", asMETHODPR(CScriptCounted, Release, (), void), asCALL_THISCALL);
}

} // namespace Velmor::ScriptLibraries
