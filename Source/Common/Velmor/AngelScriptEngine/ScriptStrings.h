#pragma once

#include <angelscript.h>

namespace Velmor::AngelScriptEngine
{
using namespace AngelScript;

/** The longest string a script may make, in bytes. */
inline constexpr asUINT kMaxScriptStringLength = 16u << 20;

/** Registers "string" over std::string with the declarations of the library's standard string
    add-on and its split and join, as the engine's string type. Every function that makes or grows
    a string first checks the result's length against kMaxScriptStringLength and the running
    engine's memory budget, which the string's heap memory is counted against while it lives;
    past either it raises "Out of memory". Searches take time linear in the lengths. */
void RegisterBoundedStrings(asIScriptEngine* engine);

} // namespace Velmor::AngelScriptEngine
