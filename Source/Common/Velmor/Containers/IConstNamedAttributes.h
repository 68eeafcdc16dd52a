#pragma once

#include "Velmor/Containers/IConstValueIterator.h"

#include <memory>

namespace Velmor::Containers
{
/** Read access to a set of named texts: the attributes of a markup element, the options of an
    object, the context of a data stream. Names are case-sensitive. */
class IConstNamedAttributes
{
public:
    /** The value of name; null when absent (or name is null), "" for an empty value. */
    virtual const char* GetValue(const char* name) const = 0;
    /** A new iterator over the names, to be started with First. The set must outlive it. */
    virtual std::unique_ptr<IConstValueIterator<const char*>> CreateNamesIterator() const = 0;
    /** A new iterator over the values, in the same order as a names iterator created meanwhile. */
    virtual std::unique_ptr<IConstValueIterator<const char*>> CreateValuesIterator() const = 0;
    virtual ~IConstNamedAttributes() = default;
};
} // namespace Velmor::Containers
