/*
 * Expands delimiter-marked names in a text by looking them up in a resolver, and applies that to
 * whole attribute sets. The input is scanned once while the result grows in a separate string, and
 * the text is assigned only at the end, so a refusal or a text without known names leaves it
 * untouched. Inserted values are not searched for names again.
 */
#include "Velmor/CoreUtilities/VariableReplacement.h"

#include "Velmor/Containers/INamedAttributes.h"

#include <climits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmor::CoreUtilities
{
bool ReplaceDelimitedVariables(const Containers::IConstNamedAttributes& resolver, Core::CCharString& text,
                               char delimiter)
{
    bool tooLong = false;
    // One less than INT_MAX leaves room for a terminating NUL within the int range.
    return ReplaceDelimitedVariables(resolver, text, delimiter, static_cast<std::size_t>(INT_MAX) - 1, tooLong);
}

bool ReplaceDelimitedVariables(const Containers::IConstNamedAttributes& resolver, Core::CCharString& text,
                               char delimiter, std::size_t maxLength, bool& tooLong)
{
    tooLong = false;
    const std::string_view source(text.GetString());
    std::size_t open = source.find(delimiter);
    if (open == std::string_view::npos)
        return false;
    std::string output;
    std::size_t copied = 0;
    bool changed = false;
    // In "$a$-$b$" with a and b known, the candidates are "a", "-" and "b". The "-" is unknown, so
    // it stays uncopied until b is replaced, where kept = 4 - 3 = 1 brings it over.
    for (std::size_t close = source.find(delimiter, open + 1); close != std::string_view::npos;
         open = close, close = source.find(delimiter, open + 1))
    {
        const std::string name(source.substr(open + 1, close - open - 1));
        const char* value = resolver.GetValue(name.c_str());
        if (value == nullptr)
            continue;
        const std::string_view inserted(value);
        // A name may start at the closing delimiter of one just replaced: nothing to keep then.
        const std::size_t kept = open > copied ? open - copied : 0;
        if (output.size() + kept + inserted.size() > maxLength)
        {
            tooLong = true;
            return false;
        }
        output.append(source.substr(copied, kept));
        output.append(inserted);
        copied = close + 1;
        changed = true;
    }
    if (!changed)
        return false;
    if (output.size() + (source.size() - copied) > maxLength)
    {
        tooLong = true;
        return false;
    }
    output.append(source.substr(copied));
    // The view in source refers to the old contents of text, so this assignment must come after
    // its last use.
    text = output.c_str();
    return true;
}

bool ReplaceVariablesInAttributes(const Containers::IConstNamedAttributes& resolver,
                                  Containers::INamedAttributes& attributes, char delimiter)
{
    // Collect first: SetValue must not run under the iterators.
    std::vector<std::pair<std::string, Core::CCharString>> changes;
    const auto names = attributes.CreateNamesIterator();
    const auto values = attributes.CreateValuesIterator();
    if (!names || !values)
        return false;
    // The two iterators advance together, pairing a name with the value at the same position.
    for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
    {
        Core::CCharString value(values->GetValue());
        if (ReplaceDelimitedVariables(resolver, value, delimiter))
            changes.emplace_back(names->GetValue(), value);
    }
    for (const auto& [name, value] : changes)
        attributes.SetValue(name.c_str(), value.GetString());
    return !changes.empty();
}
} // namespace Velmor::CoreUtilities
