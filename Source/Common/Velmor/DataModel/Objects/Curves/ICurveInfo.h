#pragma once

#include "Velmor/DataModel/IObjectInfo.h"
#include "Velmor/DataModel/Objects/Curves/IConstCurveInfo.h"

namespace Velmor::DataModel::Objects
{

/** The writable curve info. */
class ICurveInfo : public virtual IConstCurveInfo, public virtual IObjectInfo
{
public:
    virtual void SetXInfo(const IConstParamInfo& info) = 0;
    virtual void SetYInfo(const IConstParamInfo& info) = 0;
    /** Stores a clone of function (not null). */
    virtual void SetDefaultFunction(const Math::IFunction& function) = 0;
    using IObjectInfo::CopyFrom;
    virtual void CopyFrom(const IConstCurveInfo& other) = 0;
};

} // namespace Velmor::DataModel::Objects
