#pragma once

#include "Velmor/DataModel/IConstObjectInfo.h"

namespace Velmor::Math
{
class IFunction;
}

namespace Velmor::DataModel::Objects
{

class IConstParamInfo;

/** What a curve is: the descriptions of its x (input) and y (output) axes and its default
    function. */
class IConstCurveInfo : public virtual IConstObjectInfo
{
public:
    virtual const IConstParamInfo& GetXInfo() const = 0;
    virtual const IConstParamInfo& GetYInfo() const = 0;
    /** Never null; stays the info's. */
    virtual const Math::IFunction* GetDefaultFunction() const = 0;
};

} // namespace Velmor::DataModel::Objects
