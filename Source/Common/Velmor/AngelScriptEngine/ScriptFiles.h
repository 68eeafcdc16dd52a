#pragma once

#include <angelscript.h>

namespace Velmor::AngelScriptEngine
{

/** Registers "file" and "filesystem" with the declarations of the add-ons, over the add-on classes,
    with every path passed through the path policy of the running script's engine. A refused path
    answers the add-on's failure value. Needs "string", "array" and "datetime". */
void RegisterSandboxedFiles(AngelScript::asIScriptEngine* engine);

} // namespace Velmor::AngelScriptEngine
