#pragma once

#include "Velmor/DataModel/IConstObjectInfo.h"
#include "Velmor/DataModel/Objects/Params/EParamType.h"

namespace Velmor::DataModel::Objects
{

class IParamValueToText;
class IParamPositionMapper;

/** What a parameter is: kind, unit, range, default, text converter and position mapper. The
    converter and the mapper are never null. */
class IConstParamInfo : public virtual IConstObjectInfo
{
public:
    static constexpr const char* InterfaceId = "{DFBF1DCC-A091-49ea-A2A0-6A347FDEB201}";
    static constexpr const char* InterfaceName = "DataModel::Objects::IConstParamInfo";

    virtual EParamType GetType() const = 0;
    /** Null when the parameter has no unit. */
    virtual const char* GetUnit() const = 0;
    virtual const IParamValueToText* GetValueToText() const = 0;
    virtual const IParamPositionMapper* GetPositionMapper() const = 0;
    virtual double GetMinValue() const = 0;
    virtual double GetDefaultValue() const = 0;
    virtual double GetMaxValue() const = 0;
};

} // namespace Velmor::DataModel::Objects
