#pragma once

#include "Velmor/DataModel/IConstObjectInfo.h"

namespace Velmor::DataModel::Objects
{

/** What a product is: vendor, name, short name, version and rights notice. */
class IConstProductInfo : public virtual IConstObjectInfo
{
public:
    virtual const char* GetVendor() const = 0;
    /** The short name, or the name when there is none. */
    virtual const char* GetShortName() const = 0;
    /** Null when not set. */
    virtual const char* GetVersion() const = 0;
    /** Null when not set. */
    virtual const char* GetRightsNotice() const = 0;
};

} // namespace Velmor::DataModel::Objects
