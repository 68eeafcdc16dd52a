#pragma once

#include "Velmor/Core/IDisconnect.h"

namespace Velmor::Runtime
{
class IDynamicObject;
}

namespace Velmor::DataModel
{

/** One item of a collection: the objects one instance of the collection's template built. */
class ICollectionItem : public virtual Core::IDisconnect
{
public:
    /** The item's object "<item id>.<name>", or null. */
    virtual Runtime::IDynamicObject* GetObject(const char* name) = 0;
};

} // namespace Velmor::DataModel
