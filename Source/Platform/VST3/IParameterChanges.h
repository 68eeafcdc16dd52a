#pragma once

#include "Platform/VST3/FUnknown.h"

namespace Velmor::Platform::VST3
{

class IParamValueQueue;

/** The parameter changes of one block, one queue per parameter; queues are not add-ref'd. */
class IParameterChanges : public FUnknown
{
public:
    static constexpr InterfaceId iid = MakeInterfaceId(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);

    virtual int32 getParameterCount() = 0;
    virtual IParamValueQueue* getParameterData(int32 index) = 0;
    virtual IParamValueQueue* addParameterData(const ParamID& id, int32& index) = 0;

protected:
    ~IParameterChanges() = default;
};

} // namespace Velmor::Platform::VST3
