/*
 * Holds a set of object ids and answers whether a given id belongs to it. Adding an id also adds
 * its parents, so a nested object brings in the objects it hangs from. Ids with * or ? are kept
 * apart as patterns, which are tried one by one after the hash lookup fails. Indexed ids meet
 * through empty brackets: storing turns "[*]" into "[]", and asking drops whatever stands between
 * the brackets.
 */
#include "Velmor/AppEngine/CSkinModelExposure.h"

#include "Velmor/Core/Text/TextFunctions.h"

#include <cstring>

namespace Velmor::AppEngine
{

namespace
{

bool IsPattern(const std::string& id)
{
    return id.find_first_of("*?") != std::string::npos;
}

// The id with every character between a "[" and the next "]" dropped; an unclosed "[" keeps
// what follows it.
std::string DropBracketContents(const char* id)
{
    std::string result;
    for (const char* c = id; *c != '\0'; ++c)
    {
        result += *c;
        if (*c != '[')
            continue;
        const char* close = std::strchr(c + 1, ']');
        if (close == nullptr)
            continue;
        // One short of the bracket, so the loop's ++c lands on it and copies it: "a[12].b" becomes
        // "a[].b".
        c = close - 1;
    }
    return result;
}

} // namespace

void CSkinModelExposure::AddObjectId(const char* id)
{
    if (id == nullptr || *id == '\0')
        return;
    std::string text(id);
    for (std::size_t at = text.find("[*]"); at != std::string::npos; at = text.find("[*]", at + 2))
        text.replace(at, 3, "[]");

    // For "a.b[*].c" the text is now "a.b[].c", a plain id and no pattern: the dots give "a" and
    // "a.b[]", then comes the whole id, and the bracket gives "a.b".
    for (std::size_t dot = text.find('.'); dot != std::string::npos; dot = text.find('.', dot + 1))
        Insert(text.substr(0, dot));
    Insert(text);
    for (std::size_t bracket = text.find('['); bracket != std::string::npos; bracket = text.find('[', bracket + 1))
        Insert(text.substr(0, bracket));
}

void CSkinModelExposure::Insert(const std::string& id)
{
    if (id.empty())
        return;
    if (IsPattern(id))
        mPatterns.insert(id);
    else
        mIds.insert(id);
}

bool CSkinModelExposure::IsHeld(const char* id) const
{
    if (mIds.count(id) != 0)
        return true;
    for (const std::string& pattern : mPatterns)
    {
        if (Core::MatchWildcard(id, pattern.c_str(), true, '\0'))
            return true;
    }
    return false;
}

bool CSkinModelExposure::IsObjectIdIncluded(const char* id) const
{
    if (id == nullptr)
        return false;
    if (std::strchr(id, '[') != nullptr)
    {
        const std::string normalised = DropBracketContents(id);
        // An id already written with "[]" comes back unchanged and is left to the lookup below,
        // which also finds ids stored with a literal index.
        if (normalised != id && IsHeld(normalised.c_str()))
            return true;
    }
    return IsHeld(id);
}

void CSkinModelExposure::EnumerateObjectIds(Core::TIArgCommand<const char*>& callback, const char* prefix,
                                            const char* replacement) const
{
    const std::string head = prefix != nullptr && *prefix != '\0' ? std::string(prefix) + "." : std::string();
    const std::string newHead = replacement != nullptr ? std::string(replacement) + "." : std::string();
    auto report = [&](const std::string& id) {
        if (!head.empty() && id.compare(0, head.size(), head) == 0)
        {
            // With prefix "item" and replacement "list", "item.gain" is reported as "list.gain"; a
            // null replacement gives "gain". The bare id "item" lacks the dot and passes
            // unchanged. The renamed text lives only during the call.
            const std::string renamed = newHead + id.substr(head.size());
            callback.Execute(renamed.c_str());
        }
        else
        {
            callback.Execute(id.c_str());
        }
    };
    for (const std::string& id : mIds)
        report(id);
    for (const std::string& pattern : mPatterns)
        report(pattern);
}

void CSkinModelExposure::ClearExposure()
{
    mIds.clear();
    mPatterns.clear();
}

} // namespace Velmor::AppEngine
