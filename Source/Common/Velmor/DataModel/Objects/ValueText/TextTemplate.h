#pragma once

#include "Velmor/Core/Text/CCharString.h"

#include <cstring>

namespace Velmor::DataModel::Objects
{

/** Expands the placeholders of a converter's content template into result (appended).
    "{{" stands for one "{"; "{name}" is handed to replace(placeholder, length, result), which
    appends its text and answers true, or answers false to have the placeholder copied as it
    stands; a "{" without a closing "}" is plain text. */
template <class TReplace>
void ExpandTextTemplate(const char* content, Core::CCharString& result, TReplace&& replace)
{
    if (content == nullptr)
        return;
    const char* copyFrom = content;
    const char* search = content;
    while (const char* open = std::strchr(search, '{'))
    {
        result.AppendChars(copyFrom, static_cast<int>(open - copyFrom), false);
        if (open[1] == '{')
        {
            result.Append("{", false);
            copyFrom = search = open + 2;
            continue;
        }
        const char* close = std::strchr(open + 1, '}');
        if (close == nullptr)
            copyFrom = open;
        else
        {
            const int length = static_cast<int>(close - open) + 1;
            if (!replace(open, length, result))
                result.AppendChars(open, length, false);
            copyFrom = close + 1;
        }
        search = open + 1;
        if (copyFrom > search)
            search = copyFrom;
    }
    result.Append(copyFrom, false);
}

} // namespace Velmor::DataModel::Objects
