#pragma once

#include "Velmor/DataModel/IConstObjectInfo.h"

namespace Velmor::DataModel::Objects
{

/** What a string object is: its object info and its default text. */
class IConstStringInfo : public virtual IConstObjectInfo
{
public:
    /** Never null. */
    virtual const char* GetDefaultValue() const = 0;
};

} // namespace Velmor::DataModel::Objects
