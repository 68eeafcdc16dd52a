#pragma once

#include "Velmor/DataModel/IConstObjectInfo.h"

namespace Velmor::DataModel
{

/** The writable info. Every setter notifies the change event, even when nothing changes. */
class IObjectInfo : public virtual IConstObjectInfo
{
public:
    virtual void SetName(const char* name) = 0;
    virtual void SetComment(const char* comment) = 0;
    /** Stores a clone of metadata (null clears); the argument stays the caller's. */
    virtual void SetMetadata(const Runtime::IClonableNamedObjectsFactory* metadata) = 0;
    /** Name, comment and a clone of the other's metadata, with one notification. */
    virtual void CopyFrom(const IConstObjectInfo& other) = 0;
};

} // namespace Velmor::DataModel
