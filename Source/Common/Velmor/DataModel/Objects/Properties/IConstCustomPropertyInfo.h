#pragma once

#include "Velmor/DataModel/IConstObjectInfo.h"

namespace Velmor::DataModel::Objects
{

class IDynamicPropertyValue;

/** What a custom property is: its object info and its default value. */
class IConstCustomPropertyInfo : public virtual IConstObjectInfo
{
public:
    /** Never null; stays the info's. */
    virtual const IDynamicPropertyValue* GetDefaultValue() const = 0;
};

} // namespace Velmor::DataModel::Objects
