#pragma once

#include "Velmor/DataModel/IObjectInfo.h"
#include "Velmor/DataModel/Objects/Strings/IConstStringInfo.h"

namespace Velmor::DataModel::Objects
{

/** The writable string info. */
class IStringInfo : public virtual IConstStringInfo, public virtual IObjectInfo
{
public:
    /** Stores a copy (null gives an empty text) and notifies. */
    virtual void SetDefaultValue(const char* text) = 0;
    using IObjectInfo::CopyFrom;
    /** Object info and default text, one notification. */
    virtual void CopyFrom(const IConstStringInfo& other) = 0;
};

} // namespace Velmor::DataModel::Objects
