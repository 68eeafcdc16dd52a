#pragma once

#include "Velmor/Core/Text/CCharString.h"

#include <cstddef>

namespace Velmor::Containers
{
class IConstNamedAttributes;
class INamedAttributes;
} // namespace Velmor::Containers

namespace Velmor::CoreUtilities
{
/** Replaces every name written between two delimiters ($name$ with '$') by its value in the
    resolver. Unknown names keep their delimiters; the closing delimiter of one candidate opens the
    next, so "$a$-$b$" gives a's value, '-', b's value. True when the text changed. */
bool ReplaceDelimitedVariables(const Containers::IConstNamedAttributes& resolver, Core::CCharString& text,
                               char delimiter);
/** The same, refusing to build a text longer than maxLength bytes: then the text is left as it
    was, tooLong is set and the answer is false. */
bool ReplaceDelimitedVariables(const Containers::IConstNamedAttributes& resolver, Core::CCharString& text,
                               char delimiter, std::size_t maxLength, bool& tooLong);

/** ReplaceDelimitedVariables on every value of the attributes; true when any value changed. */
bool ReplaceVariablesInAttributes(const Containers::IConstNamedAttributes& resolver,
                                  Containers::INamedAttributes& attributes, char delimiter);
} // namespace Velmor::CoreUtilities
