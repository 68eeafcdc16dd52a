#pragma once

#include "Velmor/Containers/IVector.h"

namespace Velmor::Core
{
class IEventProvider;
}

namespace Velmor::Audio::Plugin
{

class IConstMIDICCMessage;
class IMIDICCSetting;

/** The MIDI CC settings of every input and output parameter and the last control change. */
class IMIDIController
{
public:
    virtual const Containers::IVector<IMIDICCSetting>& GetInputCCSettings() const = 0;
    virtual Containers::IVector<IMIDICCSetting>& GetInputCCSettings() = 0;
    virtual const Containers::IVector<IMIDICCSetting>& GetOutputCCSettings() const = 0;
    virtual Containers::IVector<IMIDICCSetting>& GetOutputCCSettings() = 0;
    virtual IConstMIDICCMessage& GetLastCCMessage() = 0;
    virtual ~IMIDIController() = default;
    virtual Core::IEventProvider& GetEventProvider() = 0;
};

} // namespace Velmor::Audio::Plugin
