#pragma once

#include <angelscript.h>

#include <cstddef>
#include <string>

BEGIN_AS_NAMESPACE
class CScriptDictionary;
END_AS_NAMESPACE

namespace Velmor::AngelScriptEngine
{
using namespace AngelScript;

/** Registers "dictionary" and "dictionaryValue" over the add-on's classes with the add-on's
    declarations. A dictionary's keys are memory the scripts hold, as strings are: each new key is
    charged to the running engine's budget before it is stored ("Out of memory" when it does not
    fit) and given back when it is deleted or the dictionary goes. The add-on's own registration
    stays behind an access mask no module has, for the collector and the add-on's caches. */
void RegisterBoundedDictionaries(asIScriptEngine* engine);

/** What one key of that length holds in a dictionary: its entry and the text's heap memory. */
std::size_t DictionaryKeyBytes(std::size_t length) noexcept;

/** Sets a value (of a primitive or object type id) from outside scripts, a data stream writing into
    a script's dictionary, with its key charged as a script's would be; false, and nothing stored,
    when the key does not fit. */
bool SetCountedDictionaryValue(CScriptDictionary& dictionary, const std::string& key, void* value, int typeId);

} // namespace Velmor::AngelScriptEngine
