#pragma once

#include "Platform/VST3/FUnknown.h"

namespace Velmor::Platform::VST3
{

/** The host context given to initialize: the host's name and its factory of messages. */
class IHostApplication : public FUnknown
{
public:
    static constexpr InterfaceId iid = MakeInterfaceId(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);

    virtual tresult getName(String128 name) = 0;
    virtual tresult createInstance(TUID cid, TUID interfaceId, void** obj) = 0;

protected:
    ~IHostApplication() = default;
};

} // namespace Velmor::Platform::VST3
