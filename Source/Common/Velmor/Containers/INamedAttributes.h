#pragma once

#include "Velmor/Containers/IConstNamedAttributes.h"

namespace Velmor::Containers
{
/** A set of named texts that can be changed. */
class INamedAttributes : public virtual IConstNamedAttributes
{
public:
    /** Sets or adds the value (null stores ""); a null or empty name changes nothing. */
    virtual void SetValue(const char* name, const char* value) = 0;
    /** Removes the entry; a null or absent name changes nothing. */
    virtual void RemoveValue(const char* name) = 0;
    virtual void Clear() = 0;
    virtual int GetCount() const = 0;
};
} // namespace Velmor::Containers
