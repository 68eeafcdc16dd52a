#pragma once

#include "Velmor/DataModel/IConstObjectInfo.h"

namespace Velmor::Math
{
class IBinaryFunction;
}

namespace Velmor::DataModel::Objects
{

class IConstParamInfo;

/** What a surface is: the descriptions of its x and y inputs and its z output, and its default
    function of two variables. */
class IConstSurfaceInfo : public virtual IConstObjectInfo
{
public:
    virtual const IConstParamInfo& GetXInfo() const = 0;
    virtual const IConstParamInfo& GetYInfo() const = 0;
    virtual const IConstParamInfo& GetZInfo() const = 0;
    /** Never null; stays the info's. */
    virtual const Math::IBinaryFunction* GetDefaultFunction() const = 0;
};

} // namespace Velmor::DataModel::Objects
