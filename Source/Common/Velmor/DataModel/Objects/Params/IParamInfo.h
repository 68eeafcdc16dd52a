#pragma once

#include "Velmor/DataModel/IObjectInfo.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"

namespace Velmor::DataModel::Objects
{

/** The writable parameter info; every setter that changes something notifies the info's change
    event. Range setters ignore NaN. */
class IParamInfo : public virtual IConstParamInfo, public virtual IObjectInfo
{
public:
    virtual void SetType(EParamType type) = 0;
    virtual void SetUnit(const char* unit) = 0;
    virtual void SetMinValue(double value) = 0;
    virtual void SetDefaultValue(double value) = 0;
    virtual void SetMaxValue(double value) = 0;
    /** Non-null; a borrowed converter must outlive its use by the info. */
    virtual void SetValueToText(IParamValueToText* converter, bool owned) = 0;
    /** Non-null; a borrowed mapper must outlive its use by the info. */
    virtual void SetPositionMapper(IParamPositionMapper* mapper, bool owned) = 0;
    using IObjectInfo::CopyFrom;
    /** Everything, converter and mapper cloned, with one notification. */
    virtual void CopyFrom(const IConstParamInfo& other) = 0;
};

} // namespace Velmor::DataModel::Objects
