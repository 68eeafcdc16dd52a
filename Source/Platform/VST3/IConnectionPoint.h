#pragma once

#include "Platform/VST3/FUnknown.h"

namespace Velmor::Platform::VST3
{

class IMessage;

/** The link between a component and its controller when they are separate objects; a host may
    put a proxy between them. */
class IConnectionPoint : public FUnknown
{
public:
    static constexpr InterfaceId iid = MakeInterfaceId(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);

    virtual tresult connect(IConnectionPoint* other) = 0;
    virtual tresult disconnect(IConnectionPoint* other) = 0;
    virtual tresult notify(IMessage* message) = 0;

protected:
    ~IConnectionPoint() = default;
};

} // namespace Velmor::Platform::VST3
