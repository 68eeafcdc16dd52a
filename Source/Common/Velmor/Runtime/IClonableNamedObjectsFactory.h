#pragma once

#include "Velmor/Runtime/INamedObjectsFactory.h"

namespace Velmor::Runtime
{

/** A named-objects factory that can be copied; infos keep their metadata as one. */
class IClonableNamedObjectsFactory : public virtual INamedObjectsFactory
{
public:
    /** A new, independent copy owned by the caller. */
    virtual IClonableNamedObjectsFactory* Clone() const = 0;
};

} // namespace Velmor::Runtime
