#pragma once

#include "Platform/VST3/Event.h"
#include "Platform/VST3/FUnknown.h"

namespace Velmor::Platform::VST3
{

/** The events of one block; getEvent and addEvent copy the record. */
class IEventList : public FUnknown
{
public:
    static constexpr InterfaceId iid = MakeInterfaceId(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);

    virtual int32 getEventCount() = 0;
    virtual tresult getEvent(int32 index, Event& e) = 0;
    virtual tresult addEvent(Event& e) = 0;

protected:
    ~IEventList() = default;
};

} // namespace Velmor::Platform::VST3
