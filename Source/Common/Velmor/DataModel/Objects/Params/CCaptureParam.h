#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureObject.h"

namespace Velmor::DataModel::Objects
{

/** The parameter model object of one thread: a double kept inside its info's range. Writes
    clamp to the minimum, then to the maximum (so a range whose minimum exceeds its maximum
    gives the maximum); a NaN leaves the value as it is, so a corrupt preset or automation
    value never jumps a parameter to an end of its range. Changing the info's range moves no
    value: the next write clamps. SetValue allocates nothing [audio thread]. */
class CCaptureParam : public TCaptureObject<IConstParamInfo, CParamInfo, Core::CEventProvider>
{
public:
    CCaptureParam();
    ~CCaptureParam() override;

protected:
    void DoSetValue(double value) override;
};

} // namespace Velmor::DataModel::Objects
