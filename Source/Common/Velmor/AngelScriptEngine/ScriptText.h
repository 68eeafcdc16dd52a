#pragma once

#include <angelscript.h>

#include <string>
#include <string_view>

namespace Velmor::AngelScriptEngine
{

/** The code with every token "this" replaced by replacement (an object's id), so that a script
    attached to an element can name the element's object; "this" inside identifiers such as
    thisValue, in string and character literals and in comments stays. An empty replacement
    leaves the code as it is. Uses the engine's tokenizer. */
std::string ReplaceThisToken(AngelScript::asIScriptEngine& engine, std::string_view code, std::string_view replacement);

} // namespace Velmor::AngelScriptEngine
