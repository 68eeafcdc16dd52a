/*
 * Adds writing to the read-only surface info: each axis, the default function, or all of it at
 * once from another surface info.
 */
#pragma once

#include "Velmor/DataModel/IObjectInfo.h"
#include "Velmor/DataModel/Objects/Curves/IConstSurfaceInfo.h"

namespace Velmor::DataModel::Objects
{

/** The writable surface info. */
class ISurfaceInfo : public virtual IConstSurfaceInfo, public virtual IObjectInfo
{
public:
    virtual void SetXInfo(const IConstParamInfo& info) = 0;
    virtual void SetYInfo(const IConstParamInfo& info) = 0;
    virtual void SetZInfo(const IConstParamInfo& info) = 0;
    /** Stores a clone of function. */
    virtual void SetDefaultFunction(const Math::IBinaryFunction& function) = 0;
    using IObjectInfo::CopyFrom;
    // This overload would hide the inherited CopyFrom for plain object infos; the using line above
    // keeps both callable.
    virtual void CopyFrom(const IConstSurfaceInfo& other) = 0;
};

} // namespace Velmor::DataModel::Objects
