#pragma once

#include "Velmor/Containers/IVector.h"
#include "Velmor/DataModel/IConstObjectInfo.h"

namespace Velmor::Audio::DSP
{

class IInputInfo;
class IOutputInfo;
class IBusInfo;

/** A channel layout a processor accepts: one info per input and output channel, and the busses
    that group them for a host. A direction with channels but no bus counts as one implicit bus
    holding all of them (see IOConfigurations.h). */
class IIOConfiguration : public virtual DataModel::IConstObjectInfo
{
public:
    virtual const Containers::IVector<IInputInfo>& GetInputs() const = 0;
    virtual const Containers::IVector<IOutputInfo>& GetOutputs() const = 0;
    virtual const Containers::IVector<IBusInfo>& GetInputBusses() const = 0;
    virtual const Containers::IVector<IBusInfo>& GetOutputBusses() const = 0;
};

} // namespace Velmor::Audio::DSP
