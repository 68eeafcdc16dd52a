/*
 * Copies script code token by token, as the engine's tokenizer cuts it, and swaps just the whole
 * token this for the replacement.
 */
#include "Velmor/AngelScriptEngine/ScriptText.h"

namespace Velmor::AngelScriptEngine
{

std::string ReplaceThisToken(AngelScript::asIScriptEngine& engine, std::string_view code, std::string_view replacement)
{
    if (replacement.empty())
        return std::string(code);
    std::string result;
    result.reserve(code.size());
    std::size_t at = 0;
    while (at < code.size())
    {
        AngelScript::asUINT length = 0;
        const AngelScript::asETokenClass kind = engine.ParseToken(code.data() + at, code.size() - at, &length);
        // A zero length would keep the loop in the same place forever, so at least one byte is
        // copied and passed over.
        if (length == 0)
            length = 1;
        const std::string_view token = code.substr(at, length);
        if (token == "this" && (kind == AngelScript::asTC_IDENTIFIER || kind == AngelScript::asTC_KEYWORD))
            result += replacement;
        else
            result += token;
        at += length;
    }
    return result;
}

} // namespace Velmor::AngelScriptEngine
