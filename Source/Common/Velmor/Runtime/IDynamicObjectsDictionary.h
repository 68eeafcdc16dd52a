#pragma once

#include "Velmor/Runtime/IConstDynamicObjectsDictionary.h"

namespace Velmor::Runtime
{

class IDynamicObjectsDictionary : public virtual IConstDynamicObjectsDictionary
{
public:
    virtual void Clear() = 0;
    /** Takes the object (owned = 1) or borrows it. A taken name answers false, and an owned
        object is destroyed at once. */
    virtual bool AddObject(const char* name, IDynamicObject* object, int owned) = 0;
    virtual void RemoveObject(const char* name) = 0;
    /** Removes the entry and hands its object back with its owned flag in *owned; null, with
        *owned untouched, for an unknown or null name. */
    virtual IDynamicObject* DetachObject(const char* name, int* owned) = 0;
};

} // namespace Velmor::Runtime
