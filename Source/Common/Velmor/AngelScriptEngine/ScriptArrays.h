#pragma once

#include <angelscript.h>

namespace Velmor::AngelScriptEngine
{
using namespace AngelScript;

/** Registers "array<T>" over the add-on's arrays with the add-on's declarations, as the default
    array type; the factories and the methods that grow an array first check what the running
    engine's scripts may still hold, and raise "Out of memory" before the array is touched. (The
    add-on's filling factory cannot survive a refused allocation, and filled with one handle it
    would take that object past the library's reference bound.) */
void RegisterBoundedArrays(asIScriptEngine* engine);

/** Whether count more elements of the array type fit what the running engine's scripts may still
    hold; raises "Out of memory" when they do not. */
bool MayGrowArray(const asITypeInfo* type, unsigned long long count);

} // namespace Velmor::AngelScriptEngine
