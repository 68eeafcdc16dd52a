#pragma once

#include "Velmor/Core/CCharString.h"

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

/** ReplaceDelimitedVariables on every value of the attributes; true when any value changed. */
bool ReplaceVariablesInAttributes(const Containers::IConstNamedAttributes& resolver,
                                  Containers::INamedAttributes& attributes, char delimiter);
} // namespace Velmor::CoreUtilities
